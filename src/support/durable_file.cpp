#include "support/durable_file.h"

#include "support/platform.h"

#include <cerrno>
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

ReplacingFile::~ReplacingFile() {
    abandon();
}

int ReplacingFile::open(const std::string &target, Sync sync) {
    abandon();
    m_target = target;
    m_sync = sync;
    m_temp = temporaryName(target, platform::processId());
    unsigned mode = 0666;
    const platform::PathInfo existing = platform::pathInfo(target);
    if (existing.exists) {
        if (existing.folder)
            return EISDIR;
        mode = existing.mode;
    }
    // A file of that name can only be a leftover of an earlier process with our number.
    platform::removeFile(m_temp);
    int fd = -1;
    if (int err = platform::createNewFile(m_temp, mode, fd)) {
        m_temp.clear();
        return err;
    }
    if (existing.exists)
        platform::setPermissions(fd, mode); // the umask must not narrow an existing file's
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        int err = errno;
        ::close(fd);
        platform::removeFile(m_temp);
        return err;
    }
    return 0;
}

int ReplacingFile::commit() {
    if (!m_file)
        return EBADF;
    int err = 0;
    if (std::fflush(m_file) != 0 || std::ferror(m_file))
        err = errno ? errno : EIO;
    if (!err && m_sync == Sync::ToDisk)
        err = platform::syncFile(::fileno(m_file));
    if (std::fclose(m_file) != 0 && !err)
        err = errno ? errno : EIO;
    m_file = nullptr;
    if (!err)
        err = platform::replaceFile(m_temp, m_target);
    if (err) {
        platform::removeFile(m_temp);
        return err;
    }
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
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        if (platform::processRuns(pid))
            continue; // its writer still runs (or belongs to someone we may not ask)
        if (platform::removeFile(folder + "/" + name) == 0)
            ++removed;
    }
    return removed;
}

} // namespace gridvane::durable
