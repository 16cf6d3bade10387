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

// Whether the descriptor is a terminal (a console on Windows).
bool isTerminal(int fd);

// Puts the standard descriptors in the state the program expects: bytes in and out unchanged
// (no line-end translation), and standard output and error written through writeAll().
void prepareStandardStreams();

// The command line's arguments as UTF-8 (on Windows from the wide-character command line).
std::vector<std::string> argumentsAsUtf8(int argc, char **argv);

// Files and folders, named in UTF-8. Each returns 0 or an errno.
struct PathInfo {
    bool exists = false;
    bool folder = false;
    bool regular = false;  // a plain file (not a folder, device, FIFO or socket)
    bool writable = false; // this process may write it
    unsigned mode = 0;     // permission bits (POSIX)
};
PathInfo pathInfo(const std::string &path);
// The path a chain of symbolic links ends at (the path itself when it is no link), as opening
// the path would reach it; a link whose target does not exist yet gives that target.
std::string followLinks(const std::string &path);
// Opens an existing file that is not a plain one (a device, a FIFO, a terminal) for writing, as
// a shell redirection does; `fd` receives the descriptor.
int openExisting(const std::string &path, int &fd);
// Creates a file without a name in the folder, which vanishes with the process unless
// nameUnnamedFile() gives it one (Linux's O_TMPFILE). ENOTSUP where the system or the file
// system has none.
int createUnnamedFile(const std::string &folder, unsigned mode, int &fd);
// Gives a file made by createUnnamedFile() the name `path`, which must not exist.
int nameUnnamedFile(int fd, const std::string &path);
// Creates a new file, failing when it exists; `fd` receives a descriptor for binary writing.
int createNewFile(const std::string &path, unsigned mode, int &fd);
// Gives an open file the permission bits (where the system has them).
void setPermissions(int fd, unsigned mode);
int removeFile(const std::string &path);
// Removes an empty folder. Returns 0 or the errno.
int removeFolder(const std::string &path);
// removeFile() or removeFolder() from a signal handler: a name prepared beforehand, nothing
// allocated.
void removeFileNow(const char *path);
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
// Runs `cleanup` when the process is asked to end (SIGINT, SIGTERM, SIGHUP; Ctrl+C and the
// console closing on Windows), then ends it as the signal would have. `cleanup` may only do
// what a signal handler may (removing files by names prepared before).
void onTerminationSignals(void (*cleanup)());
bool processRuns(long pid);

} // namespace gridvane::platform
