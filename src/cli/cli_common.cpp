/*
 * Shared command-line helpers that parse arguments into Args, read angles, positions, scales, EPSG
 * codes, ellipsoids, formats and encodings, and check input and output for failure. Each command
 * calls beginCommand first: it answers --help, parses options and records whether --dms or
 * --degrees was named, which the file-level state behind noticeTwoReadings then consults. Angles
 * are returned as seconds, or as -999 together with a Message. The reader helpers print their
 * messages to standard error and report only success or failure. Input and output failures become
 * kUsage.
 */
#include "cli/cli_common.h"

#include "geodesy/angle_text.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/gis_angles.h"
#include "numbering/scale_table.h"
#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/text_file.h"
#include "support/utf8.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace gridvane::cli {

std::optional<std::string> Args::value(const std::string &option) const {
    auto it = values.find(option);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

// Stops at the first problem and returns its text, so out may already be partly filled. A repeated
// valued option overwrites its earlier value.
std::optional<std::string> parseArgs(int argc, char **argv, int first,
                                     OptionNames flags,
                                     OptionNames valued, Args &out) {
    bool onlyPositional = false;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        // A dash followed by a digit or '.' is read as a negative number, not an option: "-12.5"
        // and "-.5" are positional, "-x" is an option, and a lone "-" is positional because it is
        // shorter than two characters.
        bool looksLikeOption = !onlyPositional && a.size() >= 2 && a[0] == '-' &&
                               !(a[1] >= '0' && a[1] <= '9') && a[1] != '.';
        // Only the first "--" ends option parsing. Any later "--" is kept as a positional
        // argument.
        if (a == "--" && !onlyPositional) {
            onlyPositional = true;
            continue;
        }
        if (!looksLikeOption) {
            out.positional.push_back(a);
            continue;
        }
        std::string name = a, inlineValue;
        bool hasInline = false;
        size_t eq = a.find('=');
        if (eq != std::string::npos) {
            name = a.substr(0, eq);
            inlineValue = a.substr(eq + 1);
            hasInline = true;
        }
        // A flag written with "=value" is accepted only if the same name is also a valued option;
        // otherwise it is rejected as unknown.
        if (namedIn(flags, name) && !hasInline) {
            out.flags.insert(name);
        } else if (namedIn(valued, name)) {
            if (hasInline) {
                out.values[name] = inlineValue;
            } else if (i + 1 < argc) {
                // The next argument is taken as the value even if it starts with a dash, so
                // "--format --x" sets the format to "--x".
                out.values[name] = argv[++i];
            } else {
                return "选项 " + name + " 缺少取值";
            }
        } else {
            return "未知选项：" + a;
        }
    }
    return std::nullopt;
}

std::string messageLine(const Message &msg, const std::string &prefix) {
    const std::string text = text::toLf(msg.text);
    return prefix + (msg.title.empty() ? text : msg.title + ": " + text) + '\n';
}

void printMessage(const Message &msg, const std::string &prefix) {
    pipeline::writeMessage(std::cerr, msg, prefix);
}

int usageError(const std::string &text, const std::string &command) {
    std::cerr << "gridvane-cli " << command << ": " << text << '\n'
              << "用法见 gridvane-cli " << command << " --help\n";
    return kUsage;
}

// A whole number smaller than 1e18 in magnitude is read as a denominator; anything else, including
// fractions, NaN and text, is looked up by name. The bound also keeps the cast to long long in
// range.
std::optional<int> scaleOfArgument(const std::string &text) {
    auto v = legacy::parseDecimal(text);
    if (!v || !(std::fabs(*v) < 1e18) || *v != std::floor(*v))
        return ScaleTable::indexOfName(text); // 1:50000, 1：5万 …, as the library reads them
    return ScaleTable::indexOfAnyDenominator(static_cast<long long>(*v));
}

std::optional<int> epsgArgument(std::string_view text) {
    // substr(0, 5) is clamped on shorter text, so "EPS" simply fails the comparison. "epsg:4326"
    // passes "4326" on to wholeNumber.
    if (!utf8::sameIgnoringAsciiCase(text.substr(0, 5), "EPSG:"))
        return std::nullopt;
    return legacy::wholeNumber(text.substr(5));
}

std::optional<std::vector<int>> scaleListOfArgument(const std::string &text) {
    std::vector<int> scales;
    if (utf8::sameIgnoringAsciiCase(text, "all")) {
        for (int k = 1; k <= ScaleTable::kScales; ++k)
            scales.push_back(k);
        return scales;
    }
    size_t start = 0;
    // Using <= lets an empty last piece through, so "a," and "" each yield an empty piece, which
    // must then pass scaleOfArgument. After the final piece, start is size + 1 and the loop ends.
    // Duplicates are kept, and one bad piece fails the whole list.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        auto k = scaleOfArgument(text.substr(start, comma - start));
        if (!k)
            return std::nullopt;
        scales.push_back(*k);
        start = comma + 1;
    }
    return scales;
}

