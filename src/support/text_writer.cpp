/*
 * Writes text files through a buffer into a durable::ReplacingFile, or appends to a caller's
 * string instead. open() or openMemory() picks the target, and every write path goes through
 * put(), which prefers the memory string. close() flushes and then commits, or abandons the
 * replacement once a write has failed, so the target is replaced only after a clean run. Text is
 * written as GBK unless it is ASCII or useUtf8() was called.
 */
#include "support/text_writer.h"

#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace gridvane::text {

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
    // Only the first error is kept: once m_error is set, the buffer is not flushed again.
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
    // The mark goes out only on the first call while open; later calls just keep the flag, and
    // open() clears it again.
    if (isOpen() && !m_utf8)
        put("\xEF\xBB\xBF");
    m_utf8 = true;
}

void TextWriter::write(std::string_view utf8) {
    if (!isOpen())
        return;
    // ASCII bytes go out as they are, since GBK encodes them the same way; only other text is
    // converted into m_encoded.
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
    // After a failed write, the half-written replacement is abandoned, so the old target stays.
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
    // Extra room is reserved for about one added CR every 16 bytes. "a\rb\r\nc\n" becomes
    // "a\r\nb\r\nc\r\n": a CR followed by LF counts as one break.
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
    // The text goes through write(), so its breaks become CR LF first and any non-ASCII text is
    // then converted to GBK; one more CR LF ends it.
    w.write(toCrLf(utf8Text));
    w.write("\r\n");
    return w.close();
}

} // namespace gridvane::text
