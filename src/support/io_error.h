// What a failed read or write of a file is: the error's number as the program has always shown
// it and its description, and the one wording the user sees for it.
#pragma once

#include "support/message.h"

#include <string>

namespace gridvane::text {

// A failure of a file operation: a number and a description for the user, which names the file.
// The numbers are the program's own:
//   53 file not found, 70 permission denied, 75 path/file access error, 76 path not found,
//   61 disk full, 57 device input/output error, 2001 bytes that are not valid GBK text.
struct IoError {
    int number = 0;
    std::string description;
};

IoError ioErrorFromErrno(int err, const std::string &path);

// What a failed read or write tells the user: "发生 N号错误！（description）", title "错误",
// exclamation icon, OK. The one wording of every I/O failure, in the window and on the command
// line.
Message ioFailure(const IoError &err);

} // namespace gridvane::text
