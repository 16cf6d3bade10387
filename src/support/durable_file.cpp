#include "support/durable_file.h"

#include "support/platform.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

namespace gridvane::durable {

namespace {

std::string folderOf(const std::string &path) {
    size_t slash = path.find_last_of(platform::kPathSeparators);
    if (slash == std::string::npos)
        return ".";
    // The root keeps its separator ("/", and on Windows "C:\\"): "C:" alone is another folder.
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

} // namespace

std::string temporaryName(const std::string &target, long pid) {
    return target + ".tmp" + std::to_string(pid);
}

namespace {
// The names of the temporaries being written, for the signal handler: fixed storage, so that
// the handler reads them without allocating. A slot is written before it is marked in use.
constexpr int kSlots = 16;
constexpr size_t kLongestName = 4096;
char g_names[kSlots][kLongestName];
std::atomic<bool> g_used[kSlots];

int holdName(const std::string &name) {
    if (name.size() >= kLongestName)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (g_used[i].load())
            continue;
        std::memcpy(g_names[i], name.c_str(), name.size() + 1);
        g_used[i].store(true);
        return i;
    }
    return -1;
}

void releaseName(int &slot) {
    if (slot >= 0)
        g_used[slot].store(false);
    slot = -1;
}

void removeHeldNames() {
    // Twice: a folder goes once the files held in it have.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kSlots; ++i)
            if (g_used[i].load())
                platform::removeFileNow(g_names[i]);
}
} // namespace

HeldTemporary::HeldTemporary(const std::string &path) : m_slot(holdName(path)) {}

void HeldTemporary::release() {
    releaseName(m_slot);
}

void removeTemporariesOnSignals() {
    platform::onTerminationSignals(removeHeldNames);
}

ReplacingFile::~ReplacingFile() {
    abandon();
}

int ReplacingFile::adopt(int fd, Kind kind) {
    m_kind = kind;
    m_file = ::fdopen(fd, "wb");
    if (m_file)
        return 0;
    const int err = errno;
    ::close(fd);
    abandon();
    return err;
}

int ReplacingFile::open(const std::string &target, Sync sync, Temporary temporary) {
    abandon();
    m_target = platform::followLinks(target);
    m_sync = sync;
    unsigned mode = 0666;
    const platform::PathInfo existing = platform::pathInfo(m_target);
    if (existing.exists) {
        if (existing.folder)
            return EISDIR;
        int fd = -1;
        if (!existing.regular) {
            if (int err = platform::openExisting(m_target, fd))
                return err;
            return adopt(fd, Kind::InPlace);
        }
        if (!existing.writable)
            return EACCES;
        mode = existing.mode;
    }
    removeStaleTemporaries(m_target);
    int fd = -1;
    if (temporary == Temporary::UnnamedWherePossible &&
        platform::createUnnamedFile(folderOf(m_target), mode, fd) == 0) {
        if (existing.exists)
            platform::setPermissions(fd, mode);
        return adopt(fd, Kind::Unnamed);
    }
    m_temp = temporaryName(m_target, platform::processId());
    // A file of that name can only be a leftover of an earlier process with our number.
    platform::removeFile(m_temp);
    if (int err = platform::createNewFile(m_temp, mode, fd)) {
        m_temp.clear();
        return err;
    }
    m_slot = holdName(m_temp);
    if (existing.exists)
        platform::setPermissions(fd, mode); // the umask must not narrow an existing file's
    return adopt(fd, Kind::Named);
}

int ReplacingFile::commit() {
    if (!m_file)
        return EBADF;
    int err = 0;
    if (std::fflush(m_file) != 0 || std::ferror(m_file))
        err = errno ? errno : EIO;
    if (!err && m_sync == Sync::ToDisk && m_kind != Kind::InPlace)
        err = platform::syncFile(::fileno(m_file));
    if (!err && m_kind == Kind::Unnamed) {
        // The whole file gets its name only now, then replaces the target as a named one would.
        m_temp = temporaryName(m_target, platform::processId());
        platform::removeFile(m_temp);
        m_slot = holdName(m_temp);
        if ((err = platform::nameUnnamedFile(::fileno(m_file), m_temp)) != 0) {
            releaseName(m_slot);
            m_temp.clear();
        }
    }
    if (std::fclose(m_file) != 0 && !err)
        err = errno ? errno : EIO;
    m_file = nullptr;
    if (m_kind == Kind::InPlace)
        return err;
    if (!err)
        err = platform::replaceFile(m_temp, m_target);
    if (err) {
        abandon();
        return err;
    }
    releaseName(m_slot);
    if (m_sync == Sync::ToDisk)
        platform::syncFolder(folderOf(m_target));
    m_temp.clear();
    return 0;
}

void ReplacingFile::abandon() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        platform::removeFile(m_temp);
        m_temp.clear();
    }
    releaseName(m_slot);
}

int removeStaleTemporaries(const std::string &target) {
    const std::string folder = folderOf(target);
    const std::string base =
        target.substr(target.find_last_of(platform::kPathSeparators) + 1) + ".tmp";
    const long self = platform::processId();
    int removed = 0;
    for (const std::string &name : platform::folderEntries(folder)) {
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0)
            continue;
        char *end = nullptr;
        long pid = std::strtol(name.c_str() + base.size(), &end, 10);
        // The temporary itself, or what its writer named after it.
        const std::string rest = end;
        if ((!rest.empty() && rest != "-journal" && rest != ".gpkg" && rest != ".gpkg-journal") ||
            pid <= 0 || pid == self)
            continue;
        if (platform::processRuns(pid))
            continue; // its writer still runs (or belongs to someone we may not ask)
        const std::string path = folder + "/" + name;
        if (platform::removeFile(path) == 0) {
            ++removed;
            continue;
        }
        // A folder of temporaries: its files, then itself.
        for (const std::string &inside : platform::folderEntries(path))
            platform::removeFile(path + "/" + inside);
        if (platform::removeFolder(path) == 0)
            ++removed;
    }
    return removed;
}

} // namespace gridvane::durable
