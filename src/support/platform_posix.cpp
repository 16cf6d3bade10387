#include "support/platform.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gridvane::platform {

std::FILE *openFile(const std::string &path, const char *mode) {
    return std::fopen(path.c_str(), mode);
}

long readSome(int fd, char *buf, size_t n) {
    ssize_t got;
    do
        got = ::read(fd, buf, n);
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

bool inputWouldWait(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

int writeAll(int fd, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

void prepareStandardStreams() {}

std::vector<std::string> argumentsAsUtf8(int argc, char **argv) {
    return std::vector<std::string>(argv, argv + argc);
}

PathInfo pathInfo(const std::string &path) {
    PathInfo info;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        info.exists = true;
        info.folder = S_ISDIR(st.st_mode);
        info.regular = S_ISREG(st.st_mode);
        info.mode = st.st_mode & 07777;
        info.writable = ::access(path.c_str(), W_OK) == 0;
    }
    return info;
}

std::string followLinks(const std::string &path) {
    std::string at = path;
    // As the system does, a chain longer than 40 links is not followed (the open then fails).
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) > target.size())
            return at;
        target.resize(static_cast<size_t>(n));
        if (!target.empty() && target[0] != '/') {
            const size_t slash = at.find_last_of('/');
            if (slash != std::string::npos)
                target = at.substr(0, slash + 1) + target;
        }
        at = target;
    }
    return at;
}

int openExisting(const std::string &path, int &fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd < 0 ? errno : 0;
}

int createUnnamedFile(const std::string &folder, unsigned mode, int &fd) {
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return errno;
    // Naming it later goes through /proc (linkat with AT_EMPTY_PATH needs a privilege); without
    // /proc the file could never be named, so it is not used.
    if (::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) != 0) {
        ::close(fd);
        fd = -1;
        return ENOTSUP;
    }
    return 0;
#else
    (void)folder;
    (void)mode;
    fd = -1;
    return ENOTSUP;
#endif
}

int nameUnnamedFile(int fd, const std::string &path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

int createNewFile(const std::string &path, unsigned mode, int &fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    return fd < 0 ? errno : 0;
}

void setPermissions(int fd, unsigned mode) {
    ::fchmod(fd, static_cast<mode_t>(mode));
}

int removeFile(const std::string &path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int removeFolder(const std::string &path) {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

void removeFileNow(const char *path) {
    if (::unlink(path) != 0)
        ::rmdir(path); // a folder of temporaries, emptied before
}

int replaceFile(const std::string &from, const std::string &to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int syncFile(int fd) {
    // Some files (a pipe, /dev/null) cannot be synced; that is no failure of the write.
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

void syncFolder(const std::string &folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // some file systems refuse a folder sync; the rename is done either way
        ::close(fd);
    }
}

int seekToStart(int fd) {
    return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : (errno ? errno : EIO);
}

std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (dirent *e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(std::move(name));
        }
        ::closedir(dir);
    }
    return names;
}

long processId() {
    return static_cast<long>(::getpid());
}

namespace {
void (*g_cleanup)() = nullptr;

void endBySignal(int sig) {
    if (g_cleanup)
        g_cleanup();
    // Ended as the signal would have ended it, so the caller sees which signal it was.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}
} // namespace

void onTerminationSignals(void (*cleanup)()) {
    g_cleanup = cleanup;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
            continue; // ignored by whoever started us (nohup, a background job): stays so
        struct sigaction action {};
        action.sa_handler = endBySignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

bool processRuns(long pid) {
    // EPERM: it runs, as somebody we may not signal.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

} // namespace gridvane::platform
