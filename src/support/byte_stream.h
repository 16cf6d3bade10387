// Bytes of a file or standard input one at a time, read in 64 KiB blocks straight from the
// descriptor: for the readers that scan their input byte by byte (CSV, GeoJSON).
#pragma once

#include "support/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace gridvane {

class ByteStream {
public:
    // `prefix`: bytes already read from the file (up to 64 KiB), given first.
    explicit ByteStream(std::FILE *file, std::string_view prefix = {}) : m_fd(::fileno(file)) {
        const size_t n = std::min(prefix.size(), sizeof m_buf);
        if (n > 0)
            std::memcpy(m_buf, prefix.data(), n);
        m_end = n;
    }
    // The next byte (0..255), or -1 at the end or on a read failure (error() tells).
    int get() {
        if (m_pos == m_end && !fill())
            return -1;
        return static_cast<unsigned char>(m_buf[m_pos++]);
    }
    // The bytes buffered and not yet taken (at least `n` of them if the input has them).
    const char *peek(size_t n) {
        if (m_end - m_pos < n && m_pos == m_end)
            fill();
        return m_end - m_pos >= n ? m_buf + m_pos : nullptr;
    }
    void skip(size_t n) { m_pos += n; }
    // The bytes read and not yet taken.
    std::string_view buffered() const { return std::string_view(m_buf + m_pos, m_end - m_pos); }
    int error() const { return m_error; }

private:
    bool fill() {
        const long n = platform::readSome(m_fd, m_buf, sizeof m_buf);
        if (n < 0)
            m_error = errno;
        if (n <= 0)
            return false;
        m_pos = 0;
        m_end = static_cast<size_t>(n);
        return true;
    }
    int m_fd;
    char m_buf[1 << 16];
    size_t m_pos = 0, m_end = 0;
    int m_error = 0;
};

} // namespace gridvane
