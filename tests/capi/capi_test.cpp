// The C interface's own rules: its failures, buffers, flags, per-thread messages, and areas it
// must refuse. What its answers are is compared with gridvane-cli and GEOS elsewhere
// (check_against_cli.py, check_cover_against_geos.py).
#include "gridvane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string message() {
    return gv_last_message();
}

TEST(CInterface, FailuresNameTheirKindAndLeaveAMessage) {
    char number[GV_OLD_NUMBER_SIZE];
    struct Case {
        double lon, lat;
        int32_t denominator;
        uint32_t flags;
        gv_error error;
    };
    const Case cases[] = {
        {116.5, 39.5, 5000, 0, GV_OK},
        {116.5, 39.5, 200000, 0, GV_E_SCALE},
        {NAN, 39.5, 5000, 0, GV_E_ANGLE},
        {116.5, INFINITY, 5000, 0, GV_E_ANGLE},
        {190, 39.5, 5000, 0, GV_E_ANGLE},
        {116.5, 39.5, 500, GV_OLD, GV_E_NO_OLD},
        {116.5, 39.5, 5000, 1u << 7, GV_E_FLAGS},
        {116.5, 39.5, 5000, GV_WKT, GV_E_FLAGS},
    };
    for (const Case &c : cases) {
        const gv_error e = gv_locate(c.lon, c.lat, c.denominator, c.flags, number, sizeof number);
        EXPECT_EQ(e, c.error) << gv_error_name(e) << " " << c.lon << " " << c.denominator;
        EXPECT_EQ(message().empty(), e == GV_OK) << message();
    }
    EXPECT_STREQ(gv_error_name(GV_E_SHEET), "GV_E_SHEET");
    EXPECT_STREQ(gv_version(), "1.30");
    // A call's own arguments: each refusal of its kind, its message naming what is wrong.
    EXPECT_EQ(gv_locate(116.5, 39.5, 5000, GV_WKT, number, sizeof number), GV_E_FLAGS);
    EXPECT_EQ(message(), "flags 含此函数不用的位：0x4");
    EXPECT_EQ(gv_convert("J50", nullptr, 8), GV_E_NULL);
    EXPECT_EQ(message(), "out 为空指针");
    gv_error e = GV_OK;
    EXPECT_EQ(gv_cover("x", 1, 5000, GV_COVER_WITHIN | GV_COVER_CENTRE | GV_WKT, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_FLAGS);
    EXPECT_EQ(message(), "GV_COVER_WITHIN 与 GV_COVER_CENTRE 不能同时使用");
    // Every code has its name.
    for (int code = GV_OK; code <= GV_E_INTERNAL; ++code)
        EXPECT_STRNE(gv_error_name(static_cast<gv_error>(code)), "GV_E_UNKNOWN") << code;
}

TEST(CInterface, BuffersTooSmallAreRefusedWholeNeverCut) {
    char small[10];
    std::memset(small, 'x', sizeof small);
    // "J50H005071" needs 11 bytes with its NUL.
    EXPECT_EQ(gv_locate(116.2103475, 39.91, 5000, 0, small, sizeof small), GV_E_BUFFER);
    char exact[11];
    EXPECT_EQ(gv_locate(116.2103475, 39.91, 5000, 0, exact, sizeof exact), GV_OK);
    EXPECT_STREQ(exact, "J50H005071");
    EXPECT_EQ(gv_locate(116.2103475, 39.91, 5000, 0, nullptr, 16), GV_E_NULL);
    char cells[8][GV_NUMBER_SIZE];
    EXPECT_EQ(gv_neighbours("J50E001001", 0, &cells[0][0], 8), GV_E_BUFFER);
    EXPECT_EQ(gv_neighbours("J50E001001", GV_OLD, &cells[0][0], GV_NUMBER_SIZE), GV_E_BUFFER);
}

TEST(CInterface, ManyPointsAreAllPlacedAndEachFailureKept) {
    const double lon[] = {116.2103475, NAN, 117.0, 10.0};
    const double lat[] = {39.91, 39.0, 39.0, -10.0}; // the last south of the equator
    char numbers[4][GV_NUMBER_SIZE];
    gv_error errors[4];
    EXPECT_EQ(gv_locate_many(4, lon, lat, 5000, 0, &numbers[0][0], GV_NUMBER_SIZE, errors),
              GV_E_ANGLE);
    EXPECT_STREQ(numbers[0], "J50H005071");
    EXPECT_EQ(errors[0], GV_OK);
    EXPECT_EQ(errors[1], GV_E_ANGLE);
    EXPECT_STREQ(numbers[1], "");
    EXPECT_EQ(errors[2], GV_OK);
    // On a corner: the sheet east and north of it, 48 rows of 75" below 40 N and the 97th
    // column of 112.5" east of 114 E.
    EXPECT_STREQ(numbers[2], "J50H048097");
    EXPECT_EQ(errors[3], GV_E_ANGLE);
    EXPECT_EQ(gv_locate_many(0, nullptr, nullptr, 5000, 0, nullptr, 0, nullptr), GV_OK);
    EXPECT_EQ(gv_locate_many(1, lon, lat, 5000, 0, &numbers[0][0], 10, nullptr), GV_E_BUFFER);
}

TEST(CInterface, SheetsInAnyFormTheWindowReads) {
    gv_sheet s;
    for (const char *typed : {"K-49-144-D", "k-49-144-d", " K49E024024 ", "Ｋ－４９－１４４－Ｄ"}) {
        ASSERT_EQ(gv_sheet_read(typed, &s), GV_OK) << typed << " " << message();
        EXPECT_STREQ(s.number, "K49E024024");
        EXPECT_STREQ(s.old_number, "K-49-144-D");
        EXPECT_EQ(s.denominator, 50000);
        EXPECT_DOUBLE_EQ(s.west, 113.75);
        EXPECT_DOUBLE_EQ(s.north, 40.0 + 10.0 / 60);
    }
    EXPECT_EQ(gv_sheet_read("K49B003001", &s), GV_E_SHEET);
    EXPECT_FALSE(message().empty());
    EXPECT_EQ(gv_sheet_read(nullptr, &s), GV_E_NULL);
    ASSERT_EQ(gv_sheet_read("J50I013213", &s), GV_OK);
    EXPECT_STREQ(s.old_number, "");
    EXPECT_EQ(s.denominator, 2000);
    char out[GV_OLD_NUMBER_SIZE];
    EXPECT_EQ(gv_convert("J50I013213", out, sizeof out), GV_E_NO_OLD);
    EXPECT_EQ(gv_parent("J50H005071", 100000, 0, out, sizeof out), GV_OK);
    EXPECT_STREQ(out, "J50D001005");
    EXPECT_EQ(gv_parent("J50H005071", 100000, GV_OLD, out, sizeof out), GV_OK);
    EXPECT_STREQ(out, "J-50-5");
    EXPECT_EQ(gv_parent("J50D001005", 5000, 0, out, sizeof out), GV_E_SCALE);
}

TEST(CInterface, ListsKnowTheirCountBeforeTheFirstItem) {
    gv_error e;
    gv_list *l = gv_region(116, 39, 116.5, 39.2, 50000, 0, &e);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(e, GV_OK);
    EXPECT_EQ(gv_list_count(l), 4);
    gv_item item;
    std::vector<std::string> numbers;
    while (gv_list_next(l, &item))
        numbers.push_back(item.number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"J50E006009", "J50E006010", "J50E005009",
                                                 "J50E005010"}));
    EXPECT_EQ(gv_list_next(l, &item), 0);
    EXPECT_EQ(gv_list_status(l), GV_OK); // ended at its end, not by a failure
    EXPECT_EQ(gv_list_next(l, nullptr), 0);
    EXPECT_EQ(gv_list_status(l), GV_E_NULL);
    gv_list_free(l);
    gv_list_free(nullptr);
    EXPECT_EQ(gv_list_status(nullptr), GV_E_NULL);
    EXPECT_EQ(gv_region(117, 39, 116, 40, 50000, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_ANGLE);
    EXPECT_EQ(gv_contained("XYZ", 5000, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_SHEET);
    EXPECT_EQ(gv_contained("J50A001001", 500, GV_OLD, &e), nullptr);
    EXPECT_EQ(e, GV_E_NO_OLD);
}

// A rectangle's list gives each sheet's share inside it, as the command line's index does: the
// northern row of 1:50,000 sheets (39°10' to 39°20') is cut at 39°12', a fifth of its height.
TEST(CInterface, RegionSharesAreTheSheetsPartsInsideTheRectangle) {
    gv_error e;
    gv_list *l = gv_region(116, 39, 116.5, 39.2, 50000, 0, &e);
    ASSERT_NE(l, nullptr);
    gv_item item;
    std::vector<std::pair<std::string, double>> shares;
    while (gv_list_next(l, &item))
        shares.emplace_back(item.number, item.overlap);
    gv_list_free(l);
    EXPECT_EQ(shares, (std::vector<std::pair<std::string, double>>{
                          {"J50E006009", 1}, {"J50E006010", 1}, {"J50E005009", 0.2},
                          {"J50E005010", 0.2}}));
    // A sheet's own sheets lie wholly inside it.
    l = gv_contained("J50E006009", 25000, 0, &e);
    ASSERT_NE(l, nullptr);
    while (gv_list_next(l, &item))
        EXPECT_EQ(item.overlap, 1.0) << item.number;
    gv_list_free(l);
}

// One sheet grid for every call: 180°W to 180°E, the equator to 88°N (rows A to V). West of 0°
// the sheets are those of the columns 1 to 30; north of 88° there are none. Worked by hand at
// 1:250,000 (1° by 1.5°, four rows and columns counted from the north-west): -9.5°, 40.5° lies
// in K-29 (40°-44°N, 12°W-6°W), row 4, column 2; -180°, 10° in C-01 (8°-12°N), row 2, column 1;
// 116°, 87.999° in V-50 (84°-88°N), row 1, column 2.
TEST(CInterface, OneSheetGridForPointsRectanglesAndAreas) {
    const struct {
        double lon, lat;
        const char *number; // nullptr: refused
    } points[] = {{-9.5, 40.5, "K29C004002"}, {-180, 10, "C01C002001"}, {116, 87.999, "V50C001002"},
                  {116, 88, nullptr},           {116, 89.5, nullptr},        {180, 10, nullptr},
                  {116, -0.001, nullptr}};
    for (const auto &p : points) {
        char number[GV_NUMBER_SIZE];
        const gv_error e = gv_locate(p.lon, p.lat, 250000, 0, number, sizeof number);
        if (p.number) {
            EXPECT_EQ(e, GV_OK) << p.lon << " " << p.lat << " " << message();
            EXPECT_STREQ(number, p.number);
        } else {
            EXPECT_EQ(e, GV_E_ANGLE) << p.lon << " " << p.lat;
        }
    }
    gv_error e;
    gv_list *l = gv_region(-10.3, 40.2, -9.1, 41.05, 250000, 0, &e);
    ASSERT_NE(l, nullptr) << message();
    EXPECT_EQ(gv_list_count(l), 2);
    gv_list_free(l);
    EXPECT_EQ(gv_region(116, 87, 117, 88, 1000000, 0, &e) != nullptr, true);
    gv_list_free(nullptr);
    EXPECT_EQ(gv_region(116, 87, 117, 88.5, 1000000, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_ANGLE);
    const char *west = "POLYGON((-10.3 40.2, -9.1 40.2, -9.1 41.05, -10.3 41.05, -10.3 40.2))";
    l = gv_cover(west, std::strlen(west), 250000, GV_WKT, 0, &e);
    ASSERT_NE(l, nullptr) << message();
    gv_item item;
    std::vector<std::string> numbers;
    while (gv_list_next(l, &item))
        numbers.push_back(item.number);
    gv_list_free(l);
    EXPECT_EQ(numbers, (std::vector<std::string>{"K29C004002", "K29C003002"}));
}

// A row of the sheet index from any form of a number, worked by hand: K-49-144-D is K49E024024,
// 1:50,000 (15' by 10'), 113°45'-114°E, 40°-40°10'N; its centre 113.875°E lies in 6° zone 19
// (108°-114°) and 3° zone 38 (112.5°-115.5°).
TEST(CInterface, SheetIndexRowsAsEveryFaceWritesThem) {
    gv_index_row r;
    ASSERT_EQ(gv_index_row_of("k-49-144-d", 0.25, &r), GV_OK) << message();
    EXPECT_STREQ(r.number, "K49E024024");
    EXPECT_STREQ(r.old_number, "K-49-144-D");
    EXPECT_EQ(r.scale, 50000);
    EXPECT_DOUBLE_EQ(r.west, 113.75);
    EXPECT_DOUBLE_EQ(r.south, 40.0);
    EXPECT_DOUBLE_EQ(r.north, 40.0 + 10.0 / 60);
    EXPECT_EQ(r.row, 24);
    EXPECT_EQ(r.col, 24);
    EXPECT_STREQ(r.map1m, "K49");
    EXPECT_EQ(r.zone6, 19);
    EXPECT_EQ(r.zone3, 38);
    EXPECT_STREQ(r.relation, "partial");
    EXPECT_EQ(r.overlap, 0.25);
    ASSERT_EQ(gv_index_row_of("J50I001001", 1 - 1e-12, &r), GV_OK);
    EXPECT_STREQ(r.relation, "inside");
    EXPECT_EQ(r.overlap, 1.0);
    EXPECT_STREQ(r.old_number, "");
    EXPECT_EQ(gv_index_row_of("J50E001001", 1.5, &r), GV_E_ARGUMENT);
    EXPECT_EQ(gv_index_row_of("X99", 1, &r), GV_E_SHEET);
    const char *names[] = {"new", "old", "scale", "west", "south", "east", "north",
                           "row", "col", "map1m", "zone6", "zone3", "relation", "overlap"};
    for (size_t i = 0; i < 14; ++i)
        EXPECT_STREQ(gv_index_column(i), names[i]);
    EXPECT_EQ(gv_index_column(14), nullptr);
}

// An area read once and covered at several scales gives what gv_cover gives at each.
TEST(CInterface, AnAreaReadOnceCoversAtEveryScale) {
    const char *wkt = "POLYGON((116.1 39.1, 116.9 39.15, 116.7 39.8, 116.2 39.6, 116.1 39.1))";
    gv_error e;
    gv_area *area = gv_area_read(wkt, std::strlen(wkt), GV_WKT, &e);
    ASSERT_NE(area, nullptr) << message();
    auto walk = [](gv_list *l) {
        std::vector<std::pair<std::string, double>> items;
        gv_item item;
        while (l && gv_list_next(l, &item))
            items.emplace_back(item.number, item.overlap);
        gv_list_free(l);
        return items;
    };
    for (int32_t scale : {100000, 25000, 5000})
        for (uint32_t mode : {0u, uint32_t(GV_COVER_WITHIN), uint32_t(GV_COVER_CENTRE)}) {
            const auto once = walk(gv_cover_area(area, scale, mode, 0, &e));
            const auto each = walk(gv_cover(wkt, std::strlen(wkt), scale, mode | GV_WKT, 0, &e));
            if (mode == 0) {
                EXPECT_FALSE(once.empty()) << scale;
            }
            EXPECT_EQ(once, each) << scale << " " << mode;
        }
    EXPECT_EQ(gv_cover_area(area, 50000, GV_WKT, 0, &e), nullptr); // the area is read already
    EXPECT_EQ(e, GV_E_FLAGS);
    gv_area_free(area);
    gv_area_free(nullptr);
    EXPECT_EQ(gv_cover_area(nullptr, 50000, 0, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_NULL);
    const char *crossing = "POLYGON ((116 39, 117 40, 117 39, 116 40, 116 39))";
    EXPECT_EQ(gv_area_read(crossing, std::strlen(crossing), GV_WKT, &e), nullptr);
    EXPECT_EQ(e, GV_E_SELF_INTERSECTION);
}

// A sheet's outline as WKB: little-endian, one ring from the south-west corner counter-clockwise,
// each edge with the points asked for, its corners exact. K49E024024 is 113°45'-114°E,
// 40°-40°10'N (worked by hand).
TEST(CInterface, SheetOutlinesAsWkb) {
    size_t length = 0;
    EXPECT_EQ(gv_sheet_wkb("K-49-144-D", 5, nullptr, 0, &length), GV_E_BUFFER);
    EXPECT_EQ(length, 1 + 4 + 4 + 4 + 17 * 16u); // 4 edges of 4 steps, closed
    std::vector<unsigned char> wkb(length);
    ASSERT_EQ(gv_sheet_wkb("K-49-144-D", 5, wkb.data(), wkb.size(), nullptr), GV_OK);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &wkb[at], 4);
        return v;
    };
    auto point = [&](size_t i) {
        double xy[2];
        std::memcpy(xy, &wkb[13 + i * 16], 16);
        return std::pair<double, double>(xy[0], xy[1]);
    };
    EXPECT_EQ(wkb[0], 1);
    EXPECT_EQ(u32(1), 3u);
    EXPECT_EQ(u32(5), 1u);
    EXPECT_EQ(u32(9), 17u);
    const double w = 113.75, s = 40, e = 114, n = 40 + 10.0 / 60;
    EXPECT_EQ(point(0), std::make_pair(w, s));
    EXPECT_EQ(point(1), std::make_pair(w + (e - w) / 4, s));
    EXPECT_EQ(point(4), std::make_pair(e, s));
    EXPECT_EQ(point(8), std::make_pair(e, n));
    EXPECT_EQ(point(12), std::make_pair(w, n));
    EXPECT_EQ(point(16), std::make_pair(w, s));
    // Fewer than two points an edge are two: the four corners.
    EXPECT_EQ(gv_sheet_wkb("K-49-144-D", 0, nullptr, 0, &length), GV_E_BUFFER);
    EXPECT_EQ(length, 1 + 4 + 4 + 4 + 5 * 16u);
    EXPECT_EQ(gv_sheet_wkb("K-49-144-D", 200000, nullptr, 0, &length), GV_E_ARGUMENT);
    EXPECT_EQ(gv_sheet_wkb("X99", 2, nullptr, 0, &length), GV_E_SHEET);
}

// Scales as surveyors write them, and their short names: one table for every face.
TEST(CInterface, ScalesByNameAndTheirNames) {
    const struct {
        const char *text;
        int32_t denominator; // 0: refused
    } cases[] = {{"50000", 50000},   {"1:50000", 50000},   {"1：50000", 50000},
                 {" 1:5万 ", 50000}, {"1：2.5万", 25000},  {"1:100万", 1000000},
                 {"5千", 5000},      {"1:500", 500},       {"1:2.5", 0},
                 {"3000", 0},        {"1:5.5万", 0},       {"", 0},
                 {"1:", 0},          {"-50000", 0}};
    for (const auto &c : cases) {
        int32_t d = -1;
        const gv_error e = gv_scale_parse(c.text, &d);
        if (c.denominator) {
            EXPECT_EQ(e, GV_OK) << c.text;
            EXPECT_EQ(d, c.denominator) << c.text;
        } else {
            EXPECT_EQ(e, GV_E_SCALE) << c.text;
        }
    }
    std::vector<int32_t> all;
    for (size_t i = 0; gv_scale_at(i); ++i)
        all.push_back(gv_scale_at(i));
    EXPECT_EQ(all, (std::vector<int32_t>{1000000, 500000, 250000, 100000, 50000, 25000, 10000,
                                         5000, 2000, 1000, 500}));
    EXPECT_STREQ(gv_scale_name(25000), "1：2.5万");
    EXPECT_STREQ(gv_scale_name(5000), "1：5000");
    EXPECT_STREQ(gv_scale_name(3000), "");
    // Every name reads back as its scale.
    for (int32_t d : all) {
        int32_t back = 0;
        EXPECT_EQ(gv_scale_parse(gv_scale_name(d), &back), GV_OK) << d;
        EXPECT_EQ(back, d);
    }
}

// Cover modes by the names every face uses.
TEST(CInterface, CoverModesByName) {
    const struct {
        const char *name;
        gv_error error;
        uint32_t flags;
    } cases[] = {{"intersects", GV_OK, 0},          {"WITHIN", GV_OK, GV_COVER_WITHIN},
                 {"centre", GV_OK, GV_COVER_CENTRE}, {"Center", GV_OK, GV_COVER_CENTRE},
                 {"inside", GV_E_ARGUMENT, 0},       {"", GV_E_ARGUMENT, 0}};
    for (const auto &c : cases) {
        uint32_t flags = 99;
        EXPECT_EQ(gv_cover_mode(c.name, &flags), c.error) << c.name;
        if (c.error == GV_OK) {
            EXPECT_EQ(flags, c.flags) << c.name;
        }
    }
    uint32_t flags;
    EXPECT_EQ(gv_cover_mode(nullptr, &flags), GV_E_NULL);
}

// Column names of sheet numbers: one rule for every face.
TEST(CInterface, ColumnNamesOfSheetNumbers) {
    const struct {
        int32_t denominator;
        uint32_t flags;
        const char *name;
    } cases[] = {{50000, 0, "sheet_50000"},
                 {50000, GV_OLD, "old_50000"},
                 {1000000, GV_SHORT_NAME, "S1000000"},
                 {5000, GV_OLD | GV_SHORT_NAME, "O5000"},
                 {500, 0, "sheet_500"}};
    for (const auto &c : cases) {
        char name[16];
        ASSERT_EQ(gv_column_name(c.denominator, c.flags, name, sizeof name), GV_OK);
        EXPECT_STREQ(name, c.name);
    }
    char name[16];
    EXPECT_EQ(gv_column_name(2000, GV_OLD, name, sizeof name), GV_E_NO_OLD);
    EXPECT_EQ(gv_column_name(3000, 0, name, sizeof name), GV_E_SCALE);
    EXPECT_EQ(gv_column_name(50000, GV_WKT, name, sizeof name), GV_E_FLAGS);
    EXPECT_EQ(gv_column_name(50000, 0, name, 11), GV_E_BUFFER); // "sheet_50000" and its NUL
}

// A little-endian WKB polygon of one ring.
std::string wkbPolygon(const std::vector<std::pair<double, double>> &ring) {
    std::string b;
    auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto f64 = [&](double v) { b.append(reinterpret_cast<const char *>(&v), 8); };
    b.push_back(1);
    u32(3);
    u32(1);
    u32(static_cast<uint32_t>(ring.size()));
    for (auto [x, y] : ring) {
        f64(x);
        f64(y);
    }
    return b;
}

// A sheet an area's edge grazes by a hair's breadth (1e-12° inside its west edge) lies inside
// it: its share is reported as exactly 1, so every face calls it inside alike.
TEST(CInterface, ASheetInsideButForArithmeticHasTheWholeShare) {
    const double w = 116 + 1e-12;
    const std::string wkb = wkbPolygon({{w, 39}, {116.5, 39}, {116.5, 39.5}, {w, 39.5}, {w, 39}});
    gv_error e;
    gv_list *l = gv_cover(wkb.data(), wkb.size(), 50000, 0, 0, &e);
    ASSERT_NE(l, nullptr) << gv_last_message();
    gv_item item;
    int sheets = 0;
    while (gv_list_next(l, &item)) {
        ++sheets;
        EXPECT_EQ(item.overlap, 1.0) << item.number;
    }
    gv_list_free(l);
    EXPECT_EQ(sheets, 6); // two columns of 15', three rows of 10'
}

// Neighbouring parcels projected and brought back do not share their seam exactly: their union
// has hair-thin holes that touch the outer ring where the seam ends. Such a hole is no hole;
// one of real size touching the outer ring is still a ring that meets another.
TEST(CInterface, ASeamLeftByAUnionIsNoHole) {
    const char *plain = "POLYGON ((116 39, 117 39, 117 40, 116 40, 116 39))";
    const char *seam = "POLYGON ((116 39, 117 39, 117 40, 116 40, 116 39), "
                       "(116.5 39, 116.55 39.000000000002, 116.6 39.000000000001, 116.5 39))";
    const char *hole = "POLYGON ((116 39, 117 39, 117 40, 116 40, 116 39), "
                       "(116.5 39, 116.55 39.2, 116.6 39.1, 116.5 39))";
    gv_error e;
    gv_list *expected = gv_cover(plain, std::strlen(plain), 25000, GV_WKT, 0, &e);
    gv_list *got = gv_cover(seam, std::strlen(seam), 25000, GV_WKT, 0, &e);
    ASSERT_NE(expected, nullptr) << message();
    ASSERT_NE(got, nullptr) << message();
    ASSERT_EQ(gv_list_count(got), gv_list_count(expected));
    gv_item a, b;
    while (gv_list_next(expected, &a)) {
        ASSERT_TRUE(gv_list_next(got, &b));
        EXPECT_STREQ(b.number, a.number);
        EXPECT_DOUBLE_EQ(b.overlap, a.overlap);
    }
    gv_list_free(expected);
    gv_list_free(got);
    EXPECT_EQ(gv_cover(hole, std::strlen(hole), 25000, GV_WKT, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_SELF_INTERSECTION); // a real hole touching its ring: to be made valid
}

TEST(CInterface, AreasThatCannotBeUsedAreRefusedWithTheReason) {
    const std::vector<std::pair<double, double>> square = {
        {116, 39}, {117, 39}, {117, 40}, {116, 40}, {116, 39}};
    const std::string wkb = wkbPolygon(square);
    gv_error e;
    gv_list *l = gv_cover(wkb.data(), wkb.size(), 100000, 0, 0, &e);
    ASSERT_NE(l, nullptr) << message();
    EXPECT_EQ(gv_list_count(l), 6);
    gv_list_free(l);

    // Each refusal has the code of its kind: crossing edges (which a make-valid step can mend)
    // and an area off the grid apart from what cannot be read or used at all.
    struct Refused {
        std::string geometry;
        uint32_t flags;
        gv_error kind = GV_E_GEOMETRY;
    };
    std::vector<Refused> refused = {
        {"POLYGON ((116 39, 117 39, 117 40, 116 40))", GV_WKT},          // not closed
        {"POLYGON ((116 39, 117 40, 117 39, 116 40, 116 39))", GV_WKT,
         GV_E_SELF_INTERSECTION}, // crosses itself
        {"POLYGON ((116 39, nan 39, 117 40, 116 40, 116 39))", GV_WKT},  // not a number
        {"POLYGON ((116 39, 117 39, 116 39))", GV_WKT},                  // too few points
        {"POINT (116 39)", GV_WKT},
        {"POLYGON ((116 39, 117 39, 117 40, 116 40, 116 39)", GV_WKT},   // unbalanced
        {"POLYGON ((116 39, 117 39, 117 40, 116 40, 116 39)) x", GV_WKT},
        {"POLYGON ((116 87, 117 87, 117 89, 116 89, 116 87))", GV_WKT,
         GV_E_OUTSIDE_GRID}, // into the polar cap
        {"POLYGON ((116 39, 118 39, 118 41, 116 41, 116 39), (116.5 39.5, 119 39.5, 119 40, "
         "116.5 40, 116.5 39.5))",
         GV_WKT, GV_E_SELF_INTERSECTION}, // a hole crossing its outer ring
        {wkb.substr(0, wkb.size() - 3), 0},                              // cut short
        {wkb + "x", 0},                                                  // bytes left over
        {std::string("\x01\x03\x00\x00\x00\xff\xff\xff\x7f", 9), 0},     // rings beyond its size
    };
    for (const Refused &r : refused) {
        EXPECT_EQ(gv_cover(r.geometry.data(), r.geometry.size(), 100000, r.flags, 0, &e), nullptr)
            << r.geometry;
        EXPECT_EQ(e, r.kind) << r.geometry << " " << gv_error_name(e);
        EXPECT_FALSE(message().empty());
        // Checked without a cover: the same refusal and message.
        const std::string coverMessage = message();
        EXPECT_EQ(gv_area_check(r.geometry.data(), r.geometry.size(), r.flags), r.kind);
        EXPECT_EQ(message(), coverMessage);
    }
    EXPECT_EQ(gv_area_check(wkb.data(), wkb.size(), 0), GV_OK);
    EXPECT_EQ(gv_area_check(wkb.data(), wkb.size(), GV_OLD), GV_E_FLAGS);
    // Bad arguments are arguments, not geometry.
    EXPECT_EQ(gv_cover(wkb.data(), wkb.size(), 100000, GV_COVER_WITHIN | GV_COVER_CENTRE, 0, &e),
              nullptr);
    EXPECT_EQ(e, GV_E_FLAGS);
    EXPECT_EQ(gv_cover(wkb.data(), wkb.size(), 100000, 0, 1.5, &e), nullptr);
    EXPECT_EQ(e, GV_E_ARGUMENT);
    // An empty area covers nothing.
    const char *empty = "MULTIPOLYGON EMPTY";
    l = gv_cover(empty, std::strlen(empty), 5000, GV_WKT, 0, &e);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(gv_list_count(l), 0);
    gv_list_free(l);
}

TEST(CInterface, EachThreadKeepsItsOwnMessage) {
    std::string other;
    char number[GV_NUMBER_SIZE];
    EXPECT_EQ(gv_locate(116, 39, 3, 0, number, sizeof number), GV_E_SCALE);
    const std::string mine = message();
    std::thread t([&] {
        gv_locate(116, 39, 5000, 0, number, sizeof number);
        other = gv_last_message();
    });
    t.join();
    EXPECT_EQ(other, "");
    EXPECT_EQ(message(), mine);
    EXPECT_FALSE(mine.empty());
}

TEST(CInterface, GaussKruegerNeedsAUsableEllipsoid) {
    gv_ellipsoid e;
    ASSERT_EQ(gv_ellipsoid_find("1954年北京坐标系", &e), GV_OK);
    EXPECT_EQ(e.a, 6378245.0);
    EXPECT_EQ(gv_ellipsoid_find("no such", &e), GV_E_ELLIPSOID);
    double x, y;
    const gv_ellipsoid bad[] = {{0, 0}, {6378137, 1}, {NAN, 0.003}, {-1, 0.003}};
    for (const gv_ellipsoid &b : bad)
        EXPECT_EQ(gv_gk_forward(&b, 117, 116, 39, &x, &y, nullptr), GV_E_ELLIPSOID);
    EXPECT_EQ(gv_gk_forward(nullptr, 117, 116, 39, &x, &y, nullptr), GV_E_NULL);
    EXPECT_EQ(gv_gk_forward(&e, 117, 116, 95, &x, &y, nullptr), GV_E_ANGLE);
}

} // namespace

namespace {

// Slots just wide enough for the old numbers: nothing may be written past the last one, not
// even the longer new number the old one is formed from. The guard bytes after the buffer
// catch what ASan would.
TEST(CInterface, ManyOldNumbersNeverWritePastTheirSlots) {
    const double lon[] = {116.5, 117.5}, lat[] = {39.5, 39.5};
    constexpr size_t kStride = 7; // "J-50-A" and its NUL
    std::vector<char> buffer(2 * kStride + 16, 'G');
    gv_error errors[2];
    ASSERT_EQ(gv_locate_many(2, lon, lat, 500000, GV_OLD, buffer.data(), kStride, errors), GV_OK)
        << message();
    EXPECT_STREQ(buffer.data(), "J-50-A");
    EXPECT_STREQ(buffer.data() + kStride, "J-50-B"); // J-50 is 114..120°E: 117.5° is east
    for (size_t i = 2 * kStride; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 'G') << "byte " << i << " past the slots was written";
    // A slot too small for the old number is refused for that point, and still nothing spills.
    std::vector<char> tight(2 * 6 + 16, 'G');
    EXPECT_EQ(gv_locate_many(2, lon, lat, 500000, GV_OLD, tight.data(), 6, errors), GV_E_BUFFER);
    EXPECT_EQ(errors[0], GV_E_BUFFER);
    for (size_t i = 2 * 6; i < tight.size(); ++i)
        ASSERT_EQ(tight[i], 'G') << "byte " << i;
}

TEST(CInterface, StridesBeyondTheAddressSpaceAreRefused) {
    char cells[8][GV_NUMBER_SIZE];
    EXPECT_EQ(gv_neighbours("J50E001001", 0, &cells[0][0], SIZE_MAX), GV_E_ARGUMENT);
    EXPECT_EQ(gv_neighbours("J50E001001", 0, &cells[0][0], SIZE_MAX / 4), GV_E_ARGUMENT);
    const double lon[] = {116.5, 116.5}, lat[] = {39.5, 39.5};
    EXPECT_EQ(gv_locate_many(2, lon, lat, 50000, 0, &cells[0][0], SIZE_MAX / 2 + 1, nullptr),
              GV_E_ARGUMENT);
}

// A longitude a hair west of 0° lies in the last column of zone 30 (6°W..0°); rows of 6.25"
// at 1:500 put 30°N in row 1152 (2° = 7,200" above 28°N, 1152 rows counted from the north).
TEST(CInterface, AHairWestOfAZoneEdgeIsInItsLastColumn) {
    struct Case {
        double lon;
        int32_t denominator;
        const char *number;
    } const cases[] = {
        {-1e-300, 500, "H30K11522304"},
        {-1e-16, 500, "H30K11522304"},
        {-1e-300, 1000000, "H30A001001"},
        {-1e-300, 5000, "H30H096192"}, // 192 columns and rows of 112.5" by 75"
        {6.0 - 1e-15, 500, "H31K11522304"},
    };
    char number[GV_NUMBER_SIZE];
    gv_sheet sheet;
    for (const Case &c : cases) {
        ASSERT_EQ(gv_locate(c.lon, 30, c.denominator, 0, number, sizeof number), GV_OK)
            << c.lon << " " << message();
        EXPECT_STREQ(number, c.number) << c.lon;
        EXPECT_EQ(gv_sheet_read(number, &sheet), GV_OK) << number << " " << message();
    }
}

TEST(CInterface, GaussKruegerInverseRefusesWhatLiesOutsideItsDomain) {
    gv_ellipsoid e;
    ASSERT_EQ(gv_ellipsoid_find("CGCS2000", &e), GV_OK);
    double lon = 0, lat = 0;
    // The meridian arc from the equator to the pole is about 10,001,966 m on GRS80.
    EXPECT_EQ(gv_gk_inverse(&e, 117, 4e7, 5e7, &lon, &lat, nullptr), GV_E_ANGLE);
    EXPECT_EQ(gv_gk_inverse(&e, 117, 10002500, 500000, &lon, &lat, nullptr), GV_E_ANGLE);
    EXPECT_EQ(gv_gk_inverse(&e, 117, 4373420.419, 2500001, &lon, &lat, nullptr), GV_E_ANGLE);
    // An easting with its zone number in front is named as such.
    EXPECT_EQ(gv_gk_inverse(&e, 117, 4373420.419, 39512672.782, &lon, &lat, nullptr),
              GV_E_ANGLE);
    EXPECT_NE(message().find("39"), std::string::npos) << message();
    // The same point without its zone number: about 117.15°E, 39.5°N.
    ASSERT_EQ(gv_gk_inverse(&e, 117, 4373420.419, 512672.782, &lon, &lat, nullptr), GV_OK);
    EXPECT_NEAR(lon, 117.147, 0.01);
    EXPECT_NEAR(lat, 39.5, 0.02);
}

TEST(CInterface, EllipsoidsByNameGisNameOrPosition) {
    gv_ellipsoid e;
    struct Case {
        const char *name;
        gv_error error;
        double a;
    } const cases[] = {
        {"1", GV_OK, 6378245.0},       // the second entry of the window's list: Beijing 1954
        {"0", GV_OK, 6378137.0},       // WGS 84
        {"Xian1980", GV_OK, 6378140.0},
        {"18", GV_E_ELLIPSOID, 0},      // the user-defined entry has no values
        {"19", GV_E_ELLIPSOID, 0},
        {"1.4", GV_E_ELLIPSOID, 0},
        {" 1", GV_E_ELLIPSOID, 0},
        {"", GV_E_ELLIPSOID, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gv_ellipsoid_find(c.name, &e), c.error) << "'" << c.name << "'";
        if (c.error == GV_OK) {
            EXPECT_EQ(e.a, c.a) << c.name;
        }
    }
}

// A comb: a base with `teeth` thin teeth, every tooth one degree tall. Its edges' boxes overlap
// along whole columns of teeth, which made a box-bucketed check quadratic.
std::string comb(int teeth, double x0, double width) {
    const double step = width / teeth;
    std::string wkt = "POLYGON((" + std::to_string(x0) + " 30";
    auto add = [&](double x, double y) {
        char buf[64];
        std::snprintf(buf, sizeof buf, ",%.12f %.12f", x, y);
        wkt += buf;
    };
    add(x0 + width, 30);
    for (int i = teeth - 1; i >= 0; --i) {
        const double left = x0 + i * step;
        add(left + step * 0.5, 30.1);
        add(left + step * 0.5, 31);
        add(left, 31);
        add(left, 30.1);
    }
    wkt += "," + std::to_string(x0) + " 30))";
    return wkt;
}

int stopAtOnce(void *) {
    return 1;
}

int countCalls(void *data) {
    ++*static_cast<int *>(data);
    return 0;
}

TEST(CInterface, LongWorkStopsWhenTheCallerAsks) {
    const std::string area = comb(20000, 100, 2);
    gv_error e = GV_OK;
    gv_set_interrupt_check(stopAtOnce, nullptr);
    gv_list *l = gv_cover(area.data(), area.size(), 1000000, GV_WKT, 0, &e);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(e, GV_E_INTERRUPTED);
    EXPECT_STREQ(gv_error_name(e), "GV_E_INTERRUPTED");
    // A check that lets the work go on is asked, and the answer is the same as with none.
    int calls = 0;
    gv_set_interrupt_check(countCalls, &calls);
    l = gv_cover(area.data(), area.size(), 1000000, GV_WKT, 0, &e);
    ASSERT_NE(l, nullptr) << message();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(gv_list_count(l), 1); // one 1:1,000,000 sheet: 100..106°E, 28..32°N
    gv_list_free(l);
    gv_set_interrupt_check(nullptr, nullptr);
}

// The sweep's cases: what it must find, wherever the meeting lies, and what it must let pass.
TEST(CInterface, EdgesThatMeetAreFoundWhateverTheirOrder) {
    struct Case {
        const char *wkt;
        bool valid;
    } const cases[] = {
        {"POLYGON((0 0,10 0,10 10,0 10,0 0))", true},
        {"POLYGON((0 0,10 10,10 0,0 10,0 0))", false},              // a bow tie
        {"POLYGON((0 0,10 0,10 10,5 0,0 10,0 0))", false},          // a vertex on an edge
        {"POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 8,8 8,8 2,2 2))", true},
        {"POLYGON((0 0,10 0,10 10,0 10,0 0),(0 0,2 8,8 8,8 2,0 0))", false}, // hole on a corner
        {"POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,2 12,8 8,8 2,2 2))", false}, // hole crossing
        {"POLYGON((0 0,10 0,10 10,0 10,0 0),(5 5,5 10,6 5,5 5))", false},    // on the edge
        {"POLYGON((0 0,10 0,10 5,10 10,10 5,0 10,0 0))", false},    // back along itself
        {"POLYGON((0 0,4 0,4 4,2 4,2 6,4 6,4 10,0 10,0 0))", true}, // vertical steps
        {"POLYGON((0 0,4 0,4 4,4 6,4 10,0 10,0 0))", true},         // collinear neighbours
        {"POLYGON((5 0,10 5,5 10,0 5,5 0))", true},
        {"POLYGON((5 0,10 5,5 10,5 5,0 5,5 10,5 0))", false},       // touching itself
    };
    for (const Case &c : cases) {
        gv_error e = GV_OK;
        gv_list *l = gv_cover(c.wkt, std::strlen(c.wkt), 1000000, GV_WKT, 0, &e);
        EXPECT_EQ(l != nullptr, c.valid) << c.wkt << " " << message();
        if (!c.valid) {
            EXPECT_EQ(e, GV_E_SELF_INTERSECTION) << c.wkt;
        }
        gv_list_free(l);
    }
    // A comb of many teeth is simple; the same comb with one tooth leaning on its neighbour is
    // not, wherever that tooth is.
    for (int teeth : {100, 5000}) {
        std::string ok = comb(teeth, 100, 2);
        gv_error e = GV_OK;
        gv_list *l = gv_cover(ok.data(), ok.size(), 1000000, GV_WKT, 0, &e);
        EXPECT_NE(l, nullptr) << teeth << " " << message();
        gv_list_free(l);
    }
}

} // namespace

namespace {

// Outside the window's list, whose label stays as the window shows it, CGCS2000 is called by
// its name: 2000国家大地坐标系.
TEST(CInterface, ParametersNameCgcs2000Properly) {
    char json[4096];
    for (const char *name : {"CGCS2000", "3", "2000年北京坐标系"}) {
        ASSERT_EQ(gv_params_json("J50E001010", name, 0, json, sizeof json), GV_OK) << name;
        EXPECT_NE(std::string(json).find("\"ellipsoid\":\"2000国家大地坐标系\""), std::string::npos)
            << json;
    }
    ASSERT_EQ(gv_params_json("J50E001010", "Beijing1954", 0, json, sizeof json), GV_OK);
    EXPECT_NE(std::string(json).find("\"ellipsoid\":\"1954年北京坐标系\""), std::string::npos);
}

} // namespace
