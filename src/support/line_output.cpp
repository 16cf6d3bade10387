/*
 * Carries the line tools' output: standard output goes through one shared OutputBuffer on
 * descriptor 1, and std::cerr is pointed at a MessageBuffer that writes through its own
 * OutputBuffer on descriptor 2. LineOutput chooses one of three paths when opened: the
 * standard-output buffer, a TextWriter for window text, or a ReplacingFile whose descriptor feeds
 * m_fileBuffer. Writes go through the chosen path until close(), which flushes and then commits or
 * abandons the replacing file.
 */
#include "support/line_output.h"

#include "support/io_error.h"
#include "support/platform.h"

#include <cerrno>
#include <iostream>
#include <streambuf>

namespace gridvane {

OutputBuffer &standardOutput() {
    // A function-local static, so it is built on the first call and every caller shares one buffer
    // and one first error.
    static OutputBuffer out(1);
    return out;
}

namespace {
class MessageBuffer : public std::streambuf {
public:
    // Standard error gets a capacity of 1 << 16 = 65536 bytes, a quarter of the default.
    explicit MessageBuffer(bool byLine) : m_out(2, size_t(1) << 16), m_byLine(byLine) {}

protected:
    std::streamsize xsputn(const char *s, std::streamsize n) override {
        const std::string_view text(s, static_cast<size_t>(n));
        // Write failures are kept in m_out and never reported to the stream, so n is returned even
        // after one.
        m_out.put(text);
        // A message written in several pieces is flushed only by the piece that holds its '\n'.
        if (m_byLine && text.find('\n') != std::string_view::npos)
            m_out.flush();
        return n;
    }
    // No put area is ever set, so every single character lands here; eof is a flush request.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    // Fails on every later sync once any write has failed, since flush() reports the first error.
    int sync() override { return m_out.flush() ? 0 : -1; }

private:
    OutputBuffer m_out;
    bool m_byLine;
};

std::string failure(const text::IoError &e) {
    return text::ioFailure(e).text;
}

std::string failure(int err, const std::string &name) {
    // A zero errno becomes EIO, so a failed write still gets an error text.
    return failure(text::ioErrorFromErrno(err == 0 ? EIO : err, name));
}
} // namespace

void bufferStandardError() {
    // Kept for the whole run: std::cerr flushes into it while the program ends.
    static MessageBuffer *buffer = new MessageBuffer(platform::isTerminal(2));
    // Unsynchronising later would give std::cerr a buffer of the C library's again.
    std::ios::sync_with_stdio(false);
    std::cerr.rdbuf(buffer);
    std::cerr.unsetf(std::ios::unitbuf);
}

LineOutput::~LineOutput() {
    close();
}

std::optional<std::string> LineOutput::open(const std::string &path, bool windowText) {
    // Window text never applies to standard output, whatever `windowText` says.
    m_stdout = path.empty() || path == "-";
    m_path = path;
    m_windowText = windowText && !m_stdout;
    m_open = true;
    if (m_stdout) {
        // Whatever was already written through std::cout goes out before the lines put into the
        // shared buffer.
        std::cout.flush();
        m_buffer = &standardOutput();
        return std::nullopt;
    }
    m_buffer = &m_fileBuffer;
    if (m_windowText) {
        if (auto err = m_writer.open(path, durable::ReplacingFile::Sync::Later))
            return failure(*err);
        return std::nullopt;
    }
    if (int e = m_replacing.open(path, durable::ReplacingFile::Sync::Later))
        return failure(e, path);
    // The buffer writes to the replacing file's descriptor directly, past the FILE's own buffer.
    m_fileBuffer.attach(fileno(m_replacing.file()));
    return std::nullopt;
}

void LineOutput::line(std::string_view utf8) {
    if (m_windowText) {
        m_writer.writeLine(utf8);
        return;
    }
    m_buffer->put(utf8);
    m_buffer->put('\n');
}

void LineOutput::text(std::string_view ended) {
    if (m_windowText)
        m_writer.writeBytes(ended);
    else
        m_buffer->put(ended);
}

// m_open makes a second close, including the destructor's, do nothing.
std::optional<std::string> LineOutput::close() {
    if (!m_open)
        return std::nullopt;
    m_open = false;
    if (m_windowText) {
        m_windowText = false;
        if (auto err = m_writer.close())
            return failure(*err);
        return std::nullopt;
    }
    const bool written = m_buffer->flush();
    // Read before attach(-1), which resets the error to 0.
    const int err = m_buffer->error();
    if (m_buffer == &m_fileBuffer)
        m_fileBuffer.attach(-1);
    if (m_stdout)
        return written ? std::nullopt : std::optional<std::string>(failure(err, "标准输出"));
    if (!written) {
        // A failed write leaves the target as it was.
        m_replacing.abandon();
        return failure(err, m_path);
    }
    if (int e = m_replacing.commit())
        return failure(e, m_path);
    return std::nullopt;
}

} // namespace gridvane
