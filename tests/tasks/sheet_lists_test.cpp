/*
 * Tests the sheet lists: regionWalk covers a longitude/latitude rectangle given in seconds, and
 * containedWalk covers the sheets of one scale inside a sheet. walkSheets drives either walk into
 * a SheetSink and returns the count. Scale codes 1 to 8 are letters A to H. The tests also cover
 * checkRegion's input checks and the walk's estimate. For output they cover the header and count
 * texts, the view text (ViewTextSink), the GBK file (FileListSink), and ListLines, which must
 * rebuild the view text line by line.
 */
#include "numbering/convert.h"
#include "tasks/sheet_lists.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace gridvane;

namespace {
// Seconds in a degree; every coordinate passed to the walks is in seconds.
constexpr double d = 3600;

// Keeps each number with the corner the walk gives for it; the first corner equals the region's
// south-west corner (116°, 39°).
class Collect : public SheetSink {
public:
    std::vector<std::string> numbers;
    std::vector<std::pair<double, double>> corners;
    void sheet(std::string_view n, double L, double B) override {
        numbers.emplace_back(n);
        corners.emplace_back(L, B);
    }
};

// Stores only a count and every millionth number, so a walk of millions of sheets runs without
// holding them.
class Count : public SheetSink {
public:
    long long n = 0;
    std::string last;
    void sheet(std::string_view number, double, double) override {
        ++n;
        if (n % 1000000 == 0)
            last.assign(number);
    }
};

// Zero-padded row and column after the prefix, e.g. ("J50E", 6, 9) gives "J50E006009".
std::string sheet(const char *prefix, int r, int c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03d%03d", prefix, r, c);
    return buf;
}
} // namespace

// 1° holds 6 rows of 10′ and 4 columns of 15′, so 24 sheets. The estimate of 35 matches (6 + 1) ×
// (4 + 1), one more row and column than the spans give.
TEST(RegionList, OneDegreeSquareAt50000) {
    SheetWalk w = regionWalk(116 * d, 39 * d, 117 * d, 40 * d, 5);
    EXPECT_EQ(w.firstSheet, "J50E006009");
    EXPECT_EQ(w.estimate, 35);
    Collect c;
    EXPECT_EQ(walkSheets(w, {}, c), 24);
    // Rows from south (row 6) to north (row 1), columns 9..12 west to east.
    std::vector<std::string> expected;
    for (int r = 6; r >= 1; --r)
        for (int col = 9; col <= 12; ++col)
            expected.push_back(sheet("J50E", r, col));
    EXPECT_EQ(c.numbers, expected);
    EXPECT_EQ(c.corners.front(), std::make_pair(116 * d, 39 * d));
}

TEST(RegionList, EmptyInputsAtTheMillionScaleAndOneColumn) {
    // A zero-size rectangle at 0°, 0° still yields one sheet, with estimate 1.
    SheetWalk w = regionWalk(0, 0, 0, 0, 1);
    EXPECT_EQ(w.estimate, 1);
    Collect c;
    walkSheets(w, {}, c);
    EXPECT_EQ(c.numbers, std::vector<std::string>{"A31A001001"});

    SheetWalk col = regionWalk(116.1 * d, 39 * d, 116.1 * d, 39.5 * d, 5);
    Collect one;
    walkSheets(col, {}, one);
    EXPECT_EQ(one.numbers.size(), 3u); // 39°00′, 39°10′, 39°20′: 39°30′ is the upper bound itself
    // 116.1° lies in 1:50,000 column 9 (116°–116°15′), so every sheet ends in 009.
    for (const auto &n : one.numbers)
        EXPECT_EQ(n.substr(7), "009");
}

// The rectangle lies inside the single sheet J50E006009, so with oldNumbers the sink must get
// exactly what ConvertTH makes of it.
TEST(RegionList, OldNumbersGoThroughTheConversion) {
    SheetWalk w = regionWalk(116 * d, 39 * d, 116.2 * d, 39.1 * d, 5);
    WalkOptions o;
    o.oldNumbers = true;
    Collect c;
    walkSheets(w, o, c);
    ASSERT_EQ(c.numbers.size(), 1u);
    std::string th = "J50E006009", old;
    ConvertTH(th, old);
    EXPECT_EQ(c.numbers[0], old);
}

