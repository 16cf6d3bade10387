// gridvane-cli point, locate and convert.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "geodesy/angle_text.h"
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/text_file.h"
#include "tasks/batch_convert.h"
#include "tasks/point_sheets.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace gridvane::cli {

namespace {

// Help text for point. String-literal concatenation splices GRIDVANE_DEGREES_HELP in between the
// --window-rule and --format lines. beginCommand receives this text.
const char *const kPointHelp =
    "用法：gridvane-cli point 经度 纬度 [--style pair|new|old] [--scale-lines] [--blank-lines]\n"
    "                         [--large-scales] [--degrees] [--window-rule] [--format text|json]\n"
    "计算点所在的八种比例尺图号。经纬度可写作 \"116 12 37.251\"、116:12:37.251、\n"
    "1161237.251、116.1237251（DDD.MMSS），或 116.5d、116.5°、116°12′37.251″、116d12m37.251s、\n"
    "116度12分37.251秒，可加 N S E W（S、W 为负）；分、秒不能大于或等于 60；经度不超过 180°，\n"
    "纬度不超过 90°。\n"
    "  --style         pair 新、旧对比图号（默认），new 新图号，old 旧图号\n"
    "  --scale-lines   每个图号前加比例尺行\n"
    "  --blank-lines   标题和每个图号后加空行\n"
    "  --large-scales  其后再加 1：2000、1：1000、1：500 三行（只有新图号）\n"
    "  --window-rule   按窗口的规则：先把点取整到秒再定图幅（默认：点在图幅西、南边上或其东、北\n"
    "                  即属该图幅，按精确值）\n" GRIDVANE_DEGREES_HELP
    "  --format        text（默认）或 json\n";

// Help text for convert, covering three modes: numbers given as arguments, "-" to read standard
// input line by line, and --file for a whole file. GRIDVANE_ENCODING_HELP is appended by literal
// concatenation.
const char *const kConvertHelp =
    "用法：gridvane-cli convert [图号…] [--compare]\n"
    "       gridvane-cli convert -  [--compare] [--encoding utf-8|gbk]   从标准输入逐行读图号\n"
    "       gridvane-cli convert --file 文件 [--compare]\n"
    "新、旧图号互换，每行一个结果。\n"
    "  --compare  输出整理后的输入图号、一个 TAB 和结果\n"
    "  --file     批量换算图号文件，结果写到同一文件夹内以 New.txt 结尾的文件\n"
    GRIDVANE_ENCODING_HELP;

} // namespace

// Checks the arguments first and stops at the first bad option. It then finds every scale's sheet
// for one point and prints text or JSON. The exit code is kRejected when any scale gives "-1",
// even though the full result is still printed.
int runPoint(int argc, char **argv, int first) {
    Args args;
    // The first list holds the flags that take no value, and the second holds the options that do.
    // When beginCommand yields a code, the command ends with it; otherwise args holds the parsed
    // arguments.
    if (auto done = beginCommand(
            argc, argv, first, "point", kPointHelp,
            {"--scale-lines", "--blank-lines", "--large-scales", "--degrees", "--dms",
             "--window-rule"},
            {"--style", "--format"}, args))
        return *done;
    if (args.positional.size() != 2)
        return usageError("需要经度和纬度两个参数", "point");
    std::string style = args.value("--style").value_or("pair");
    SheetStyle sheetStyle;
    if (style == "pair")
        sheetStyle = SheetStyle::Pair;
    else if (style == "new")
        sheetStyle = SheetStyle::New;
    else if (style == "old")
        sheetStyle = SheetStyle::Old;
    else
        return usageError("--style 只能是 pair、new 或 old", "point");
    auto formatChoice = formatOption(args, {"text", "json"});
    if (!formatChoice)
        return usageError("--format 只能是 text 或 json", "point");
    const std::string format = *formatChoice;

    // Both angles are read before either is judged, so two bad angles give two messages.
    const bool degrees = args.has("--degrees");
    double lon, lat;
    // On a bad angle, readPosition has already written its messages, so only the exit code is left
    // to return.
    if (!readPosition(args.positional[0], args.positional[1], degrees, lon, lat))
        return kRejected;
    const std::optional<double> L = lon, B = lat;

    // A point on or east and north of a sheet's edges is in that sheet, from the exact value;
    // --window-rule gives the window's answer (the point rounded to whole seconds first).
    const EdgeRule rule = args.has("--window-rule") ? EdgeRule::Window : EdgeRule::Exact;
    // Fills newNumbers, oldNumbers and conversionMessages for the window's scales under the chosen
    // edge rule.
    PointSheets sheets = locatePoint(*L, *B, rule);
    // The large scales of the 2012 standard, after the window's eight.
    const bool large = args.has("--large-scales");
    std::vector<std::string> largeNumbers;
    // Runs only with --large-scales, for k from kScales + 1 to kAllScales. LocateSheet takes no
    // EdgeRule, so --window-rule does not change these numbers.
    for (int k = ScaleTable::kScales + 1; large && k <= ScaleTable::kAllScales; ++k)
        largeNumbers.push_back(LocateSheet(*L, *B, k));
    for (const Message &m : sheets.conversionMessages)
        printMessage(m);
    // "-1" marks a scale at which the point has no sheet; finding one in either list decides the
    // exit code.
    bool outside = false;
    for (const auto &n : sheets.newNumbers)
        outside = outside || n == "-1";
    for (const auto &n : largeNumbers)
        outside = outside || n == "-1";

    if (format == "text") {
        std::cout << text::toLf(pointResultText(sheets, sheetStyle, args.has("--scale-lines"),
                                                args.has("--blank-lines")));
        // Each large-scale number follows the window's block and honours the same --scale-lines
        // and --blank-lines flags. Its scale line uses the denominator of index kScales + 1 + i.
        for (size_t i = 0; i < largeNumbers.size(); ++i) {
            if (args.has("--scale-lines"))
                std::cout << "1："
                          << ScaleTable::denominatorText(ScaleTable::kScales + 1 +
                                                         static_cast<int>(i))
                          << '\n';
            std::cout << largeNumbers[i] << '\n';
            if (args.has("--blank-lines"))
                std::cout << '\n';
        }
    } else {
        // The JSON is built by hand as one object ending in a newline; the key names give L and B
        // as seconds.
        std::string out = "{\"lon_seconds\":" + jsonNumber(*L) +
                          ",\"lat_seconds\":" + jsonNumber(*B) + ",\"sheets\":[";
        // Reads index k - 1 of both newNumbers and oldNumbers for k = 1..kScales. The large scales
        // follow with "old" set to null.
        for (int k = 1; k <= ScaleTable::kScales; ++k) {
            if (k > 1)
                out += ",";
            out += "{\"denominator\":" + std::to_string(ScaleTable::denominator(k)) +
                   ",\"new\":" + jsonString(sheets.newNumbers[static_cast<size_t>(k - 1)]) +
                   ",\"old\":" + jsonString(sheets.oldNumbers[static_cast<size_t>(k - 1)]) + "}";
        }
        for (size_t i = 0; i < largeNumbers.size(); ++i)
            out += ",{\"denominator\":" +
                   std::to_string(
                       ScaleTable::denominator(ScaleTable::kScales + 1 + static_cast<int>(i))) +
                   ",\"new\":" + jsonString(largeNumbers[i]) + ",\"old\":null}";
        std::cout << out << "]}\n";
    }
    return outside ? kRejected : kOk;
}