namespace {
// Whether the command was told how plain numbers are meant (--dms or --degrees), and whether the
// notice of the two readings was given.
bool g_readingNamed = false;
bool g_noticeGiven = false;

// The notice, once a run, for a plain number that decimal degrees would read otherwise.
void noticeTwoReadings(std::string_view text, double windowSeconds) {
    // The notice is skipped when the reading was named or the notice has already been given. It is
    // also skipped when the text is not an exponent-free decimal, lies outside ±180, or gives the
    // same seconds under both readings.
    if (g_readingNamed || g_noticeGiven)
        return;
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string_view::npos)
        return;
    const std::string_view t = text.substr(b, e - b + 1);
    const auto asDegrees = legacy::parseDecimal(t, legacy::Exponent::Refused);
    if (!asDegrees || !(std::fabs(*asDegrees) <= 180.0) || *asDegrees * 3600.0 == windowSeconds)
        return;
    g_noticeGiven = true;
    std::cerr << "注意：" << t << " 按 DDD.MMSS 读作 " << SecondsToDMS(windowSeconds, 4)
              << "；若是十进制度，则为 " << SecondsToDMS(*asDegrees * 3600.0, 4)
              << "。用 --dms 或 --degrees 指明读法。\n";
}
} // namespace

// The order matters: blank text is checked first, then symbol forms, then (with degrees) a plain
// decimal, and only then the window's DDD.MMSS forms. As a result, symbols override --degrees.
// With degrees, "116.75" gives 116.75 × 3600 = 420300 seconds, while text with separators such as
// "116 45 30" fails parseDecimal and falls through to DMS.
double readAngle(std::string_view text, bool degrees, std::optional<Message> &message) {
    if ((message = blankAngleMessage(text)))
        return -999;
    // The symbol and suffix forms, in every input.
    if (hasAngleSymbols(text)) {
        if (auto v = readSymbolAngle(text, message))
            return *v;
        return -999;
    }
    if (degrees) {
        // A plain number is decimal degrees; degrees, minutes and seconds with separators keep
        // their meaning.
        size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
        std::string_view t = b == std::string_view::npos ? text : text.substr(b, e - b + 1);
        if (auto v = legacy::parseDecimal(t, legacy::Exponent::Refused)) {
            message.reset();
            return *v * 3600.0;
        }
    }
    // The window's forms, with minutes and seconds below 60 (the window takes 116.75 as 116°75′).
    if (auto over = minutesOrSecondsOver59(text)) {
        message = over;
        return -999;
    }
    const double seconds = DMSToSeconds(text, message);
    // The two-readings notice is considered only for a successful reading in DMS mode.
    if (!message && !degrees)
        noticeTwoReadings(text, seconds);
    return seconds;
}

// Both angles are read before anything is reported, so both messages print, longitude first. The
// range check through positionMessage runs only when both angles parsed. L and B are written even
// when the result is false.
bool readPosition(std::string_view lon, std::string_view lat, bool degrees, double &L, double &B,
                  const std::string &prefix) {
    std::optional<Message> mL, mB;
    L = readAngle(lon, degrees, mL);
    B = readAngle(lat, degrees, mB);
    if (mL)
        printMessage(*mL, prefix);
    if (mB)
        printMessage(*mB, prefix);
    if (mL || mB)
        return false;
    if (auto m = positionMessage(L, B)) {
        printMessage(*m, prefix);
        return false;
    }
    return true;
}

std::optional<double> angleArgument(const std::string &text, bool degrees) {
    std::optional<Message> msg;
    double v = readAngle(text, degrees, msg);
    if (msg) {
        printMessage(*msg);
        return std::nullopt;
    }
    return v;
}

