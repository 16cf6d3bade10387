/*
 * Tests the step that turns a sheet number and an ellipsoid into corner coordinates, central
 * meridian, zone, convergence, area and edge lengths, and the text built from them.
 * computeSheetParameters reads the number and returns a message only on failure. SheetParameters
 * takes a number already read plus the text to show, and returns true on success. Both fill a
 * SheetGeometry that parameterReport and diagramLabels then format. The report is compared line by
 * line as CRLF-ended text, and the area against a closed-form integral.
 */
#include "geodesy/ellipsoid.h"
#include "geodesy/sheet_geometry.h"
#include "tasks/sheet_parameters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gridvane;

namespace {
const std::string kName54 = "1954年北京坐标系";
constexpr double kA54 = 6378245;
// The flattening as the page's box hands it on: 1/298.3 written with 15 significant digits.
const double kF54 = *EllipsoidTable::readValue(EllipsoidTable::flatteningText(1 / 298.3));

// Text after the last CRLF is dropped, so a report not ending in CRLF loses its last line. Empty
// lines between CRLFs stay as empty strings.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find("\r\n", pos);
        if (e == std::string::npos)
            break;
        out.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    return out;
}

// Exact area of the quadrangle between two parallels on the ellipsoid (closed form of the
// authalic integral), km²; longitudes and latitudes in degrees.
double exactArea(double lat1, double lat2, double dLonDeg, double a, double f) {
    // e² = f(2 − f) and b² = a²(1 − e²). The band's area is b²·Δλ/2·(q(φ2) − q(φ1)), divided by
    // 10^6 for km².
    const double e2 = f * (2 - f), e = std::sqrt(e2), b2 = a * a * (1 - e2);
    const double radian = std::acos(-1.0) / 180;
    auto q = [&](double lat) {
        double s = std::sin(lat * radian);
        return s / (1 - e2 * s * s) + std::log((1 + e * s) / (1 - e * s)) / (2 * e);
    };
    return b2 * (dLonDeg * radian) / 2 * (q(lat2) - q(lat1)) / 1e6;
}
} // namespace

// J50 spans 114–120°E, 36–40°N, symmetric about 117°. So paired west and east Y values sum to
// 1,000,000 (229465.882 + 770534.118), and the convergence is 0.
TEST(SheetParameters, ReportOfJ50LineByLine) {
    SheetGeometry g;
    ASSERT_FALSE(computeSheetParameters("J50", true, kName54, kA54, kF54, g));
    std::vector<std::string> expected = {
        "参考椭球：“1954年北京坐标系”",
        "投影方式：“高斯-克吕格”",
        "图\u3000\u3000号：“J50”",
        "",
        "左下角经度：114 00 00.000",
        "左下角纬度：36 00 00.000",
        "左下角Ｘ：3989778.549",
        "左下角Ｙ： 229465.882",
        "",
        "右下角经度：120 00 00.000",
        "右下角纬度：36 00 00.000",
        "右下角Ｘ：3989778.549",
        "右下角Ｙ： 770534.118",
        "",
        "右上角经度：120 00 00.000",
        "右上角纬度：40 00 00.000",
        "右上角Ｘ：4433921.004",
        "右上角Ｙ： 756206.416",
        "",
        "左上角经度：114 00 00.000",
        "左上角纬度：40 00 00.000",
        "左上角Ｘ：4433921.004",
        "左上角Ｙ： 243793.584",
        "",
        "中央子午线：117 00 00.000",
        "带号：20，  带宽：6度",
        "子午线收敛角：0 00 00.000",
        "图幅实地面积 Ｓ=233,938.068平方公里",
        "(m2)",
        "",
        "上边长= 51.24cm",
        "下边长= 54.11cm",
        "左边长= 44.44cm",
        "右边长= 44.44cm",
        "对角线长= 68.90cm",
    };
    std::string report = parameterReport(g);
    // The last line also ends in CRLF, so lines() returns all 35.
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
    auto got = lines(report);
    ASSERT_EQ(got.size(), 35u);
    for (size_t i = 0; i < 35; ++i) {
        // Only the prefix and the unit are pinned here; the unit is three characters, nine bytes
        // in UTF-8.
        if (expected[i] == "(m2)") {
            EXPECT_EQ(got[i].rfind("图幅实地面积 Ｓ=233,938,06", 0), 0u) << got[i];
            EXPECT_EQ(got[i].substr(got[i].size() - 9), "平方米");
            continue;
        }
        EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(g.gamma, 0);
}

// false shows the hyphenated form J-50. true upper-cases a new number, and converts an old one so
// shown and sheet both hold K49E024024. Row 3 exceeds the 1:500,000 limit of 2.
TEST(SheetParameters, ShownNumberFollowsTheOption) {
    SheetGeometry g;
    ASSERT_FALSE(computeSheetParameters("J50", false, kName54, kA54, kF54, g));
    EXPECT_EQ(g.shown, "J-50");
    ASSERT_FALSE(computeSheetParameters("j50a001001", true, kName54, kA54, kF54, g));
    EXPECT_EQ(g.shown, "J50A001001");
    ASSERT_FALSE(computeSheetParameters("K-49-144-D", true, kName54, kA54, kF54, g));
    EXPECT_EQ(g.shown, "K49E024024");
    EXPECT_EQ(g.sheet, "K49E024024");
    auto msg = computeSheetParameters("K49B003001", true, kName54, kA54, kF54, g);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->title, "行列号错误");
}

