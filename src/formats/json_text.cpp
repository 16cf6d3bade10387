/*
 * Writes doubles and strings as JSON text; every file writer builds its numbers and string
 * literals on these two.
 */
#include "formats/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace gridvane::formats {

void appendNumber(std::string &out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[64];
    // r.ptr marks the end of the text; to_chars writes no terminator, so only [buf, r.ptr) is
    // appended.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::string jsonNumber(double v) {
    std::string out;
    appendNumber(out, v);
    return out;
}

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

} // namespace gridvane::formats
