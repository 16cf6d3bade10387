// The line tools' loop over their input: one answer a line, written in large blocks, in
// bounded memory, answering line by line when the input is typed.
#pragma once

#include "support/message.h"
#include "support/output_buffer.h"
#include "support/text_codec.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace gridvane::pipeline {

// Where the answers and the messages go (standard output and std::cerr in the tool).
struct Sinks {
    OutputBuffer &out;
    std::ostream &messages;
};

// Writes a message as the window would show it: "title: text", or just the text when the message
// has no title of its own; CR LF becomes LF. `prefix` goes in front (a line number).
void writeMessage(std::ostream &out, const Message &msg, std::string_view prefix = {});

// "第 N 行：", the prefix of a message about input line N.
std::string linePrefix(long long lineNumber);

// Runs `onLine` for every input line of `file` (named `name` in messages) with its number,
// after a UTF-8 byte-order mark. A line too long to hold gets its message and "-1" as its answer
// and sets `rejected`. What was written so far goes out whenever the input would make the tool
// wait, so interactive use answers line by line; reading stops when the answers' output has
// failed, or once `stopped` says so. With a decoder, each line reaches `onLine` decoded to UTF-8
// by it. `prefix`: bytes already read from the file, taken first.
// Returns false after a read failure, which is reported among the messages.
bool forEachLine(std::FILE *file, const std::string &name, const Sinks &sinks, bool &rejected,
                 const std::function<void(std::string_view line, long long lineNumber)> &onLine,
                 text::InputDecoder *decoder = nullptr, std::string_view prefix = {},
                 const std::function<bool()> &stopped = nullptr);

// Like forEachLine, for work worth two cores: lines are gathered in blocks, each block's answers
// and messages formed by `onLine` on a thread of its own while the next is read, and written in
// input order. `onLine` appends to `out` and `err` and returns false for a rejected line; it
// must change nothing it shares with other calls.
using BlockLineWork = std::function<bool(std::string_view line, long long lineNumber,
                                         std::string &out, std::string &err)>;
bool forEachBlock(std::FILE *file, const std::string &name, const Sinks &sinks, bool &rejected,
                  const BlockLineWork &onLine, text::InputDecoder *decoder = nullptr);

} // namespace gridvane::pipeline
