#include "support/text_file.h"

#include "support/legacy_numbers.h"

#include "support/platform.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace gridvane::text {

Message ioFailure(const IoError &err) {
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
        return {57, std::string("设备 I/O 错误（") + std::strerror(err) + "）：" + path};
    }
}

void GbkCodec::toGbk(std::string_view utf8, std::string &out) {
    out.clear();
    if (utf8::isAscii(utf8)) {
        out.assign(utf8);
        return;
    }
    // GB18030 writes every character GBK holds with GBK's own two bytes, and everything else
    // in its four-byte forms; the one exception, the euro sign (GBK 0x80), gets GB18030's A2 E3,
    // which reads back. An invalid UTF-8 sequence becomes one '?' (its lead byte and the
    // continuation bytes after it).
    while (!utf8.empty()) {
        const size_t valid = utf8::validPrefix(utf8);
        const size_t written = out.size();
        if (valid > 0 && !m_toGb18030.convert(utf8.substr(0, valid), out)) {
            // A character the converter has no code for (glibc lacks a few private-use ones), or
            // no converter at all: character by character, a '?' for each that cannot be written.
            out.resize(written);
            std::string_view run = utf8.substr(0, valid);
            while (!run.empty()) {
                size_t n = 1;
                while (n < run.size() && (static_cast<unsigned char>(run[n]) & 0xC0) == 0x80)
                    ++n;
                const size_t before = out.size();
                if (!m_toGb18030.convert(run.substr(0, n), out)) {
                    out.resize(before);
                    out.push_back('?');
                }
                run.remove_prefix(n);
            }
        }
        utf8.remove_prefix(valid);
        if (utf8.empty())
            break;
        out.push_back('?');
        utf8.remove_prefix(1);
        while (!utf8.empty() && (static_cast<unsigned char>(utf8.front()) & 0xC0) == 0x80)
            utf8.remove_prefix(1);
    }
}

bool GbkCodec::fromGbk(std::string_view bytes, std::string &out) {
    out.clear();
    if (utf8::isAscii(bytes)) {
        out.assign(bytes);
        return true;
    }
    // GB18030 reads every GBK file the same; GBK's own converter still reads the lone 0x80
    // (euro sign) of older files.
    if (m_fromGb18030.convert(bytes, out))
        return true;
    out.clear();
    if (m_fromGbk.convert(bytes, out))
        return true;
    out.clear();
    return false;
}

namespace {
// Whether a character belongs to GB2312, the common set of Chinese characters and symbols (its
// GBK form is two bytes, lead A1..F7, trail A1..FE). A table of the BMP, made once.
bool inGb2312(char32_t u) {
    static const std::vector<bool> table = [] {
        std::vector<bool> t(0x10000, false);
        charset::Converter toGbk(charset::Conversion::Utf8ToGbk);
        std::string in, out;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            in.clear();
            out.clear();
            utf8::append(in, c);
            if (toGbk.convert(in, out) && out.size() == 2) {
                unsigned char lead = static_cast<unsigned char>(out[0]);
                unsigned char trail = static_cast<unsigned char>(out[1]);
                t[c] = lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
            }
        }
        return t;
    }();
    return u < 0x10000 && table[u];
}

// Whether two bytes are the GBK form of a GB2312 character: the 94 x 94 table from A1 A1 holds
// them in the rows A1..F7; what the converter gives as private use (the user-defined rows
// F8..FE, and unassigned places) is not one.
bool gb2312Pair(unsigned char lead, unsigned char trail) {
    static const std::vector<bool> table = [] {
        std::vector<bool> t(94 * 94, false);
        charset::Converter fromGbk(charset::Conversion::GbkToUtf8);
        std::string out;
        for (int l = 0; l < 94; ++l)
            for (int r = 0; r < 94; ++r) {
                const char in[2] = {static_cast<char>(0xA1 + l), static_cast<char>(0xA1 + r)};
                out.clear();
                if (!fromGbk.convert(std::string_view(in, 2), out) || out.empty())
                    continue;
                char32_t u = utf8::decode(out).at(0);
                t[static_cast<size_t>(l * 94 + r)] = !(u >= 0xE000 && u <= 0xF8FF);
            }
        return t;
    }();
    if (lead < 0xA1 || lead > 0xFE || trail < 0xA1 || trail > 0xFE)
        return false;
    return table[static_cast<size_t>((lead - 0xA1) * 94 + (trail - 0xA1))];
}
} // namespace