// Any argument triggers help, including one after "--" or one meant as an option's value.
bool wantsHelp(int argc, char **argv, int first) {
    for (int i = first; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h")
            return true;
    return false;
}

// Returns an exit code when the command should stop now (help shown or usage error), or nullopt to
// continue.
std::optional<int> beginCommand(int argc, char **argv, int first, const char *command,
                                const char *help, OptionNames flags,
                                OptionNames valued, Args &args) {
    if (wantsHelp(argc, argv, first)) {
        std::cout << help;
        return kOk;
    }
    if (auto err = parseArgs(argc, argv, first, flags, valued, args))
        return usageError(*err, command);
    g_readingNamed = args.has("--dms") || args.has("--degrees");
    return std::nullopt;
}

// allowed must not be empty: its first entry is the default. The match is returned in the spelling
// from allowed, so "--format CSV" with {"text", "csv"} returns "csv".
std::optional<std::string> formatOption(const Args &args, const std::vector<std::string> &allowed) {
    std::string f = args.value("--format").value_or(allowed.front());
    for (const auto &a : allowed)
        if (utf8::sameIgnoringAsciiCase(f, a))
            return a;
    return std::nullopt;
}

// out is cleared first, so when the option is absent the result is nullopt with out empty, which
// leaves the encoding to the caller.
std::optional<std::string> encodingOption(const Args &args, std::optional<text::Encoding> &out) {
    out.reset();
    auto e = args.value("--encoding");
    if (!e)
        return std::nullopt;
    for (const char *name : {"utf-8", "utf8"})
        if (utf8::sameIgnoringAsciiCase(*e, name)) {
            out = text::Encoding::Utf8;
            return std::nullopt;
        }
    for (const char *name : {"gbk", "gb18030", "cp936"})
        if (utf8::sameIgnoringAsciiCase(*e, name)) {
            out = text::Encoding::Gbk;
            return std::nullopt;
        }
    return "--encoding 只能是 utf-8 或 gbk：" + *e;
}

namespace {
std::string failure(int err, const std::string &name) {
    // An errno of 0 is replaced by EIO, so a failure that left no error code still produces a
    // message.
    return text::ioFailure(text::ioErrorFromErrno(err == 0 ? EIO : err, name)).text;
}
} // namespace

std::optional<int>
forEachInputLine(std::FILE *file, const std::string &name, bool &rejected,
                 const std::function<void(std::string_view line, long long lineNumber)> &onLine,
                 text::InputDecoder *decoder, std::string_view prefix,
                 const std::function<bool()> &stopped) {
    // Output goes through the buffered standardOutput and messages go to std::cerr. When
    // forEachLine reports false, the result is a usage exit code.
    if (!pipeline::forEachLine(file, name, {standardOutput(), std::cerr}, rejected, onLine,
                               decoder, prefix, stopped))
        return kUsage;
    return std::nullopt;
}

std::optional<int> forEachInputBlock(std::FILE *file, const std::string &name, bool &rejected,
                                     const BlockLineWork &onLine, text::InputDecoder *decoder) {
    if (!pipeline::forEachBlock(file, name, {standardOutput(), std::cerr}, rejected, onLine,
                                decoder))
        return kUsage;
    return std::nullopt;
}

// std::cout, the buffered writer and the C stdout stream are each flushed and checked, so a
// failure in any of them is caught. The reported error comes from the buffered writer if it
// failed, otherwise from errno.
std::optional<int> standardOutputFailed() {
    std::cout.flush();
    const bool buffered = standardOutput().flush();
    bool failed = !buffered || !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed)
        return std::nullopt;
    std::cerr << failure(!buffered ? standardOutput().error() : errno, "标准输出") << '\n';
    return kUsage;
}

std::optional<std::string> chooseEllipsoid(const Args &args, int defaultPosition,
                                           EllipsoidChoice &out) {
    int position = defaultPosition;
    if (auto e = args.value("--ellipsoid")) {
        auto found = EllipsoidTable::findAny(*e);
        if (!found)
            return "没有这个椭球：" + *e + "（用 gridvane-cli ellipsoids 查看）";
        position = *found;
    }
    const EllipsoidEntry &entry = EllipsoidTable::at(position);
    out.name = EllipsoidTable::properName(position);
    bool haveA = false, haveF = false;
    // A user-defined table entry supplies no values, so it passes only when both --axis and
    // --flattening are given.
    if (!entry.userDefined) {
        EllipsoidTable::valuesAsShown(entry, out.a, out.f);
        haveA = haveF = true;
    }
    bool custom = false;
    if (auto a = args.value("--axis")) {
        auto v = EllipsoidTable::readValue(*a);
        if (!v)
            return "--axis 应为数字：" + *a;
        // Negated comparisons also reject NaN, since every comparison with NaN is false. The same
        // holds for the flattening range [0, 1).
        if (!(*v > 0))
            return "--axis 应为正数（米）：" + *a;
        out.a = *v;
        haveA = custom = true;
    }
    if (auto f = args.value("--flattening")) {
        auto v = EllipsoidTable::readValue(*f);
        if (!v)
            return "--flattening 应为数字：" + *f;
        if (!(*v >= 0 && *v < 1))
            return "--flattening 应不小于 0 且小于 1：" + *f;
        out.f = *v;
        haveF = custom = true;
    }
    if (!haveA || !haveF)
        return "自定义椭球需要 --axis 和 --flattening";
    // Custom values without --ellipsoid take the user-defined entry's name. With --ellipsoid
    // given, the chosen name is kept even when values are overridden.
    if (custom && !args.value("--ellipsoid"))
        out.name = EllipsoidTable::at(EllipsoidTable::kUserDefined).name;
    return std::nullopt;
}

} // namespace gridvane::cli
