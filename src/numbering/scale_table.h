// The eight scales of the national series and the grid of 1:1,000,000 sheets.
// Scale index k = 1 (1:1,000,000, letter "A") .. 8 (1:5,000, letter "H"): the window's series.
// The 2012 standard adds k = 9 (1:2,000, "I"), 10 (1:1,000, "J") and 11 (1:500, "K"), known to
// the library and the command line only; their new numbers carry rows and columns of 3 (I) or 4
// (J, K) digits, and they have no old numbers.
// Spans are arc-seconds, held as 32-bit floats (every value is exact in that type).
#pragma once

#include <optional>
#include <string_view>
#include <string>

namespace gridvane {

struct ScaleRow {
    char letter;                 // "A".."K"
    int denominator;             // 1000000 .. 5000
    const char *denominatorText; // "1000000" .. "5000"
    float lonSpan;               // seconds of longitude of one sheet
    float latSpan;               // seconds of latitude of one sheet
    int perMillion;              // rows (= columns) of this scale in one 1:1,000,000 sheet
    const char *listText;        // entry of the scale selection list, e.g. "1：50,000"
};

// The rows of the table, k = 1..11 at [k - 1]. In the header, so that the look-ups of the
// locating loops are inlined.
inline constexpr ScaleRow kScaleRows[11] = {
    {'A', 1000000, "1000000", 21600.0f, 14400.0f, 1, "1：1,000,000"},
    {'B', 500000, "500000", 10800.0f, 7200.0f, 2, "1：500,000"},
    {'C', 250000, "250000", 5400.0f, 3600.0f, 4, "1：250,000"},
    {'D', 100000, "100000", 1800.0f, 1200.0f, 12, "1：100,000"},
    {'E', 50000, "50000", 900.0f, 600.0f, 24, "1：50,000"},
    {'F', 25000, "25000", 450.0f, 300.0f, 48, "1：25,000"},
    {'G', 10000, "10000", 225.0f, 150.0f, 96, "1：10,000"},
    {'H', 5000, "5000", 112.5f, 75.0f, 192, "1：5,000"},
    {'I', 2000, "2000", 37.5f, 25.0f, 576, "1：2,000"},
    {'J', 1000, "1000", 18.75f, 12.5f, 1152, "1：1,000"},
    {'K', 500, "500", 9.375f, 6.25f, 2304, "1：500"},
};

class ScaleTable {
    [[noreturn]] static void outOfRange();

public:
    static constexpr int kScales = 8;     // the window's series, 1..8
    static constexpr int kAllScales = 11; // with the large scales of the 2012 standard
    // The longest new sheet number (12 characters at 1:1,000 and 1:500).
    static constexpr int kLongestNumber = 12;
    // Seconds spanned by a 1:1,000,000 sheet.
    static constexpr int kMillionLonSpan = 21600;
    static constexpr int kMillionLatSpan = 14400;

    // Row of scale index k (1..11). k outside that range is a programming error.
    static const ScaleRow &row(int k) {
        if (k < 1 || k > kAllScales)
            outOfRange();
        return kScaleRows[k - 1];
    }
    static char letter(int k) { return row(k).letter; }
    static int denominator(int k) { return row(k).denominator; }
    static const char *denominatorText(int k) { return row(k).denominatorText; }
    static float lonSpan(int k) { return row(k).lonSpan; }
    static float latSpan(int k) { return row(k).latSpan; }
    static int perMillion(int k) { return row(k).perMillion; }
    // Digits of the row and of the column in a new number: 3, or 4 at 1:1,000 and 1:500.
    static int digits(int k) { return k >= 10 ? 4 : 3; }
    // Characters of a new number: 10, or 12 at 1:1,000 and 1:500.
    static int numberLength(int k) { return 4 + 2 * digits(k); }
    static bool isLarge(int k) { return k > kScales; }

    // Scale letter -> k; only "A".."H" are scales.
    static std::optional<int> indexOfLetter(char letter);
    // Denominator -> k; any other value names no scale.
    static std::optional<int> indexOfDenominator(long long denominator);
    // The same over all eleven scales ("A".."K"; 2000, 1000, 500 too).
    static std::optional<int> indexOfAnyLetter(char letter);
    static std::optional<int> indexOfAnyDenominator(long long denominator);
    // A scale written as surveyors write it: "50000", "1:50000", "1：50000", "1:5万", "1：2.5万",
    // "1：100万", "5千" (blanks around it allowed) -> k, over all eleven scales.
    static std::optional<int> indexOfName(std::string_view text);
    // Its short name, as the pages of the standard write it: "1：100万" .. "1：2.5万", "1：5000" ..
    static const char *shortName(int k);
    // Position p (0..7) in the scale selection list -> k = 8 - p.
    static std::optional<int> indexOfListPosition(int position);
    // Text of list position p (0 = "1：5,000" .. 7 = "1：1,000,000").
    static const char *listText(int position) { return row(8 - position).listText; }
};

} // namespace gridvane
