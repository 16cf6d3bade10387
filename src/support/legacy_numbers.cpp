#include "support/legacy_numbers.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gridvane::legacy {

double roundHalfEven(double x) {
    // std::nearbyint follows the current rounding mode, which is round-to-nearest-even unless
    // someone changed it; do the tie handling by hand so that the rule never depends on it.
    double f = std::floor(x);
    double diff = x - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1.0;
    return (std::fmod(f, 2.0) == 0.0) ? f : f + 1.0;
}

namespace {
// Reads decimal text made of the given pieces joined ("12" "." "5" "0"), as strtod would,
// without allocating for the short texts angles are made of (from_chars rounds correctly, as
// strtod does, so the value is the same to the bit).
double decimalOf(std::initializer_list<std::string_view> pieces) {
    char small[64];
    size_t n = 0;
    for (std::string_view p : pieces)
        n += p.size();
    std::string large;
    char *buffer = small;
    if (n > sizeof small) {
        large.resize(n);
        buffer = large.data();
    }
    char *at = buffer;
    for (std::string_view p : pieces) {
        if (p.empty())
            continue; // an empty view may have no data at all
        std::memcpy(at, p.data(), p.size());
        at += p.size();
    }
    double v = 0.0;
    if (std::from_chars(buffer, at, v).ec == std::errc::result_out_of_range) {
        // Beyond the doubles, as strtod answers it: too large is infinite (and so refused by
        // every reader), too small is zero. Only digits before the point make a text too large.
        const char *p = buffer;
        while (p < at && (*p == '-' || *p == '0'))
            ++p;
        const bool large = p < at && *p != '.';
        v = large ? HUGE_VAL : 0.0;
        if (buffer < at && buffer[0] == '-')
            v = -v;
    }
    return v;
}
} // namespace

// The value of the decimal digits intDigits "." fracDigits, negated when `negative`, correctly
// rounded as strtod gives it. Up to 15 significant digits with at most 22 after the point (every
// angle typed in practice) the digits make an integer below 2^53 and 10^k is exact, so one
// division rounds correctly (Clinger's fast path); anything longer goes through the decimal
// reader.
double decimalDigitsValue(std::string_view intDigits, std::string_view fracDigits, bool negative) {
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == '0')
        ++lead;
    if (intDigits.size() - lead + fracDigits.size() <= 15) {
        long long n = 0;
        for (char c : intDigits.substr(lead))
            n = n * 10 + (c - '0');
        for (char c : fracDigits)
            n = n * 10 + (c - '0');
        const double v = static_cast<double>(n) / kPowers[fracDigits.size()];
        return negative ? -v : v;
    }
    using namespace std::string_view_literals;
    return decimalOf(
        {negative ? "-"sv : ""sv, intDigits.empty() ? "0"sv : intDigits, "."sv, fracDigits, "0"sv});
}

std::optional<double> parseDecimal(std::string_view t, Exponent exponent) {
    size_t i = 0, n = t.size();
    const bool negative = i < n && t[i] == '-';
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    size_t digits = 0;
    const size_t intStart = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        ++i;
        ++digits;
    }
    const std::string_view intDigits = t.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < n && t[i] == '.') {
        ++i;
        const size_t fracStart = i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++digits;
        }
        fracDigits = t.substr(fracStart, i - fracStart);
    }
    if (digits == 0)
        return std::nullopt;
    const bool hasExponent =
        exponent == Exponent::Allowed && i < n && (t[i] == 'e' || t[i] == 'E');
    if (hasExponent) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // A number beyond the doubles is no number the program can use.
    double v;
    if (!hasExponent) {
        v = decimalDigitsValue(intDigits, fracDigits, negative);
    } else {
        // strtod needs a terminated string; numbers of interest are short.
        std::string copy(t);
        v = std::strtod(copy.c_str(), nullptr);
    }
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int16_t> toInt16(std::string_view text) {
    // Plain digits, the common case inside sheet numbers, need no floating point.
    if (!text.empty() && text.size() <= 4) {
        int v = 0;
        bool digits = true;
        for (char c : text) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            v = v * 10 + (c - '0');
        }
        if (digits)
            return static_cast<int16_t>(v);
    }
    auto v = parseDecimal(text, Exponent::Refused);
    if (!v)
        return std::nullopt;
    double r = roundHalfEven(*v);
    if (!(r >= -32768.0 && r <= 32767.0))
        return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> wholeNumber(std::string_view text, int maxDigits) {
    if (text.empty() || text.size() > static_cast<size_t>(std::clamp(maxDigits, 1, 9)))
        return std::nullopt;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<int32_t> toInt32(std::string_view text) {
    auto v = parseDecimal(text, Exponent::Refused);
    if (!v)
        return std::nullopt;
    double r = roundHalfEven(*v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return std::nullopt;
    return static_cast<int32_t>(r);
}

std::string numberText(long long value) {
    return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

std::string plainText(long long value) {
    return std::to_string(value);
}

std::string zeroPadded(long long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

std::string formatFixed(double value, int decimals, bool grouping) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";

    bool negative = value < 0;
    // 15 significant digits: d.dddddddddddddde[+-]xx
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string mant;
    mant.reserve(15);
    for (const char *p = buf; *p && *p != 'e'; ++p)
        if (*p != '.')
            mant.push_back(*p);
    int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    // |value| = mant * 10^(exp10 - 14); scaled by 10^decimals:
    int shift = exp10 - 14 + decimals;
    std::string whole; // round(|value| * 10^decimals) as decimal digits
    if (shift >= 0) {
        whole = mant + std::string(static_cast<size_t>(shift), '0');
    } else {
        int keep = 15 + shift;
        bool roundUp = false;
        if (keep >= 0) {
            whole = mant.substr(0, static_cast<size_t>(keep));
            roundUp = keep < 15 && mant[static_cast<size_t>(keep)] >= '5';
        }
        if (whole.empty())
            whole = "0";
        if (roundUp) {
            int i = static_cast<int>(whole.size()) - 1;
            while (i >= 0 && whole[static_cast<size_t>(i)] == '9') {
                whole[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i < 0)
                whole.insert(whole.begin(), '1');
            else
                ++whole[static_cast<size_t>(i)];
        }
    }
    size_t nz = whole.find_first_not_of('0');
    bool isZero = nz == std::string::npos;
    whole = isZero ? std::string("0") : whole.substr(nz);
    if (static_cast<int>(whole.size()) < decimals + 1)
        whole.insert(0, static_cast<size_t>(decimals + 1) - whole.size(), '0');

    std::string intPart = whole.substr(0, whole.size() - static_cast<size_t>(decimals));
    std::string fracPart = whole.substr(whole.size() - static_cast<size_t>(decimals));
    if (grouping && intPart.size() > 3) {
        std::string g;
        size_t first = intPart.size() % 3;
        if (first == 0)
            first = 3;
        g.append(intPart, 0, first);
        for (size_t i = first; i < intPart.size(); i += 3) {
            g.push_back(',');
            g.append(intPart, i, 3);
        }
        intPart = g;
    }
    std::string out;
    if (negative && !isZero)
        out.push_back('-');
    out += intPart;
    if (decimals > 0) {
        out.push_back('.');
        out += fracPart;
    }
    return out;
}

std::string shortestText15(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

} // namespace gridvane::legacy
