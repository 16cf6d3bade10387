#include "support/durable_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gridvane::durable {

namespace {

std::string folderOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string &path) {
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // some file systems refuse a folder sync; the rename is done either way
        ::close(fd);
    }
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
    m_temp = temporaryName(target, static_cast<long>(::getpid()));
    mode_t mode = 0666;
    struct stat st;
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (existed) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        mode = st.st_mode & 07777;
    }
    // A file of that name can only be a leftover of an earlier process with our number.
    ::unlink(m_temp.c_str());
    int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        int err = errno;
        m_temp.clear();
        return err;
    }
    if (existed)
        ::fchmod(fd, mode); // the umask must not narrow an existing file's permissions
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        int err = errno;
        ::close(fd);
        ::unlink(m_temp.c_str());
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
    if (!err && m_sync == Sync::ToDisk && ::fsync(::fileno(m_file)) != 0 && errno != EINVAL)
        err = errno;
    if (std::fclose(m_file) != 0 && !err)
        err = errno ? errno : EIO;
    m_file = nullptr;
    if (!err && std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(m_temp.c_str());
        return err;
    }
    if (m_sync == Sync::ToDisk)
        syncFolder(m_target);
    m_temp.clear();
    return 0;
}

void ReplacingFile::abandon() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

int removeStaleTemporaries(const std::string &target) {
    const std::string folder = folderOf(target);
    const std::string base = target.substr(target.find_last_of('/') + 1) + ".tmp";
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent *e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0)
            continue;
        char *end = nullptr;
        long pid = std::strtol(name.c_str() + base.size(), &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        if (pid == static_cast<long>(::getpid()))
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // its writer still runs (or belongs to someone we may not ask)
        if (::unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace gridvane::durable
