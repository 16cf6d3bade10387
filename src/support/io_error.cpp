/*
 * Maps errno values to the program's numbered file errors, each with a description naming the
 * path, and turns one into the message the user sees.
 */
#include "support/io_error.h"

#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace gridvane::text {

Message ioFailure(const IoError &err) {
    // numberText puts a blank before a non-negative number, so error 53 reads "发生 53号错误！（…）".
    return Message{"发生" + legacy::numberText(err.number) + "号错误！（" + err.description + "）",
                   "错误", MessageIcon::Exclamation, MessageButtons::Ok};
}

IoError ioErrorFromErrno(int err, const std::string &path) {
    switch (err) {
    case ENOENT:
        return {53, "文件未找到：" + path};
    case EACCES:
    case EPERM:
    case EROFS:
        return {70, "没有访问权限：" + path};
    case ENOTDIR:
        return {76, "路径未找到：" + path};
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return {61, "磁盘已满：" + path};
    case EISDIR:
    case ENAMETOOLONG:
#ifdef ELOOP
    case ELOOP:
#endif
        return {75, "路径/文件访问错误：" + path};
    default:
        // Any other errno becomes 57, and the description keeps the system's own text for it.
        return {57, std::string("设备 I/O 错误（") + std::strerror(err) + "）：" + path};
    }
}

} // namespace gridvane::text
