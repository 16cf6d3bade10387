/*
 * Drives a line tool over its input in one of two ways. forEachLine calls onLine for each line on
 * the calling thread. forEachBlock gathers decoded lines into blocks of about 256 KiB, runs each
 * block on a thread of its own, and writes the results from a queue of futures in input order.
 * Both flush messages and answers whenever the reader is about to wait, so typed input is answered
 * line by line. A line too long for the reader gets "-1" as its answer and a message.
 */
#include "support/line_pipeline.h"

#include "support/io_error.h"
#include "support/text_reader.h"
#include "support/text_writer.h"

#include <cerrno>
#include <deque>
#include <future>

namespace gridvane::pipeline {

void writeMessage(std::ostream &out, const Message &msg, std::string_view prefix) {
    // In pieces, without forming the line: a message per rejected record is common.
    out << prefix;
    if (!msg.title.empty())
        out << msg.title << ": ";
    // The CR-to-LF conversion copies the text only when it holds a '\r'.
    if (msg.text.find('\r') == std::string::npos)
        out << msg.text;
    else
        out << text::toLf(msg.text);
    out << '\n';
}

std::string linePrefix(long long lineNumber) {
    return "第 " + std::to_string(lineNumber) + " 行：";
}

namespace {
std::string failure(int err, const std::string &name) {
    return text::ioFailure(text::ioErrorFromErrno(err == 0 ? EIO : err, name)).text;
}

// A line past the longest the reader holds is refused on its own: the message names it and the
// output keeps its place with -1.
std::string tooLongText(long long lineNumber) {
    return linePrefix(lineNumber) + "行太长（超过 " + std::to_string(text::kLongestLine) +
           " 字节）\n";
}
} // namespace

bool forEachLine(std::FILE *file, const std::string &name, const Sinks &sinks, bool &rejected,
                 const std::function<void(std::string_view line, long long lineNumber)> &onLine,
                 text::InputDecoder *decoder, std::string_view prefix,
                 const std::function<bool()> &stopped) {
    OutputBuffer &out = sinks.out;
    text::LineStream input(file);
    input.prepend(prefix);
    input.setBeforeWait([&] {
        sinks.messages.flush();
        out.flush();
    });
    // The decoder is told the input carried a UTF-8 byte-order mark.
    if (input.dropByteOrderMark() && decoder)
        decoder->markedUtf8();
    std::string_view raw;
    std::string storage;
    using Result = text::LineStream::Result;
    for (Result got; (got = input.next(raw)) != Result::End;) {
        if (got == Result::Error) {
            sinks.messages << failure(input.error(), name) << '\n';
            return false;
        }
        // Tested after the Error case, so a read failure is still reported. A failed output or a
        // stop ends the loop with true.
        if (out.error() != 0 || (stopped && stopped()))
            break;
        if (got == Result::TooLong) {
            sinks.messages << tooLongText(input.lineNumber());
            // Keeps one answer per input line.
            out.put("-1\n");
            rejected = true;
            continue;
        }
        onLine(decoder ? decoder->toUtf8(raw, input.buffered(), storage) : raw,
               input.lineNumber());
    }
    return true;
}

bool forEachBlock(std::FILE *file, const std::string &name, const Sinks &sinks, bool &rejected,
                  const BlockLineWork &onLine, text::InputDecoder *decoder) {
    struct Result {
        std::string out, err;
        bool rejected = false;
    };
    OutputBuffer &out = sinks.out;
    std::deque<std::future<Result>> pending;
    // Waits for the oldest block's thread, then writes its messages before its answers.
    auto writeOne = [&] {
        Result r = pending.front().get();
        pending.pop_front();
        if (!r.err.empty())
            sinks.messages << r.err;
        out.put(r.out);
        rejected = rejected || r.rejected;
    };
    // Every line in a block ends with '\n', so find always succeeds. For example, "a\nb\n" with
    // first 7 calls onLine for "a" as 7 and "b" as 8.
    auto work = [&onLine](std::string lines, long long first) {
        Result r;
        size_t pos = 0;
        for (long long n = first; pos < lines.size(); ++n) {
            const size_t end = lines.find('\n', pos);
            if (!onLine(std::string_view(lines).substr(pos, end - pos), n, r.out, r.err))
                r.rejected = true;
            pos = end + 1;
        }
        return r;
    };
    // Two blocks at most are formed while the earlier ones are written.
    constexpr size_t kBlockBytes = size_t(1) << 18;
    std::string block;
    long long blockFirst = 0;
    auto dispatch = [&] {
        if (block.empty())
            return;
        // The block is moved into the thread, and clear() makes the moved-from string a valid
        // empty block again.
        pending.push_back(std::async(std::launch::async, work, std::move(block), blockFirst));
        block.clear();
        // Reading pauses here until the oldest block's thread has finished.
        while (pending.size() > 2)
            writeOne();
    };
    auto drain = [&] {
        dispatch();
        while (!pending.empty())
            writeOne();
        sinks.messages.flush();
        out.flush();
    };
    text::LineStream input(file);
    // With typed input, each line read so far becomes a block of its own and is answered before
    // the read waits.
    input.setBeforeWait(drain);
    if (input.dropByteOrderMark() && decoder)
        decoder->markedUtf8();
    std::string_view raw;
    std::string storage;
    using Got = text::LineStream::Result;
    for (Got got; (got = input.next(raw)) != Got::End;) {
        if (got == Got::Error) {
            // Earlier lines' answers and messages go out before the failure message.
            drain();
            sinks.messages << failure(input.error(), name) << '\n';
            return false;
        }
        if (out.error() != 0)
            break;
        if (got == Got::TooLong) {
            // The block in progress is queued first, so the "-1" follows the answers of the lines
            // before it.
            dispatch();
            std::promise<Result> refused;
            // A future that is already ready takes the refused line's place in the queue.
            refused.set_value(Result{"-1\n", tooLongText(input.lineNumber()), true});
            pending.push_back(refused.get_future());
            continue;
        }
        if (block.empty())
            blockFirst = input.lineNumber();
        // Decoded here, in input order: the first line that is not ASCII decides the encoding.
        block.append(decoder ? decoder->toUtf8(raw, input.buffered(), storage) : raw);
        block.push_back('\n');
        // A block can pass 262144 bytes by at most its last line.
        if (block.size() >= kBlockBytes)
            dispatch();
    }
    // Returns true even after a failed output; the caller finds that in out.error().
    drain();
    return true;
}

} // namespace gridvane::pipeline
