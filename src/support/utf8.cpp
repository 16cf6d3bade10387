/*
 * Decodes, encodes, validates and counts UTF-8 strictly. sequenceLength() is the one check behind
 * decode(), validPrefix() and length(), and it refuses overlong forms, surrogates, code points
 * above U+10FFFF and truncated sequences. decode() and length() both step one byte past each
 * refused byte, so their counts agree.
 */
#include "support/utf8.h"

namespace gridvane::utf8 {

namespace {

// Length of the valid sequence starting at s[i], or 0 when it is not valid.
size_t sequenceLength(std::string_view s, size_t i, char32_t &cp) {
    // Bytes are read as unsigned so the lead-byte ranges compare correctly; n is how many bytes
    // remain from i, and it is checked before any continuation byte is read.
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n = s.size() - i;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // Lead bytes 0xC0 and 0xC1 fall outside this range because they could only give overlong
    // two-byte forms. Stray continuation bytes 0x80 to 0xBF and leads above 0xF4 reach the final
    // return 0.
    if (c >= 0xC2 && c <= 0xDF) {
        if (n < 2 || (b(i + 1) & 0xC0) != 0x80)
            return 0;
        cp = (char32_t(c & 0x1F) << 6) | (b(i + 1) & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || (b(i + 1) & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80)
            return 0;
        // E2 82 AC gives (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC, three bytes; a result below
        // 0x800 would be overlong.
        cp = (char32_t(c & 0x0F) << 12) | (char32_t(b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || (b(i + 1) & 0xC0) != 0x80 || (b(i + 2) & 0xC0) != 0x80 ||
            (b(i + 3) & 0xC0) != 0x80)
            return 0;
        cp = (char32_t(c & 0x07) << 18) | (char32_t(b(i + 1) & 0x3F) << 12) |
             (char32_t(b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
        // A result below 0x10000 is an overlong four-byte form, and F4 with a high second byte can
        // go past 0x10FFFF.
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        size_t len = sequenceLength(s, i, cp);
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

void append(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        append(out, cp);
    return out;
}

size_t validPrefix(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // ASCII bytes skip the full check. A trailing incomplete sequence also ends the prefix:
        // "ab\xE2\x82" gives 2.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        size_t len = sequenceLength(s, i, cp);
        if (len == 0)
            break;
        i += len;
    }
    return i;
}

bool isValid(std::string_view s) {
    return validPrefix(s) == s.size();
}

size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        char32_t cp;
        size_t len = sequenceLength(s, i, cp);
        i += len == 0 ? 1 : len;
    }
    return n;
}

} // namespace gridvane::utf8
