#include "numbering/locate.h"

#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/utf8.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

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

// The locating arithmetic is mostly floor(), which x86-64's baseline instruction set has no
// instruction for: where the processor has SSE4.1 (nearly every one in use), a second copy of
// locateInto, chosen once at load time, rounds with roundsd instead. Both give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define GV_FAST_FLOOR __attribute__((target_clones("sse4.1", "default")))
#define GV_HOT_INLINE __attribute__((always_inline)) inline
#else
#define GV_FAST_FLOOR
#define GV_HOT_INLINE inline
#endif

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

// Both halves are taken from the angle rounded to whole seconds (the window's rule), at the large
// scales from the angle itself: their sheets are a few seconds wide, and every edge is exact in
// binary, so a point on an edge is in the sheet north or east of it.
GV_HOT_INLINE bool rowOf(double B, int k, RowPart &p, bool exact = false) {
    if (!(std::fabs(B) < kLimit))
        return false;
    const ScaleRow &row = ScaleTable::row(k);
    if (exact || ScaleTable::isLarge(k)) {
        const double band = std::floor(B / ScaleTable::kMillionLatSpan);
        p.rowLetter = static_cast<long long>(band) + 1;
        const double off = B - band * ScaleTable::kMillionLatSpan;
        // A latitude a hair south of a band's edge gives off == the band's whole span once
        // rounded; the point still lies in the band's northernmost row.
        p.r = std::max(1, row.perMillion - static_cast<int>(std::floor(off / row.latSpan)));
        return true;
    }
    long long SB = wholeSeconds(SplitLB(B));
    p.rowLetter = floorDiv(SB, ScaleTable::kMillionLatSpan) + 1;
    double off = static_cast<double>(floorMod(SB, ScaleTable::kMillionLatSpan));
    p.r = row.perMillion - static_cast<int>(std::floor(off / row.latSpan));
    return true;
}

GV_HOT_INLINE bool columnOf(double L, int k, bool corner, ColumnPart &p, bool exact = false) {
    if (!(std::fabs(L) < kLimit))
        return false;
    const ScaleRow &row = ScaleTable::row(k);
    if (exact || ScaleTable::isLarge(k)) {
        const double band = std::floor(L / ScaleTable::kMillionLonSpan);
        p.zone = static_cast<long long>(band) + 31;
        const double off = L - band * ScaleTable::kMillionLonSpan;
        // Likewise a longitude a hair west of a band's edge (-1e-300°) lies in its last column.
        p.c = std::min(row.perMillion, static_cast<int>(std::floor(off / row.lonSpan)) + 1);
        return true;
    }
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
// v with `digits` (3 or 4) digits and leading zeros.
inline void putDigits(char *p, int v, int digits) {
    for (int i = digits - 1; i >= 0; --i, v /= 10)
        p[i] = static_cast<char>('0' + v % 10);
}
int largest(int digits) {
    return digits == 4 ? 9999 : 999;
}

} // namespace

bool rowPart(double B, int k, char out[kRowPart]) {
    RowPart p;
    if (k < 1 || k > ScaleTable::kAllScales || !rowOf(B, k, p))
        return false;
    // Only what cannot be written is refused.
    const int digits = ScaleTable::digits(k);
    if (p.rowLetter < 1 || p.rowLetter > 62 || p.r < 0 || p.r > largest(digits))
        return false;
    out[0] = static_cast<char>(64 + p.rowLetter);
    putDigits(out + 1, p.r, digits);
    return true;
}

bool columnPart(double L, int k, bool cornerRule, char out[kColumnPart]) {
    ColumnPart p;
    if (k < 1 || k > ScaleTable::kAllScales || !columnOf(L, k, cornerRule, p))
        return false;
    const int digits = ScaleTable::digits(k);
    if (p.zone < 0 || p.zone > 99 || p.c < 0 || p.c > largest(digits))
        return false;
    put2(out, p.zone);
    putDigits(out + 2, p.c, digits);
    return true;
}

