// The number rules the program has always followed, kept in one place:
//  - whole-number conversions round to the nearest integer, halves to the even one;
//  - Int rounds down, also for negative values;
//  - integer remainders take the sign of the dividend (C++'s % already does);
//  - number-to-text for messages and counts puts one blank before a non-negative number;
//  - the display patterns "###0.000", "##,##0.000", "##,##0.00" round halves away from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gridvane::legacy {

// Nearest integer, halves to the even neighbour (112.5 -> 112, 337.5 -> 338).
double roundHalfEven(double x);

// Int(): the largest whole number not above x.
inline double intDown(double x);

// Whole-number division rounding towards minus infinity, for negative offsets.
inline long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Remainder with the divisor's sign (always 0..b-1 for b > 0).
inline long long floorMod(long long a, long long b) {
    return a - floorDiv(a, b) * b;
}

enum class Exponent { Allowed, Refused };

// Reads decimal text as a number: optional sign, digits, optional point and fraction, and an
// exponent where `exponent` allows one. Nothing else is allowed, not even blanks. Empty text is
// not a number.
std::optional<double> parseDecimal(std::string_view text, Exponent exponent = Exponent::Allowed);

// The value of the decimal digits intDigits "." fracDigits, negated when `negative`, exactly as
// strtod rounds it, without a string or strtod for the digits of everyday numbers.
double decimalDigitsValue(std::string_view intDigits, std::string_view fracDigits, bool negative);

// Reads text as a 16-bit whole number: optional sign, digits, optional point and fraction (no
// exponent: "1E2" in a sheet-number field is a letter, not 100), rounded halves-to-even, that
// fits in -32768..32767. Anything else gives no value.
std::optional<int16_t> toInt16(std::string_view text);

// Same, 32-bit.
std::optional<int32_t> toInt32(std::string_view text);
// A whole number written as one, unlike toInt32: decimal digits only ("4.5", "1e3", " 4" and
// "" are none), at most `maxDigits` of them (1..9).
std::optional<int32_t> wholeNumber(std::string_view text, int maxDigits = 9);

// Number-to-text of messages and counts: " 500000" for non-negative numbers, "-5" otherwise.
std::string numberText(long long value);

// Plain decimal digits without blanks (numbers inside sheet numbers and settings).
std::string plainText(long long value);

// Zero-padded decimal of a non-negative value, at least `width` digits.
std::string zeroPadded(long long value, int width);

// Display formats. The double is first taken to 15 significant digits, as the program has always
// shown doubles, then rounded to `decimals` places with halves away from zero. `grouping` puts a
// "," between groups of three integer digits. At least one integer digit is written. A value that
// rounds to zero is written without a sign.
std::string formatFixed(double value, int decimals, bool grouping);

// "###0.000"
inline std::string format_0_000(double v) {
    return formatFixed(v, 3, false);
}
// "##,##0.000"
inline std::string format_00_000(double v) {
    return formatFixed(v, 3, true);
}
// "##,##0.00"
inline std::string format_00_00(double v) {
    return formatFixed(v, 2, true);
}
// "###0.00"
inline std::string format_0_00(double v) {
    return formatFixed(v, 2, false);
}

// A double as text with at most 15 significant digits and no trailing zeros ("0.5", "298.257").
std::string shortestText15(double v);

} // namespace gridvane::legacy

#include <cmath>
inline double gridvane::legacy::intDown(double x) {
    return std::floor(x);
}
