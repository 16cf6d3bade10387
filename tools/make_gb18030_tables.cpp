// Writes src/support/gb18030_tables.inc: GB18030 and GBK as the system's iconv converts them, for
// builds whose system has no GB18030 converter of its own (Windows under wine has no code page
// 54936). The tables hold the decoding direction (two-byte codes, four-byte ranges of the BMP,
// the single bytes) and the few characters whose encoding is not the inverse of the decoding.
//   make_gb18030_tables > src/support/gb18030_tables.inc
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// One whole conversion, or false.
bool run(const char *to, const char *from, const std::string &in, std::string &out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char buf[64];
    char *ip = const_cast<char *>(in.data()), *op = buf;
    size_t il = in.size(), ol = sizeof buf;
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 &&
                    iconv(cd, nullptr, nullptr, &op, &ol) != static_cast<size_t>(-1);
    iconv_close(cd);
    out.assign(buf, op);
    return ok;
}

// The code point of bytes in a character set, or 0 when they are not one valid character.
char32_t decode(const char *charset, const std::string &bytes) {
    std::string u;
    if (!run("UTF-32LE", charset, bytes, u) || u.size() != 4)
        return 0;
    return char32_t(uint8_t(u[0])) | char32_t(uint8_t(u[1])) << 8 | char32_t(uint8_t(u[2])) << 16 |
           char32_t(uint8_t(u[3])) << 24;
}

std::string fourBytes(uint32_t linear, uint8_t firstLead) {
    std::string b(4, '\0');
    b[3] = char(0x30 + linear % 10);
    linear /= 10;
    b[2] = char(0x81 + linear % 126);
    linear /= 126;
    b[1] = char(0x30 + linear % 10);
    linear /= 10;
    b[0] = char(firstLead + linear);
    return b;
}

} // namespace

int main() {
    std::printf("// Made by tools/make_gb18030_tables.cpp from the system's iconv; do not edit.\n"
                "// Two-byte codes: index (lead - 0x81) * 191 + (trail - 0x40), 0 = not a "
                "character.\n");
    std::vector<char32_t> gb(126 * 191), gbk(126 * 191);
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string b{char(lead), char(trail)};
            const size_t i = size_t(lead - 0x81) * 191 + size_t(trail - 0x40);
            gb[i] = trail == 0x7F ? 0 : decode("GB18030", b);
            gbk[i] = trail == 0x7F ? 0 : decode("GBK", b);
        }
    std::printf("const std::uint32_t kGb18030TwoByte[126 * 191] = {");
    for (size_t i = 0; i < gb.size(); ++i)
        std::printf("%s0x%04X,", i % 10 ? "" : "\n    ", unsigned(gb[i]));
    std::printf("\n};\n\n// Where GBK's two-byte codes differ: {code, character or 0}.\n"
                "const std::uint32_t kGbkTwoByteDifferences[][2] = {");
    int n = 0;
    for (size_t i = 0; i < gb.size(); ++i)
        if (gb[i] != gbk[i]) {
            const unsigned code = unsigned((0x81 + i / 191) << 8 | (0x40 + i % 191));
            std::printf("%s{0x%04X, 0x%04X},", n++ % 5 ? " " : "\n    ", code, unsigned(gbk[i]));
        }
    std::printf("\n};\n\n");

    // Single bytes above ASCII.
    std::printf("// Single bytes 0x80 and 0xFF: the character in GB18030 and in GBK, or 0.\n");
    for (int b : {0x80, 0xFF})
        std::printf("const char32_t kGb18030Single%02X = 0x%04X, kGbkSingle%02X = 0x%04X;\n", b,
                    unsigned(decode("GB18030", std::string(1, char(b)))), b,
                    unsigned(decode("GBK", std::string(1, char(b)))));

    // Four-byte codes of the BMP, as runs of consecutive characters.
    std::printf("\n// Four-byte codes 81 30 81 30 onwards, by their linear number: {first number, "
                "first character, count}.\nconst std::uint32_t kGb18030FourByteRuns[][3] = {");
    n = 0;
    uint32_t runStart = 0, runCode = 0, runLength = 0;
    auto flush = [&] {
        if (runLength)
            std::printf("%s{%u, 0x%04X, %u},", n++ % 4 ? " " : "\n    ", runStart, runCode,
                        runLength);
        runLength = 0;
    };
    for (uint32_t linear = 0; linear < 4 * 10 * 126 * 10; ++linear) {
        const char32_t c = decode("GB18030", fourBytes(linear, 0x81));
        if (c >= 0x10000)
            break;
        if (c != 0 && runLength && c == runCode + runLength && linear == runStart + runLength) {
            ++runLength;
            continue;
        }
        flush();
        if (c != 0)
            runStart = linear, runCode = c, runLength = 1;
    }
    flush();
    std::printf("\n};\n\n");

    // Characters whose encoding is not what the inverse of the decoding gives. The inverse is
    // made as the converter makes it: the four-byte codes, then the single bytes and the
    // two-byte codes over them.
    std::vector<uint32_t> fourOf(0x10000, 0);
    for (uint32_t linear = 0; linear < 4 * 10 * 126 * 10; ++linear) {
        const std::string b = fourBytes(linear, 0x81);
        const char32_t c = decode("GB18030", b);
        if (c != 0 && c < 0x10000)
            fourOf[c] = uint32_t(uint8_t(b[0])) << 24 | uint32_t(uint8_t(b[1])) << 16 |
                        uint32_t(uint8_t(b[2])) << 8 | uint8_t(b[3]);
    }
    for (const char *set : {"GB18030", "GBK"}) {
        const bool isGbk = set[2] == 'K';
        const std::vector<char32_t> &table = isGbk ? gbk : gb;
        // Up to U+FFFF, and the characters beyond it that have two-byte codes.
        std::vector<uint32_t> packedOf(0x30000, 0), countOf(0x30000, 0);
        if (!isGbk)
            for (char32_t c = 0; c < 0x10000; ++c)
                if (fourOf[c])
                    packedOf[c] = fourOf[c], countOf[c] = 4;
        for (int b : {0x80, 0xFF})
            if (char32_t c = decode(set, std::string(1, char(b))))
                packedOf[c] = uint32_t(b), countOf[c] = 1;
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i])
                packedOf[table[i]] = uint32_t((0x81 + i / 191) << 8 | (0x40 + i % 191)),
                countOf[table[i]] = 2;
        std::printf("// Characters that %s writes otherwise than the inverse of its reading gives: "
                    "{character, bytes big-endian, byte count (0: none)}.\n"
                    "const std::uint32_t k%sEncodingExtras[][3] = {",
                    set, isGbk ? "Gbk" : "Gb18030");
        n = 0;
        for (char32_t c = 0x80; c < 0x30000; ++c) {
            if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0x10000 && countOf[c] != 2))
                continue;
            std::string bytes;
            uint32_t packed = 0, count = 0;
            if (run(set, "UTF-8", utf8Of(c), bytes)) {
                for (char ch : bytes)
                    packed = packed << 8 | uint8_t(ch);
                count = uint32_t(bytes.size());
            }
            if (packed == packedOf[c] && count == countOf[c])
                continue;
            std::printf("%s{0x%04X, 0x%X, %u},", n++ % 4 ? " " : "\n    ", unsigned(c), packed,
                        count);
        }
        std::printf("%s\n};\n\n", n ? "" : "\n    {0, 0, 0}");
    }
    return 0;
}
