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
        {116.5, 39.5, 5000, 1u << 7, GV_E_ARGUMENT},
        {116.5, 39.5, 5000, GV_WKT, GV_E_ARGUMENT},
    };
    for (const Case &c : cases) {
        const gv_error e = gv_locate(c.lon, c.lat, c.denominator, c.flags, number, sizeof number);
        EXPECT_EQ(e, c.error) << gv_error_name(e) << " " << c.lon << " " << c.denominator;
        EXPECT_EQ(message().empty(), e == GV_OK) << message();
    }
    EXPECT_STREQ(gv_error_name(GV_E_SHEET), "GV_E_SHEET");
    EXPECT_STREQ(gv_version(), "1.30");
}

TEST(CInterface, BuffersTooSmallAreRefusedWholeNeverCut) {
    char small[10];
    std::memset(small, 'x', sizeof small);
    // "J50H005071" needs 11 bytes with its NUL.
    EXPECT_EQ(gv_locate(116.2103475, 39.91, 5000, 0, small, sizeof small), GV_E_BUFFER);
    char exact[11];
    EXPECT_EQ(gv_locate(116.2103475, 39.91, 5000, 0, exact, sizeof exact), GV_OK);
    EXPECT_STREQ(exact, "J50H005071");
    EXPECT_EQ(gv_locate(116.2103475, 39.91, 5000, 0, nullptr, 16), GV_E_ARGUMENT);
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
    EXPECT_EQ(gv_sheet_read(nullptr, &s), GV_E_ARGUMENT);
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
    gv_list_free(l);
    gv_list_free(nullptr);
    EXPECT_EQ(gv_region(117, 39, 116, 40, 50000, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_ANGLE);
    EXPECT_EQ(gv_contained("XYZ", 5000, 0, &e), nullptr);
    EXPECT_EQ(e, GV_E_SHEET);
    EXPECT_EQ(gv_contained("J50A001001", 500, GV_OLD, &e), nullptr);
    EXPECT_EQ(e, GV_E_NO_OLD);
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
    EXPECT_EQ(e, GV_E_GEOMETRY);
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

    struct Refused {
        std::string geometry;
        uint32_t flags;
    };
    std::vector<Refused> refused = {
        {"POLYGON ((116 39, 117 39, 117 40, 116 40))", GV_WKT},          // not closed
        {"POLYGON ((116 39, 117 40, 117 39, 116 40, 116 39))", GV_WKT},  // crosses itself
        {"POLYGON ((116 39, nan 39, 117 40, 116 40, 116 39))", GV_WKT},  // not a number
        {"POLYGON ((116 39, 117 39, 116 39))", GV_WKT},                  // too few points
        {"POINT (116 39)", GV_WKT},
        {"POLYGON ((116 39, 117 39, 117 40, 116 40, 116 39)", GV_WKT},   // unbalanced
        {"POLYGON ((116 39, 117 39, 117 40, 116 40, 116 39)) x", GV_WKT},
        {"POLYGON ((-1 39, 117 39, 117 40, -1 40, -1 39))", GV_WKT},     // off the grid
        {"POLYGON ((116 39, 118 39, 118 41, 116 41, 116 39), (116.5 39.5, 119 39.5, 119 40, "
         "116.5 40, 116.5 39.5))",
         GV_WKT}, // a hole crossing its outer ring
        {wkb.substr(0, wkb.size() - 3), 0},                              // cut short
        {wkb + "x", 0},                                                  // bytes left over
        {std::string("\x01\x03\x00\x00\x00\xff\xff\xff\x7f", 9), 0},     // rings beyond its size
    };
    for (const Refused &r : refused) {
        EXPECT_EQ(gv_cover(r.geometry.data(), r.geometry.size(), 100000, r.flags, 0, &e), nullptr)
            << r.geometry;
        EXPECT_EQ(e, GV_E_GEOMETRY) << r.geometry << " " << gv_error_name(e);
        EXPECT_FALSE(message().empty());
    }
    // Bad arguments are arguments, not geometry.
    EXPECT_EQ(gv_cover(wkb.data(), wkb.size(), 100000, GV_COVER_WITHIN | GV_COVER_CENTRE, 0, &e),
              nullptr);
    EXPECT_EQ(e, GV_E_ARGUMENT);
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
    EXPECT_EQ(gv_ellipsoid_find("no such", &e), GV_E_ARGUMENT);
    double x, y;
    const gv_ellipsoid bad[] = {{0, 0}, {6378137, 1}, {NAN, 0.003}, {-1, 0.003}};
    for (const gv_ellipsoid &b : bad)
        EXPECT_EQ(gv_gk_forward(&b, 117, 116, 39, &x, &y, nullptr), GV_E_ARGUMENT);
    EXPECT_EQ(gv_gk_forward(&e, 117, 116, 95, &x, &y, nullptr), GV_E_ANGLE);
}

} // namespace
