#include "support/platform.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <shellapi.h>
#include <streambuf>
#include <sys/stat.h>

namespace gridvane::platform {

namespace {

std::wstring wide(const std::string &utf8) {
    if (utf8.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string narrow(const wchar_t *w, size_t length) {
    if (length == 0)
        return {};
    const int len = static_cast<int>(length);
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, len, s.data(), n, nullptr, nullptr);
    return s;
}

int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Whether a descriptor is a console. Only the standard ones can be (the program opens files
// only), and what they are does not change during a run: asked once each, since every question
// to the console costs a round trip to the system.
bool isConsole(int fd) {
    static int known[3] = {-1, -1, -1};
    if (fd < 0 || fd > 2)
        return false;
    if (known[fd] < 0) {
        HANDLE h = handleOf(fd);
        DWORD mode = 0;
        known[fd] = h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
    }
    return known[fd] == 1;
}

// The length of `s` without a UTF-8 sequence cut off at its end.
size_t completeUtf8(const std::string &s) {
    const size_t n = s.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char c = static_cast<unsigned char>(s[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? n - back : n;
    }
    return n;
}

// Text for the console, which takes UTF-16: what is complete is written, the rest held.
int writeConsole(HANDLE h, std::string &held, const char *p, size_t n) {
    held.append(p, n);
    const size_t complete = completeUtf8(held);
    std::wstring text = wide(held.substr(0, complete));
    held.erase(0, complete);
    const wchar_t *w = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(left < 16384 ? left : 16384);
        if (!WriteConsoleW(h, w, chunk, &written, nullptr))
            return errnoOf(GetLastError());
        w += written;
        left -= written;
    }
    return 0;
}

// What was read from a console and not yet taken, as UTF-8.
std::string g_consoleInput;

// Standard output and error through writeAll(), so that a console gets text. Standard error is
// written a whole line at a time (not each piece of a message on its own, as an unbuffered
// stream would).
class DescriptorBuffer : public std::streambuf {
public:
    DescriptorBuffer(int fd, bool byLine) : m_fd(fd), m_byLine(byLine) {}

protected:
    // No put area: every character and every piece comes here, so that a line end is seen
    // however it was written (a '\n' on its own as much as inside a string).
    std::streamsize xsputn(const char *s, std::streamsize n) override {
        m_held.append(s, static_cast<size_t>(n));
        const bool lineEnded =
            m_byLine && std::char_traits<char>::find(s, static_cast<size_t>(n), '\n');
        if ((lineEnded || m_held.size() >= kBlock) && sync() != 0)
            return 0;
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    int sync() override {
        if (m_held.empty())
            return 0;
        const int err = writeAll(m_fd, m_held.data(), m_held.size());
        m_held.clear();
        if (err) {
            errno = err;
            return -1;
        }
        return 0;
    }

private:
    static constexpr size_t kBlock = size_t(1) << 14;
    int m_fd;
    bool m_byLine;
    std::string m_held;
};

} // namespace

std::FILE *openFile(const std::string &path, const char *mode) {
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

long readSome(int fd, char *buf, size_t n) {
    if (isConsole(fd)) {
        HANDLE h = handleOf(fd);
        // The console gives UTF-16 text; a line of Ctrl+Z alone ends the input, as in every
        // Windows console program.
        if (g_consoleInput.empty()) {
            wchar_t w[4096];
            DWORD got = 0;
            if (!ReadConsoleW(h, w, 4096, &got, nullptr)) {
                errno = errnoOf(GetLastError());
                return -1;
            }
            if (got == 0 || w[0] == 0x1A)
                return 0;
            g_consoleInput = narrow(w, got);
        }
        const size_t take = n < g_consoleInput.size() ? n : g_consoleInput.size();
        g_consoleInput.copy(buf, take);
        g_consoleInput.erase(0, take);
        return static_cast<long>(take);
    }
    const unsigned ask = static_cast<unsigned>(n < INT_MAX ? n : INT_MAX);
    const int got = _read(fd, buf, ask);
    return got;
}

bool inputWouldWait(int fd) {
    HANDLE h = handleOf(fd);
    switch (GetFileType(h)) {
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        // A pipe whose writer is gone does not wait: the next read gives its end.
        if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr))
            return false;
        return available == 0;
    }
    case FILE_TYPE_CHAR:
        return g_consoleInput.empty();
    default:
        return false;
    }
}

int writeAll(int fd, const char *p, size_t n) {
    if (isConsole(fd)) {
        static std::string held[3];
        return writeConsole(handleOf(fd), held[fd], p, n);
    }
    while (n > 0) {
        const unsigned chunk = static_cast<unsigned>(n < (1u << 30) ? n : (1u << 30));
        const int w = _write(fd, p, chunk);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno ? errno : EIO;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

bool isTerminal(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(handleOf(fd), &mode) != 0;
}

void prepareStandardStreams() {
    // Bytes pass unchanged: standard output has LF line ends on every system.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    std::ios::sync_with_stdio(false);
    // Kept for the whole run: the streams flush into them while the program ends.
    static DescriptorBuffer *out = new DescriptorBuffer(1, false);
    static DescriptorBuffer *err = new DescriptorBuffer(2, true);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    std::cerr.unsetf(std::ios::unitbuf); // flushed line by line instead, and when the program ends
}

std::vector<std::string> argumentsAsUtf8(int argc, char **argv) {
    // The narrow argv holds the arguments in the system's code page, which loses what it
    // cannot hold; the wide command line has them all.
    int count = 0;
    wchar_t **wargv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wargv)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(narrow(wargv[i], wcslen(wargv[i])));
    LocalFree(wargv);
    return args;
}

PathInfo pathInfo(const std::string &path) {
    PathInfo info;
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        info.exists = true;
        info.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        info.regular = !info.folder;
        info.writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
        info.mode = info.writable ? 0666 : 0444;
    }
    return info;
}

std::string followLinks(const std::string &path) {
    return path; // the system follows links itself when the file is opened or replaced
}

int openExisting(const std::string &path, int &fd) {
    fd = _wopen(wide(path).c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
    return fd < 0 ? errno : 0;
}

int createUnnamedFile(const std::string &, unsigned, int &fd) {
    fd = -1;
    return ENOTSUP;
}

int nameUnnamedFile(int, const std::string &) {
    return ENOTSUP;
}

int createNewFile(const std::string &path, unsigned, int &fd) {
    fd = _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
    return fd < 0 ? errno : 0;
}

void setPermissions(int, unsigned) {}

int removeFile(const std::string &path) {
    return _wunlink(wide(path).c_str()) == 0 ? 0 : errno;
}

int removeFolder(const std::string &path) {
    return _wrmdir(wide(path).c_str()) == 0 ? 0 : errno;
}

void removeFileNow(const char *path) {
    // Console events are handled on a thread of their own: converting the name is safe there.
    if (_wunlink(wide(path).c_str()) != 0)
        _wrmdir(wide(path).c_str());
}

int replaceFile(const std::string &from, const std::string &to) {
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(GetLastError());
}

int syncFile(int fd) {
    if (FlushFileBuffers(handleOf(fd)))
        return 0;
    const DWORD error = GetLastError();
    // Not a disk file (a console, a pipe): nothing to sync.
    return error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION ? 0 : errnoOf(error);
}

void syncFolder(const std::string &) {
    // NTFS logs the rename itself; MoveFileEx above waits for it.
}

int seekToStart(int fd) {
    return _lseeki64(fd, 0, SEEK_SET) == 0 ? 0 : (errno ? errno : EIO);
}

std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = narrow(found.cFileName, wcslen(found.cFileName));
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

long processId() {
    return static_cast<long>(GetCurrentProcessId());
}

namespace {
void (*g_cleanup)() = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
    if (g_cleanup)
        g_cleanup();
    return FALSE; // the default handler then ends the process
}
} // namespace

void onTerminationSignals(void (*cleanup)()) {
    g_cleanup = cleanup;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool processRuns(long pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

} // namespace gridvane::platform
