#include "numbering/locate.h"
#include "numbering/scale_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace gridvane;

namespace {
// The worked example: 116 12 37.251 and 24 54 41.924.
constexpr double kL = 418357.251;
constexpr double kB = 89681.924;

// Figures of the scale series, written out independently of the table under test.
const int kDenominators[9] = {0, 1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000};
const double kLonSpan[9] = {0, 21600, 10800, 5400, 1800, 900, 450, 225, 112.5};
const double kLatSpan[9] = {0, 14400, 7200, 3600, 1200, 600, 300, 150, 75};
const int kPerMillion[9] = {0, 1, 2, 4, 12, 24, 48, 96, 192};

std::string number(char row, int zone, int k, int r, int c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%02d%c%03d%03d", row, zone, 'A' + k - 1, r, c);
    return buf;
}
} // namespace

TEST(ScaleTable, MatchesTheSeries) {
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(ScaleTable::denominator(k), kDenominators[k]);
        EXPECT_EQ(ScaleTable::lonSpan(k), kLonSpan[k]);
        EXPECT_EQ(ScaleTable::latSpan(k), kLatSpan[k]);
        EXPECT_EQ(ScaleTable::perMillion(k), kPerMillion[k]);
        EXPECT_EQ(21600 / ScaleTable::lonSpan(k), kPerMillion[k]);
        EXPECT_EQ(ScaleTable::indexOfDenominator(kDenominators[k]), k);
        EXPECT_EQ(ScaleTable::indexOfLetter(static_cast<char>('A' + k - 1)), k);
        EXPECT_EQ(ScaleTable::indexOfListPosition(8 - k), k);
    }
    EXPECT_FALSE(ScaleTable::indexOfDenominator(200000));
    EXPECT_FALSE(ScaleTable::indexOfLetter('I'));
    EXPECT_STREQ(ScaleTable::listText(0), "1：5,000");
    EXPECT_STREQ(ScaleTable::listText(7), "1：1,000,000");
}

TEST(SplitLB, WorkedExample) {
    DegMinSec s = SplitLB(kL);
    EXPECT_EQ(s.degrees, 116);
    EXPECT_EQ(s.minutes, 12);
    EXPECT_FLOAT_EQ(s.seconds, 37.251f);
    EXPECT_EQ(wholeSeconds(SplitLB(kL)), 418357);
    EXPECT_EQ(wholeSeconds(SplitLB(kB)), 89682);
}

TEST(LocateTH, WorkedExampleAtAllScalesAndTheirCorners) {
    const struct {
        const char *sheet;
        double cornerL, cornerB;
    } rows[9] = {{},
                 {"G50A001001", 410400, 86400},
                 {"G50B002001", 410400, 86400},
                 {"G50C004002", 415800, 86400},
                 {"G50D010005", 417600, 88800},
                 {"G50E019009", 417600, 89400},
                 {"G50F038018", 418050, 89400},
                 {"G50G075036", 418275, 89550},
                 {"G50H149071", 418275, 89625}};
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(LocateTH(kL, kB, kDenominators[k]), rows[k].sheet);
        std::string th = rows[k].sheet;
        double L = -1, B = -1;
        ASSERT_TRUE(NewMap(th, L, B));
        EXPECT_EQ(L, rows[k].cornerL) << rows[k].sheet;
        EXPECT_EQ(B, rows[k].cornerB) << rows[k].sheet;
    }
}

