// The program's text files: sheet-number files, result files, settings.
// On disk they are GBK (code page 936) with CR LF line ends; characters that GBK cannot hold
// are written in GB18030, its superset, so nothing is lost. Input lines may end in CR LF, a
// lone CR or a lone LF. A file that starts with a UTF-8 byte-order mark, or that is valid UTF-8
// with non-ASCII bytes, is read as UTF-8, unless its only non-ASCII bytes are two-byte pairs
// that are valid GBK as well (GBK Chinese that happens to look like UTF-8 Greek or Cyrillic).
// Inside the program all text is UTF-8.
#pragma once

#include "support/charset.h"
#include "support/message.h"
#include "support/durable_file.h"
#include "support/output_buffer.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Converts between UTF-8 and GBK/GB18030. Holds converters; not shareable across threads.
class GbkCodec {
public:
    GbkCodec() = default;
    GbkCodec(const GbkCodec &) = delete;
    GbkCodec &operator=(const GbkCodec &) = delete;

    // UTF-8 to GBK, with GB18030 for what GBK lacks. Invalid UTF-8 bytes become '?'.
    void toGbk(std::string_view utf8, std::string &out);
    std::string toGbk(std::string_view utf8) {
        std::string s;
        toGbk(utf8, s);
        return s;
    }
    // GBK or GB18030 bytes to UTF-8. False when the bytes are not valid.
    bool fromGbk(std::string_view bytes, std::string &out);

private:
    charset::Converter m_toGb18030{charset::Conversion::Utf8ToGb18030};
    charset::Converter m_fromGb18030{charset::Conversion::Gb18030ToUtf8};
    charset::Converter m_fromGbk{charset::Conversion::GbkToUtf8};
};

enum class Encoding { Gbk, Utf8 };

// Decides how a file's bytes are to be read, once for the whole file, from its bytes fed in
// pieces of any size:
//  - a UTF-8 byte-order mark: UTF-8 (the mark is skipped);
//  - otherwise GB18030 (GBK and its superset, what the program writes), unless the bytes are
//    valid UTF-8 and that reading scores higher. Each reading scores one for every character of
//    the common set GB2312 it gives and loses one for every other non-ASCII character. Chinese
//    in UTF-8 read as GB18030 breaks into uncommon pairs; GBK that happens to be valid UTF-8
//    ("绯巇" = E7 B3 8E 64, as UTF-8 "糎d") gives uncommon characters as UTF-8. A tie goes to
//    GB18030.
class EncodingDetector {
public:
    void feed(std::string_view bytes);
    Encoding result() const;
    // Length of the byte-order mark at the start (0 or 3).
    size_t skip() const { return m_bom ? 3 : 0; }

private:
    void feedByte(unsigned char c);
    size_t m_seen = 0;
    unsigned char m_head[3] = {0, 0, 0};
    bool m_bom = false;
    // UTF-8 reading
    bool m_utf8Valid = true;
    int m_utf8Need = 0;
    char32_t m_utf8Code = 0;
    int m_utf8Length = 0;
    long long m_utf8Score = 0;
    // GB18030 reading
    int m_gbState = 0; // 0 between characters; 1 after a lead byte; 2, 3 inside a 4-byte form
    unsigned char m_gbLead = 0;
    long long m_gbScore = 0;
};


// Decodes the pieces of one streamed input (its lines, CSV records or GeoJSON features) to
// UTF-8, by one rule for the whole input: the encoding given, or UTF-8 after a byte-order mark,
// or else the file rule (EncodingDetector) applied once, at the first piece that is not ASCII,
// to that piece and the whole lines buffered after it. A piece that is not valid in the
// encoding decided keeps its valid characters and has U+FFFD for the rest.
class InputDecoder {
public:
    explicit InputDecoder(std::optional<Encoding> given = std::nullopt) : m_encoding(given) {}
    // The input began with a UTF-8 byte-order mark.
    void markedUtf8() {
        if (!m_encoding)
            m_encoding = Encoding::Utf8;
    }
    // `raw` as UTF-8: a view of `raw` itself or of `storage`. `following`: the bytes the reader
    // holds after it, for the decision.
    std::string_view toUtf8(std::string_view raw, std::string_view following,
                            std::string &storage);
    const std::optional<Encoding> &encoding() const { return m_encoding; }

private:
    std::optional<Encoding> m_encoding;
    GbkCodec m_codec;
};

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

// Writes a text file in GBK with CR LF line ends, buffered. The file replaces its target only
// when close() succeeds (written beside it, synced, renamed): a failed or abandoned write leaves
// the old file, or none, never half a file.
class TextWriter {
public:
    TextWriter() = default;
    ~TextWriter();
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    std::optional<IoError>
    open(const std::string &path,
         durable::ReplacingFile::Sync sync = durable::ReplacingFile::Sync::ToDisk);
    // Writes the text and CR LF. A failure is kept and returned by close().
    void writeLine(std::string_view utf8);
    // Writes text whose line breaks are already CR LF.
    void write(std::string_view utf8);
    // From now on text is written as UTF-8, after a byte-order mark that says so: for rewriting
    // a file that was UTF-8 and keeps lines that are not text, which must stay readable as
    // they were.
    void useUtf8();
    // Writes bytes as they are (a line kept from a file that could not be decoded).
    void writeBytes(std::string_view bytes);
    // Writes into `bytes` (appended) instead of a file, by the same rules, until close().
    void openMemory(std::string &bytes);
    std::optional<IoError> close();
    // Drops what was written; the target stays as it was.
    void abandon();
    bool isOpen() const { return m_file != nullptr || m_memory != nullptr; }
    const std::optional<IoError> &error() const { return m_error; }
    // Whether a write has failed already (the error itself is reported by close()).
    bool failed() const { return m_error || m_buffer.error() != 0; }

private:
    void noteWriteError();
    void put(std::string_view bytes);
    std::string *m_memory = nullptr;
    durable::ReplacingFile m_out;
    std::FILE *m_file = nullptr;
    std::string m_path;
    OutputBuffer m_buffer;
    std::string m_encoded;
    bool m_utf8 = false;
    std::optional<IoError> m_error;
    GbkCodec m_codec;
};

// Writes a result file: the text exactly as given, followed by one CR LF. Bare LF line ends in
// the text are written as CR LF.
std::optional<IoError> writeResultFile(const std::string &path, std::string_view utf8Text);

// Text with every line break (CR LF, CR or LF) turned into CR LF.
std::string toCrLf(std::string_view text);
// Text with every CR LF (and lone CR) turned into LF, for standard output.
std::string toLf(std::string_view text);

} // namespace gridvane::text
