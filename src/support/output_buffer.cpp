#include "support/output_buffer.h"

#include <cerrno>
#include <unistd.h>

namespace gridvane {

void OutputBuffer::writeOut(const char *p, size_t n) {
    if (m_fd < 0 || m_error != 0)
        return; // after a failure nothing more is written: the first error is the one reported
    while (n > 0) {
        ssize_t w = ::write(m_fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

} // namespace gridvane