TEST(LocateTH, EdgesAndLimits) {
    const double d = 3600;
    const struct {
        double L, B;
        int denominator;
        const char *sheet;
    } cases[] = {
        // On a bounding meridian or parallel: the sheet east or north of it.
        {117 * d, 39 * d, 500000, "J50B001002"},
        {115 * d, 38 * d, 500000, "J50B001001"},
        // 0.3 s west of 117 degrees is taken as on the meridian.
        {117 * d - 0.3, 39 * d, 500000, "J50B001002"},
        // 1:5,000 half-second column edges go to the side of the even whole second.
        {108 * d + 112.5, 40.5 * d, 5000, "K49H168001"},
        {108 * d + 337.5, 40.5 * d, 5000, "K49H168004"},
        // Outside the grid or no scale.
        {116 * d, 100 * d, 50000, "-1"},
        {180 * d, 40 * d, 50000, "-1"},
        {116 * d, 40 * d, 200000, "-1"},
        {116 * d, -0.6, 50000, "-1"},
        // West of Greenwich: sheets of the western columns, counted from their own west edge.
        {-1 * d, 40 * d, 1000000, "K30A001001"},
        {-0.5 * d, 40.5 * d, 100000, "K30D011012"},
        // Less than half a second short of a 6-degree meridian: the sheet beyond it.
        {114 * d - 0.3, 40.5 * d, 100000, "K50D011001"},
        // Less than half a second short of a 4-degree parallel: the sheet beyond it.
        {116.5 * d, 40 * d - 0.3, 100000, "K50D012006"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocateTH(c.L, c.B, c.denominator), c.sheet) << c.L << " " << c.B;
}

TEST(LocateTH, NonFiniteAndHugeValuesGiveNoSheet) {
    const double bad[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1e300};
    for (double v : bad) {
        EXPECT_EQ(LocateTH(v, 40 * 3600.0, 5000), "-1");
        EXPECT_EQ(LocateTH(116 * 3600.0, v, 5000), "-1");
        EXPECT_EQ(LocateCornerTH(v, v, 8), "-1");
    }
}

TEST(NewMap, SouthEastSheetOfK49AndFailures) {
    std::string th = "  K49H192192 ";
    double L = 0, B = 0;
    ASSERT_TRUE(NewMap(th, L, B));
    EXPECT_EQ(th, "K49H192192");
    EXPECT_EQ(L, 108 * 3600.0 + 191 * 112.5);
    EXPECT_EQ(B, 144000);

    for (const char *bad : {"K49I001001", "K49E0x1001", "K49", ""}) {
        std::string t = bad;
        double l = 7, b = 9;
        EXPECT_FALSE(NewMap(t, l, b)) << bad;
        EXPECT_EQ(l, 7);
        EXPECT_EQ(b, 9);
    }
}

// Every sheet of every scale inside one 1:1,000,000 sheet: its corner, placed independently,
// locates back to it through LocateCornerTH, and its centre through LocateTH.
TEST(Locate, EverySheetOfK49AndG50LocatesBackFromCornerAndCentre) {
    const struct {
        char row;
        int zone;
    } millions[] = {{'K', 49}, {'G', 50}};
    int checked = 0;
    for (const auto &m : millions) {
        const double west = (6.0 * m.zone - 186) * 3600, south = (m.row - 'A') * 14400.0;
        for (int k = 1; k <= 8; ++k) {
            const int n = kPerMillion[k];
            for (int r = 1; r <= n; ++r) {
                for (int c = 1; c <= n; ++c) {
                    std::string expected = number(m.row, m.zone, k, r, c);
                    double L = west + (c - 1) * kLonSpan[k];
                    double B = south + (n - r) * kLatSpan[k];
                    std::string th = expected;
                    double nl = 0, nb = 0;
                    ASSERT_TRUE(NewMap(th, nl, nb));
                    ASSERT_EQ(nl, L) << expected;
                    ASSERT_EQ(nb, B) << expected;
                    ASSERT_EQ(LocateCornerTH(L, B, k), expected);
                    ASSERT_EQ(LocateTH(L + kLonSpan[k] / 2, B + kLatSpan[k] / 2, kDenominators[k]),
                              expected);
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 2 * 49125);
}

TEST(LocateCornerTH, OneSouthWestCornerInFourAt5000NeedsTheRoundedColumn) {
    // Column 2 of K49 at 1:5,000 begins on a half second; the point rule puts that corner in
    // column 1, the corner rule in column 2.
    const double L = 108 * 3600.0 + 112.5, B = 40 * 3600.0;
    EXPECT_EQ(LocateTH(L, B, 5000), "K49H192001");
    EXPECT_EQ(LocateCornerTH(L, B, 8), "K49H192002");
}
