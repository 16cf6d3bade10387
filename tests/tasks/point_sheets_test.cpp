/*
 * Tests locatePoint, which takes longitude and latitude in seconds and finds a point's eight
 * sheets from 1:1,000,000 to 1:5,000 in both numberings. It also tests pointResultText, which
 * writes the result as CR LF lines. The style picks new numbers, old numbers or both; the two
 * flags add a scale line before each sheet and an empty line after the heading and after each
 * sheet.
 */
#include "tasks/point_sheets.h"

#include <gtest/gtest.h>

using namespace gridvane;

namespace {
// Splits on CR LF. A trailing CR LF yields no extra empty element, and a last piece without CR LF
// fails the test and is dropped.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find("\r\n", pos);
        EXPECT_NE(e, std::string::npos) << "every line ends in CR LF";
        if (e == std::string::npos)
            break;
        out.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    return out;
}
} // namespace

TEST(PointSheets, WorkedExampleComparisonStyleWithBothBoxes) {
    // 418357.251″ is 116°12′37.251″ (417600 + 720 + 37.251), and 89681.924″ is 24°54′41.924″.
    PointSheets s = locatePoint(418357.251, 89681.924);
    std::vector<std::string> expected = {"经度：116 12 37.2510",
                                         "纬度： 24 54 41.9240",
                                         "包含在以下图号内：",
                                         "",
                                         "1：1000000",
                                         "G50A001001  G-50",
                                         "",
                                         "1：500000",
                                         "G50B002001  G-50-C",
                                         "",
                                         "1：250000",
                                         "G50C004002  G-50-[14]",
                                         "",
                                         "1：100000",
                                         "G50D010005  G-50-113",
                                         "",
                                         "1：50000",
                                         "G50E019009  G-50-113-A",
                                         "",
                                         "1：25000",
                                         "G50F038018  G-50-113-A-4",
                                         "",
                                         "1：10000",
                                         "G50G075036  G-50-113-(20)",
                                         "",
                                         "1：5000",
                                         "G50H149071  G-50-113-(20)-a",
                                         ""};
    // 28 lines: longitude, latitude, heading, one empty line, then scale, pair and empty line for
    // each of the 8 scales (4 + 24).
    EXPECT_EQ(lines(pointResultText(s, SheetStyle::Pair, true, true)), expected);
    EXPECT_TRUE(s.conversionMessages.empty());
}

TEST(PointSheets, NewAndOldStylesWithoutExtras) {
    PointSheets s = locatePoint(418357.251, 89681.924);
    auto n = lines(pointResultText(s, SheetStyle::New, false, false));
    // Without both extras: 3 heading lines and 8 numbers, so index 3 is the 1:1,000,000 sheet and
    // index 10 the 1:5,000 sheet.
    ASSERT_EQ(n.size(), 11u);
    EXPECT_EQ(n[3], "G50A001001");
    EXPECT_EQ(n[10], "G50H149071");
    auto o = lines(pointResultText(s, SheetStyle::Old, false, false));
    ASSERT_EQ(o.size(), 11u);
    EXPECT_EQ(o[10], "G-50-113-(20)-a");
    auto scaleOnly = lines(pointResultText(s, SheetStyle::New, true, false));
    // Scale lines only: 3 + 8 × 2 = 19, with the first scale line at index 3.
    ASSERT_EQ(scaleOnly.size(), 19u);
    EXPECT_EQ(scaleOnly[3], "1：1000000");
}

TEST(PointSheets, OutsideTheGridEverySheetIsMinus1) {
    // Latitude −10° lies outside the grid, so all 16 numbers are "-1".
    PointSheets s = locatePoint(116 * 3600.0, -10 * 3600.0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.newNumbers[static_cast<size_t>(i)], "-1");
        EXPECT_EQ(s.oldNumbers[static_cast<size_t>(i)], "-1");
    }
    auto l = lines(pointResultText(s, SheetStyle::Pair, false, false));
    // The degree field keeps its width and takes the sign, giving " 24" and "-10".
    EXPECT_EQ(l[1], "纬度： -10 00 00.0000");
    // A pair joins the new and old number with two spaces.
    EXPECT_EQ(l[3], "-1  -1");
}
