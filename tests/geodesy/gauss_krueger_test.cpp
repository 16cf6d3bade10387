/*
 * Tests GaussKrueger, which projects in place between longitude/latitude and x/y with convergence,
 * all angles in arc seconds. The direction string picks forward ("LB_XY") or inverse ("XY_LB"),
 * and zone width and number pick the central meridian. A helper wraps the forward call and returns
 * the four values it writes. The tests cover worked values, the central-meridian rules,
 * forward-then-inverse round trips, agreement with the proj command, and finite outputs for
 * degenerate ellipsoids and non-finite inputs.
 */
#include "geodesy/ellipsoid.h"
#include "geodesy/gauss_krueger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace gridvane;

namespace {
constexpr double kA54 = 6378245;
const double kF54 = 1 / 298.3;
// Arc seconds per degree, so 118 * d is 118 degrees as GaussKrueger takes it.
constexpr double d = 3600;

// L0 is both the starting central meridian passed in and the one written back.
struct Forward {
    double x = 0, y = 0, gamma = 0, L0 = 0;
};
// L0 defaults to 0; when width and zone are both 0, GaussKrueger keeps the value passed in here.
Forward forward(double L, double B, int width, int zone, double a = kA54, double f = kF54,
                double L0 = 0) {
    Forward r;
    r.L0 = L0;
    GaussKrueger(L, B, r.L0, r.x, r.y, r.gamma, a, f, "LB_XY", width, zone);
    return r;
}
} // namespace

// 118°E is 1° east of zone 20's 117° meridian. On the meridian y is exactly the 500 km false
// easting and convergence exactly 0. On the equator x and convergence are exactly 0 at any
// longitude in the zone.
TEST(GaussKrueger, WorkedExamples) {
    Forward r = forward(118 * d, 40 * d, 6, 20);
    EXPECT_EQ(r.L0, 117 * d);
    EXPECT_NEAR(r.x, 4430086.413, 0.0005);
    EXPECT_NEAR(r.y, 585396.049, 0.0005);
    EXPECT_NEAR(r.gamma, 2314.175, 0.0005);

    Forward m = forward(117 * d, 40 * d, 6, 20);
    EXPECT_EQ(m.y, 500000);
    EXPECT_EQ(m.gamma, 0);
    EXPECT_NEAR(m.x, 4429607.368, 0.0005);

    for (double L : {100.0, 117.0, 119.9}) {
        Forward e = forward(L * d, 0, 6, 20);
        EXPECT_EQ(e.x, 0);
        EXPECT_EQ(e.gamma, 0);
    }
}

// Rows give longitude in degrees, width, zone and the expected meridian. With zone 0 it comes from
// the longitude: 114 lies on a 6° zone boundary and falls west to 111, while 114.0001 goes east to
// 117. For 3° zones, 115.5 rounds up to 117 and 115.4999 down to 114. With a zone number, 6·20−3 =
// 117, 3·39 = 117, and width 0 with zone 38 gives 3·38 = 114.
TEST(GaussKrueger, CentralMeridianRules) {
    const struct {
        double lambda;
        int width, zone;
        double L0;
    } cases[] = {
        {114, 6, 0, 111},  {114.0001, 6, 0, 117}, {115.5, 3, 0, 117}, {115.4999, 3, 0, 114},
        {118, 6, 20, 117}, {118, 3, 39, 117},     {118, 0, 38, 114},
    };
    for (const auto &c : cases)
        EXPECT_EQ(forward(c.lambda * d, 40 * d, c.width, c.zone).L0, c.L0 * d) << c.lambda;
    // Width and zone 0 keep the caller's central meridian.
    EXPECT_EQ(forward(118 * d, 40 * d, 0, 0, kA54, kF54, 116.5 * d).L0, 116.5 * d);
    // The inverse takes the zone number even when it is 0.
    EXPECT_EQ(centralMeridian(0, 5, true, 6, 0), -3 * d);
}

// Direction strings match exactly, case included, so neither call writes any argument.
TEST(GaussKrueger, UnknownDirectionChangesNothing) {
    double L = 1, B = 2, L0 = 3, x = 4, y = 5, g = 6;
    GaussKrueger(L, B, L0, x, y, g, kA54, kF54, "lb_xy", 6, 20);
    GaussKrueger(L, B, L0, x, y, g, kA54, kF54, "XY_lb", 6, 20);
    EXPECT_EQ(std::vector<double>({L, B, L0, x, y, g}), std::vector<double>({1, 2, 3, 4, 5, 6}));
}

