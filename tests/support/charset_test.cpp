// The tables that stand in for iconv where the system has no GB18030 converter, against iconv
// itself: every single byte, every two-byte code, every four-byte code of the BMP and a spread of
// the others, every character of the BMP and a spread beyond it, both ways.
#include "support/charset.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace gridvane;
using charset::Conversion;

namespace {

struct Outcome {
    bool ok;
    std::string out;
    bool operator==(const Outcome &o) const { return ok == o.ok && (!ok || out == o.out); }
};

std::string hex(const std::string &bytes) {
    std::string s;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        s += b;
    }
    return s;
}

class TablesAgreeWithIconv : public ::testing::Test {
protected:
    Outcome system(Conversion c, const std::string &in) {
        charset::Converter converter(c);
        Outcome o{false, {}};
        o.ok = converter.convert(in, o.out);
        return o;
    }
    Outcome tables(Conversion c, const std::string &in) {
        Outcome o{false, {}};
        o.ok = charset::tables::convert(c, in, o.out);
        return o;
    }
    void expectSame(Conversion c, const std::string &in) {
        const Outcome a = system(c, in), b = tables(c, in);
        EXPECT_TRUE(a == b) << "conversion " << int(c) << " of " << hex(in) << ": iconv "
                            << (a.ok ? hex(a.out) : "fails") << ", tables "
                            << (b.ok ? hex(b.out) : "fails");
    }
};

std::string fourBytes(int b1, int b2, int b3, int b4) {
    return {char(b1), char(b2), char(b3), char(b4)};
}

} // namespace

TEST_F(TablesAgreeWithIconv, ReadingSingleAndTwoByteCodes) {
    for (Conversion c : {Conversion::Gb18030ToUtf8, Conversion::GbkToUtf8})
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            expectSame(c, std::string(1, char(lead)));
            expectSame(c, std::string{'A', char(lead), 'B'});
            for (int trail = 0; trail <= 0xFF; ++trail)
                expectSame(c, std::string{char(lead), char(trail)});
        }
}

TEST_F(TablesAgreeWithIconv, ReadingFourByteCodes) {
    for (Conversion c : {Conversion::Gb18030ToUtf8, Conversion::GbkToUtf8}) {
        // The whole BMP range and what lies just past it, and every lead with spread seconds.
        for (int b1 = 0x81; b1 <= 0x85; ++b1)
            for (int b2 = 0x30; b2 <= 0x39; ++b2)
                for (int b3 = 0x81; b3 <= 0xFE; ++b3)
                    for (int b4 = 0x30; b4 <= 0x39; ++b4)
                        expectSame(c, fourBytes(b1, b2, b3, b4));
        for (int b1 = 0x86; b1 <= 0xFE; ++b1)
            for (int b2 = 0x30; b2 <= 0x39; b2 += 3)
                for (int b3 = 0x81; b3 <= 0xFE; b3 += 5)
                    expectSame(c, fourBytes(b1, b2, b3, 0x30 + (b1 + b3) % 10));
        // The last character, and malformed four-byte codes.
        expectSame(c, fourBytes(0xE3, 0x32, 0x9A, 0x35));
        expectSame(c, fourBytes(0xE3, 0x32, 0x9A, 0x36));
        expectSame(c, fourBytes(0x81, 0x30, 0x80, 0x30));
        expectSame(c, fourBytes(0x81, 0x30, 0x81, 0x3A));
        expectSame(c, std::string("\x81\x30\x81", 3));
    }
}

TEST_F(TablesAgreeWithIconv, WritingEveryCharacter) {
    for (Conversion c : {Conversion::Utf8ToGb18030, Conversion::Utf8ToGbk}) {
        for (char32_t u = 0x80; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            std::string in;
            utf8::append(in, u);
            expectSame(c, in);
        }
        for (char32_t u = 0x10000; u <= 0x10FFFF; u += 251) {
            std::string in;
            utf8::append(in, u);
            expectSame(c, in);
        }
        for (char32_t u : {0x20087, 0x20089, 0x200CC, 0x215D7, 0x2298F, 0x241FE, 0x10FFFF}) {
            std::string in;
            utf8::append(in, u);
            expectSame(c, in);
        }
        // Text that is not UTF-8 is refused by both.
        for (const char *bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE4\xB8", "\xF4\x90\x80\x80"})
            expectSame(c, bad);
        expectSame(c, "图号 K49 ǹ € 😀");
    }
}
