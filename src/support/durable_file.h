// Replacing a file so that a crash, a kill or a power loss leaves either the old file or the
// whole new one, never half of it: the bytes go to a temporary file beside the target, which is
// flushed to disk, renamed over the target, and the folder flushed so the rename itself lasts.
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

    // Creates the temporary file "<target>.tmp<pid>" beside the target, with the target's
    // permissions when it exists. Returns 0, or the errno of the failure.
    int open(const std::string &target, Sync sync = Sync::ToDisk);
    std::FILE *file() const { return m_file; }
    // Flushes, syncs and renames over the target, then syncs the folder. Returns 0 or the errno.
    int commit();
    // Closes and removes the temporary file; the target is untouched.
    void abandon();
    const std::string &target() const { return m_target; }

private:
    std::FILE *m_file = nullptr;
    std::string m_target, m_temp;
    Sync m_sync = Sync::ToDisk;
};

// The temporary name a process uses for a target ("<target>.tmp<pid>").
std::string temporaryName(const std::string &target, long pid);

// Removes "<target>.tmp<pid>" files beside the target whose process no longer runs (left by a
// kill or a crash). Returns how many were removed.
int removeStaleTemporaries(const std::string &target);

} // namespace gridvane::durable