// The 1:5000 sheet starts at 114°E, the meridian of 3° zone 38, so its west corners have Y exactly
// 500000. Its top edge is 40°N, 1′15″ above the lower-left B.
TEST(SheetParameters, J50H001001OnItsOwnCentralMeridian) {
    SheetGeometry g;
    ASSERT_TRUE(SheetParameters("J50H001001", "J50H001001", kName54, kA54, kF54, g));
    EXPECT_EQ(g.zoneNumber, 38);
    EXPECT_EQ(g.zoneWidth, 3);
    EXPECT_EQ(g.L0, 114 * 3600.0);
    EXPECT_EQ(g.cornerB[LowerLeft], 39 * 3600.0 + 58 * 60 + 45);
    EXPECT_EQ(g.cornerY[LowerLeft], 500000);
    EXPECT_EQ(g.cornerY[UpperLeft], 500000);
    auto l = lines(parameterReport(g));
    EXPECT_EQ(l[26], "子午线收敛角：0 00 36.149");
    EXPECT_EQ(l[27], "图幅实地面积 Ｓ=6.174平方公里");
    EXPECT_EQ(l[21], "左上角Ｘ：4429607.368"); // X(40°), as the projection's worked example
}

// The minus sign leads the printed convergence line.
TEST(SheetParameters, SheetWestOfItsCentralMeridianHasNegativeConvergence) {
    SheetGeometry g;
    ASSERT_TRUE(SheetParameters("J50D001001", "J50D001001", kName54, kA54, kF54, g));
    EXPECT_LT(g.gamma, 0);
    EXPECT_EQ(lines(parameterReport(g))[26].rfind("子午线收敛角：-", 0), 0u);
}

// Eight sheets of several scales on four ellipsoids. The band comes from the computed corners,
// converted from seconds to degrees.
TEST(SheetParameters, AreaAgreesWithTheClosedFormWithin1e9) {
    const char *sheets[] = {"A31A001001", "J50A001001", "J50E001001", "J50H001001",
                            "K49H192192", "X50D006006", "V01B001002", "N52C004004"};
    for (int e : {0, 1, 4, 7}) {
        const double a = EllipsoidTable::at(e).a, f = EllipsoidTable::at(e).flattening();
        for (const char *s : sheets) {
            SheetGeometry g;
            ASSERT_TRUE(SheetParameters(s, s, "", a, f, g));
            double lat1 = g.cornerB[LowerLeft] / 3600, lat2 = g.cornerB[UpperLeft] / 3600;
            double dLon = (g.cornerL[LowerRight] - g.cornerL[LowerLeft]) / 3600;
            double exact = exactArea(lat1, lat2, dLon, a, f);
            EXPECT_LT(std::fabs(g.area - exact) / exact, 1e-9) << s << " on " << e;
        }
    }
}

// Computed for J50A001001 but shown as J50. Diagram coordinates take thousands separators, and B
// is padded to L's width.
TEST(SheetParameters, DiagramLabels) {
    SheetGeometry g;
    ASSERT_TRUE(SheetParameters("J50A001001", "J50", kName54, kA54, kF54, g));
    DiagramLabels d = diagramLabels(g);
    EXPECT_EQ(d.number, "J50");
    EXPECT_EQ(d.scale, "1： 1000000");
    EXPECT_EQ(d.top, "51.24");
    EXPECT_EQ(d.diagonal, "68.90");
    EXPECT_EQ(d.corner[LowerLeft][0], "L= 114 00 00.000");
    EXPECT_EQ(d.corner[LowerLeft][1], "B=  36 00 00.000");
    EXPECT_EQ(d.corner[LowerLeft][2], "x= 3,989,778.549");
    EXPECT_EQ(d.corner[LowerLeft][3], "y=   229,465.882");
    EXPECT_EQ(d.gamma, "子午线收敛角 γ= 0 00 00.000");
    EXPECT_EQ(d.area, "图幅实地面积 Ｓ=233,938.068平方公里");
    EXPECT_EQ(d.centralMeridian, "中央子午线 λ＝ 117 00 00.000");
    EXPECT_EQ(d.zone, "带号：20");
}

// Every number the reader accepts gives a report, whatever the ellipsoid values.
TEST(SheetParameters, AnyAcceptedNumberAndAnyEllipsoidGiveAReport) {
    // Column 00 and 99, a one-letter scale, and an old number, crossed with zero, degenerate, NaN,
    // infinite and negative ellipsoids. Any accepted number must still give the full 35-line
    // report.
    const char *numbers[] = {"A01", "Z60H192192", "K00E001001", "K99A001001", "k-9-[1]"};
    const double values[][2] = {{0, 0}, {kA54, 1}, {NAN, NAN}, {INFINITY, 0.5}, {-1, -1}};
    for (const char *n : numbers) {
        for (const auto &v : values) {
            SheetGeometry g;
            auto msg = computeSheetParameters(n, true, "x", v[0], v[1], g);
            if (!msg) {
                EXPECT_EQ(lines(parameterReport(g)).size(), 35u) << n;
            }
        }
    }
}
