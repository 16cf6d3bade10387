// Bytes of a file or standard input one at a time, read in 64 KiB blocks straight from the
// descriptor, or of bytes held in memory: for the readers that scan their input byte by byte
// (CSV, GeoJSON).
#pragma once

#include "support/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace gridvane {

class ByteStream {
public:
    // `prefix`: bytes already read from the file (up to 64 KiB), given first.
    explicit ByteStream(std::FILE *file, std::string_view prefix = {})
        : m_fd(::fileno(file)), m_buf(new char[kBlock]) {
        const size_t n = std::min(prefix.size(), kBlock);
        if (n > 0)
            std::memcpy(m_buf.get(), prefix.data(), n);
        m_end = n;
    }
    // The bytes of `whole`, which must outlive the stream.
    explicit ByteStream(std::string_view whole)
        : m_fd(-1), m_whole(whole.data()), m_end(whole.size()) {}
    // The next byte (0..255), or -1 at the end or on a read failure (error() tells).
    int get() {
        if (m_pos == m_end && !fill())
            return -1;
        return static_cast<unsigned char>(data()[m_pos++]);
    }
    // The bytes buffered and not yet taken (at least `n` of them if the input has them).
    const char *peek(size_t n) {
        if (m_end - m_pos < n && m_pos == m_end)
            fill();
        return m_end - m_pos >= n ? data() + m_pos : nullptr;
    }
    void skip(size_t n) { m_pos += n; }
    // The bytes read and not yet taken.
    std::string_view buffered() const { return std::string_view(data() + m_pos, m_end - m_pos); }
    int error() const { return m_error; }

private:
    bool fill() {
        if (m_fd < 0)
            return false;
        const long n = platform::readSome(m_fd, m_buf.get(), kBlock);
        if (n < 0)
            m_error = errno;
        if (n <= 0)
            return false;
        m_pos = 0;
        m_end = static_cast<size_t>(n);
        return true;
    }
    int m_fd;
    static constexpr size_t kBlock = size_t(1) << 16;
    std::unique_ptr<char[]> m_buf; // a file's block
    const char *m_whole = nullptr; // the bytes in memory, or nothing to read m_buf
    const char *data() const { return m_whole ? m_whole : m_buf.get(); }
    size_t m_pos = 0, m_end = 0;
    int m_error = 0;
};

} // namespace gridvane
