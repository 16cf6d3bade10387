#include "support/output_buffer.h"

#include "support/platform.h"

namespace gridvane {

void OutputBuffer::writeOut(const char *p, size_t n) {
    if (m_fd < 0 || m_error != 0)
        return; // after a failure nothing more is written: the first error is the one reported
    m_error = platform::writeAll(m_fd, p, n);
}

} // namespace gridvane