void EncodingDetector::feedByte(unsigned char c) {
    // UTF-8: validity, and the GB2312 characters (symbols and hanzi) it would give.
    if (m_utf8Valid) {
        if (m_utf8Need == 0) {
            if (c < 0x80) {
            } else if (c >= 0xC2 && c <= 0xDF) {
                m_utf8Need = 1, m_utf8Code = c & 0x1F, m_utf8Length = 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_utf8Need = 2, m_utf8Code = c & 0x0F, m_utf8Length = 3;
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_utf8Need = 3, m_utf8Code = c & 0x07, m_utf8Length = 4;
            } else {
                m_utf8Valid = false;
            }
        } else if ((c & 0xC0) != 0x80) {
            m_utf8Valid = false;
        } else {
            m_utf8Code = (m_utf8Code << 6) | (c & 0x3F);
            if (--m_utf8Need == 0) {
                const char32_t u = m_utf8Code;
                const bool overlong =
                    (m_utf8Length == 3 && u < 0x800) || (m_utf8Length == 4 && u < 0x10000);
                if (overlong || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
                    m_utf8Valid = false;
                else
                    m_utf8Score += inGb2312(u) ? 1 : -1;
            }
        }
    }
    // GB18030 structure, and the GB2312 characters it would give (two bytes A1..F7 A1..FE, the
    // symbols' rows included; the user-defined rows F8..FE are private use and count against).
    switch (m_gbState) {
    case 0:
        if (c >= 0x81 && c <= 0xFE) {
            m_gbLead = c;
            m_gbState = 1;
        }
        break;
    case 1:
        if (c >= 0x30 && c <= 0x39) {
            m_gbState = 2;
            --m_gbScore;
        } else {
            m_gbScore += gb2312Pair(m_gbLead, c) ? 1 : -1;
            m_gbState = 0;
        }
        break;
    case 2:
        m_gbState = 3;
        break;
    default:
        m_gbState = 0;
        break;
    }
}

void EncodingDetector::feed(std::string_view bytes) {
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (m_seen < 3) {
            m_head[m_seen] = c;
            if (m_seen == 2 && m_head[0] == 0xEF && m_head[1] == 0xBB && m_head[2] == 0xBF)
                m_bom = true;
        }
        ++m_seen;
        feedByte(c);
    }
}

Encoding EncodingDetector::result() const {
    if (m_bom)
        return Encoding::Utf8;
    const bool utf8Whole = m_utf8Valid && m_utf8Need == 0;
    return utf8Whole && m_utf8Score > m_gbScore ? Encoding::Utf8 : Encoding::Gbk;
}

std::string_view InputDecoder::toUtf8(std::string_view raw, std::string_view following,
                                      std::string &storage) {
    if (utf8::isAscii(raw))
        return raw;
    if (!m_encoding) {
        // Whole lines only: a character cut at the end of the buffer would look invalid.
        const size_t end = following.find_last_of('\n');
        EncodingDetector detector;
        detector.feed(raw);
        detector.feed("\n");
        if (end != std::string_view::npos)
            detector.feed(following.substr(0, end + 1));
        m_encoding = detector.result();
    }
    if (*m_encoding == Encoding::Utf8) {
        if (utf8::isValid(raw))
            return raw;
    } else {
        storage.clear();
        if (m_codec.fromGbk(raw, storage))
            return storage;
    }
    storage = utf8::encode(utf8::decode(raw));
    return storage;
}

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

TextWriter::~TextWriter() {
    if (m_file)
        close();
}

std::optional<IoError> TextWriter::open(const std::string &path,
                                        durable::ReplacingFile::Sync sync) {
    m_path = path;
    m_error.reset();
    m_utf8 = false;
    m_buffer.discard();
    m_buffer.attach(-1);
    if (int err = m_out.open(path, sync))
        return ioErrorFromErrno(err, path);
    m_file = m_out.file();
    m_buffer.attach(fileno(m_file)); // straight to the file; its stdio buffer stays empty
    return std::nullopt;
}

void TextWriter::abandon() {
    m_buffer.discard();
    m_buffer.attach(-1);
    m_out.abandon();
    m_file = nullptr;
    m_memory = nullptr;
}

void TextWriter::noteWriteError() {
    if (!m_error && !m_buffer.flush())
        m_error = ioErrorFromErrno(m_buffer.error(), m_path);
}

void TextWriter::openMemory(std::string &bytes) {
    if (m_file)
        abandon();
    m_path.clear();
    m_error.reset();
    m_utf8 = false;
    m_memory = &bytes;
}

void TextWriter::put(std::string_view bytes) {
    if (m_memory)
        m_memory->append(bytes);
    else if (m_file)
        m_buffer.put(bytes);
}

void TextWriter::useUtf8() {
    if (isOpen() && !m_utf8)
        put("\xEF\xBB\xBF");
    m_utf8 = true;
}

void TextWriter::write(std::string_view utf8) {
    if (!isOpen())
        return;
    if (m_utf8 || utf8::isAscii(utf8)) {
        put(utf8);
    } else {
        m_codec.toGbk(utf8, m_encoded);
        put(m_encoded);
    }
}

void TextWriter::writeBytes(std::string_view bytes) {
    put(bytes);
}

void TextWriter::writeLine(std::string_view utf8) {
    write(utf8);
    put("\r\n");
}

std::optional<IoError> TextWriter::close() {
    m_memory = nullptr;
    if (!m_file)
        return m_error;
    noteWriteError();
    m_buffer.attach(-1);
    m_file = nullptr;
    if (m_error) {
        m_out.abandon();
        return m_error;
    }
    if (int err = m_out.commit())
        m_error = ioErrorFromErrno(err, m_path);
    return m_error;
}

std::string toCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string toLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<IoError> writeResultFile(const std::string &path, std::string_view utf8Text) {
    TextWriter w;
    if (auto err = w.open(path))
        return err;
    w.write(toCrLf(utf8Text));
    w.write("\r\n");
    return w.close();
}

} // namespace gridvane::text
