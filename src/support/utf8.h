// Small UTF-8 helpers: the core keeps text as UTF-8 and works on code points where positions
// matter (sheet numbers are read character by character, positions counted from 1).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace gridvane::utf8 {

// Decodes to code points. Bytes that do not form a valid sequence become U+FFFD each, so that
// every input, valid or not, gives a result.
std::u32string decode(std::string_view s);

void append(std::string &out, char32_t cp);
std::string encode(std::u32string_view s);

// True when every byte is below 0x80.
// Eight bytes at a time: every line the program writes goes through here.
inline bool isAscii(std::string_view s) {
    const char *p = s.data();
    size_t n = s.size();
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ULL) == 0;
}

// True when a and b are the same but for the case of ASCII letters (for names typed by people:
// column names, WKT words, file endings); other bytes must match exactly.
inline bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool isValid(std::string_view s);
// The length of the longest start of `s` that is whole valid sequences.
size_t validPrefix(std::string_view s);

// Number of code points (invalid bytes count one each).
size_t length(std::string_view s);

} // namespace gridvane::utf8