// Each case fails only the check it names: lower-left sign, lower-left range, upper-right sign,
// upper-right range, then the east and north order. For example, {2, 0, 1, 1} passes every corner
// check and fails only the longitude order.
TEST(RegionList, CornerChecksInTheirOrder) {
    const struct {
        double ldL, ldB, ruL, ruB;
        const char *text;
    } cases[] = {
        {-1, 0, 1, 1, "左下经纬度为负，请重新输入！"},
        {0, 181 * d, 1, 1, "左下经纬度错误，请重新输入！"},
        {0, 0, -1, 1, "右上经纬度为负，请重新输入！"},
        {0, 0, 181 * d, 1, "右上经纬度错误，请重新输入！"},
        // Values no degree field can hold, and NaN, are refused by the same checks.
        {0, NAN, 1, 1, "左下经纬度错误，请重新输入！"},
        {INFINITY, 0, 1, 1, "左下经纬度错误，请重新输入！"},
        {0, 0, 1, NAN, "右上经纬度错误，请重新输入！"},
        {0, 0, 1e20, 1, "右上经纬度错误，请重新输入！"},
        {0, 0, 1, 1e20, "右上经纬度错误，请重新输入！"},
        {2, 0, 1, 1, "右边经度不能小于左边经度，请重新输入！"},
        {0, 2, 1, 1, "上边纬度不能小于下边纬度，请重新输入！"},
    };
    // Every refusal uses the Critical icon.
    for (const auto &c : cases) {
        auto m = checkRegion(c.ldL, c.ldB, c.ruL, c.ruB);
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->icon, MessageIcon::Critical);
    }
    // A zero-size rectangle is accepted.
    EXPECT_FALSE(checkRegion(0, 0, 0, 0));
    EXPECT_FALSE(checkRegion(100 * d, 100 * d, 180.9 * d, 180.9 * d)); // the limit is 180 for both
}

TEST(RegionList, EstimatesAtTheirThresholds) {
    // 1:5,000 rows are 75 s, columns 112.5 s: 3001 = 3001 rows x 1 column.
    auto estimate = [](double rows, double cols) {
        // Spans of (cols − 1) × 112.5″ and (rows − 1) × 75″ give an estimate of exactly rows ×
        // cols, so the thresholds can be set by count.
        return regionWalk(0, 0, (cols - 1) * 112.5, (rows - 1) * 75, 8).estimate;
    };
    EXPECT_EQ(estimate(3001, 1), 3001);
    EXPECT_EQ(estimate(3000, 1), 3000);
    EXPECT_EQ(estimate(100, 100), 10000);
    EXPECT_EQ(estimateQuestion(3001).text,
              "大约包含有： 3001 个图号，计算时间要很久，继续进行吗？");
    EXPECT_EQ(fileOfferAbove(true), 10000);
    EXPECT_EQ(fileOfferAbove(false), 8000);
}

// 1:500,000 splits a million sheet 2 × 2, listed from the south row (002) to the north, west to
// east within a row.
TEST(ContainedList, SheetsInsideAndOfSmallerScales) {
    auto w = containedWalk("J50A001001", 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->estimate, 4);
    Collect c;
    walkSheets(*w, {}, c);
    EXPECT_EQ(c.numbers,
              (std::vector<std::string>{"J50B002001", "J50B002002", "J50B001001", "J50B001002"}));

    auto same = containedWalk("J50E001001", 5);
    EXPECT_EQ(same->estimate, 1);
    Collect s;
    walkSheets(*same, {}, s);
    EXPECT_EQ(s.numbers, std::vector<std::string>{"J50E001001"});

    // For a coarser scale the estimate is 0, yet the walk still yields the one 1:250,000 sheet
    // containing it.
    auto larger = containedWalk("J50E001001", 3);
    EXPECT_EQ(larger->estimate, 0);
    Collect l;
    walkSheets(*larger, {}, l);
    EXPECT_EQ(l.numbers, std::vector<std::string>{"J50C001001"});

    // 1:5,000 divides a million sheet 192 × 192 = 36864.
    EXPECT_EQ(containedWalk("J50A001001", 8)->estimate, 36864);
}

// Rows go from 192 (south) up to 1, columns 1 to 192, with each sheet appearing once.
TEST(ContainedList, Every5000SheetOfAMillionSheetOnce) {
    auto w = containedWalk("K49A001001", 8);
    Collect c;
    walkSheets(*w, {}, c);
    ASSERT_EQ(c.numbers.size(), 36864u);
    size_t i = 0;
    for (int r = 192; r >= 1; --r)
        for (int col = 1; col <= 192; ++col)
            ASSERT_EQ(c.numbers[i++], sheet("K49H", r, col));
}

