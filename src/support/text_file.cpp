#include "support/text_file.h"

#include "support/utf8.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace gridvane::text {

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
    case EDQUOT:
        return {61, "磁盘已满：" + path};
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return {75, "路径/文件访问错误：" + path};
    default:
        return {57, std::string("设备 I/O 错误（") + std::strerror(err) + "）：" + path};
    }
}

namespace {
iconv_t openCd(const char *to, const char *from) {
    return iconv_open(to, from);
}
bool valid(void *cd) {
    return cd != reinterpret_cast<void *>(static_cast<intptr_t>(-1));
}

// Runs iconv over one piece of input; returns false on an invalid or incomplete sequence, with
// `in` advanced to the fault.
bool convertAll(void *cdv, const char *&in, size_t &inLeft, std::string &out) {
    iconv_t cd = static_cast<iconv_t>(cdv);
    char buf[4096];
    while (inLeft > 0) {
        char *outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, const_cast<char **>(&in), &inLeft, &outPtr, &outLeft);
        out.append(buf, static_cast<size_t>(outPtr - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            return false;
        }
    }
    return true;
}
} // namespace

GbkCodec::GbkCodec()
    : m_toGbk(openCd("GBK", "UTF-8")), m_toGb18030(openCd("GB18030", "UTF-8")),
      m_fromGbk(openCd("UTF-8", "GBK")), m_fromGb18030(openCd("UTF-8", "GB18030")) {}

GbkCodec::~GbkCodec() {
    for (void *cd : {m_toGbk, m_toGb18030, m_fromGbk, m_fromGb18030})
        if (valid(cd))
            iconv_close(static_cast<iconv_t>(cd));
}

void GbkCodec::toGbk(std::string_view utf8, std::string &out) {
    out.clear();
    if (utf8::isAscii(utf8)) {
        out.assign(utf8);
        return;
    }
    const char *in = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        // Without a GBK converter every character goes through GB18030 one by one.
        if (valid(m_toGbk) && convertAll(m_toGbk, in, left, out))
            break;
        // One character GBK cannot hold: take it alone through GB18030.
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(*in);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        if (len > left)
            len = left;
        const char *one = in;
        size_t oneLeft = len;
        if (!valid(m_toGb18030) || !convertAll(m_toGb18030, one, oneLeft, out)) {
            out.push_back('?');
            len = 1;
        }
        in += len;
        left -= len;
    }
}

bool GbkCodec::fromGbk(std::string_view bytes, std::string &out) {
    out.clear();
    if (utf8::isAscii(bytes)) {
        out.assign(bytes);
        return true;
    }
    const char *in = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        if (valid(m_fromGbk) && convertAll(m_fromGbk, in, left, out))
            return true;
        // Maybe a four-byte GB18030 sequence: try it alone.
        size_t len = left < 4 ? left : 4;
        const char *one = in;
        size_t oneLeft = len;
        std::string piece;
        if (!valid(m_fromGb18030) || !convertAll(m_fromGb18030, one, oneLeft, piece))
            return false;
        out += piece;
        in += len;
        left -= len;
    }
    return true;
}

Encoding detectEncoding(std::string_view bytes, size_t &skip) {
    skip = 0;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF) {
        skip = 3;
        return Encoding::Utf8;
    }
    if (utf8::isAscii(bytes) || !utf8::isValid(bytes))
        return Encoding::Gbk;
    // Valid UTF-8. Chinese in UTF-8 takes three bytes a character; GBK text made only of pairs
    // such as CD BC (图) can pass for two-byte UTF-8 (Greek, Cyrillic). Such a file is read as
    // GBK when it is valid GBK too.
    for (unsigned char c : bytes)
        if (c >= 0xE0)
            return Encoding::Utf8;
    GbkCodec codec;
    std::string decoded;
    return codec.fromGbk(bytes, decoded) ? Encoding::Gbk : Encoding::Utf8;
}

std::optional<IoError> readFileBytes(const std::string &path, std::string &bytes) {
    bytes.clear();
    errno = 0;
    std::FILE *f = std::fopen(path.c_str(), "rb");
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

std::optional<IoError> TextReader::open(const std::string &path) {
    m_path = path;
    m_lineNumber = 0;
    m_error.reset();
    if (auto err = readFileBytes(path, m_bytes))
        return err;
    size_t skip = 0;
    m_encoding = detectEncoding(m_bytes, skip);
    m_lines = LineSplitter(std::string_view(m_bytes).substr(skip));
    return std::nullopt;
}

bool TextReader::next(std::string &line) {
    std::string_view raw;
    if (m_error || !m_lines.next(raw))
        return false;
    ++m_lineNumber;
    if (m_encoding == Encoding::Utf8 || utf8::isAscii(raw)) {
        line.assign(raw);
        return true;
    }
    if (!m_codec.fromGbk(raw, line)) {
        m_error = IoError{2001, "第" + std::to_string(m_lineNumber) +
                                    "行含有不是 GBK 编码的字节：" + m_path};
        return false;
    }
    return true;
}

TextWriter::~TextWriter() {
    if (m_file)
        close();
}

std::optional<IoError> TextWriter::open(const std::string &path) {
    m_path = path;
    m_error.reset();
    m_buffer.clear();
    errno = 0;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        return ioErrorFromErrno(errno, path);
    return std::nullopt;
}

void TextWriter::flushBuffer() {
    if (!m_file || m_buffer.empty())
        return;
    if (!m_error) {
        errno = 0;
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            m_error = ioErrorFromErrno(errno == 0 ? EIO : errno, m_path);
    }
    m_buffer.clear();
}

void TextWriter::write(std::string_view utf8) {
    if (!m_file)
        return;
    if (utf8::isAscii(utf8)) {
        m_buffer.append(utf8);
    } else {
        m_codec.toGbk(utf8, m_encoded);
        m_buffer += m_encoded;
    }
    if (m_buffer.size() >= (1 << 16))
        flushBuffer();
}

void TextWriter::writeLine(std::string_view utf8) {
    write(utf8);
    if (m_file)
        m_buffer.append("\r\n", 2);
}

std::optional<IoError> TextWriter::close() {
    if (!m_file)
        return m_error;
    flushBuffer();
    errno = 0;
    if (std::fclose(m_file) != 0 && !m_error)
        m_error = ioErrorFromErrno(errno == 0 ? EIO : errno, m_path);
    m_file = nullptr;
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
