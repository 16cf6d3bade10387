/*
 * Holds the fixed list of reference ellipsoids and the lookups that turn a list name, GIS alias or
 * position into an index into it. Axis and flattening are turned into the texts the window shows,
 * and valuesAsShown reads those texts back through readValue, so the values computed with are the
 * displayed ones. EllipsoidShape::of derives eccentricities and radii from an axis and flattening.
 */
#include "geodesy/ellipsoid.h"

#include "support/legacy_numbers.h"
#include "support/utf8.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace gridvane {

namespace {
// Row order matters: kBeijing1954, kUserDefined, the GIS alias table and properName refer to
// entries by index, so inserting or reordering rows changes what they mean. The last row has a and
// inverse flattening 0 and is flagged user-defined, so flattening() returns 0 instead of dividing
// by zero.
const EllipsoidEntry kEntries[EllipsoidTable::kCount] = {
    {"WGS-84大地坐标系", 6378137, 298.257223563, false},
    {"1954年北京坐标系", 6378245, 298.3, false},
    {"1980西安坐标系", 6378140, 298.257, false},
    {"2000年北京坐标系", 6378137, 298.257222101, false},
    {"1800德兰布尔椭球", 6375653, 334, false},
    {"1830埃弗端斯椭球", 6377276, 330.8, false},
    {"1841贝塞尔椭球", 6377397, 299.152, false},
    {"1866克拉克椭球", 6378206, 294.978, false},
    {"1910海福特椭球", 6378388, 297, false},
    {"1940克拉索夫斯基椭球", 6378245, 298.3, false},
    {"1965凡氏椭球", 6378169, 298.25, false},
    {"1967年大地坐标系", 6378160, 298.247, false},
    {"1973史密松天文台SAO -\u2162", 6378140, 298.256, false},
    {"1975IUGG十六届大会推荐值", 6378140, 298.257, false},
    {"1979IUGG十七届大会推荐值", 6378137, 298.257223563, false},
    {"1983IUGG十八届大会推荐值", 6378136, 298.257, false},
    {"DX-2地心坐标系", 6378140, 298.257, false},
    {"ITRF 96系", 6378137, 298.257222101, false},
    {"新的椭球参数[自定义]", 0, 0, true},
};
} // namespace

const EllipsoidEntry &EllipsoidTable::at(int position) {
    if (position < 0 || position >= kCount)
        throw std::out_of_range("ellipsoid position outside 0..18");
    return kEntries[position];
}

std::optional<int> EllipsoidTable::find(std::string_view name) {
    for (int i = 0; i < kCount; ++i)
        if (name == kEntries[i].name)
            return i;
    return std::nullopt;
}

std::optional<int> EllipsoidTable::findByGisName(std::string_view name) {
    static const struct {
        const char *name;
        int position;
    } kNames[] = {{"CGCS2000", 3},   {"GRS80", 3},     {"EPSG:4490", 3}, {"WGS84", 0},
                  {"WGS-84", 0},     {"EPSG:4326", 0}, {"Beijing1954", 1}, {"EPSG:4214", 1},
                  {"Xian1980", 2},   {"EPSG:4610", 2}};
    for (const auto &n : kNames)
        if (utf8::sameIgnoringAsciiCase(name, n.name))
            return n.position;
    return std::nullopt;
}

// Tries the exact list name first, then the GIS aliases, then a position number, and rejects a
// number of kCount or more: "18" gives 18, "19" nothing.
std::optional<int> EllipsoidTable::findAny(std::string_view name) {
    if (auto byName = find(name))
        return byName;
    if (auto byGisName = findByGisName(name))
        return byGisName;
    const auto position = legacy::wholeNumber(name, 2);
    if (!position || *position >= kCount)
        return std::nullopt;
    return *position;
}

std::string EllipsoidTable::properName(int position) {
    constexpr int kCgcs2000 = 3;
    return position == kCgcs2000 ? "2000国家大地坐标系" : at(position).name;
}

std::string EllipsoidTable::axisText(double a) {
    // Whole values below 1e15 print exactly with %.0f, so 6378137 gives "6378137"; other values
    // fall back to 15-significant-digit text.
    if (a == std::floor(a) && std::fabs(a) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", a);
        return buf;
    }
    return legacy::shortestText15(a);
}

std::string EllipsoidTable::flatteningText(double f) {
    if (!std::isfinite(f))
        return legacy::shortestText15(f);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14E", f); // d.ddddddddddddddE[+-]xx
    std::string s = buf;
    size_t epos = s.find('E');
    std::string mant = s.substr(0, epos);
    int exp10 = std::atoi(s.c_str() + epos + 1);
    // %.14E always writes a point, so trailing zeros and then a bare point are stripped:
    // "2.50000000000000" becomes "2.5".
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0')
            mant.pop_back();
        if (!mant.empty() && mant.back() == '.')
            mant.pop_back();
    }
    char e[16];
    // The exponent is rewritten with its sign and at least two digits, so -3 gives "E-03" whatever
    // exponent width the C library wrote.
    std::snprintf(e, sizeof e, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    return mant + e;
}

// Each value is round-tripped through its display text, so f carries only the 15 significant
// digits the box shows, not the exact 1/inverseFlattening.
void EllipsoidTable::valuesAsShown(const EllipsoidEntry &entry, double &a, double &f) {
    a = *readValue(axisText(entry.a));
    f = *readValue(flatteningText(entry.flattening()));
}

std::optional<double> EllipsoidTable::readValue(std::string_view text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return std::nullopt;
    size_t e = text.find_last_not_of(" \t");
    return legacy::parseDecimal(text.substr(b, e - b + 1));
}

EllipsoidShape EllipsoidShape::of(double a, double f) {
    EllipsoidShape s;
    s.a = a;
    s.f = f;
    // e2 = 2f - f², so f = 0 gives zero eccentricities and b = c = k = a; ep2 equals e2/(1 - e2)
    // and c equals a²/b.
    s.e2 = 1.0 - (1.0 - f) * (1.0 - f);
    s.e = std::sqrt(2.0 * f - f * f);
    s.ep2 = 1.0 / ((1.0 - f) * (1.0 - f)) - 1.0;
    s.b = a * (1.0 - f);
    s.c = a / (1.0 - f);
    s.k = a * (1.0 - f) * (1.0 - f);
    return s;
}

} // namespace gridvane
