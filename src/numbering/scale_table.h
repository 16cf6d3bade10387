// The eight scales of the national series and the grid of 1:1,000,000 sheets.
// Scale index k = 1 (1:1,000,000, letter "A") .. 8 (1:5,000, letter "H").
// Spans are arc-seconds, held as 32-bit floats (every value is exact in that type).
#pragma once

#include <optional>
#include <string>

namespace gridvane {

struct ScaleRow {
    char letter;                 // "A".."H"
    int denominator;             // 1000000 .. 5000
    const char *denominatorText; // "1000000" .. "5000"
    float lonSpan;               // seconds of longitude of one sheet
    float latSpan;               // seconds of latitude of one sheet
    int perMillion;              // rows (= columns) of this scale in one 1:1,000,000 sheet
    const char *listText;        // entry of the scale selection list, e.g. "1：50,000"
};

class ScaleTable {
public:
    static constexpr int kScales = 8;
    // Seconds spanned by a 1:1,000,000 sheet.
    static constexpr int kMillionLonSpan = 21600;
    static constexpr int kMillionLatSpan = 14400;

    // Row of scale index k (1..8). k outside that range is a programming error.
    static const ScaleRow &row(int k);
    static char letter(int k) { return row(k).letter; }
    static int denominator(int k) { return row(k).denominator; }
    static const char *denominatorText(int k) { return row(k).denominatorText; }
    static float lonSpan(int k) { return row(k).lonSpan; }
    static float latSpan(int k) { return row(k).latSpan; }
    static int perMillion(int k) { return row(k).perMillion; }

    // Scale letter -> k; only "A".."H" are scales.
    static std::optional<int> indexOfLetter(char letter);
    // Denominator -> k; any other value names no scale.
    static std::optional<int> indexOfDenominator(long long denominator);
    // Position p (0..7) in the scale selection list -> k = 8 - p.
    static std::optional<int> indexOfListPosition(int position);
    // Text of list position p (0 = "1：5,000" .. 7 = "1：1,000,000").
    static const char *listText(int position) { return row(8 - position).listText; }
};

} // namespace gridvane