TEST(ListTexts, ViewAndHeaders) {
    ViewTextSink v(containedHeader("J-50", 2));
    v.sheet("J50B002001", 0, 0);
    // In the view, an empty line follows the header, and the text ends with an empty line and the
    // count line with no final CR LF. The header echoes the given number as it was typed.
    EXPECT_EQ(v.finish(1), "图号：J-50\r\n包含比例尺为 1：500000 的图号有：\r\n\r\nJ50B002001\r\n"
                           "\r\n共： 1 幅。");
    // Each degree field is three wide, so 39 becomes " 39".
    EXPECT_EQ(regionHeader(116 * d, 39 * d, 117 * d, 40 * d, 5),
              "经度：116 00 00.0000 与 117 00 00.0000\r\n纬度： 39 00 00.0000 与 40 00 00.0000\r\n"
              "之间包含比例尺为 1：50000 的图号有：\r\n");
    EXPECT_EQ(countLine(24), "共： 24 幅。");
    EXPECT_EQ(fileWrittenMessage(24, "/tmp/a.txt").text,
              "计算结束，共算出 24个图号！\r\n在“/tmp/a.txt”文件内。");
}

TEST(ListTexts, FileModeOfBothPages) {
    gridvane::testing::TempDir dir;
    {
        // The writer's scope closes the file before its bytes are read.
        text::TextWriter w;
        ASSERT_FALSE(w.open(dir.file("r.txt")));
        FileListSink sink(w);
        // The upper bounds 116°15′ and 39°06′ are excluded, so only J50E006009 is listed.
        sink.begin(regionHeader(116 * d, 39 * d, 116.25 * d, 39.1 * d, 5));
        SheetWalk walk = regionWalk(116 * d, 39 * d, 116.25 * d, 39.1 * d, 5);
        sink.finish(walkSheets(walk, {}, sink));
        ASSERT_FALSE(w.close());
    }
    // No empty line after the header; an empty line and the count line with CR LF at the end.
    text::GbkCodec codec;
    EXPECT_EQ(gridvane::testing::readBytes(dir.file("r.txt")),
              codec.toGbk("经度：116 00 00.0000 与 116 15 00.0000\r\n纬度： 39 00 00.0000 与 39 06 "
                          "00.0000\r\n之间包含比例尺为 1：50000 的图号有：\r\nJ50E006009\r\n\r\n"
                          "共： 1 幅。\r\n"));
    {
        text::TextWriter w;
        ASSERT_FALSE(w.open(dir.file("c.txt")));
        FileListSink sink(w);
        sink.begin(containedHeader("J50A001001", 2));
        sink.finish(walkSheets(*containedWalk("J50A001001", 2), {}, sink));
        ASSERT_FALSE(w.close());
    }
    EXPECT_EQ(gridvane::testing::readBytes(dir.file("c.txt")),
              codec.toGbk("图号：J50A001001\r\n包含比例尺为 1：500000 的图号有：\r\nJ50B002001\r\n"
                          "J50B002002\r\nJ50B001001\r\nJ50B001002\r\n\r\n共： 4 幅。\r\n"));
}

// The whole of China at 1:5,000 streams through a sink that keeps nothing.
TEST(RegionList, MillionsOfSheetsStream) {
    // 62° of longitude in 112.5″ (1/32°) columns gives 1984; 36° of latitude in 75″ (1/48°) rows
    // gives 1728.
    SheetWalk w = regionWalk(73 * d, 18 * d, 135 * d, 54 * d, 8);
    Count c;
    long long n = walkSheets(w, {}, c);
    EXPECT_EQ(n, 1728LL * 1984LL);
    EXPECT_EQ(c.n, n);
}

TEST(ListLines, EveryLineAsTheWalkWritesIt) {
    // Region lists (new and old numbers, rectangles across 1:1,000,000 edges and reaching beyond
    // the grid's columns and rows) and a contained list, line by line against the walk's text:
    // the walk forms whole rows at once where it can, the lines here go one by one through the
    // conversion.
    const SheetWalk walks[] = {regionWalk(113.9 * d, 39.9 * d, 114.2 * d, 40.1 * d, 6),
                               regionWalk(179.8 * d, 10 * d, 180.5 * d, 10.3 * d, 5),
                               regionWalk(116 * d, 99.9 * d, 116.3 * d, 100.2 * d, 5),
                               regionWalk(5.9 * d, 3.9 * d, 6.2 * d, 4.1 * d, 8),
                               *containedWalk("J50D001001", 7)};
    for (const SheetWalk &w : walks)
        for (bool old : {false, true}) {
            const std::string header = "标题一\r\n标题二\r\n";
            ViewTextSink sink(header);
            WalkOptions o;
            o.oldNumbers = old;
            const std::string text = sink.finish(walkSheets(w, o, sink));
            // ListLines gets the same header, walk and flag. Joining its lines with CR LF, with
            // none at the end, must give the view text exactly, header and count line included.
            ListLines lines(header, w, old);
            std::string joined;
            for (long long i = 0; i < lines.size(); ++i)
                joined += (i ? "\r\n" : "") + lines.line(i);
            EXPECT_EQ(joined, text) << w.firstSheet << (old ? " old" : " new");
        }
}
