/*
 * Computes one map sheet's geometry and turns it into text. SheetParameters places the sheet
 * number to get its lower-left corner in seconds and takes the scale index from the fourth
 * character. It spans the corners by that scale and projects all four through GaussKrueger in a 3°
 * or 6° zone. It then fills the mean convergence, the ellipsoid area and the map side lengths.
 * parameterReport and diagramLabels only format a SheetGeometry, so they need one that
 * SheetParameters filled and returned true for.
 */
#include "geodesy/sheet_geometry.h"

#include "geodesy/angle_text.h"
#include "geodesy/gauss_krueger.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/message.h"

#include <cmath>

namespace gridvane {

double quadrangleArea(double B, double dB, double dL, double a, double f) {
    // First eccentricity squared from the flattening: 1 − (1 − f)² = 2f − f².
    const double e2 = 1.0 - (1.0 - f) * (1.0 - f);
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    const double A = 1 + e2 / 2 + 3 * e4 / 8 + 5 * e6 / 16 + 35 * e8 / 128;
    const double Bc = e2 / 6 + 3 * e4 / 16 + 3 * e6 / 16 + 35 * e8 / 192;
    const double C = 3 * e4 / 80 + e6 / 16 + 5 * e8 / 64;
    const double D = e6 / 112 + 5 * e8 / 256;
    const double E = 5 * e8 / 2304;
    // The latitude span in radians, and the mid latitude (2B + dB) / 2 converted from seconds to
    // radians.
    const double delta = dB * kPi / 3600 / 180;
    const double Bm = (B + dB + B) * kPi / 2 / 3600 / 180;
    const double sigma = A * std::sin(delta / 2) * std::cos(Bm) -
                         Bc * std::sin(3 * delta / 2) * std::cos(3 * Bm) +
                         C * std::sin(5 * delta / 2) * std::cos(5 * Bm) -
                         D * std::sin(7 * delta / 2) * std::cos(7 * Bm) +
                         E * std::sin(9 * delta / 2) * std::cos(9 * Bm);
    // This is 2·b²·ΔL·sigma, with b = a(1 − f) in km and ΔL in radians: 4π·dL / (3600·360) is
    // twice dL seconds in radians.
    return sigma * dL * 4 * kPi * (1 - f) * (1 - f) * (a / 1000) * (a / 1000) / 3600 / 360;
}

namespace {
// Length between two corners on the map, cm, to 0.01 cm with halves up.
double mapLength(const SheetGeometry &g, int p, int q) {
    double dx = g.cornerX[static_cast<size_t>(p)] - g.cornerX[static_cast<size_t>(q)];
    double dy = g.cornerY[static_cast<size_t>(p)] - g.cornerY[static_cast<size_t>(q)];
    double d = std::sqrt(dx * dx + dy * dy);
    // Ground metres over the denominator give map metres, and ×10000 gives hundredths of a cm. For
    // example, 12345.678 m at 1:50000 gives 2469.1356, which floors after +0.5 to 2469, so the
    // length is 24.69 cm.
    return std::floor(d / g.denominator * 10000 + 0.5) / 100;
}
} // namespace

bool SheetParameters(const std::string &sheet, const std::string &shown,
                     const std::string &ellipsoidName, double a, double f, SheetGeometry &out) {
    // placeSheet works on a copy, and g.sheet keeps that copy as placeSheet leaves it.
    std::string th = sheet;
    double L = 0, B = 0;
    if (!placeSheet(th, L, B))
        return false;
    // Everything is built in g and moved into out only at the end, so a false return leaves out as
    // it was.
    SheetGeometry g;
    g.sheet = th;
    g.shown = shown;
    g.ellipsoidName = ellipsoidName;
    g.a = a;
    g.f = f;
    // A lower-case scale letter at index 3 is shifted to upper case ('a' − 32 = 'A') before the
    // lookup.
    g.k = *ScaleTable::indexOfAnyLetter(th[3] >= 'a' ? static_cast<char>(th[3] - 32) : th[3]);
    g.denominator = ScaleTable::denominator(g.k);
    const double dL = ScaleTable::lonSpan(g.k), dB = ScaleTable::latSpan(g.k);
    g.cornerL = {L, L + dL, L + dL, L};
    g.cornerB = {B, B, B + dB, B + dB};

    // Scale index 7 and above uses 3° zones numbered from the corner longitude. For example,
    // 116°30′ is 419400″, and (116.5 + 1.5) / 3 floors to 39. Other scales use 6° zones from
    // digits 1–2 minus 30, so "50" gives zone 20.
    if (g.k >= 7) {
        g.zoneWidth = 3;
        g.zoneNumber = static_cast<int>(std::floor((L / 3600 + 1.5) / 3));
    } else {
        g.zoneWidth = 6;
        g.zoneNumber = legacy::toInt16(th.substr(1, 2)).value_or(0) - 30;
    }
    for (int i = 0; i < 4; ++i) {
        auto u = static_cast<size_t>(i);
        double cl = g.cornerL[u], cb = g.cornerB[u];
        // All four corners are projected in the one zone chosen above, so their x and y can be
        // compared by mapLength.
        GaussKrueger(cl, cb, g.L0, g.cornerX[u], g.cornerY[u], g.cornerGamma[u], a, f, "LB_XY",
                     g.zoneWidth, g.zoneNumber);
    }
    // Plain mean of the four corner convergences, in seconds.
    g.gamma = (g.cornerGamma[0] + g.cornerGamma[1] + g.cornerGamma[2] + g.cornerGamma[3]) / 4;
    g.area = quadrangleArea(B, dB, dL, a, f);
    g.top = mapLength(g, UpperRight, UpperLeft);
    g.bottom = mapLength(g, LowerRight, LowerLeft);
    g.left = mapLength(g, UpperLeft, LowerLeft);
    g.right = mapLength(g, UpperRight, LowerRight);
    g.diagonal = mapLength(g, UpperRight, LowerLeft);
    out = std::move(g);
    return true;
}

// The corner names follow Corner order: lower left, lower right, upper right, upper left.
std::string parameterReport(const SheetGeometry &g) {
    using namespace legacy;
    static const char *const kNames[4] = {"左下角", "右下角", "右上角", "左上角"};
    std::string r;
    auto line = [&r](const std::string &s) {
        r += s;
        r += kCrLf;
    };
    line("参考椭球：“" + g.ellipsoidName + "”");
    line("投影方式：“高斯-克吕格”");
    line("图\u3000\u3000号：“" + g.shown + "”");
    line("");
    for (int i = 0; i < 4; ++i) {
        auto u = static_cast<size_t>(i);
        std::string n = kNames[i];
        line(n + "经度：" + SecondsToDMS(g.cornerL[u], 3));
        line(n + "纬度：" + SecondsToDMS(g.cornerB[u], 3));
        line(n + "Ｘ：" + format_0_000(g.cornerX[u]));
        line(n + "Ｙ： " + format_0_000(g.cornerY[u]));
        line("");
    }
    line("中央子午线：" + SecondsToDMS(g.L0, 3));
    line("带号：" + plainText(g.zoneNumber) + "，  带宽：" + plainText(g.zoneWidth) + "度");
    line("子午线收敛角：" + SecondsToDMS(g.gamma, 3));
    line("图幅实地面积 Ｓ=" + format_00_000(g.area) + "平方公里");
    // The same area in m², as km² × 1,000,000.
    line("图幅实地面积 Ｓ=" + format_00_000(g.area * 1000000) + "平方米");
    line("");
    line("上边长= " + format_00_00(g.top) + "cm");
    line("下边长= " + format_00_00(g.bottom) + "cm");
    line("左边长= " + format_00_00(g.left) + "cm");
    line("右边长= " + format_00_00(g.right) + "cm");
    line("对角线长= " + format_00_00(g.diagonal) + "cm");
    return r;
}

// Holds the same values as the report, with other number formats and the label prefixes' own
// spacing.
DiagramLabels diagramLabels(const SheetGeometry &g) {
    using namespace legacy;
    DiagramLabels d;
    d.number = g.shown;
    d.scale = "1：" + numberText(g.denominator);
    d.top = format_0_00(g.top);
    d.bottom = format_0_00(g.bottom);
    d.left = format_0_00(g.left);
    d.right = format_0_00(g.right);
    d.diagonal = format_0_00(g.diagonal);
    for (size_t i = 0; i < 4; ++i) {
        d.corner[i][0] = "L= " + SecondsToDMS(g.cornerL[i], 3);
        d.corner[i][1] = "B=  " + SecondsToDMS(g.cornerB[i], 3);
        d.corner[i][2] = "x= " + format_00_000(g.cornerX[i]);
        d.corner[i][3] = "y=   " + format_00_000(g.cornerY[i]);
    }
    d.gamma = "子午线收敛角 γ= " + SecondsToDMS(g.gamma, 3);
    d.area = "图幅实地面积 Ｓ=" + format_00_000(g.area) + "平方公里";
    d.areaTooltip = "图幅实地面积 Ｓ=" + format_00_000(g.area * 1000000) + "平方米";
    d.centralMeridian = "中央子午线 λ＝ " + SecondsToDMS(g.L0, 3);
    d.zone = "带号：" + plainText(g.zoneNumber);
    return d;
}

} // namespace gridvane
