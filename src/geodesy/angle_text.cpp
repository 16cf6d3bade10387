/*
 * Reads angles typed as text into seconds of arc, and writes seconds back as "D MM SS.f" text.
 * DMSToSeconds is the strict reader: on bad input it sets a Message and returns kRejectedAngle; it
 * takes "DDD MM SS", DDD.MMSS or DDDMMSS, picking the last two by sign and size. LooseDMSToSeconds
 * takes any first three runs of digits and never fails. SecondsToDMS and 角度转换3 share one formatter
 * and differ only in whether a minus sign is written.
 */
#include "geodesy/angle_text.h"

#include "support/legacy_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gridvane {

namespace {

const char *const kFormatHelp = "（DDDMMSS.* 或 DDD MM SS.* 或 DDD.MMSS）";

Message fieldCountMessage() {
    return Message{std::string("角度格式不正确！应当是：") + kFormatHelp +
                       "。\r\n\r\n例：1282356.7　213218.5 或者 128 23 56.7　21 32 18.5",
                   "", MessageIcon::None, MessageButtons::Ok};
}

Message shortTextMessage() {
    return Message{std::string("输入的角度格式不正确，应当是：") + kFormatHelp, "",
                   MessageIcon::None, MessageButtons::Ok};
}

// The failures of the parse proper. Numbers and descriptions are the program's own.
enum class ParseFault {
    // The number is shown to the user, as in "发生1002号错误！".
    NotANumber = 1001,
    EmptyField = 1002,
    TooManySeparators = 1003,
    NoDegreeDigits = 1004
};

Message failureMessage(ParseFault fault) {
    const char *desc = "";
    switch (fault) {
    case ParseFault::NotANumber:
        desc = "角度中含有不是数字的部分";
        break;
    case ParseFault::EmptyField:
        desc = "角度中有空的度、分或秒";
        break;
    case ParseFault::TooManySeparators:
        desc = "角度中的分隔符超过十个";
        break;
    case ParseFault::NoDegreeDigits:
        desc = "DDDMMSS 格式的整数部分少于五位，没有度";
        break;
    }
    return Message{"发生" + std::to_string(static_cast<int>(fault)) + "号错误！（" + desc + "）",
                   "提示", MessageIcon::Exclamation, MessageButtons::Ok};
}

// Each separator counts on its own, so two blanks in a row make an empty field.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ':';
}

// A decimal number as the fields take it: optional sign, digits, optional point and fraction.
struct Decimal {
    bool negative = false;
    std::string_view intDigits;  // without sign
    std::string_view fracDigits; // as typed after the point

    double value() const { return legacy::decimalDigitsValue(intDigits, fracDigits, negative); }
    // The magnitude is below 360 exactly when its whole part is.
    bool magnitudeBelow360() const {
        // Leading zeros are ignored, so "0000359" is below 360; no whole part at all, as in ".5",
        // counts as zero.
        size_t nz = intDigits.find_first_not_of('0');
        if (nz == std::string_view::npos)
            return true;
        // Four or more significant digits are at least 1000.
        if (intDigits.size() - nz > 3)
            return false;
        int v = 0;
        for (char c : intDigits.substr(nz))
            v = v * 10 + (c - '0');
        return v < 360;
    }
};

// Accepts an optional sign, digits, and an optional point with digits, as in "12." or ".5"; fails
// if anything follows, or if there are no digits on either side of the point. Fields are only set
// when present, so callers pass a fresh Decimal.
bool readDecimal(std::string_view t, Decimal &d) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        d.negative = t[i] == '-';
        ++i;
    }
    size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    d.intDigits = t.substr(start, i - start);
    if (i < t.size() && t[i] == '.') {
        start = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        d.fracDigits = t.substr(start, i - start);
    }
    return i == t.size() && !(d.intDigits.empty() && d.fracDigits.empty());
}

// A run of decimal digits as a number (whole numbers of up to 15 digits are exact without
// going through the decimal reader).
double numberOf(std::string_view digits) {
    if (digits.empty())
        return 0.0;
    // Fifteen digits stay below 10^15, within the range where long long and double are both exact.
    if (digits.size() <= 15) {
        long long v = 0;
        for (char c : digits)
            v = v * 10 + (c - '0');
        return static_cast<double>(v);
    }
    return legacy::decimalDigitsValue(digits, std::string_view(), false);
}

} // namespace

