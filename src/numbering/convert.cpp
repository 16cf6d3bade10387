/*
 * Converts sheet numbers between the new numbering and the old hyphenated one. ConvertTH parses
 * the input with readSheetNumber, which also gives the direction. Old numbers are turned into a
 * row and column at their scale, using the 1:100,000 index N and its sub-indices. New numbers are
 * checked against the scale's row and column limit and then written by oldNumberInto, which takes
 * its digits from a precomputed table. readAnySheet handles large-scale numbers separately, since
 * they have no old number, and rewrites a typed new number as the numbering writes it by
 * converting its old number back.
 */
#include "numbering/convert.h"

#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/legacy_numbers.h"

#include <cstring>

namespace gridvane {

Message limitMessage(int k) {
    static const char *const kEndings[] = {
        " 的图号后6位行列数只能是 1 ！",      " 的图号后6位行列数最大不超过 2 ！",
        " 的图号后6位行列数最大不超过 4 ！",  " 的图号后6位行列数最大不超过 12 ！",
        " 的图号后6位行列数最大不超过 24 ！", " 的图号后6位行列数最大不超过 48 ！",
        " 的图号后6位行列数最大不超过 96 ！", " 的图号后6位行列数最大不超过 192 ！",
    };
    // kEndings is indexed by k - 1, so k must be 1..8; ending k gives that scale's limit per side.
    return Message{"比例尺为 1:" + legacy::numberText(ScaleTable::denominator(k)) + kEndings[k - 1],
                   "行列号错误", MessageIcon::Critical, MessageButtons::Ok};
}

namespace {

// The decimal texts of 0..999, for the fields of old numbers (all below 1000).
struct SmallNumbers {
    // Each entry holds exactly three unterminated characters with the digits left-aligned, and
    // length gives how many count: entry 42 is "42" followed by one unused byte, with length 2.
    char text[1000][3];
    unsigned char length[1000];
    SmallNumbers() {
        for (int v = 0; v < 1000; ++v) {
            const int n = v >= 100 ? 3 : v >= 10 ? 2 : 1;
            length[v] = static_cast<unsigned char>(n);
            for (int i = n - 1, x = v; i >= 0; --i, x /= 10)
                text[v][i] = static_cast<char>('0' + x % 10);
        }
    }
};
// The table is built once, during static initialisation.
const SmallNumbers kSmall;

// Writes v in decimal without leading zeros at p; returns the end.
char *putNumber(char *p, int v) {
    if (v >= 0 && v < 1000) {
        std::memcpy(p, kSmall.text[v], 3); // the buffer always has room for three
        return p + kSmall.length[v];
    }
    char buf[12];
    // Values outside 0..999 are written with their digits reversed into buf and then copied out
    // most significant first.
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0)
        *p++ = buf[--n];
    return p;
}

// Digits are filled in from the right and only the lowest `width` are kept: (7, 3) gives "007" and
// (1234, 3) gives "234". width must be at most 8.
void appendPadded(std::string &s, int v, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    s.append(buf, static_cast<size_t>(width));
}

std::optional<Message> newToOld(const SheetFields &f, std::string &out) {
    const int k = f.k;
    if (k == 1) {
        // At index 1 a sheet is the whole 1:1,000,000 sheet, so only row 1, column 1 exists.
        if (f.r != 1 || f.c != 1)
            return limitMessage(1);
    } else {
        int limit = ScaleTable::perMillion(k);
        if (f.r > limit || f.c > limit)
            return limitMessage(k);
    }
    char buffer[kLongestOldNumber];
    // oldNumberInto returns the written length, so out receives exactly the number without any
    // terminator.
    out.assign(buffer, oldNumberInto(f.rowLetter, f.C, k, f.r, f.c, buffer));
    return std::nullopt;
}

} // namespace

size_t oldNumberInto(char rowLetter, int C, int k, int r, int c, char *out) {
    char *p = out;
    *p++ = rowLetter;
    *p++ = '-';
    if (C < 0) {
        *p++ = '-';
        p = putNumber(p, -C);
    } else {
        p = putNumber(p, C);
    }
    // The index of a 1:100,000 sheet in its 12 × 12 grid, counted row by row: row 2, column 3
    // gives 15.
    auto hundredK = [](int r100, int c100) { return 12 * (r100 - 1) + c100; };
    switch (k) {
    case 1:
        break;
    case 2:
        *p++ = '-';
        *p++ = static_cast<char>(64 + 2 * (r - 1) + c);
        break;
    case 3:
        *p++ = '-';
        *p++ = '[';
        p = putNumber(p, 4 * (r - 1) + c);
        *p++ = ']';
        break;
    case 4:
        *p++ = '-';
        p = putNumber(p, hundredK(r, c));
        break;
    case 5: {
        // Each 1:100,000 sheet covers 2 × 2 sheets here: r = 3, c = 4 gives N = hundredK(2, 2) =
        // 14 and q = 0 + 1 + 1 = 2, so the output is "-14-B".
        int N = hundredK((r - 1) / 2 + 1, (c - 1) / 2 + 1);
        int q = 2 * ((r - 1) % 2) + ((c - 1) % 2) + 1;
        *p++ = '-';
        p = putNumber(p, N);
        *p++ = '-';
        *p++ = static_cast<char>(64 + q);
        break;
    }
    case 6: {
        int r50 = (r - 1) / 2 + 1, c50 = (c - 1) / 2 + 1;
        int N = hundredK((r50 - 1) / 2 + 1, (c50 - 1) / 2 + 1);
        int q = 2 * ((r50 - 1) % 2) + ((c50 - 1) % 2) + 1;
        // m is the quarter inside the q sheet, found from the same row and column parity one level
        // down.
        int m = 2 * ((r - 1) % 2) + ((c - 1) % 2) + 1;
        *p++ = '-';
        p = putNumber(p, N);
        *p++ = '-';
        *p++ = static_cast<char>(64 + q);
        *p++ = '-';
        p = putNumber(p, m);
        break;
    }
    case 7: {
        // Each 1:100,000 sheet covers 8 × 8 sheets here: r = 9, c = 1 gives N = hundredK(2, 1) =
        // 13 and q = 1, so the output is "-13-(1)".
        int N = hundredK((r - 1) / 8 + 1, (c - 1) / 8 + 1);
        int q = 8 * ((r - 1) % 8) + ((c - 1) % 8) + 1;
        *p++ = '-';
        p = putNumber(p, N);
        *p++ = '-';
        *p++ = '(';
        p = putNumber(p, q);
        *p++ = ')';
        break;
    }
    case 8: {
        int r10 = (r - 1) / 2 + 1, c10 = (c - 1) / 2 + 1;
        int N = hundredK((r10 - 1) / 8 + 1, (c10 - 1) / 8 + 1);
        int q = 8 * ((r10 - 1) % 8) + ((c10 - 1) % 8) + 1;
        int d = 2 * ((r - 1) % 2) + ((c - 1) % 2) + 1;
        *p++ = '-';
        p = putNumber(p, N);
        *p++ = '-';
        *p++ = '(';
        p = putNumber(p, q);
        *p++ = ')';
        *p++ = '-';
        *p++ = static_cast<char>(96 + d);
        break;
    }
    }
    return static_cast<size_t>(p - out);
}

