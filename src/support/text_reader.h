// Reading the program's text files line by line: whole files, lines of any ending, the encoding
// decided once per file.
#pragma once

#include "support/io_error.h"
#include "support/text_codec.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridvane::text {

// Reads a whole file. Returns the error when it cannot be read.
std::optional<IoError> readFileBytes(const std::string &path, std::string &bytes);

// Longest line a text file may have: sheet-number and settings lines are short, and a line
// beyond this is refused rather than held in memory whole.
inline constexpr size_t kLongestLine = size_t(1) << 20;

// Splits bytes into lines at CR LF, lone CR or lone LF. The last line counts only when it is not
// empty (a file ending in a line break has no extra empty line).
class LineSplitter {
public:
    explicit LineSplitter(std::string_view bytes) : m_bytes(bytes) {}
    bool next(std::string_view &line);

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// Splits what a stream holds into lines (ended by CR LF, a lone CR, a lone LF or the end), read
// in large blocks, in memory bounded by the longest line: a line longer than kLongestLine is not
// held but reported as too long, and reading goes on after it.
class LineStream {
public:
    enum class Result { Line, TooLong, End, Error };
    explicit LineStream(std::FILE *file = nullptr) : m_file(file) {}
    void reset(std::FILE *file);
    // Bytes already read from the stream, split before what is read next.
    void prepend(std::string_view bytes) { m_buf.insert(m_pos, bytes); }
    // Splits bytes held in memory instead of a stream.
    void resetToBytes(std::string bytes);
    // Passes over a UTF-8 byte-order mark at the start of the stream, if there is one; true
    // when there was one.
    bool dropByteOrderMark();
    // The bytes read and not yet returned as lines.
    std::string_view buffered() const { return std::string_view(m_buf).substr(m_pos); }
    // Runs `f` whenever a read is about to wait for input that has not arrived yet (a pipe or a
    // terminal): the moment to let out what was written so far, so that interactive use answers
    // line by line while a stream runs in large blocks.
    void setBeforeWait(std::function<void()> f) { m_beforeWait = std::move(f); }
    // The next line's bytes, without its line break: a view into the stream's buffer, good
    // until the next call.
    Result next(std::string_view &line);
    // The same, copied.
    Result next(std::string &line) {
        std::string_view view;
        Result r = next(view);
        if (r == Result::Line)
            line.assign(view);
        return r;
    }
    // Lines returned so far (too long ones included): the number of the last one.
    long long lineNumber() const { return m_lineNumber; }
    // The errno of a read failure.
    int error() const { return m_error; }

private:
    bool fill();
    static constexpr size_t kFirstBlock = size_t(1) << 12, kLargestBlock = size_t(1) << 16;
    std::FILE *m_file;
    size_t m_block = kFirstBlock;
    std::string m_buf;
    size_t m_pos = 0;
    bool m_eof = false;
    int m_error = 0;
    long long m_lineNumber = 0;
    std::function<void()> m_beforeWait;
};

// Reads a text file line by line as UTF-8, in memory bounded by the longest line. The encoding
// is decided once for the whole file before the first line (EncodingDetector). The settings
// file goes through the same rule safely: its own keys are GBK Chinese, which is never valid
// UTF-8, so a file that holds them always reads as GB18030.
class TextReader {
public:
    ~TextReader();
    std::optional<IoError> open(const std::string &path);
    // Reads bytes held in memory as the content of the file `name`, by the same rules.
    std::optional<IoError> openBytes(std::string bytes, const std::string &name);
    // Next line as UTF-8. Returns false at the end, or on bytes that are not valid text or a
    // line that is too long, in which case error() tells which line.
    bool next(std::string &line);
    // Next line, its bytes as they stand in the file too. Returns false only at the end or on a
    // read failure or a line that is too long (error() set); a line whose bytes cannot be
    // decoded gives true with `decoded` false and `line` empty.
    bool nextRaw(std::string &line, std::string &raw, bool &decoded);
    const std::optional<IoError> &error() const { return m_error; }
    // The file's size in bytes.
    size_t size() const { return m_size; }
    // How the file is read.
    Encoding encoding() const { return m_encoding; }

private:
    std::FILE *m_file = nullptr;
    LineStream m_lines;
    std::string m_path;
    size_t m_size = 0;
    bool m_memory = false;
    Encoding m_encoding = Encoding::Gbk;
    std::optional<IoError> m_error;
    GbkCodec m_codec;
};

} // namespace gridvane::text
