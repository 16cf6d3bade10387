#include "geodesy/gauss_krueger_crs.h"

#include "geodesy/ellipsoid.h"
#include "geodesy/gauss_krueger.h"
#include "support/legacy_numbers.h"

#include <cmath>

namespace gridvane {

namespace {
// One run of consecutive codes: zones (or central meridians) in order from 75°E.
struct Family {
    int first, last;
    const char *datum;
    int ellipsoid;
    int zoneWidth;
    bool zonePrefix;
};
// From the EPSG registry (the same codes PROJ's database holds).
constexpr Family kFamilies[] = {
    {4491, 4501, "CGCS2000", 3, 6, true},      // zones 13-23
    {4502, 4512, "CGCS2000", 3, 6, false},     // CM 75E-135E
    {4513, 4533, "CGCS2000", 3, 3, true},      // 3-degree zones 25-45
    {4534, 4554, "CGCS2000", 3, 3, false},     // 3-degree CM 75E-135E
    {2327, 2337, "Xian 1980", 2, 6, true},     // zones 13-23
    {2338, 2348, "Xian 1980", 2, 6, false},    // CM 75E-135E
    {2349, 2369, "Xian 1980", 2, 3, true},     // 3-degree zones 25-45
    {2370, 2390, "Xian 1980", 2, 3, false},    // 3-degree CM 75E-135E
    {21413, 21423, "Beijing 1954", 1, 6, true},  // zones 13-23
    {21453, 21463, "Beijing 1954", 1, 6, false}, // CM 75E-135E
    {2401, 2421, "Beijing 1954", 1, 3, true},    // 3-degree zones 25-45
    {2422, 2442, "Beijing 1954", 1, 3, false},   // 3-degree CM 75E-135E
};
} // namespace

const char *const kGaussKruegerCrsList =
    "CGCS2000 4491-4501（6° 带 13-23，东坐标带带号）4502-4512（6° 带，中央子午线 75°E-135°E）\n"
    "         4513-4533（3° 带 25-45，带带号）4534-4554（3° 带，中央子午线）\n"
    "1980 西安 2327-2337、2338-2348、2349-2369、2370-2390（同上次序）\n"
    "1954 北京 21413-21423、21453-21463、2401-2421、2422-2442（同上次序）";

std::optional<GaussKruegerCrs> gaussKruegerCrs(int epsg) {
    for (const Family &f : kFamilies) {
        if (epsg < f.first || epsg > f.last)
            continue;
        const int i = epsg - f.first; // 0 for 75°E
        GaussKruegerCrs crs;
        crs.epsg = epsg;
        crs.datum = f.datum;
        crs.ellipsoid = f.ellipsoid;
        crs.zoneWidth = f.zoneWidth;
        crs.zonePrefix = f.zonePrefix;
        const double degrees = 75.0 + f.zoneWidth * i;
        crs.centralMeridian = degrees * 3600.0;
        crs.zone = f.zonePrefix ? (f.zoneWidth == 6 ? 13 + i : 25 + i) : 0;
        return crs;
    }
    return std::nullopt;
}

std::optional<ZonedEasting> splitZonedEasting(double y) {
    if (!(y >= 1000000.0) || !(y < 1e9))
        return std::nullopt;
    const double zone = std::floor(y / 1000000.0);
    return ZonedEasting{static_cast<int>(zone), y - zone * 1000000.0};
}

std::optional<ZonedEasting> splitZonedEasting(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const auto whole = legacy::parseDecimal(text);
    if (!whole || !splitZonedEasting(*whole))
        return std::nullopt;
    // A number written otherwise (an exponent: "4e7") is split as the number it is.
    if (digits < 7 || (digits < text.size() && text[digits] != '.'))
        return splitZonedEasting(*whole);
    // Six digits of metres (with the false easting) after the zone's.
    const auto zone = legacy::toInt32(text.substr(0, digits - 6));
    const auto metres = legacy::parseDecimal(text.substr(digits - 6));
    if (!zone || !metres)
        return std::nullopt;
    return ZonedEasting{*zone, *metres};
}

int chinaZoneWidth(int zone) {
    return zone >= 13 && zone <= 23 ? 6 : zone >= 25 && zone <= 45 ? 3 : 0;
}

bool gaussKruegerToGeographic(const GaussKruegerCrs &crs, double x, double y, double &L,
                              double &B, const std::optional<ZonedEasting> &zoned) {
    if (crs.zonePrefix) {
        const auto split = zoned ? zoned : splitZonedEasting(y);
        if (!split || split->zone != crs.zone)
            return false;
        y = split->y;
    } else if (!(y >= 0 && y < 1000000.0)) {
        return false;
    }
    const EllipsoidEntry &e = EllipsoidTable::at(crs.ellipsoid);
    GaussKruegerProjection projection(e.a, e.flattening());
    double gamma = 0;
    L = B = 0;
    projection.inverse(x, y, crs.centralMeridian, L, B, gamma);
    return std::isfinite(L) && std::isfinite(B);
}

} // namespace gridvane
