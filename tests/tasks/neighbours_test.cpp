/*
 * Tests neighbourCells, which fills a Neighbours with the eight sheets around a given sheet and
 * the sheet itself, and returns a message only when it rejects the input. The second argument
 * picks new numbers (true) or old ones (false). The cases cover crossing the edges of 1:1,000,000
 * sheets and zones, the eastern end of the grid, million-scale and old-style input, an inner
 * 1:5,000 sheet, and rejected input.
 */
#include "tasks/neighbours.h"

#include <gtest/gtest.h>

using namespace gridvane;

TEST(Neighbours, AcrossTheEdgesOfTheMillionSheetAndZone) {
    Neighbours nb;
    // Row 1, column 1 is the north-west corner of J-50's 24 × 24 grid of 1:50,000 sheets. North
    // lands in row 24 of K-50, west in column 24 of J-49, and north-west in both.
    ASSERT_FALSE(neighbourCells("J50E001001", true, nb));
    EXPECT_EQ(nb.cells[N], "K50E024001");
    EXPECT_EQ(nb.cells[NE], "K50E024002");
    EXPECT_EQ(nb.cells[E], "J50E001002");
    EXPECT_EQ(nb.cells[SE], "J50E002002");
    EXPECT_EQ(nb.cells[S], "J50E002001");
    EXPECT_EQ(nb.cells[SW], "J49E002024");
    EXPECT_EQ(nb.cells[W], "J49E001024");
    EXPECT_EQ(nb.cells[NW], "K49E024024");
    EXPECT_EQ(nb.cells[Centre], "J50E001001");
    EXPECT_TRUE(nb.messages.empty());
}

TEST(Neighbours, EastOfZone60ThereIsNoSheet) {
    Neighbours nb;
    // Column 24 is the east edge of zone 60, so every eastern neighbour is "-1" while the west
    // stays in the same sheet.
    ASSERT_FALSE(neighbourCells("J60E001024", true, nb));
    EXPECT_EQ(nb.cells[E], "-1");
    EXPECT_EQ(nb.cells[NE], "-1");
    EXPECT_EQ(nb.cells[SE], "-1");
    EXPECT_EQ(nb.cells[W], "J60E001023");

    // In the old numbering the "-1" cells stay "-1", each with the conversion's rejection.
    ASSERT_FALSE(neighbourCells("J60E001024", false, nb));
    EXPECT_EQ(nb.cells[E], "-1");
    EXPECT_EQ(nb.cells[Centre], "J-60-12-B");
    EXPECT_EQ(nb.messages.size(), 3u);
}

TEST(Neighbours, MillionSheetsAndOldInput) {
    Neighbours nb;
    ASSERT_FALSE(neighbourCells("J50", true, nb));
    EXPECT_EQ(nb.cells[N], "K50A001001");
    EXPECT_EQ(nb.cells[Centre], "J50A001001");
    ASSERT_FALSE(neighbourCells("J50", false, nb));
    // At the million scale, old numbers are the bare million sheets, while new numbers add scale
    // letter A and 001001.
    EXPECT_EQ(nb.cells[N], "K-50");
    EXPECT_EQ(nb.cells[W], "J-49");

    Neighbours fromOld, fromNew;
    ASSERT_FALSE(neighbourCells("K-49-144-D", true, fromOld));
    ASSERT_FALSE(neighbourCells("K49E024024", true, fromNew));
    // The old number and the new number of the same sheet must give identical neighbours.
    EXPECT_EQ(fromOld.cells, fromNew.cells);
}

TEST(Neighbours, At5000CentresOnHalfSecondsStayInTheirSheets) {
    Neighbours nb;
    ASSERT_FALSE(neighbourCells("K49H100101", true, nb));
    EXPECT_EQ(nb.cells[W], "K49H100100");
    EXPECT_EQ(nb.cells[E], "K49H100102");
    EXPECT_EQ(nb.cells[N], "K49H099101");
    EXPECT_EQ(nb.cells[S], "K49H101101");
    EXPECT_EQ(nb.cells[NW], "K49H099100");
    EXPECT_EQ(nb.cells[SE], "K49H101102");
}

TEST(Neighbours, RejectedInputLeavesTheCellsAlone) {
    Neighbours nb;
    nb.cells[Centre] = "before";
    // A 1:500,000 sheet grid has only two rows, so row 003 is refused.
    auto msg = neighbourCells("K49B003001", true, nb);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->title, "行列号错误");
    EXPECT_EQ(nb.cells[Centre], "before");
}
