// The few operating-system services the library and the command line use, behind one interface:
// files named in UTF-8, reads and writes on descriptors, the replacing of a file, processes.
// One source implements it for POSIX systems, one for Windows; everything else is portable.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace gridvane::platform {

// The characters that separate the folders of a path.
#ifdef _WIN32
inline constexpr const char *kPathSeparators = "/\\";
#else
inline constexpr const char *kPathSeparators = "/";
#endif

// Opens a file named in UTF-8 with a stdio mode ("rb", "wb"). Null with errno set on failure.
std::FILE *openFile(const std::string &path, const char *mode);

// Reads what is there, up to `n` bytes, retrying an interrupted call. Returns the count (0 at
// the end) or -1 with errno set. A Windows console is read as text and gives UTF-8.
long readSome(int fd, char *buf, size_t n);

// Whether reading the descriptor now would wait for input that has not arrived yet: a pipe or a
// terminal with nothing pending. A file never waits.
bool inputWouldWait(int fd);

// Writes all `n` bytes. Returns 0 or the errno of the failure. To a Windows console the bytes are
// taken as UTF-8 and written as text through the console (a sequence cut between two calls is
// held until its end arrives); everywhere else they are written as they are.
int writeAll(int fd, const char *p, size_t n);

// Puts the standard descriptors in the state the program expects: bytes in and out unchanged
// (no line-end translation), and standard output and error written through writeAll().
void prepareStandardStreams();

// The command line's arguments as UTF-8 (on Windows from the wide-character command line).
std::vector<std::string> argumentsAsUtf8(int argc, char **argv);

// Files and folders, named in UTF-8. Each returns 0 or an errno.
struct PathInfo {
    bool exists = false;
    bool folder = false;
    bool writable = false; // this process may write it
    unsigned mode = 0;     // permission bits (POSIX)
};
PathInfo pathInfo(const std::string &path);
// Creates a new file, failing when it exists; `fd` receives a descriptor for binary writing.
int createNewFile(const std::string &path, unsigned mode, int &fd);
// Gives an open file the permission bits (where the system has them).
void setPermissions(int fd, unsigned mode);
int removeFile(const std::string &path);
// Renames `from` over `to`, replacing it.
int replaceFile(const std::string &from, const std::string &to);
// Waits until the file's bytes are on the disk.
int syncFile(int fd);
// Makes a rename inside the folder last (where the system needs it).
void syncFolder(const std::string &folder);
// Moves the descriptor back to the start of the file.
int seekToStart(int fd);
// The names in a folder (without "." and "..").
std::vector<std::string> folderEntries(const std::string &folder);

// This process's number, and whether a process with that number still runs (true when it cannot
// be told).
long processId();
bool processRuns(long pid);

} // namespace gridvane::platform
