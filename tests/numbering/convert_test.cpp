/*
 * Tests ConvertTH, which reads a sheet number in the ten-character new form or the hyphenated old
 * form. It rewrites the caller's text to a cleaned form and writes the other form into the result.
 * On success it returns no message. On rejection it returns a critical, OK-only message and sets
 * the result to "-1". The tests cover worked pairs both ways, cleaning, every rejection text, each
 * scale's row and column limits, a full round trip of one 1:1,000,000 sheet, and arbitrary input.
 */
#include "numbering/convert.h"
#include "numbering/sheet_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace gridvane;

namespace {
// The CRLF pairs and ideographic spaces are part of the exact expected text.
const std::string kMsg3 = "图号错误！旧图号中间加 - ，如： K-49-144-(1) ；\r\n\r\n"
                          "　　　　　新图号应为10个字符长，如： K49E001002 。";
} // namespace

TEST(ConvertTH, WorkedExamplesBothWays) {
    const struct {
        const char *newNumber, *oldNumber;
    } cases[] = {
        {"G50A001001", "G-50"},
        {"G50B002001", "G-50-C"},
        {"G50C004002", "G-50-[14]"},
        {"G50D010005", "G-50-113"},
        {"G50E019009", "G-50-113-A"},
        {"G50F038018", "G-50-113-A-4"},
        {"G50G075036", "G-50-113-(20)"},
        {"G50H149071", "G-50-113-(20)-a"},
        {"K49H192192", "K-49-144-(64)-d"},
        {"K49B002002", "K-49-D"},
        {"K49C004004", "K-49-[16]"},
        {"K49D012012", "K-49-144"},
        {"K49E024024", "K-49-144-D"},
        {"K49F048048", "K-49-144-D-4"},
        {"K49G096096", "K-49-144-(64)"},
        {"K09C001001", "K-9-[1]"},
        {"K09A001001", "K-9"},
        // The corners of the grid: row Y (96..100 deg N), columns 1 and 60.
        {"Y60H192192", "Y-60-144-(64)-d"},
        {"A01A001001", "A-1"},
    };
    for (const auto &c : cases) {
        // th is reset because ConvertTH rewrites it in place.
        std::string th = c.newNumber, result;
        EXPECT_FALSE(ConvertTH(th, result));
        EXPECT_EQ(result, c.oldNumber);
        th = c.oldNumber;
        EXPECT_FALSE(ConvertTH(th, result));
        EXPECT_EQ(result, c.newNumber);
    }
}

// A new number is upper-cased, stripped of spaces, tabs, line breaks and ideographic spaces, and
// made half-width. Bare K49 is padded to K49A001001. An old number only becomes half-width and
// keeps its case. K-49-16 is row 2, column 4 of 12, and a digit 1..4 stands for A..D at the
// 1:50,000 field.
TEST(ConvertTH, CleaningRewritesTheCallersText) {
    const struct {
        const char *input, *cleaned, *result;
    } cases[] = {
        {"k49e001002", "K49E001002", "K-49-1-B"},
        {"K 49 E 001 002", "K49E001002", "K-49-1-B"},
        {"Ｋ４９Ｅ００１００２", "K49E001002", "K-49-1-B"},
        {" K49\t", "K49A001001", "K-49"},
        {"K49A001001", "K49A001001", "K-49"},
        {"K-49", "K-49", "K49A001001"},
        {"k-49-144-d", "k-49-144-d", "K49E024024"},
        {"Ｋ－４９－１４４－（６４）－ｄ", "K-49-144-(64)-d", "K49H192192"},
        {"K－49－［16］", "K-49-[16]", "K49C004004"},
        {"K-49-16", "K-49-16", "K49D002004"},
        {"K-49-144-1", "K-49-144-1", "K49E023023"},
        {"K-49-144-(64)-D", "K-49-144-(64)-D", "K49H192192"},
        {"K\u300049", "K49A001001", "K-49"},
        {"K\r\n49", "K49A001001", "K-49"},
    };
    for (const auto &c : cases) {
        std::string th = c.input, result;
        auto msg = ConvertTH(th, result);
        EXPECT_FALSE(msg) << c.input << ": " << (msg ? msg->text : "");
        EXPECT_EQ(th, c.cleaned) << c.input;
        EXPECT_EQ(result, c.result) << c.input;
    }
}

