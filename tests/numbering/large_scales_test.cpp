// The large scales of the 2012 standard (1:2,000 "I", 1:1,000 "J", 1:500 "K"), against sheets
// worked out by hand from the rules: a 1:1,000,000 sheet holds 576, 1152 and 2304 rows and
// columns of 37.5" x 25", 18.75" x 12.5" and 9.375" x 6.25"; rows count from the north, columns
// from the west, from 1; a point on a sheet's west or south edge is in that sheet.
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "tasks/sheet_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace gridvane;

namespace {
// K49: 108..114 deg E, 40..44 deg N.
constexpr double kWest = 108 * 3600.0, kSouth = 40 * 3600.0;
} // namespace

TEST(LargeScales, PointsOnNearAndInsideEdges) {
    const struct {
        double L, B;
        int k;
        const char *sheet;
    } cases[] = {
        // The south-west corner of K49, and points a hair west of it and south of it.
        {kWest, kSouth, 11, "K49K23040001"},
        {kWest - 0.0001, kSouth, 11, "K48K23042304"},
        {kWest, kSouth - 0.0001, 11, "J49K00010001"},
        // On the edge between the first two columns: the east one.
        {kWest + 9.375, kSouth, 11, "K49K23040002"},
        {kWest + 9.3749, kSouth, 11, "K49K23040001"},
        // Inside: 100.2" east (column 11), 50.1" north (row 2304 - 8).
        {kWest + 100.2, kSouth + 50.1, 11, "K49K22960011"},
        // The last row and column of K49, just inside its north-east corner.
        {kWest + 21599.99, kSouth + 14399.99, 11, "K49K00012304"},
        {kWest + 21599.99, kSouth + 14399.99, 10, "K49J00011152"},
        {kWest + 21599.99, kSouth + 14399.99, 9, "K49I001576"},
        // The south-west corner of the last 1:2,000 column's top row.
        {kWest + 575 * 37.5, kSouth + 575 * 25, 9, "K49I001576"},
        {kWest + 18.75, kSouth + 12.5, 10, "K49J11510002"},
        // Beyond the grid.
        {180 * 3600.0, kSouth, 11, "-1"},
        {kWest, 100 * 3600.0, 10, "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocateSheet(c.L, c.B, c.k), c.sheet) << c.L << " " << c.B << " " << c.k;
}

TEST(LargeScales, CornersOfSheets) {
    const struct {
        const char *sheet;
        double L, B;
    } cases[] = {
        {"K49K00010001", kWest, kSouth + 2303 * 6.25},
        {"K49K23042304", kWest + 2303 * 9.375, kSouth},
        {"K49I576576", kWest + 575 * 37.5, kSouth},
        {"k49j11520001", kWest, kSouth},
    };
    for (const auto &c : cases) {
        std::string th = c.sheet;
        double L = 0, B = 0;
        ASSERT_TRUE(placeSheet(th, L, B)) << c.sheet;
        EXPECT_EQ(L, c.L) << c.sheet;
        EXPECT_EQ(B, c.B) << c.sheet;
    }
    // The window's placing knows the eight scales only.
    std::string th = "K49K00010001";
    double L = 1, B = 2;
    EXPECT_FALSE(NewMap(th, L, B));
    EXPECT_EQ(L, 1);
}

TEST(LargeScales, A5000SheetHolds144SheetsOf500ThatTileIt) {
    std::string th = "G50H149071";
    double L0 = 0, B0 = 0;
    ASSERT_TRUE(placeSheet(th, L0, B0));
    auto walk = containedWalk("G50H149071", 11);
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->estimate, 144);
    struct Collect : SheetSink {
        std::vector<std::string> numbers;
        void sheet(std::string_view n, double, double) override { numbers.emplace_back(n); }
    } c;
    EXPECT_EQ(walkSheets(*walk, WalkOptions{}, c), 144);
    std::set<std::pair<double, double>> corners, expected;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            expected.insert({L0 + i * 9.375, B0 + j * 6.25});
    for (const std::string &n : c.numbers) {
        std::string t = n;
        double L = 0, B = 0;
        ASSERT_TRUE(placeSheet(t, L, B)) << n;
        corners.insert({L, B});
        // Its centre and its corner locate back to it.
        EXPECT_EQ(LocateSheet(L + 9.375 / 2, B + 6.25 / 2, 11), n);
        EXPECT_EQ(LocateSheet(L, B, 11), n);
    }
    EXPECT_EQ(corners, expected);
    // G50H149071 is row 149, column 71 of 192: its 1:500 rows 1777..1788, columns 841..852.
    EXPECT_EQ(c.numbers.front(), "G50K17880841");
    EXPECT_EQ(c.numbers.back(), "G50K17770852");
}

TEST(LargeScales, ReadingWithItsRejections) {
    const std::string format = "图号错误！1：2000 的新图号应为10个字符长，如： J50I001001 ；"
                               "1：1000 和 1：500 的新图号应为12个字符长，如： J50J00010001 。";
    const struct {
        const char *typed;
        const char *cleaned; // "" when rejected
        const std::string text;
    } cases[] = {
        {"j50k00010001", "J50K00010001", ""},
        {" J50 I 576 576 ", "J50I576576", ""},
        {"Ｊ５０Ｋ２３０４２３０４", "J50K23042304", ""},
        {"J50K0001001", "", format},
        {"J50I00010001", "", format},
        {"J50K23050001", "", "比例尺为 1: 500 的图号行列数最大不超过 2304 ！"},
        {"J50I577001", "", "比例尺为 1: 2000 的图号行列数最大不超过 576 ！"},
        {"J50J0000x001", "",
         "图号错误！行号和列号应为数字，1：2000 各3位，1：1000 和 1：500 各4位。"},
        {"Z50K00010001", "", "图号首位应为字母A...Z。"},
        {"J61K00010001", "", "新图号错误！列数要介于１和６０之间！”。"},
    };
    for (const auto &c : cases) {
        std::string th = c.typed;
        ASSERT_TRUE(isLargeScaleNumber(th)) << c.typed;
        SheetFields f;
        auto msg = readLargeScaleNumber(th, f);
        if (c.text.empty()) {
            EXPECT_FALSE(msg) << c.typed;
            EXPECT_EQ(th, c.cleaned);
        } else {
            ASSERT_TRUE(msg) << c.typed;
            EXPECT_EQ(msg->text, c.text) << c.typed;
        }
    }
    // The window's reading does not know them.
    std::string th = "J50I001001", result;
    auto msg = ConvertTH(th, result);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text, "没有该比例尺。");
    EXPECT_FALSE(isLargeScaleNumber("K-49-144-D"));
    EXPECT_FALSE(isLargeScaleNumber("K49H192192"));
}