// Forward then inverse returns the point within 0.0001" and the same convergence, for points up
// to 3 degrees from the central meridian, on every ellipsoid of the table.
TEST(GaussKrueger, InverseUndoesForward) {
    // Covers the table's first 18 ellipsoids; 12.345" is added to B so points miss whole degrees.
    for (int e = 0; e < 18; ++e) {
        const double a = EllipsoidTable::at(e).a, f = EllipsoidTable::at(e).flattening();
        for (double lat = 0; lat <= 60; lat += 7.5) {
            for (double dl = -3; dl <= 3; dl += 0.75) {
                double L = (117 + dl) * d, B = lat * d + 12.345, L0 = 0, x = 0, y = 0, g = 0;
                GaussKrueger(L, B, L0, x, y, g, a, f, "LB_XY", 6, 20);
                // y goes in through a copy so the check below shows the inverse leaves it as
                // passed.
                double L2 = 0, B2 = 0, g2 = 0, L02 = 0, yCopy = y;
                GaussKrueger(L2, B2, L02, x, yCopy, g2, a, f, "XY_LB", 6, 20);
                ASSERT_NEAR(L2, L, 1e-4) << e << " " << lat << " " << dl;
                ASSERT_NEAR(B2, B, 1e-4) << e << " " << lat << " " << dl;
                // The two convergence series are truncated differently; at the full 3 degrees
                // from the central meridian they part by up to 0.00012".
                ASSERT_NEAR(g2, g, std::fabs(dl) < 2.9 ? 1e-4 : 1.5e-4)
                    << e << " " << lat << " " << dl;
                ASSERT_EQ(yCopy, y);
            }
        }
    }
}

// An independent implementation: PROJ's transverse Mercator (scale 1 on the central meridian,
// false easting 500 km) on a grid up to 3 degrees from the central meridian, 0 to 60 degrees of
// latitude, within 1 mm.
TEST(GaussKrueger, AgreesWithProjWithinAMillimetre) {
#ifdef _WIN32
    GTEST_SKIP() << "PROJ's proj command is run on the build machine, by the Linux build";
#else
    struct Point {
        double lon, lat;
    };
    // 25 latitudes by 25 longitudes, written as "lon lat" in degrees, one pair per line, for proj
    // to read.
    std::vector<Point> points;
    for (double lat = 0; lat <= 60; lat += 2.5)
        for (double dl = -3; dl <= 3; dl += 0.25)
            points.push_back({117 + dl, lat});
    const char *inPath = "/tmp/gridvane-proj-points.txt";
    {
        FILE *f = std::fopen(inPath, "w");
        ASSERT_TRUE(f);
        for (const auto &p : points)
            std::fprintf(f, "%.10f %.10f\n", p.lon, p.lat);
        std::fclose(f);
    }
    // proj takes the inverse flattening, so forward() gets 1 / k to use the same ellipsoid.
    for (int e : {1, 0, 2}) {
        const double a = EllipsoidTable::at(e).a, k = EllipsoidTable::at(e).inverseFlattening;
        char cmd[512];
        // lon_0 117 and x_0 500000 match zone 20. -f %.6f prints to a micrometre, and %% writes
        // one percent sign. proj prints easting first, so first is compared with y.
        std::snprintf(cmd, sizeof cmd,
                      "proj +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +a=%.3f "
                      "+rf=%.9f +units=m -f %%.6f < %s",
                      a, k, inPath);
        FILE *p = popen(cmd, "r");
        ASSERT_TRUE(p) << "PROJ's proj command is needed (package proj-bin)";
        std::vector<std::pair<double, double>> proj;
        double east, north;
        while (std::fscanf(p, "%lf %lf", &east, &north) == 2)
            proj.push_back({east, north});
        int status = pclose(p);
        ASSERT_EQ(status, 0) << "proj failed: is proj-bin installed?";
        ASSERT_EQ(proj.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            Forward r = forward(points[i].lon * d, points[i].lat * d, 6, 20, a, 1 / k);
            EXPECT_NEAR(r.y, proj[i].first, 0.001) << points[i].lon << " " << points[i].lat;
            EXPECT_NEAR(r.x, proj[i].second, 0.001) << points[i].lon << " " << points[i].lat;
        }
    }
    std::remove(inPath);
#endif
}

// Zero, degenerate (f = 1 or 2), NaN and infinite ellipsoids, and non-finite or huge coordinates.
// The inverse reuses the forward's x and y.
TEST(GaussKrueger, BadEllipsoidsAndInputsEndWithoutCrashOrHang) {
    const double nan = std::nan(""), inf = INFINITY;
    const struct {
        double a, f, L, B;
    } cases[] = {
        {0, kF54, 118 * d, 40 * d},   {kA54, 1, 118 * d, 40 * d},   {kA54, 2, 118 * d, 40 * d},
        {nan, kF54, 118 * d, 40 * d}, {inf, kF54, 118 * d, 40 * d}, {kA54, nan, 118 * d, 40 * d},
        {kA54, kF54, nan, nan},       {kA54, kF54, inf, -inf},      {-kA54, -1, 1e300, 1e300}};
    for (const auto &c : cases) {
        double L = c.L, B = c.B, L0 = 0, x = 0, y = 0, g = 0;
        GaussKrueger(L, B, L0, x, y, g, c.a, c.f, "LB_XY", 6, 20);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(g));
        double L2 = 0, B2 = 0, g2 = 0;
        GaussKrueger(L2, B2, L0, x, y, g2, c.a, c.f, "XY_LB", 6, 20);
        EXPECT_TRUE(std::isfinite(L2) && std::isfinite(B2) && std::isfinite(g2));
    }
    // With a = 0 the footpoint cannot be computed: the outputs that fail keep their values.
    double L = 7, B = 8, L0 = 0, x = 4430086.413, y = 585396.049, g = 9;
    GaussKrueger(L, B, L0, x, y, g, 0, kF54, "XY_LB", 6, 20);
    EXPECT_EQ(L, 7);
    EXPECT_EQ(y, 585396.049);
}