double DMSToSeconds(std::string_view text, std::optional<Message> &message) {
    // Cleared first so a message after the call always comes from this call.
    message.reset();
    size_t b = text.find_first_not_of(' ');
    // Empty or all-blank text gives 0 with no message.
    if (b == std::string_view::npos)
        return 0.0;
    size_t e = text.find_last_not_of(' ');
    std::string_view t = text.substr(b, e - b + 1);

    bool negate = false;
    // A leading minus applies to the whole angle: "-128 23 56.7" is the negative of 462236.7.
    if (!t.empty() && t[0] == '-') {
        negate = true;
        t.remove_prefix(1);
    }

    // An eleventh separator is found while ten are already stored and stops the parse.
    size_t separators[10];
    size_t count = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (isSeparator(t[i])) {
            if (count == 10) {
                message = failureMessage(ParseFault::TooManySeparators);
                return kRejectedAngle;
            }
            separators[count++] = i;
        }
    }
    // Only zero or two separators form an angle; one or three to ten get the format help.
    if (count != 0 && count != 2) {
        message = fieldCountMessage();
        return kRejectedAngle;
    }

    double result = 0.0;
    if (count == 2) {
        std::string_view fields[3] = {
            t.substr(0, separators[0]),
            t.substr(separators[0] + 1, separators[1] - separators[0] - 1),
            t.substr(separators[1] + 1)};
        double v[3];
        for (int i = 0; i < 3; ++i) {
            if (fields[i].empty()) {
                message = failureMessage(ParseFault::EmptyField);
                return kRejectedAngle;
            }
            Decimal d;
            if (!readDecimal(fields[i], d)) {
                message = failureMessage(ParseFault::NotANumber);
                return kRejectedAngle;
            }
            v[i] = d.value();
        }
        // "128 23 56.7" gives 128·3600 + 23·60 + 56.7 = 462236.7.
        result = v[0] * 3600.0 + v[1] * 60.0 + v[2];
    } else {
        Decimal d;
        if (!readDecimal(t, d)) {
            // With the minus already removed, empty text means the input was only "-".
            message = failureMessage(t.empty() ? ParseFault::EmptyField : ParseFault::NotANumber);
            return kRejectedAngle;
        }
        double sign = d.negative ? -1.0 : 1.0;
        // A sign or a whole part below 360 means DDD.MMSS. For 128.23567: padded is "2356",
        // minutes 23, seconds "56" with fraction "7", so 56.7, and the result is 128·3600 + 23·60
        // + 56.7 = 462236.7.
        if (d.negative || d.magnitudeBelow360()) {
            // DDD.MMSS: minutes are the first two digits after the point, the rest are seconds
            // with a point after their second digit; missing digits count as zeros.
            char padded[4] = {'0', '0', '0', '0'};
            std::string_view frac = d.fracDigits;
            for (size_t i = 0; i < 4 && i < frac.size(); ++i)
                padded[i] = frac[i];
            double minutes = numberOf(std::string_view(padded, 2));
            double seconds =
                legacy::decimalDigitsValue(std::string_view(padded + 2, 2),
                             frac.size() > 4 ? frac.substr(4) : std::string_view(), false);
            result = sign * (numberOf(d.intDigits) * 3600.0 + minutes * 60.0 + seconds);
        } else {
            // The length counts the whole trimmed text, fraction included.
            if (t.size() < 5) {
                message = shortTextMessage();
                return kRejectedAngle;
            }
            // DDDMMSS.*: the last two integer digits are seconds, the two before them minutes.
            std::string_view digits = d.intDigits;
            // Leading zeros are dropped so "01282356.7" reads like "1282356.7".
            size_t nz = digits.find_first_not_of('0');
            digits = nz == std::string_view::npos ? std::string_view() : digits.substr(nz);
            if (digits.size() < 5) {
                message = failureMessage(ParseFault::NoDegreeDigits);
                return kRejectedAngle;
            }
            // For 1282356.7, digits are "1282356" with n = 7: degrees "128", minutes "23", seconds
            // "56" with fraction ".7", so 462236.7.
            size_t n = digits.size();
            double degrees = numberOf(digits.substr(0, n - 4));
            double minutes = numberOf(digits.substr(n - 4, 2));
            double seconds = legacy::decimalDigitsValue(digits.substr(n - 2), d.fracDigits, false);
            result = sign * (degrees * 3600.0 + minutes * 60.0 + seconds);
        }
    }
    // Digits beyond the range of a double make no angle.
    if (!std::isfinite(result)) {
        message = failureMessage(ParseFault::NotANumber);
        return kRejectedAngle;
    }
    return negate ? -result : result;
}

