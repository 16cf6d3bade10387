/*
 * Maps scale letters, denominators, typed scale names and list positions to the scale index k by
 * reading kScaleRows from the header, and gives each scale's short name. The lookups for the
 * window's series stop at kScales (8), while the "Any" forms and indexOfName cover all eleven
 * scales. A lookup with no match returns nullopt rather than throwing; only row() in the header
 * reaches outOfRange.
 */
#include "numbering/scale_table.h"

#include <stdexcept>
#include <utility>

namespace gridvane {


// Called by row() for any k outside 1..11, so row() never indexes past the table.
void ScaleTable::outOfRange() {
    throw std::out_of_range("scale index outside 1..11");
}

// The letters are consecutive in table order, so 'C' gives 3; 'I'..'K' give nullopt here.
std::optional<int> ScaleTable::indexOfLetter(char letter) {
    if (letter >= 'A' && letter <= 'H')
        return letter - 'A' + 1;
    return std::nullopt;
}

// Searches only the first kScales rows, so 2000 gives nullopt here but 9 from
// indexOfAnyDenominator.
std::optional<int> ScaleTable::indexOfDenominator(long long denominator) {
    for (int k = 1; k <= kScales; ++k)
        if (kScaleRows[k - 1].denominator == denominator)
            return k;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfAnyLetter(char letter) {
    if (letter >= 'A' && letter <= 'K')
        return letter - 'A' + 1;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfAnyDenominator(long long denominator) {
    for (int k = 1; k <= kAllScales; ++k)
        if (kScaleRows[k - 1].denominator == denominator)
            return k;
    return std::nullopt;
}

// Worked example "1：2.5万": the prefix is dropped, 万 sets multiplier 10000, the digits give whole
// 2, fraction 5 and scale 10, and value = 20000 + 5 * 10000 / 10 = 25000, which is k 6.
std::optional<int> ScaleTable::indexOfName(std::string_view text) {
    auto trim = [](std::string_view t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
            t.remove_suffix(1);
        return t;
    };
    text = trim(text);
    // Only the first matching prefix is removed; the full-width colon is several bytes in UTF-8,
    // and prefix.size() counts those bytes.
    for (std::string_view prefix : {std::string_view("1:"), std::string_view("1：")})
        if (text.substr(0, prefix.size()) == prefix) {
            text = trim(text.substr(prefix.size()));
            break;
        }
    long long multiplier = 1;
    for (auto [suffix, times] : {std::pair<std::string_view, long long>("万", 10000),
                                 std::pair<std::string_view, long long>("千", 1000)})
        if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
            text = trim(text.substr(0, text.size() - suffix.size()));
            multiplier = times;
            break;
        }
    // Digits, with a decimal part only before 万 or 千 (2.5万); the value names a scale exactly.
    long long whole = 0, fraction = 0, scale = 1;
    bool point = false, digits = false;
    for (char c : text) {
        // A point is accepted only once and only when a suffix was found, so "2.5" or "1.2.5万" is
        // rejected.
        if (c == '.' && !point && multiplier > 1) {
            point = true;
        } else if (c >= '0' && c <= '9' && whole < 100000000) {
            digits = true;
            if (point) {
                fraction = fraction * 10 + (c - '0');
                scale *= 10;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    // More than three decimal places, or no digit at all (".万"), names no scale.
    if (!digits || scale > 1000)
        return std::nullopt;
    const long long value = whole * multiplier + fraction * multiplier / scale;
    if (fraction * multiplier % scale != 0)
        return std::nullopt;
    // Checked against all eleven denominators, so "5千" gives 5000, which is k 8, and "500" gives k
    // 11.
    return indexOfAnyDenominator(value);
}

// The names are in k order. A k outside 1..11 takes the non-throwing branch instead of row()'s
// exception.
const char *ScaleTable::shortName(int k) {
    static const char *const kNames[kAllScales] = {
        "1：100万", "1：50万", "1：25万",  "1：10万",  "1：5万", "1：2.5万",
        "1：1万",   "1：5000", "1：2000", "1：1000", "1：500"};
    return k >= 1 && k <= kAllScales ? kNames[k - 1] : "";
}

// The list runs from the smallest scale down: position 0 is k 8 (1:5,000) and position 7 is k 1.
// Only the eight window scales are reachable here.
std::optional<int> ScaleTable::indexOfListPosition(int position) {
    if (position < 0 || position >= kScales)
        return std::nullopt;
    return kScales - position;
}

} // namespace gridvane
