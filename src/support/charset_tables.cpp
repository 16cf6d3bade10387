// GB18030 and GBK from tables made from iconv's own converters (tools/make_gb18030_tables.cpp),
// for systems whose own converter lacks GB18030: the same bytes in, the same text out.
#include "support/charset.h"
#include "support/utf8.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace gridvane::charset::tables {

namespace {

#include "support/gb18030_tables.inc"

// Four-byte codes are numbered from 81 30 81 30; those from 90 30 81 30 on are U+10000 onwards.
uint32_t linearOf(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) {
    // Each four-byte code is numbered in mixed radix 10, 126, 10: 81 30 81 30 is 0, 81 30 81 31 is
    // 1, and 81 30 82 30 is 10.
    return ((uint32_t(b1 - 0x81) * 10 + uint32_t(b2 - 0x30)) * 126 + uint32_t(b3 - 0x81)) * 10 +
           uint32_t(b4 - 0x30);
}
// ((0x90 - 0x81) * 10 * 126) * 10 = 189000.
const uint32_t kSupplementaryStart = linearOf(0x90, 0x30, 0x81, 0x30);

uint32_t fourBytesOf(uint32_t linear) {
    // This is the inverse of linearOf, packed big-endian: 189000 gives 0x90308130.
    const uint32_t b4 = 0x30 + linear % 10;
    linear /= 10;
    const uint32_t b3 = 0x81 + linear % 126;
    linear /= 126;
    const uint32_t b2 = 0x30 + linear % 10;
    const uint32_t b1 = 0x81 + linear / 10;
    return b1 << 24 | b2 << 16 | b3 << 8 | b4;
}

char32_t bmpOfFourBytes(uint32_t linear) {
    // Each run holds a first linear number, the code point it stands for and a length; the search
    // finds the last run starting at or before linear.
    auto after = std::upper_bound(std::begin(kGb18030FourByteRuns), std::end(kGb18030FourByteRuns),
                                  linear, [](uint32_t l, const uint32_t(&run)[3]) {
                                      return l < run[0];
                                  });
    if (after == std::begin(kGb18030FourByteRuns))
        return 0;
    const uint32_t(&run)[3] = *std::prev(after);
    // A number before the first run, or past its run's length, has no character and gives 0.
    return linear - run[0] < run[2] ? char32_t(run[1] + (linear - run[0])) : 0;
}

struct CharacterSet {
    bool gbk;
    std::vector<uint32_t> twoByte;        // the decoding of two-byte codes
    char32_t single80, singleFF;          // the decoding of the single bytes 0x80, 0xFF
    // A two-byte code is below 0x10000, a single byte below 0x100 and a four-byte code above
    // 0xFFFFFF; encode counts the bytes to emit from this.
    std::vector<uint32_t> bytesOf;        // the encoding of U+0000..U+FFFF, big-endian; 0: none
    std::vector<std::pair<char32_t, uint32_t>> beyondBmp; // two-byte codes beyond U+FFFF
};

void addExtras(CharacterSet &set, const uint32_t (*extras)[3], size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (extras[i][0] != 0 && extras[i][0] < 0x10000)
            set.bytesOf[extras[i][0]] = extras[i][2] ? extras[i][1] : 0;
}

CharacterSet makeSet(bool gbk) {
    CharacterSet set{gbk, std::vector<uint32_t>(std::begin(kGb18030TwoByte), std::end(kGb18030TwoByte)),
                     gbk ? kGbkSingle80 : kGb18030Single80, gbk ? kGbkSingleFF : kGb18030SingleFF,
                     std::vector<uint32_t>(0x10000, 0), {}};
    // The order of filling decides which code wins when a code point has several: four-byte runs
    // first, then single bytes, then two-byte codes, then the extras.
    if (gbk)
        for (const auto &d : kGbkTwoByteDifferences)
            set.twoByte[size_t((d[0] >> 8) - 0x81) * 191 + size_t((d[0] & 0xFF) - 0x40)] = d[1];
    else
        for (const auto &run : kGb18030FourByteRuns)
            for (uint32_t k = 0; k < run[2]; ++k)
                set.bytesOf[run[1] + k] = fourBytesOf(run[0] + k);
    if (set.single80)
        set.bytesOf[set.single80] = 0x80;
    if (set.singleFF)
        set.bytesOf[set.singleFF] = 0xFF;
    for (size_t i = 0; i < set.twoByte.size(); ++i) {
        const uint32_t code = uint32_t((0x81 + i / 191) << 8 | (0x40 + i % 191));
        if (const char32_t c = set.twoByte[i]; c >= 0x10000)
            set.beyondBmp.push_back({c, code});
        else if (c != 0)
            set.bytesOf[c] = code;
    }
    if (gbk)
        addExtras(set, kGbkEncodingExtras, std::size(kGbkEncodingExtras));
    else
        addExtras(set, kGb18030EncodingExtras, std::size(kGb18030EncodingExtras));
    return set;
}

const CharacterSet &characterSet(bool gbk) {
    // Both sets are built on the first call of this function and shared from then on.
    static const CharacterSet gb18030 = makeSet(false);
    static const CharacterSet gbkSet = makeSet(true);
    return gbk ? gbkSet : gb18030;
}

bool decode(const CharacterSet &set, std::string_view in, std::string &out) {
    const size_t n = in.size();
    for (size_t i = 0; i < n;) {
        const uint8_t b = uint8_t(in[i]);
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        if (b == 0x80 || b == 0xFF) {
            const char32_t c = b == 0x80 ? set.single80 : set.singleFF;
            // A single byte that the set maps to no character makes the whole input invalid.
            if (c == 0)
                return false;
            utf8::append(out, c);
            ++i;
            continue;
        }
        // A lead byte as the last byte is a cut-off sequence.
        if (i + 1 >= n)
            return false;
        const uint8_t t = uint8_t(in[i + 1]);
        if (t >= 0x30 && t <= 0x39) {
            // GBK has no four-byte codes, and fewer than four bytes left is a cut-off sequence.
            if (set.gbk || i + 3 >= n)
                return false;
            const uint8_t b3 = uint8_t(in[i + 2]), b4 = uint8_t(in[i + 3]);
            if (b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39)
                return false;
            const uint32_t linear = linearOf(b, t, b3, b4);
            char32_t c = 0;
            if (linear < kSupplementaryStart)
                c = bmpOfFourBytes(linear);
            else if (linear - kSupplementaryStart < 0x100000)
                c = 0x10000 + (linear - kSupplementaryStart);
            if (c == 0)
                return false;
            utf8::append(out, c);
            i += 4;
            continue;
        }
        // A trail byte below 0x40 that is not a four-byte digit, or a trail byte of 0xFF, does not
        // form a two-byte code.
        if (t < 0x40 || t == 0xFF)
            return false;
        const char32_t c = set.twoByte[size_t(b - 0x81) * 191 + size_t(t - 0x40)];
        if (c == 0)
            return false;
        utf8::append(out, c);
        i += 2;
    }
    return true;
}

bool encode(const CharacterSet &set, std::string_view in, std::string &out) {
    // Invalid UTF-8 fails before anything is appended.
    if (utf8::validPrefix(in) != in.size())
        return false;
    for (char32_t c : utf8::decode(in)) {
        uint32_t bytes = 0;
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (c < 0x10000) {
            bytes = set.bytesOf[c];
        } else {
            // This is a linear search; when one character has several entries, the last one wins.
            for (const auto &[character, code] : set.beyondBmp)
                if (character == c)
                    bytes = code;
            if (bytes == 0 && !set.gbk)
                bytes = fourBytesOf(kSupplementaryStart + (c - 0x10000));
        }
        if (bytes == 0)
            return false;
        const int count = bytes > 0xFFFFFF ? 4 : bytes > 0xFF ? 2 : 1;
        for (int k = count - 1; k >= 0; --k)
            out.push_back(char((bytes >> (8 * k)) & 0xFF));
    }
    return true;
}

} // namespace

bool convert(Conversion conversion, std::string_view in, std::string &out) {
    switch (conversion) {
    case Conversion::Utf8ToGb18030:
        return encode(characterSet(false), in, out);
    case Conversion::Utf8ToGbk:
        return encode(characterSet(true), in, out);
    case Conversion::Gb18030ToUtf8:
        return decode(characterSet(false), in, out);
    case Conversion::GbkToUtf8:
        return decode(characterSet(true), in, out);
    }
    // This line is reached only for a value outside the four named conversions.
    return false;
}

} // namespace gridvane::charset::tables
