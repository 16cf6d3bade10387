#include "geodesy/gis_angles.h"

#include "support/legacy_numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gridvane {

namespace {

Message angleMessage(const std::string &text) {
    return Message{text, "提示", MessageIcon::Exclamation, MessageButtons::Ok};
}

Message fieldOver59(const char *field, std::string_view text) {
    return angleMessage(std::string("角度的") + field + "不能大于或等于 60：" + std::string(text));
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && blank(t.back()))
        t.remove_suffix(1);
    return t;
}

// The position of the first blank, TAB or colon, or npos.
size_t separatorIn(std::string_view t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (blank(t[i]) || t[i] == ':')
            return i;
    return std::string_view::npos;
}

// A leading number (digits with an optional point and fraction); its length, or 0.
size_t numberLength(std::string_view t) {
    size_t i = 0, digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    return digits ? i : 0;
}

// One of the symbols at the front of t; its length, or 0.
size_t symbolAt(std::string_view t, std::initializer_list<std::string_view> symbols) {
    for (std::string_view s : symbols)
        if (t.substr(0, s.size()) == s)
            return s.size();
    return 0;
}

// +1 for N and E, -1 for S and W, 0 for anything else.
int hemisphereSign(char c) {
    return c == 'N' || c == 'E' ? 1 : c == 'S' || c == 'W' ? -1 : 0;
}

// Whether the text ends in a symbol after which a hemisphere letter may stand.
bool endsInSymbol(std::string_view t) {
    if (!t.empty() && (t.back() == '\'' || t.back() == '"'))
        return true;
    for (std::string_view s : {"°", "′", "″", "度", "分", "秒"})
        if (t.size() >= s.size() && t.substr(t.size() - s.size()) == s)
            return true;
    return false;
}

} // namespace

std::optional<Message> blankAngleMessage(std::string_view text) {
    if (!trimmed(text).empty())
        return std::nullopt;
    return angleMessage("角度为空");
}

std::optional<Message> positionMessage(double L, double B) {
    if (!(std::fabs(L) <= 180.0 * 3600.0))
        return angleMessage("经度超出 -180° 到 180° 的范围");
    if (!(std::fabs(B) <= 90.0 * 3600.0))
        return angleMessage("纬度超出 -90° 到 90° 的范围");
    return std::nullopt;
}

bool hasAngleSymbols(std::string_view text) {
    const std::string_view t = trimmed(text);
    if (t.size() >= 2 && hemisphereSign(t[0]) != 0 && t[1] >= '0' && t[1] <= '9')
        return true;
    // One pass: ° ′ ″ 度 分 秒 are the only non-ASCII characters looked for (any other is no
    // angle form at all and is left to the window's reader to refuse).
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"')
            return true;
        if (static_cast<unsigned char>(c) >= 0x80) {
            for (std::string_view s : {"°", "′", "″", "度", "分", "秒"})
                if (text.substr(i, s.size()) == s)
                    return true;
        } else if ((c == 'd' || c == 'm' || c == 's' || c == 'D') && i > 0 && text[i - 1] >= '0' &&
                   text[i - 1] <= '9') {
            return true;
        }
    }
    return false;
}