namespace {

void oldToNew(const SheetFields &f, std::string &out) {
    int r = 1, c = 1;
    // N counts row by row across 12 columns: N = 15 gives R100 = 2 and C100 = 3.
    const int R100 = (f.N - 1) / 12 + 1, C100 = (f.N - 1) % 12 + 1;
    switch (f.k) {
    case 1:
        break;
    case 2:
        r = (f.q - 1) / 2 + 1;
        c = (f.q - 1) % 2 + 1;
        break;
    case 3:
        r = (f.q - 1) / 4 + 1;
        c = (f.q - 1) % 4 + 1;
        break;
    case 4:
        r = R100;
        c = C100;
        break;
    case 5:
        // This inverts the new-to-old case 5: N = 14 and q = 2 give r = 3, c = 4.
        r = 2 * (R100 - 1) + (f.q - 1) / 2 + 1;
        c = 2 * (C100 - 1) + (f.q - 1) % 2 + 1;
        break;
    case 6: {
        int r50 = 2 * (R100 - 1) + (f.q - 1) / 2 + 1;
        int c50 = 2 * (C100 - 1) + (f.q - 1) % 2 + 1;
        r = 2 * (r50 - 1) + (f.m - 1) / 2 + 1;
        c = 2 * (c50 - 1) + (f.m - 1) % 2 + 1;
        break;
    }
    case 7:
        r = 8 * (R100 - 1) + (f.p - 1) / 8 + 1;
        c = 8 * (C100 - 1) + (f.p - 1) % 8 + 1;
        break;
    case 8: {
        int r10 = 8 * (R100 - 1) + (f.p - 1) / 8 + 1;
        int c10 = 8 * (C100 - 1) + (f.p - 1) % 8 + 1;
        r = 2 * (r10 - 1) + (f.d - 1) / 2 + 1;
        c = 2 * (c10 - 1) + (f.d - 1) % 2 + 1;
        break;
    }
    }
    // The result is the row letter, a two-digit column, the scale letter, a three-digit row and a
    // three-digit column.
    out.clear();
    out.push_back(f.rowLetter);
    appendPadded(out, f.C, 2);
    out.push_back(ScaleTable::letter(f.k));
    appendPadded(out, r, 3);
    appendPadded(out, c, 3);
}

} // namespace

std::optional<Message> ConvertTH(std::string &th, std::string &result) {
    SheetFields f;
    // On rejection the result is "-1" and the message is handed back to the caller.
    if (auto msg = readSheetNumber(th, f)) {
        result = "-1";
        return msg;
    }
    if (f.direction == Direction::OldNew) {
        oldToNew(f, result);
        return std::nullopt;
    }
    if (auto msg = newToOld(f, result)) {
        result = "-1";
        return msg;
    }
    return std::nullopt;
}

std::optional<Message> readAnySheet(std::string &th, std::string &newNumber, std::string &old) {
    // Large-scale numbers have no old form, so only their reading is checked and the cleaned input
    // is the new number.
    if (isLargeScaleNumber(th)) {
        SheetFields f;
        if (auto msg = readLargeScaleNumber(th, f))
            return msg;
        newNumber = th;
        old.clear();
        return std::nullopt;
    }
    std::string result;
    if (auto msg = ConvertTH(th, result))
        return msg;
    // A second character of '-' means the result is an old number, so the input was new; otherwise
    // the input was old and the result is its new number.
    const bool typedNew = result.size() >= 2 && result[1] == '-';
    old = typedNew ? result : th;
    newNumber = result;
    if (typedNew) {
        // The typed number may carry what the reading allows but the numbering never writes
        // ("K+9E024024"); its old number converted back gives the sheet's number as written.
        std::string back = old;
        ConvertTH(back, newNumber);
    }
    return std::nullopt;
}

} // namespace gridvane
