// The sheets of a point for each column of a locate run.
#include "tasks/point_locator.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace gridvane;

// 116°E 39°50′N by hand: the 1:1,000,000 sheet J-50 (114°–120°, 36°–40°); at 1:50,000 (15′ × 10′)
// column (116 − 114) / 0.25 + 1 = 9, row (40 − 39°50′) / 10′ = 1 counted from the north, the
// point on that sheet's south edge (which belongs to it); the old number J-50-5 (the fifth
// 30′ × 20′ sheet of the first row), its north-west quarter A. At 1:500 (9.375″ × 6.25″): row
// 600″ / 6.25″ = 96, column 7200″ / 9.375″ + 1 = 769.
TEST(PointLocator, EveryColumnOfAPoint) {
    std::ostringstream messages;
    PointLocator locator({{5, false, "sheet_50000"}, {5, true, "old_50000"}, {11, false, "s500"}},
                         EdgeRule::Exact, messages);
    bool rejected = false;
    const auto &sheets = locator.sheets(
        116 * 3600.0, (39 * 60 + 50) * 60.0, [] { return std::string("第 1 行："); }, rejected);
    EXPECT_EQ(sheets, (std::vector<std::string>{"J50E001009", "J-50-5-A", "J50K00960769"}));
    EXPECT_FALSE(rejected);
    EXPECT_EQ(messages.str(), "");
}

TEST(PointLocator, APointOffTheGridIsNamedOnce) {
    std::ostringstream messages;
    PointLocator locator({{5, false, "a"}, {5, true, "b"}}, EdgeRule::Exact, messages);
    bool rejected = false;
    int named = 0;
    const auto &sheets = locator.sheets(
        181 * 3600.0, 39 * 3600.0,
        [&] {
            ++named;
            return std::string("第 7 行：");
        },
        rejected);
    EXPECT_EQ(sheets, (std::vector<std::string>{"-1", "-1"}));
    EXPECT_TRUE(rejected);
    EXPECT_EQ(messages.str(), "第 7 行：点不在图幅网格内\n");
    EXPECT_EQ(named, 1);
}