std::optional<double> readSymbolAngle(std::string_view text, std::optional<Message> &message) {
    message.reset();
    std::string_view t = trimmed(text);
    double sign = 1;
    // A hemisphere letter in front, or behind the last symbol, instead of a sign.
    int hemisphere = 0;
    if (t.size() >= 2 && hemisphereSign(t[0]) != 0 && t[1] >= '0' && t[1] <= '9') {
        hemisphere = hemisphereSign(t[0]);
        t.remove_prefix(1);
    } else if (t.size() >= 2 && hemisphereSign(t.back()) != 0 &&
               endsInSymbol(trimmed(t.substr(0, t.size() - 1)))) {
        hemisphere = hemisphereSign(t.back());
        t = trimmed(t.substr(0, t.size() - 1));
    }
    if (hemisphere != 0)
        sign = hemisphere;
    else if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        sign = t[0] == '-' ? -1 : 1;
        t.remove_prefix(1);
    }
    // Degrees, then optionally minutes and seconds, each a number and its symbol.
    double parts[3] = {0, 0, 0};
    static const std::initializer_list<std::string_view> kSymbols[3] = {
        {"°", "度", "d", "D"}, {"′", "'", "分", "m", "M"}, {"″", "\"", "''", "秒", "s", "S"}};
    int part = 0;
    while (!t.empty() && part < 3) {
        t = trimmed(t);
        const size_t n = numberLength(t);
        if (n == 0)
            break;
        const size_t s = symbolAt(t.substr(n), kSymbols[part]);
        const auto v = legacy::parseDecimal(t.substr(0, n), legacy::Exponent::Refused);
        if (s == 0 || !v)
            break; // no symbol, or a number beyond the doubles
        parts[part] = *v;
        t.remove_prefix(n + s);
        ++part;
    }
    if (part == 0 || !trimmed(t).empty()) {
        message = angleMessage("不能识别的角度：" + std::string(text) +
                               "（可写作 116.5d、116.5°、116°12′37.251″、116d12m37.251s、"
                               "116度12分37.251秒，或加 N S E W）");
        return std::nullopt;
    }
    if (part >= 2 && parts[1] >= 60) {
        message = fieldOver59("分", text);
        return std::nullopt;
    }
    if (part >= 3 && parts[2] >= 60) {
        message = fieldOver59("秒", text);
        return std::nullopt;
    }
    return sign * (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]);
}

std::optional<Message> minutesOrSecondsOver59(std::string_view text) {
    // Only the whole part of a field matters: 59.999 is below 60, 60.0 is not.
    auto wholePart = [](std::string_view field, long long &value) {
        field = trimmed(field);
        if (field.empty())
            return false;
        if (field[0] == '+' || field[0] == '-')
            field.remove_prefix(1);
        value = 0;
        size_t i = 0;
        for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
            value = std::min(value * 10 + (field[i] - '0'), 1000000LL);
        return i > 0;
    };
    std::string_view t = trimmed(text);
    if (!t.empty() && t[0] == '-')
        t.remove_prefix(1);
    // Separated fields: degrees, minutes, seconds.
    size_t a = separatorIn(t);
    if (a != std::string_view::npos) {
        std::string_view rest = t.substr(a + 1);
        size_t b = separatorIn(rest);
        if (b == std::string_view::npos)
            return std::nullopt;
        long long v;
        if (wholePart(rest.substr(0, b), v) && v >= 60)
            return fieldOver59("分", text);
        if (wholePart(rest.substr(b + 1), v) && v >= 60)
            return fieldOver59("秒", text);
        return std::nullopt;
    }
    // One number: DDD.MMSS below 360, DDDMMSS.s above.
    const size_t point = t.find('.');
    std::string_view whole = t.substr(0, point), fraction;
    if (point != std::string_view::npos)
        fraction = t.substr(point + 1);
    for (char c : whole)
        if (c < '0' || c > '9')
            return std::nullopt;
    for (char c : fraction)
        if (c < '0' || c > '9')
            return std::nullopt;
    long long degrees = 0;
    wholePart(whole, degrees);
    auto two = [](std::string_view d, size_t at) {
        int v = 0;
        for (size_t i = at; i < at + 2; ++i)
            v = v * 10 + (i < d.size() ? d[i] - '0' : 0);
        return v;
    };
    if (degrees < 360) {
        if (two(fraction, 0) >= 60)
            return fieldOver59("分", text);
        if (two(fraction, 2) >= 60)
            return fieldOver59("秒", text);
    } else {
        size_t nz = whole.find_first_not_of('0');
        std::string_view digits = nz == std::string_view::npos ? whole : whole.substr(nz);
        if (digits.size() >= 5) {
            if (two(digits, digits.size() - 4) >= 60)
                return fieldOver59("分", text);
            if (two(digits, digits.size() - 2) >= 60)
                return fieldOver59("秒", text);
        }
    }
    return std::nullopt;
}

} // namespace gridvane
