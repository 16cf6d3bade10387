#include "support/text_reader.h"

#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace gridvane::text {

std::optional<IoError> readFileBytes(const std::string &path, std::string &bytes) {
    bytes.clear();
    errno = 0;
    std::FILE *f = platform::openFile(path, "rb");
    if (!f)
        return ioErrorFromErrno(errno, path);
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err != 0)
        return ioErrorFromErrno(err == 0 ? EIO : err, path);
    return std::nullopt;
}

bool LineSplitter::next(std::string_view &line) {
    size_t n = m_bytes.size();
    if (m_pos >= n)
        return false;
    const char *base = m_bytes.data();
    size_t i = m_pos;
    while (i < n && base[i] != '\r' && base[i] != '\n')
        ++i;
    line = m_bytes.substr(m_pos, i - m_pos);
    if (i < n) {
        if (base[i] == '\r' && i + 1 < n && base[i + 1] == '\n')
            i += 2;
        else
            i += 1;
    }
    m_pos = i;
    return true;
}

TextReader::~TextReader() {
    if (m_file)
        std::fclose(m_file);
}

std::optional<IoError> TextReader::openBytes(std::string bytes, const std::string &name) {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_path = name;
    m_error.reset();
    m_size = bytes.size();
    EncodingDetector detector;
    detector.feed(bytes);
    m_encoding = detector.result();
    m_lines.resetToBytes(std::move(bytes));
    m_memory = true;
    if (detector.skip())
        m_lines.dropByteOrderMark();
    return std::nullopt;
}

std::optional<IoError> TextReader::open(const std::string &path) {
    m_memory = false;
    if (m_file)
        std::fclose(m_file);
    m_path = path;
    m_error.reset();
    m_size = 0;
    m_lines.reset(nullptr);
    errno = 0;
    m_file = platform::openFile(path, "rb");
    if (!m_file)
        return ioErrorFromErrno(errno, path);
    // The first pass decides the encoding for the whole file.
    EncodingDetector detector;
    char chunk[size_t(1) << 14];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0) {
        m_size += n;
        detector.feed(std::string_view(chunk, n));
    }
    // The lines are read from the descriptor itself (LineStream), from its start again.
    int err = std::ferror(m_file) ? (errno ? errno : EIO) : platform::seekToStart(fileno(m_file));
    if (err) {
        std::fclose(m_file);
        m_file = nullptr;
        return ioErrorFromErrno(err, path);
    }
    m_encoding = detector.result();
    m_lines.reset(m_file);
    if (detector.skip())
        m_lines.dropByteOrderMark();
    return std::nullopt;
}

void LineStream::reset(std::FILE *file) {
    m_file = file;
    m_block = kFirstBlock;
    m_buf.clear();
    m_pos = 0;
    m_eof = false;
    m_error = 0;
    m_lineNumber = 0;
}

void LineStream::resetToBytes(std::string bytes) {
    reset(nullptr);
    m_buf = std::move(bytes);
    m_eof = true;
}

bool LineStream::dropByteOrderMark() {
    while (m_buf.size() - m_pos < 3 && fill()) {
    }
    if (m_buf.compare(m_pos, 3, "\xEF\xBB\xBF") != 0)
        return false;
    m_pos += 3;
    return true;
}

bool LineStream::fill() {
    if (m_eof || !m_file)
        return false;
    if (m_pos > 0) {
        m_buf.erase(0, m_pos);
        m_pos = 0;
    }
    if (m_beforeWait && platform::inputWouldWait(fileno(m_file)))
        m_beforeWait();
    const size_t old = m_buf.size();
    m_buf.resize(old + m_block);
    // One read of what is there: for a pipe, the lines that have arrived, not a full block.
    const long n = platform::readSome(fileno(m_file), m_buf.data() + old, m_block);
    // Blocks start small, so that a short file (a settings file) costs little, and grow to
    // 64 KiB while they come back full.
    if (n == static_cast<long>(m_block) && m_block < kLargestBlock)
        m_block *= 2;
    m_buf.resize(old + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n <= 0) {
        m_eof = true;
        if (n < 0)
            m_error = errno ? errno : EIO;
    }
    return n > 0;
}

LineStream::Result LineStream::next(std::string_view &line) {
    bool tooLong = false;
    size_t scanned = 0; // bytes after m_pos known to hold no line break
    for (;;) {
        size_t i = m_pos + scanned;
        while (i < m_buf.size() && m_buf[i] != '\r' && m_buf[i] != '\n')
            ++i;
        scanned = i - m_pos;
        // A CR at the end of what is buffered may be the first half of a CR LF: read on first.
        const bool crAtEnd = i < m_buf.size() && m_buf[i] == '\r' && i + 1 == m_buf.size();
        if (i < m_buf.size() && !(crAtEnd && !m_eof)) {
            if (!tooLong && scanned > kLongestLine)
                tooLong = true;
            if (!tooLong)
                line = std::string_view(m_buf.data() + m_pos, scanned);
            size_t end = i + 1;
            if (m_buf[i] == '\r' && end < m_buf.size() && m_buf[end] == '\n')
                ++end;
            m_pos = end;
            ++m_lineNumber;
            return tooLong ? Result::TooLong : Result::Line;
        }
        if (scanned > kLongestLine) {
            tooLong = true; // drop what is held and read on to the line's end
            m_pos += scanned;
            scanned = 0;
        }
        if (!fill()) {
            if (m_error)
                return Result::Error;
            if (crAtEnd)
                continue; // the end of the input: the CR ends the line by itself
            if (m_pos >= m_buf.size() && !tooLong)
                return Result::End;
            // The last line, without a line break.
            if (!tooLong)
                line = std::string_view(m_buf.data() + m_pos, m_buf.size() - m_pos);
            m_pos = m_buf.size();
            ++m_lineNumber;
            return tooLong ? Result::TooLong : Result::Line;
        }
    }
}

bool TextReader::nextRaw(std::string &line, std::string &raw, bool &decoded) {
    if (m_error || (!m_file && !m_memory))
        return false;
    switch (m_lines.next(raw)) {
    case LineStream::Result::Line:
        break;
    case LineStream::Result::TooLong:
        m_error = IoError{2002, "第" + std::to_string(m_lines.lineNumber()) + "行太长（超过 " +
                                    std::to_string(kLongestLine) + " 字节）：" + m_path};
        return false;
    case LineStream::Result::Error:
        m_error = ioErrorFromErrno(m_lines.error(), m_path);
        return false;
    case LineStream::Result::End:
        return false;
    }
    decoded = true;
    if (utf8::isAscii(raw)) {
        line = raw;
        return true;
    }
    if (m_encoding == Encoding::Utf8) {
        // A file marked UTF-8 may still hold a damaged line: it is not passed on as text.
        decoded = utf8::isValid(raw);
        if (decoded)
            line = raw;
        else
            line.clear();
        return true;
    }
    if (!m_codec.fromGbk(raw, line)) {
        line.clear();
        decoded = false;
    }
    return true;
}

bool TextReader::next(std::string &line) {
    std::string raw;
    bool decoded = false;
    if (!nextRaw(line, raw, decoded))
        return false;
    if (!decoded) {
        m_error = IoError{2001, "第" + std::to_string(m_lines.lineNumber()) +
                                    (m_encoding == Encoding::Utf8 ? "行含有不是 UTF-8 编码的字节："
                                                                  : "行含有不是 GBK 编码的字节：") +
                                    m_path};
        return false;
    }
    return true;
}

} // namespace gridvane::text