// result starts as "unchanged" to show that a rejection overwrites it. In these cases, inputs
// holding a hyphen get the old-number title and the rest the new-number one. Old-number texts
// count the failing field from 1.
TEST(ConvertTH, EveryRejectionOfTheReadingWithItsMessage) {
    const struct {
        const char *input;
        const char *text;
        const char *title;
    } cases[] = {
        {"", "请输入图号！", "图号错误"},
        {"   ", "请输入图号！", "图号错误"},
        {"\t\t", "图号首位应为字母A...Z。", "图号错误"},
        {"149E001001", "图号首位应为字母A...Z。", "图号错误"},
        {"K4", kMsg3.c_str(), "图号错误"},
        {"K49E00100", kMsg3.c_str(), "图号错误"},
        {"K49E001000", kMsg3.c_str(), "图号错误"},
        {"K49E000001", kMsg3.c_str(), "图号错误"},
        {"K61", "新图号错误！列数要介于１和６０之间！”。", "图号错误"},
        {"K00", "新图号错误！列数要介于１和６０之间！”。", "图号错误"},
        {"K4x", "新图号错误！列数要介于１和６０之间！”。", "图号错误"},
        {"K49I001001", "没有该比例尺。", "提示"},
        {"K49中001001", "没有该比例尺。", "提示"},
        {"K-49-144-D-4-1", "图号长度错误！", "旧图号错误"},
        {"K", kMsg3.c_str(), "图号错误"},
        {"1-49", "图号第 1 位错误！应为字母A...Z 或比例尺对应图号格式错误！", "旧图号错误"},
        {"-49", "图号第 1 位错误！应为字母A...Z 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-61", "图号第 2 位错误！应为数字1...60 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-x", "图号第 2 位错误！应为数字1...60 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-E", "图号第 3 位错误！应为字母A...D 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-[17]", "图号第 3 位错误！应为数字[1]...[16] 或比例尺对应图号格式错误！",
         "旧图号错误"},
        {"K-49-145", "图号第 3 位错误！应为数字1...144 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-", "图号第 3 位错误！应为数字1...144 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-144-E", "图号第 4 位错误！应为字母A...D 或比例尺对应图号错误！", "旧图号错误"},
        {"K-49-144-5", "图号第 4 位错误！应为字母A...D 或比例尺对应图号错误！", "旧图号错误"},
        {"K-49-144-1-4", "图号第 4 位错误！应为字母A...D 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-144-D-5", "图号第 5 位错误！应为数字1...4 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-144-(65)", "图号第 4 位错误！应为数字(1)...(64) 或比例尺对应图号格式错误！",
         "旧图号错误"},
        {"K-49-144-(0)-a", "图号第 4 位错误！应为数字(1)...(64) 或比例尺对应图号格式错误！",
         "旧图号错误"},
        {"K-49-144-)64(-d", "图号错误！", "旧图号错误"},
        {"K-49-144-(64)-e", "图号第 5 位错误！应为字母 a...d 或比例尺对应图号格式错误！",
         "旧图号错误"},
        // An exponent is not a number inside a sheet number.
        {"K49E2E1001", kMsg3.c_str(), "图号错误"},
        {"K-49-1E2", "图号第 3 位错误！应为数字1...144 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-144-D-4E0", "图号第 5 位错误！应为数字1...4 或比例尺对应图号格式错误！",
         "旧图号错误"},
        {"K-49-[1E1]", "图号第 3 位错误！应为数字[1]...[16] 或比例尺对应图号格式错误！",
         "旧图号错误"},
        // The first field is one row letter, and a row of the grid (A..Y).
        {"KX-49", "图号第 1 位错误！应为字母A...Z 或比例尺对应图号格式错误！", "旧图号错误"},
        {"Kx-49-144-D", "图号第 1 位错误！应为字母A...Z 或比例尺对应图号格式错误！", "旧图号错误"},
        {"Z-49", "图号第 1 位错误！应为字母A...Z 或比例尺对应图号格式错误！", "旧图号错误"},
        {"Z61A001001", "图号首位应为字母A...Z。", "图号错误"},
        {"Z49", "图号首位应为字母A...Z。", "图号错误"},
        // A ten-character number's column must be 1..60 too.
        {"K99E024024", "新图号错误！列数要介于１和６０之间！”。", "图号错误"},
        {"K00E001001", "新图号错误！列数要介于１和６０之间！”。", "图号错误"},
        {"K61A001001", "新图号错误！列数要介于１和６０之间！”。", "图号错误"},
        // Nothing may follow the last field (nor a lettered field's one letter).
        {"K-49-144-Dx", "图号第 4 位错误！应为字母A...D 或比例尺对应图号错误！", "旧图号错误"},
        {"K-49-144-Dxyz", "图号第 4 位错误！应为字母A...D 或比例尺对应图号错误！", "旧图号错误"},
        {"K-49-Dx", "图号第 3 位错误！应为字母A...D 或比例尺对应图号格式错误！", "旧图号错误"},
        {"K-49-144-Dx-4", "图号第 4 位错误！应为字母A...D 或比例尺对应图号格式错误！",
         "旧图号错误"},
        {"K-49-144-(64)-dzz", "图号第 5 位错误！应为字母 a...d 或比例尺对应图号格式错误！",
         "旧图号错误"},
    };
    for (const auto &c : cases) {
        std::string th = c.input, result = "unchanged";
        auto msg = ConvertTH(th, result);
        ASSERT_TRUE(msg) << c.input;
        EXPECT_EQ(result, "-1") << c.input;
        EXPECT_EQ(msg->text, c.text) << c.input;
        EXPECT_EQ(msg->title, c.title) << c.input;
        EXPECT_EQ(msg->icon, MessageIcon::Critical);
        EXPECT_EQ(msg->buttons, MessageButtons::Ok);
    }
}