// Works in one of two ways. With --file, SaveTHFile converts a whole file and its outcome picks
// the exit code. Otherwise each number from the arguments or standard input goes through
// convertOne, and the exit code is kRejected if any of them fails.
int runConvert(int argc, char **argv, int first) {
    Args args;
    if (auto done = beginCommand(argc, argv, first, "convert", kConvertHelp, {"--compare"},
                                 {"--file", "--encoding"}, args))
        return *done;
    std::optional<text::Encoding> encoding;
    if (auto err = encodingOption(args, encoding))
        return usageError(*err, "convert");
    const bool compare = args.has("--compare");

    // Sheet-number arguments are refused alongside --file, so a run uses only one source.
    if (auto path = args.value("--file")) {
        if (!args.positional.empty())
            return usageError("--file 与图号参数不能同时使用", "convert");
        BatchOptions options;
        options.comparison = compare;
        options.askTH = true;
        options.buildView = false;
        BatchResult res =
            SaveTHFile(*path, options, [](const Message &m) { printMessage(m); });
        std::optional<Message> closing;
        if (!res.closing.empty())
            closing = res.closing;
        // Done prints the closing text on standard output, and is kRejected if any line was
        // refused. An empty file or one with no numbers gives kRejected. NotFound and Failed give
        // kUsage.
        switch (res.outcome) {
        case BatchResult::Outcome::Done:
            std::cout << text::toLf(closing ? closing->text : std::string()) << '\n';
            return res.rejected > 0 ? kRejected : kOk;
        case BatchResult::Outcome::ZeroBytes:
        case BatchResult::Outcome::NoNumbers:
            if (closing)
                printMessage(*closing);
            return kRejected;
        case BatchResult::Outcome::NotFound:
        case BatchResult::Outcome::Failed:
            if (closing)
                printMessage(*closing);
            return kUsage;
        }
        // Reached only when outcome holds a value outside the listed cases.
        return kUsage;
    }

    bool rejected = false;
    std::string th, result;
    // Writes one output line for every number, failed or not, so the results stay line-for-line
    // with the input. A large-scale number has no old number: a malformed one reports its read
    // error, a well-formed one reports noOldNumberMessage, and both give "-1".
    auto convertOne = [&](std::string number, const std::string &prefix) {
        th = std::move(number);
        if (isLargeScaleNumber(th)) {
            SheetFields fields;
            if (auto msg = readLargeScaleNumber(th, fields))
                printMessage(*msg, prefix);
            else
                printMessage(noOldNumberMessage(), prefix);
            result = "-1";
            rejected = true;
        } else if (auto msg = ConvertTH(th, result)) {
            printMessage(*msg, prefix);
            rejected = true;
        }
        OutputBuffer &out = standardOutput();
        if (compare) {
            out.put(th);
            out.put('\t');
        }
        out.put(result);
        out.put('\n');
    };

    // A lone "-" means read standard input; "-" mixed with other arguments is taken as an ordinary
    // number.
    if (args.positional.size() == 1 && args.positional[0] == "-") {
        std::ios::sync_with_stdio(false);
        text::InputDecoder decoder(encoding);
        auto failed = forEachInputLine(
            stdin, "标准输入", rejected,
            [&](std::string_view line, long long lineNumber) {
                // Lines with no sheet number produce no output line and are not counted as
                // rejected.
                auto number = sheetNumberOfLine(line);
                if (number)
                    convertOne(*number, linePrefix(lineNumber));
            },
            &decoder);
        if (failed)
            return *failed;
    } else {
        if (args.positional.empty())
            return usageError("需要至少一个图号，或 -，或 --file", "convert");
        for (const auto &a : args.positional)
            convertOne(a, "");
    }
    // convertOne writes through the standardOutput buffer; this flush pushes out anything still
    // held in std::cout before returning.
    std::cout.flush();
    return rejected ? kRejected : kOk;
}

} // namespace gridvane::cli
