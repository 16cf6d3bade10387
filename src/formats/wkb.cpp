/*
 * Builds little-endian WKB by appending bytes to a caller's buffer: integers and doubles are split
 * low byte first, and points and single-ring polygons are framed with the byte-order flag and type
 * code.
 */
#include "formats/wkb.h"

#include <cstring>

namespace gridvane::formats {

// Low byte first whatever the host order: 3 becomes 03 00 00 00.
void appendWkbUint32(std::vector<unsigned char> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i, v >>= 8)
        out.push_back(static_cast<unsigned char>(v & 0xff));
}

void appendWkbDouble(std::vector<unsigned char> &out, double d) {
    uint64_t v;
    // Copies the double's bits into an integer so they can be shifted out low byte first like a
    // uint32.
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i, v >>= 8)
        out.push_back(static_cast<unsigned char>(v & 0xff));
}

void appendWkbPoint(std::vector<unsigned char> &out, double x, double y) {
    // 1 is the WKB flag for little-endian.
    out.push_back(1);
    appendWkbUint32(out, 1);
    appendWkbDouble(out, x);
    appendWkbDouble(out, y);
}

void appendWkbPolygon(std::vector<unsigned char> &out,
                      const std::vector<std::pair<double, double>> &ring) {
    // 13 bytes of framing (byte order 1, type 4, ring count 4, point count 4) plus 16 per point.
    out.reserve(out.size() + 13 + ring.size() * 16);
    out.push_back(1);
    appendWkbUint32(out, 3);
    appendWkbUint32(out, 1);
    appendWkbUint32(out, static_cast<uint32_t>(ring.size()));
    for (const auto &[x, y] : ring) {
        appendWkbDouble(out, x);
        appendWkbDouble(out, y);
    }
}

} // namespace gridvane::formats