// Each scale letter A..H allows rows and columns up to 1, 2, 4, 12, 24, 48, 96 or 192. A row or a
// column past the limit gives the same text.
TEST(ConvertTH, RowAndColumnLimitsOfEveryScale) {
    const struct {
        const char *input, *text;
    } cases[] = {
        {"K49A001002", "比例尺为 1: 1000000 的图号后6位行列数只能是 1 ！"},
        {"K49A002001", "比例尺为 1: 1000000 的图号后6位行列数只能是 1 ！"},
        {"K49B003001", "比例尺为 1: 500000 的图号后6位行列数最大不超过 2 ！"},
        {"K49C001005", "比例尺为 1: 250000 的图号后6位行列数最大不超过 4 ！"},
        {"K49D013001", "比例尺为 1: 100000 的图号后6位行列数最大不超过 12 ！"},
        {"K49E025001", "比例尺为 1: 50000 的图号后6位行列数最大不超过 24 ！"},
        {"K49F001049", "比例尺为 1: 25000 的图号后6位行列数最大不超过 48 ！"},
        {"K49G097001", "比例尺为 1: 10000 的图号后6位行列数最大不超过 96 ！"},
        {"K49H193001", "比例尺为 1: 5000 的图号后6位行列数最大不超过 192 ！"},
        {"K49H001193", "比例尺为 1: 5000 的图号后6位行列数最大不超过 192 ！"},
    };
    for (const auto &c : cases) {
        std::string th = c.input, result;
        auto msg = ConvertTH(th, result);
        ASSERT_TRUE(msg) << c.input;
        EXPECT_EQ(result, "-1");
        EXPECT_EQ(msg->text, c.text);
        EXPECT_EQ(msg->title, "行列号错误");
        EXPECT_EQ(msg->icon, MessageIcon::Critical);
    }
}

