#include "numbering/locate.h"

#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/utf8.h"

#include <climits>
#include <cmath>

namespace gridvane {

using legacy::floorDiv;
using legacy::floorMod;

DegMinSec SplitLB(double x) {
    // Beyond the range of the degree field (or NaN) there is nothing to split: the degrees
    // saturate and the seconds carry the value on, so that no conversion is undefined.
    constexpr double kLargestDegrees = 2147483647.0;
    if (!(std::fabs(x) < kLargestDegrees * 3600.0)) {
        DegMinSec s;
        s.degrees = std::isnan(x) ? 0 : (x < 0 ? INT32_MIN : INT32_MAX);
        s.minutes = 0;
        s.seconds = static_cast<float>(x);
        return s;
    }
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

// What the latitude decides: the 1:1,000,000 row letter (1 = "A") and the row inside it.
struct RowPart {
    long long rowLetter;
    int r;
};
// What the longitude decides: the 1:1,000,000 column and the column inside it.
struct ColumnPart {
    long long zone;
    int c;
};

// Both halves are taken from the angle rounded to whole seconds.
bool rowOf(double B, int k, RowPart &p) {
    if (!(std::fabs(B) < kLimit))
        return false;
    const ScaleRow &row = ScaleTable::row(k);
    long long SB = wholeSeconds(SplitLB(B));
    p.rowLetter = floorDiv(SB, ScaleTable::kMillionLatSpan) + 1;
    double off = static_cast<double>(floorMod(SB, ScaleTable::kMillionLatSpan));
    p.r = row.perMillion - static_cast<int>(std::floor(off / row.latSpan));
    return true;
}

bool columnOf(double L, int k, bool corner, ColumnPart &p) {
    if (!(std::fabs(L) < kLimit))
        return false;
    const ScaleRow &row = ScaleTable::row(k);
    long long SL = wholeSeconds(SplitLB(L));
    p.zone = floorDiv(SL, ScaleTable::kMillionLonSpan) + 31;
    double off = static_cast<double>(floorMod(SL, ScaleTable::kMillionLonSpan));
    if (corner && k == 8)
        p.c = static_cast<int>(std::floor(off / row.lonSpan + 0.5)) + 1;
    else
        p.c = static_cast<int>(std::floor(off / row.lonSpan)) + 1;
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

} // namespace

bool rowPart(double B, int k, char out[4]) {
    RowPart p;
    if (k < 1 || k > ScaleTable::kScales || !rowOf(B, k, p))
        return false;
    // Only what cannot be written is refused.
    if (p.rowLetter < 1 || p.rowLetter > 62 || p.r < 0 || p.r > 999)
        return false;
    out[0] = static_cast<char>(64 + p.rowLetter);
    put3(out + 1, p.r);
    return true;
}

bool columnPart(double L, int k, bool cornerRule, char out[5]) {
    ColumnPart p;
    if (k < 1 || k > ScaleTable::kScales || !columnOf(L, k, cornerRule, p))
        return false;
    if (p.zone < 0 || p.zone > 99 || p.c < 0 || p.c > 999)
        return false;
    put2(out, p.zone);
    put3(out + 2, p.c);
    return true;
}

void joinSheetNumber(const char row[4], const char column[5], int k, char out[10]) {
    out[0] = row[0];
    out[1] = column[0];
    out[2] = column[1];
    out[3] = ScaleTable::letter(k);
    out[4] = row[1];
    out[5] = row[2];
    out[6] = row[3];
    out[7] = column[2];
    out[8] = column[3];
    out[9] = column[4];
}

bool locateInto(double L, double B, int k, char out[10]) {
    if (k < 1 || k > ScaleTable::kScales)
        return false;
    RowPart rp;
    ColumnPart cp;
    if (!rowOf(B, k, rp) || !columnOf(L, k, false, cp))
        return false;
    if (rp.rowLetter < 1 || rp.rowLetter >= 26 || cp.zone < 1 || cp.zone > 60)
        return false;
    out[0] = static_cast<char>(64 + rp.rowLetter);
    put2(out + 1, cp.zone);
    out[3] = ScaleTable::letter(k);
    put3(out + 4, rp.r);
    put3(out + 7, cp.c);
    return true;
}

bool locateCornerInto(double L, double B, int k, char out[10]) {
    char row[4], column[5];
    if (!rowPart(B, k, row) || !columnPart(L, k, true, column))
        return false;
    joinSheetNumber(row, column, k, out);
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
