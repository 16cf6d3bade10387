#include "numbering/locate.h"

#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/utf8.h"

#include <cmath>

namespace gridvane {

using legacy::floorDiv;
using legacy::floorMod;

DegMinSec SplitLB(double x) {
    double d = std::floor(x / 3600.0);
    double m = std::floor((x - 3600.0 * d) / 60.0);
    DegMinSec s;
    s.degrees = static_cast<int32_t>(d);
    s.minutes = static_cast<int32_t>(m);
    s.seconds = static_cast<float>(x - 3600.0 * d - 60.0 * m);
    return s;
}

long long wholeSeconds(const DegMinSec &s) {
    double v = 3600.0 * s.degrees + 60.0 * s.minutes + static_cast<double>(s.seconds);
    return static_cast<long long>(legacy::roundHalfEven(v));
}

namespace {

// Beyond this no grid exists; keeps every integer conversion defined (and rejects NaN).
constexpr double kLimit = 1.0e8;

struct Cell {
    long long rowLetter; // 1 = "A"
    long long zone;      // 1:1,000,000 column, 1..60
    int r;
    int c;
};

bool cellOf(double L, double B, int k, bool corner, Cell &cell) {
    if (!(std::fabs(L) < kLimit) || !(std::fabs(B) < kLimit))
        return false;
    const ScaleRow &row = ScaleTable::row(k);
    long long SL = wholeSeconds(SplitLB(L));
    long long SB = wholeSeconds(SplitLB(B));
    cell.rowLetter = floorDiv(SB, ScaleTable::kMillionLatSpan) + 1;
    cell.zone = floorDiv(SL, ScaleTable::kMillionLonSpan) + 31;
    double offB = static_cast<double>(floorMod(SB, ScaleTable::kMillionLatSpan));
    double offL = static_cast<double>(floorMod(SL, ScaleTable::kMillionLonSpan));
    cell.r = row.perMillion - static_cast<int>(std::floor(offB / row.latSpan));
    if (corner && k == 8)
        cell.c = static_cast<int>(std::floor(offL / row.lonSpan + 0.5)) + 1;
    else
        cell.c = static_cast<int>(std::floor(offL / row.lonSpan)) + 1;
    return true;
}

inline void put2(char *p, long long v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
}
inline void put3(char *p, int v) {
    p[0] = static_cast<char>('0' + v / 100);
    p[1] = static_cast<char>('0' + (v / 10) % 10);
    p[2] = static_cast<char>('0' + v % 10);
}

void format(const Cell &cell, int k, char out[10]) {
    out[0] = static_cast<char>(64 + cell.rowLetter);
    put2(out + 1, cell.zone);
    out[3] = ScaleTable::letter(k);
    put3(out + 4, cell.r);
    put3(out + 7, cell.c);
}

} // namespace

bool locateInto(double L, double B, int k, char out[10]) {
    if (k < 1 || k > ScaleTable::kScales)
        return false;
    Cell cell;
    if (!cellOf(L, B, k, false, cell))
        return false;
    if (cell.rowLetter < 1 || cell.rowLetter >= 26 || cell.zone < 1 || cell.zone > 60)
        return false;
    format(cell, k, out);
    return true;
}

bool locateCornerInto(double L, double B, int k, char out[10]) {
    if (k < 1 || k > ScaleTable::kScales)
        return false;
    Cell cell;
    if (!cellOf(L, B, k, true, cell))
        return false;
    // Only what cannot be written is refused: a row letter outside the printable characters or
    // a column that does not fit two digits.
    if (cell.rowLetter < 1 || cell.rowLetter > 62 || cell.zone < 0 || cell.zone > 99 ||
        cell.r < 0 || cell.r > 999 || cell.c < 0 || cell.c > 999)
        return false;
    format(cell, k, out);
    return true;
}

std::string LocateTH(double L, double B, long long denominator) {
    auto k = ScaleTable::indexOfDenominator(denominator);
    char buf[10];
    if (!k || !locateInto(L, B, *k, buf))
        return "-1";
    return std::string(buf, 10);
}

std::string LocateCornerTH(double L, double B, int k) {
    char buf[10];
    if (!locateCornerInto(L, B, k, buf))
        return "-1";
    return std::string(buf, 10);
}

namespace {
std::string trimBlanks(const std::string &s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}
int upperCode(char32_t c) {
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    return c < 0x80 ? static_cast<int>(c) : -1;
}
} // namespace

bool NewMap(std::string &In_TH, double &LeftDownL, double &LeftDownB) {
    In_TH = trimBlanks(In_TH);
    std::u32string t = utf8::decode(In_TH);
    auto field = [&](size_t pos, size_t len) {
        std::string s;
        for (size_t i = pos; i < pos + len && i < t.size(); ++i)
            utf8::append(s, t[i]);
        return legacy::toInt16(s);
    };
    if (t.size() < 4)
        return false;
    auto k = ScaleTable::indexOfLetter(static_cast<char>(upperCode(t[3])));
    auto n = field(1, 2);
    auto r = field(4, 3);
    auto c = field(7, 3);
    if (upperCode(t[3]) < 0 || !k || !n || !r || !c)
        return false;
    int i = upperCode(t[0]) - 64;
    const ScaleRow &row = ScaleTable::row(*k);
    LeftDownL = (6.0 * *n - 186.0) * 3600.0 + (*c - 1) * static_cast<double>(row.lonSpan);
    LeftDownB = (i - 1) * 14400.0 + (row.perMillion - *r) * static_cast<double>(row.latSpan);
    return true;
}

} // namespace gridvane