size_t joinSheetNumber(const char row[kRowPart], const char column[kColumnPart], int k,
                       char out[ScaleTable::kLongestNumber]) {
    const int digits = ScaleTable::digits(k);
    out[0] = row[0];
    out[1] = column[0];
    out[2] = column[1];
    out[3] = ScaleTable::letter(k);
    std::memcpy(out + 4, row + 1, static_cast<size_t>(digits));
    std::memcpy(out + 4 + digits, column + 2, static_cast<size_t>(digits));
    return static_cast<size_t>(4 + 2 * digits);
}

size_t locateInto(double L, double B, int k, char out[ScaleTable::kLongestNumber]) {
    return locateInto(L, B, k, out, EdgeRule::Window);
}

GV_FAST_FLOOR size_t locateInto(double L, double B, int k, char out[ScaleTable::kLongestNumber],
                                EdgeRule rule) {
    if (k < 1 || k > ScaleTable::kAllScales)
        return 0;
    RowPart rp;
    ColumnPart cp;
    const bool exact = rule == EdgeRule::Exact;
    if (!rowOf(B, k, rp, exact) || !columnOf(L, k, false, cp, exact))
        return 0;
    if (rp.rowLetter < 1 || rp.rowLetter >= 26 || cp.zone < 1 || cp.zone > 60)
        return 0;
    const int digits = ScaleTable::digits(k);
    out[0] = static_cast<char>(64 + rp.rowLetter);
    put2(out + 1, cp.zone);
    out[3] = ScaleTable::letter(k);
    putDigits(out + 4, rp.r, digits);
    putDigits(out + 4 + digits, cp.c, digits);
    return static_cast<size_t>(4 + 2 * digits);
}

size_t locateCornerInto(double L, double B, int k, char out[ScaleTable::kLongestNumber]) {
    char row[kRowPart], column[kColumnPart];
    if (!rowPart(B, k, row) || !columnPart(L, k, true, column))
        return 0;
    return joinSheetNumber(row, column, k, out);
}

std::string LocateSheet(double L, double B, int k, EdgeRule rule) {
    char buf[ScaleTable::kLongestNumber];
    const size_t n = locateInto(L, B, k, buf, rule);
    return n ? std::string(buf, n) : std::string("-1");
}

std::string LocateTH(double L, double B, long long denominator) {
    auto k = ScaleTable::indexOfDenominator(denominator);
    return k ? LocateSheet(L, B, *k) : std::string("-1");
}

std::string LocateCornerTH(double L, double B, int k) {
    char buf[ScaleTable::kLongestNumber];
    const size_t n = locateCornerInto(L, B, k, buf);
    return n ? std::string(buf, n) : std::string("-1");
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

namespace {
bool place(std::string &In_TH, double &LeftDownL, double &LeftDownB, bool largeScales) {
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
    const char letter = static_cast<char>(upperCode(t[3]));
    auto k = largeScales ? ScaleTable::indexOfAnyLetter(letter) : ScaleTable::indexOfLetter(letter);
    if (!k)
        return false;
    const size_t digits = static_cast<size_t>(ScaleTable::digits(*k));
    auto n = field(1, 2);
    auto r = field(4, digits);
    auto c = field(4 + digits, digits);
    if (upperCode(t[3]) < 0 || !k || !n || !r || !c)
        return false;
    int i = upperCode(t[0]) - 64;
    const ScaleRow &row = ScaleTable::row(*k);
    LeftDownL = (6.0 * *n - 186.0) * 3600.0 + (*c - 1) * static_cast<double>(row.lonSpan);
    LeftDownB = (i - 1) * 14400.0 + (row.perMillion - *r) * static_cast<double>(row.latSpan);
    return true;
}

} // namespace

bool NewMap(std::string &In_TH, double &LeftDownL, double &LeftDownB) {
    return place(In_TH, LeftDownL, LeftDownB, false);
}

bool placeSheet(std::string &number, double &LeftDownL, double &LeftDownB) {
    return place(number, LeftDownL, LeftDownB, true);
}

} // namespace gridvane