// All 49,125 sheets of the eight scales inside one 1:1,000,000 sheet convert to distinct old
// numbers that convert back to the same new number.
TEST(ConvertTH, EverySheetOfOneMillionSheetRoundTrips) {
    // Index k is scale letter A..H. The squares 1+4+16+144+576+2304+9216+36864 sum to the 49,125
    // expected below.
    const int perMillion[9] = {0, 1, 2, 4, 12, 24, 48, 96, 192};
    std::set<std::string> olds;
    for (int k = 1; k <= 8; ++k) {
        for (int r = 1; r <= perMillion[k]; ++r) {
            for (int c = 1; c <= perMillion[k]; ++c) {
                char buf[64];
                // 'A' + k − 1 is the scale letter, and rows and columns are zero-padded to three
                // digits.
                std::snprintf(buf, sizeof buf, "J50%c%03d%03d", 'A' + k - 1, r, c);
                std::string th = buf, old, back;
                ASSERT_FALSE(ConvertTH(th, old)) << buf;
                ASSERT_EQ(old.substr(0, 4), "J-50");
                // A copy is converted, since ConvertTH rewrites its first argument.
                std::string oldCopy = old;
                ASSERT_FALSE(ConvertTH(oldCopy, back)) << old;
                ASSERT_EQ(back, buf) << old;
                olds.insert(old);
            }
        }
    }
    // Distinct old numbers for every sheet show the mapping is one-to-one.
    EXPECT_EQ(olds.size(), 49125u);
}

// Returns whichever text is the new form: the result after an old input, or the cleaned input
// after a new one.
TEST(ConvertTH, NewNumberAfterConvertFollowsTheDirection) {
    std::string th = "K-49-144-D", result;
    ASSERT_FALSE(ConvertTH(th, result));
    EXPECT_EQ(newNumberAfterConvert(th, result), "K49E024024");
    th = "k49";
    ASSERT_FALSE(ConvertTH(th, result));
    EXPECT_EQ(newNumberAfterConvert(th, result), "K49A001001");
}

// Any text ends in a result or a rejection: long texts, control characters, invalid UTF-8,
// full-width forms, many separators.
TEST(ConvertTH, ArbitraryTextNeverBreaksTheReader) {
    std::vector<std::string> inputs = {
        std::string(100000, 'K'),
        std::string(100000, '-'),
        "K" + std::string(10000, '-') + "49",
        std::string("\xFF\xFE\x80\xC0", 4),
        std::string("K49\0E001001", 11),
        "\x01\x02\x03",
        "（（（（）））",
        "Ｋ－",
        "K-49-144-(64)-",
        "K-49-[]",
        "K-49-[",
        "K-49-144-()-d",
        "K-99999-1",
        "K49E9999999",
    };
    // A fixed-seed linear congruential generator yields 20,000 repeatable strings of 0 to 19
    // characters. Each length is read from the seed before the seed advances.
    uint32_t seed = 12345;
    const char alphabet[] = "K49-()[]aAdD \t0123456789";
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        int len = static_cast<int>((seed >> 16) % 20);
        for (int j = 0; j < len; ++j) {
            seed = seed * 1103515245u + 12345u;
            s.push_back(alphabet[(seed >> 16) % (sizeof alphabet - 1)]);
        }
        seed = seed * 1103515245u + 12345u;
        inputs.push_back(s);
    }
    for (auto &in : inputs) {
        std::string th = in, result;
        auto msg = ConvertTH(th, result);
        if (msg)
            EXPECT_EQ(result, "-1");
        else
            EXPECT_NE(result, "-1");
        // An accepted new number of plain digits converts back to itself.
        bool plainNew = !msg && result.size() >= 2 && result[1] == '-' && th.size() == 10 &&
                        th.find_first_not_of("0123456789", 1) == 3 &&
                        th.find_first_not_of("0123456789", 4) == std::string::npos &&
                        th.substr(1, 2) != "00" && std::stoi(th.substr(1, 2)) <= 60;
        if (plainNew) {
            std::string again = result, back;
            ASSERT_FALSE(ConvertTH(again, back)) << in;
            EXPECT_EQ(back, th) << in;
        }
    }
}
