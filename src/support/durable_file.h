// Replacing a file so that a crash, a kill or a power loss leaves either the old file or the
// whole new one, never half of it: the bytes go to a temporary file beside the target, which is
// flushed to disk, renamed over the target, and the folder flushed so the rename itself lasts.
//
// What stands at the path is treated as a shell redirection treats it: a symbolic link is
// followed and its target replaced (the link stays); a device, FIFO or terminal is written in
// place; a plain file this process may not write is refused (EACCES); a replaced file keeps its
// permissions. The temporary has no name while it is written where the system allows (Linux's
// O_TMPFILE), so even a kill leaves nothing behind; a named one is removed when SIGINT, SIGTERM
// or SIGHUP ends the process (once removeTemporariesOnSignals() is called), and the next writer
// of the same target removes those of processes that no longer run.
#pragma once

#include <cstdio>
#include <string>

namespace gridvane::durable {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile(); // abandons an uncommitted file
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Whether commit() waits for the disk: the file's bytes and the rename reach it before
    // commit() returns (settings, the window's files), or are left to the system (bulk output of
    // the command line, where the rename alone keeps a failed run from leaving half a file).
    enum class Sync { ToDisk, Later };
    // Whether the temporary may be one without a name (where the system has them), or must
    // have one from the start.
    enum class Temporary { UnnamedWherePossible, Named };

    // Prepares the writing of `target`: a temporary file beside it ("<target>.tmp<pid>" when
    // it needs a name), with the target's permissions when it exists. Returns 0, or the errno
    // of the failure.
    int open(const std::string &target, Sync sync = Sync::ToDisk,
             Temporary temporary = Temporary::UnnamedWherePossible);
    std::FILE *file() const { return m_file; }
    // Flushes, syncs and renames over the target, then syncs the folder. Returns 0 or the errno.
    int commit();
    // Closes and removes the temporary file; the target is untouched.
    void abandon();
    // The file the bytes end in (the target of a link).
    const std::string &target() const { return m_target; }

private:
    // A temporary with a name, one without, or the target itself (not a plain file).
    enum class Kind { Named, Unnamed, InPlace };
    int adopt(int fd, Kind kind);
    std::FILE *m_file = nullptr;
    std::string m_target, m_temp;
    Sync m_sync = Sync::ToDisk;
    Kind m_kind = Kind::Named;
    int m_slot = -1; // the signal handler's entry for m_temp
};

// From now on a named temporary is removed when SIGINT, SIGTERM or SIGHUP ends the process.
void removeTemporariesOnSignals();

// A temporary another writer makes (a GeoPackage's database and its journal, a Shapefile's
// folder of parts and the parts), removed like ReplacingFile's own when a signal ends the
// process, until released. A folder is removed once the files held in it are.
class HeldTemporary {
public:
    explicit HeldTemporary(const std::string &path);
    ~HeldTemporary() { release(); }
    HeldTemporary(const HeldTemporary &) = delete;
    HeldTemporary &operator=(const HeldTemporary &) = delete;
    void release();

private:
    int m_slot = -1;
};

// The temporary name a process uses for a target ("<target>.tmp<pid>").
std::string temporaryName(const std::string &target, long pid);

// Removes "<target>.tmp<pid>" files beside the target whose process no longer runs (left by a
// kill or a crash), with what a GeoPackage's writer names after them (".gpkg", "-journal",
// ".gpkg-journal") and folders of that name with the files in them. Returns how many were
// removed.
int removeStaleTemporaries(const std::string &target);

} // namespace gridvane::durable