namespace {
// Rounds half up to n decimals of a second (n clamped to 0–15) before splitting, so 59.96 seconds
// at n = 1 carries into the next minute instead of printing 60.0. For 462236.7 at n = 1: a =
// 4622367, whole 462236, fraction 7, D = 128, M = 23, S = 56, so "128 23 56.7".
void dmsText(double seconds, std::string &text, int n, bool withSign) {
    if (n < 0)
        n = 0;
    if (n > 15)
        n = 15;
    // The sign comes from the input and the digits from its absolute value; without withSign a
    // negative angle is written with no minus.
    std::string sign = (withSign && seconds < 0) ? "-" : "";
    double scale = std::pow(10.0, n);
    double a = std::floor(seconds * scale + 0.5);
    double absA = std::fabs(a);
    char buf[128];
    // Below 9e15 the rounded count stays in the range where a double holds whole numbers exactly,
    // so the integer split is exact.
    if (!(absA < 9.0e15)) {
        // Beyond whole-number precision: no angle of the program comes here; write what it is.
        std::snprintf(buf, sizeof buf, "%.15g", seconds);
        text = buf;
        return;
    }
    long long A = static_cast<long long>(absA);
    long long P = 1;
    for (int i = 0; i < n; ++i)
        P *= 10;
    long long whole = A / P, fraction = A % P;
    long long D = whole / 3600, M = (whole - 3600 * D) / 60, S = whole - 3600 * D - 60 * M;
    if (n > 0)
        std::snprintf(buf, sizeof buf, "%lld %02lld %02lld.%0*lld", D, M, S, n, fraction);
    else
        std::snprintf(buf, sizeof buf, "%lld %02lld %02lld", D, M, S);
    text = sign + buf;
}
} // namespace

void SecondsToDMS(double seconds, std::string &text, int n) {
    dmsText(seconds, text, n, true);
}

std::string SecondsToDMS(double seconds, int n) {
    std::string s;
    SecondsToDMS(seconds, s, n);
    return s;
}

void 角度转换3(double JiaoDu, std::string &LBtext, int DPLong) {
    dmsText(JiaoDu, LBtext, DPLong, false);
}

// Runs of digits and points are split at any other character, including each byte of "°"; only the
// first three count and missing ones are 0. "128°23'56.7" gives 462236.7.
void LooseDMSToSeconds(std::string_view text, double &seconds) {
    std::string fields[3];
    int count = 0;
    std::string current;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '.') {
            current.push_back(c);
        } else if (!current.empty()) {
            if (count < 3)
                fields[count] = current;
            ++count;
            current.clear();
        }
    }
    if (!current.empty() && count < 3)
        fields[count] = current;
    auto leading = [](const std::string &f) {
        // The longest leading part that forms a number: "12.3.4" reads 12.3.
        size_t i = 0;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9')
            ++i;
        if (i < f.size() && f[i] == '.') {
            ++i;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9')
                ++i;
        }
        std::string s = f.substr(0, i);
        return (s.empty() || s == ".") ? 0.0 : std::strtod(s.c_str(), nullptr);
    };
    seconds = 3600.0 * leading(fields[0]) + 60.0 * leading(fields[1]) + leading(fields[2]);
    // Only a minus as the very first character negates; one after blanks is ignored.
    if (!text.empty() && text[0] == '-')
        seconds = -seconds;
}

// Rounds half up to n decimals; a result of "-0", from a small negative, becomes "0".
std::string RoundToStr(double value, int n) {
    double scale = std::pow(10.0, n);
    double v = std::floor(value * scale + 0.5) / scale;
    std::string s = legacy::shortestText15(v);
    if (s == "-0")
        s = "0";
    // Non-negative values get a leading blank where a negative one has its minus; the -0.0 case
    // passes v >= 0 and gets the blank too.
    return v >= 0 ? " " + s : s;
}

} // namespace gridvane
