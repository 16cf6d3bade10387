// Output in large blocks: what is put goes into a buffer that is written out with one system
// call when it is full, when asked, and at the end, never a call per line.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace gridvane {

class OutputBuffer {
public:
    // The block is taken on the first put, small, and grows to `capacity` as it fills: a buffer
    // never written costs nothing, one for a short file little.
    explicit OutputBuffer(int fd = -1, size_t capacity = size_t(1) << 18)
        : m_fd(fd), m_capacity(capacity) {}
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // The file descriptor written to (-1: nothing is written; what is put is dropped).
    void attach(int fd) {
        flush();
        m_fd = fd;
        m_error = 0;
    }
    void put(std::string_view s) {
        if (s.empty())
            return; // an empty view may have no data at all
        if (s.size() > m_size - m_used && !grow(m_used + s.size())) {
            flush();
            if (s.size() > m_capacity) {
                writeOut(s.data(), s.size());
                return;
            }
            grow(s.size());
        }
        std::memcpy(m_data.get() + m_used, s.data(), s.size());
        m_used += s.size();
    }
    void put(char c) {
        if (m_used == m_size && !grow(m_used + 1)) {
            flush();
            grow(1);
        }
        m_data[m_used++] = c;
    }
    // Drops what is held without writing it.
    void discard() { m_used = 0; }
    // Writes out what is held. False when this or an earlier write failed.
    bool flush() {
        if (m_used > 0) {
            writeOut(m_data.get(), m_used);
            m_used = 0;
        }
        return m_error == 0;
    }
    // The errno of the first failed write, or 0.
    int error() const { return m_error; }

private:
    // Makes room for `need` bytes by a larger block, up to the capacity. False when the
    // capacity is too small for them.
    bool grow(size_t need) {
        if (need <= m_size)
            return true;
        if (need > m_capacity)
            return false;
        size_t size = m_size == 0 ? std::min(m_capacity, size_t(1) << 12) : m_size;
        while (size < need)
            size = std::min(m_capacity, size * 2);
        std::unique_ptr<char[]> larger(new char[size]);
        if (m_used > 0)
            std::memcpy(larger.get(), m_data.get(), m_used);
        m_data = std::move(larger);
        m_size = size;
        return true;
    }
    void writeOut(const char *p, size_t n);
    int m_fd;
    size_t m_capacity;
    size_t m_size = 0; // of the block held
    std::unique_ptr<char[]> m_data;
    size_t m_used = 0;
    int m_error = 0;
};

} // namespace gridvane
