// gridvane-cli params, project and ellipsoids.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "formats/parameter_json.h"
#include "formats/records.h"
#include "geodesy/angle_text.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/gauss_krueger.h"
#include "geodesy/gauss_krueger_crs.h"
#include "geodesy/gis_angles.h"
#include "geodesy/sheet_geometry.h"
#include "numbering/sheet_reader.h"
#include "support/legacy_numbers.h"
#include "support/text_file.h"
#include "tasks/sheet_parameters.h"

#include <charconv>
#include <iostream>

namespace gridvane::cli {

namespace {

const char *const kParamsHelp =
    "用法：gridvane-cli params 图号 [--ellipsoid 序号|名称] [--axis 长半轴 --flattening 扁率]\n"
    "                          [--old] [--format text|json]\n"
    "计算图幅参数：四角经纬度和高斯坐标、中央子午线、带号、子午线收敛角、实地面积和图上边长。\n"
    "默认椭球为 1954年北京坐标系。\n"
    "  --ellipsoid   椭球序号（0..18）或名称，见 gridvane-cli ellipsoids\n"
    "  --axis        长半轴（米）；--flattening 扁率，如 3.35281317789691E-03\n"
    "  --old         报告中显示旧图号\n"
    "  --format      text（默认，与计算结果相同）或 json（全部数值为双精度）\n";

const char *const kProjectHelp =
    "用法：gridvane-cli project 经度 纬度 [选项]\n"
    "       gridvane-cli project --inverse X Y [选项]\n"
    "       gridvane-cli project - [--inverse] [选项]     从标准输入逐行读坐标\n"
    "高斯-克吕格投影正算（经纬度 → x、y、子午线收敛角）或反算（x、y → 经纬度、子午线收敛角）。\n"
    "y 含 500 公里东移，不含带号。输出“x y 收敛角”（米、米、秒）或“经度 纬度 收敛角”（秒）。\n"
    "反算时东坐标可带带号（39432122.650 为第 39 带），未给 --zone 时即按此带计算；未给\n"
    "--zone-width 时带号 13-23 为 6° 带，25-45 为 3° 带。标准输入的\n"
    "每行可为“编号 经度 纬度”（或“编号 X Y”），结果前加编号和 TAB。\n"
    "  --ellipsoid        椭球序号或名称（默认 1954年北京坐标系），也可写 CGCS2000、GRS80、WGS84、\n"
    "                     Beijing1954、Xian1980、EPSG:4490、EPSG:4214、EPSG:4610、EPSG:4326；\n"
    "                     --axis、--flattening 自定义\n"
    "  --zone-width       6（默认）、3 或 0\n"
    "  --zone             带号；正算缺省时按经度取带\n"
    "  --central-meridian 中央子午线（角度），代替带宽和带号\n"
    "  --degrees          不带分隔符的数为十进制度；反算的 text 输出经纬度为十进制度\n"
    "  --dms              不带分隔符的数按窗口的 DDD.MMSS 格式读（默认如此；指明后不再提示）\n"
    "  --format           text（默认）或 json\n";

const char *const kEllipsoidsHelp = "用法：gridvane-cli ellipsoids\n"
                                    "列出椭球：序号、名称、长半轴、扁率，以 TAB 分隔。\n";

} // namespace

int runParams(int argc, char **argv, int first) {
    Args args;
    if (auto done = beginCommand(argc, argv, first, "params", kParamsHelp, {"--old"},
                                 {"--ellipsoid", "--axis", "--flattening", "--format"}, args))
        return *done;
    if (args.positional.size() != 1)
        return usageError("需要一个图号", "params");
    auto formatChoice = formatOption(args, {"text", "json"});
    if (!formatChoice)
        return usageError("--format 只能是 text 或 json", "params");
    const std::string format = *formatChoice;
    EllipsoidChoice ell;
    // Without --ellipsoid, --axis or --flattening, the Beijing 1954 ellipsoid is used; an option
    // that names no ellipsoid is a usage error.
    if (auto err = chooseEllipsoid(args, EllipsoidTable::kBeijing1954, ell))
        return usageError(*err, "params");

    SheetGeometry g;
    // Refused before computing: a large-scale number has no old form for the report to show.
    if (args.has("--old") && isLargeScaleNumber(args.positional[0]))
        return usageError(noOldNumberMessage().text, "params");
    // The second argument is true when --old is absent. A rejected sheet number is exit code
    // kRejected (1), not a usage error.
    if (auto msg = computeSheetParameters(args.positional[0], !args.has("--old"), ell.name, ell.a,
                                          ell.f, g, true)) {
        printMessage(*msg);
        return kRejected;
    }
    if (format == "text") {
        // toLf turns the report's line ends into LF for the terminal.
        std::cout << text::toLf(parameterReport(g));
        return kOk;
    }
    std::cout << formats::parameterJson(g) << '\n';
    return kOk;
}

int runProject(int argc, char **argv, int first) {
    Args args;
    if (auto done =
            beginCommand(argc, argv, first, "project", kProjectHelp,
                         {"--inverse", "--degrees", "--dms"},
                         {"--ellipsoid", "--axis", "--flattening", "--zone-width", "--zone",
                          "--central-meridian", "--format"},
                         args))
        return *done;
    const bool inverse = args.has("--inverse");
    // Angles read, and with --inverse written, as decimal degrees.
    const bool degrees = args.has("--degrees");
    auto formatChoice = formatOption(args, {"text", "json"});
    if (!formatChoice)
        return usageError("--format 只能是 text 或 json", "project");
    const std::string format = *formatChoice;
    EllipsoidChoice ell;
    if (auto err = chooseEllipsoid(args, EllipsoidTable::kBeijing1954, ell))
        return usageError(*err, "project");

    // Zone 0 means no zone was chosen; the help says the forward projection then takes the zone
    // from the longitude.
    int zoneWidth = 6, zoneNumber = 0;
    double L0 = 0;
    if (auto w = args.value("--zone-width")) {
        auto v = legacy::wholeNumber(*w);
        if (!v || (*v != 6 && *v != 3 && *v != 0))
            return usageError("--zone-width 只能是 6、3 或 0", "project");
        zoneWidth = *v;
    }
    if (auto z = args.value("--zone")) {
        auto v = legacy::wholeNumber(*z);
        // 120 is the number of 3° zones, the most any width has.
        if (!v || *v < 0 || *v > 120)
            return usageError("--zone 应为 0..120 的整数", "project");
        zoneNumber = *v;
    }
    // A central meridian replaces width and zone: both are zeroed so that only L0 decides. It is
    // read with the same --degrees setting as the points.
    if (auto cm = args.value("--central-meridian")) {
        if (args.value("--zone"))
            return usageError("--central-meridian 与 --zone 不能同时使用", "project");
        // angleArgument has already printed the reader's message, so only the exit code is left to
        // return.
        auto v = angleArgument(*cm, degrees);
        if (!v)
            return kUsage;
        L0 = *v;
        zoneWidth = 0;
        zoneNumber = 0;
    }
    // These presence flags are read by zoneOfEasting on every point, including each standard-input
    // line.
    const bool zoneGiven = args.value("--zone").has_value();
    const bool widthGiven = args.value("--zone-width").has_value();
    const bool meridianGiven = args.value("--central-meridian").has_value();
    // An inverse point's zone: --zone, or the number surveyors write in front of the easting
    // (39432122.650 is zone 39); the easting is then taken without it. Returns the error text.
    auto zoneOfEasting = [&](std::string_view text, double &y, int &zone,
                             int &width) -> std::optional<std::string> {
        // The option values come back unchanged when the easting has no zone prefix.
        zone = zoneNumber;
        width = zoneWidth;
        // The raw text is split rather than y, so the zone digits are taken exactly as written;
        // split->y is the easting without them.
        const auto split = splitZonedEasting(text);
        if (!split) {
            // An inverse point without a prefix can only be placed by --zone or
            // --central-meridian.
            if (!zoneGiven && !meridianGiven)
                return std::string("反算需要 --zone 或 --central-meridian，或在东坐标前写带号");
            return std::nullopt;
        }
        if (meridianGiven)
            return "东坐标带有带号 " + std::to_string(split->zone) + "，不能与 --central-meridian 同用";
        if (zoneGiven && split->zone != zoneNumber)
            return "东坐标的带号 " + std::to_string(split->zone) + " 与 --zone " +
                   std::to_string(zoneNumber) + " 不符";
        // An explicit --zone-width wins; otherwise the prefix decides, e.g. 39 gives a 3° zone
        // (25-45) and 17 a 6° zone (13-23).
        if (!widthGiven) {
            // China's zones tell their width by their numbers: 6° zones 13-23, 3° zones 25-45.
            width = chinaZoneWidth(split->zone);
            if (width == 0)
                return "东坐标 " + jsonNumber(y) + " 的带号 " + std::to_string(split->zone) +
                       " 不是中国的 6° 带（13-23）或 3° 带（25-45），请用 --zone-width 指明带宽";
        }
        // 120 zones of 3°, 60 of 6°; width 0 is refused because a zone number has no meaning
        // without a width. With --zone-width 3, prefix 121 is refused.
        const int zones = width == 3 ? 120 : 60;
        if (width == 0 || split->zone < 1 || split->zone > zones)
            return "东坐标 " + jsonNumber(y) + " 不在任何 " + std::to_string(width) +
                   "° 带内（带号 " + std::to_string(split->zone) + "）";
        // zone and y change only when every check has passed.
        zone = split->zone;
        y = split->y;
        return std::nullopt;
    };

    // Built once from the chosen axis and flattening and shared by every point, including every
    // standard-input line.
    GaussKruegerProjection projection(ell.a, ell.f);
    // One point: forward or inverse, with the central meridian chosen as the routine chooses it.
    auto compute = [&](double u, double v, int zone, int width, double &r1, double &r2, double &g,
                       double &cm) {
        // Outputs are zeroed first so nothing undefined is ever written out.
        r1 = r2 = g = 0;
        // cm is returned as well, for the JSON field central_meridian_seconds.
        cm = centralMeridian(u, L0, inverse, width, zone);
        if (inverse)
            projection.inverse(u, v, cm, r1, r2, g);
        else
            projection.forward(u, v, cm, r1, r2, g);
    };

    // "-" alone means lines from standard input, one point per line.
    if (args.positional.size() == 1 && args.positional[0] == "-") {
        // One line's result, or "-1" and the message why not.
        auto projectLine = [&](std::string_view raw, long long lineNumber, std::string &out,
                               std::string &err) {
            // "U V", or "ID U V" as locate reads lines: the ID and a TAB lead the result.
            std::string_view fields[4];
            // Up to four fields are kept, enough to tell a line with too many fields from a good
            // one; any count other than 2 or 3 is refused.
            const size_t count = formats::splitFields(raw, fields, 4);
            // A blank line writes nothing and does not count as rejected.
            if (count == 0)
                return true;
            // The ID is echoed before anything is checked, so a rejected line's "-1" still follows
            // its ID and TAB.
            if (count == 3) {
                out.append(fields[0]);
                out.push_back('\t');
            }
            const std::string_view first = fields[count == 3 ? 1 : 0];
            const std::string_view second = fields[count == 3 ? 2 : 1];
            double u = 0, v = 0;
            int zone = zoneNumber, width = zoneWidth;
            bool ok = count == 2 || count == 3;
            if (!ok) {
                err += linePrefix(lineNumber) +
                       (inverse ? "应为“X Y”或“编号 X Y”" : "应为“经度 纬度”或“编号 经度 纬度”") +
                       '\n';
            } else if (inverse) {
                // Both fields must parse as decimals first; zoneOfEasting then reads the second
                // field's text again for a zone prefix.
                auto a = legacy::parseDecimal(first), b = legacy::parseDecimal(second);
                ok = a && b;
                if (ok) {
                    u = *a;
                    v = *b;
                    if (auto e = zoneOfEasting(second, v, zone, width)) {
                        err += linePrefix(lineNumber) + *e + '\n';
                        ok = false;
                    }
                } else {
                    err += linePrefix(lineNumber) + "X、Y 应为数字\n";
                }
            } else {
                std::optional<Message> m1, m2;
                u = readAngle(first, degrees, m1);
                v = readAngle(second, degrees, m2);
                // The position range check runs only when both angles were read, so a point never
                // gets two messages for one bad angle.
                if (!m1 && !m2)
                    m1 = positionMessage(u, v);
                if (m1)
                    err += messageLine(*m1, linePrefix(lineNumber));
                if (m2)
                    err += messageLine(*m2, linePrefix(lineNumber));
                ok = !m1 && !m2;
            }
            // "-1" keeps output lines one-to-one with input lines; false marks the run as
            // rejected.
            if (!ok) {
                out += "-1\n";
                return false;
            }
            double r1, r2, g, cm;
            compute(u, v, zone, width, r1, r2, g, cm);
            // Only longitude and latitude turn into degrees (seconds / 3600); the convergence g
            // stays in seconds.
            if (inverse && degrees) {
                r1 /= 3600.0;
                r2 /= 3600.0;
            }
            // Full precision in the shortest form that reads back as the same double.
            char buf[32];
            const double values[3] = {r1, r2, g};
            for (int i = 0; i < 3; ++i) {
                // to_chars without a precision writes the shortest text that reads back as the
                // same double; 32 characters hold any such text.
                auto r = std::to_chars(buf, buf + sizeof buf, values[i]);
                out.append(buf, static_cast<size_t>(r.ptr - buf));
                out.push_back(i < 2 ? ' ' : '\n');
            }
            return true;
        };
        bool rejected = false;
        // A read failure ends with kUsage (already reported); otherwise any rejected line makes
        // the exit code kRejected.
        if (auto failed = forEachInputBlock(stdin, "标准输入", rejected, projectLine))
            return *failed;
        return rejected ? kRejected : kOk;
    }

    if (args.positional.size() != 2)
        return usageError(inverse ? "需要 X 和 Y 两个参数" : "需要经度和纬度两个参数", "project");
    double u, v;
    int zone = zoneNumber, width = zoneWidth;
    if (inverse) {
        auto a = legacy::parseDecimal(args.positional[0]);
        auto b = legacy::parseDecimal(args.positional[1]);
        if (!a || !b)
            return usageError("X、Y 应为数字", "project");
        u = *a;
        v = *b;
        // The same zone trouble that only rejects one line when reading standard input is a usage
        // error (exit 2) here.
        if (auto e = zoneOfEasting(args.positional[1], v, zone, width))
            return usageError(*e, "project");
    } else if (!readPosition(args.positional[0], args.positional[1], degrees, u, v)) {
        return kRejected;
    }
    double r1, r2, g, cm;
    compute(u, v, zone, width, r1, r2, g, cm);
    if (format == "text") {
        // Only the text output follows --degrees; the JSON below always gives seconds.
        const double scale = inverse && degrees ? 3600.0 : 1.0;
        std::cout << jsonNumber(r1 / scale) << ' ' << jsonNumber(r2 / scale) << ' ' << jsonNumber(g)
                  << '\n';
    } else if (inverse) {
        std::cout << "{\"lon_seconds\":" << jsonNumber(r1) << ",\"lat_seconds\":" << jsonNumber(r2)
                  << ",\"convergence_seconds\":" << jsonNumber(g)
                  << ",\"central_meridian_seconds\":" << jsonNumber(cm) << "}\n";
    } else {
        std::cout << "{\"x\":" << jsonNumber(r1) << ",\"y\":" << jsonNumber(r2)
                  << ",\"convergence_seconds\":" << jsonNumber(g)
                  << ",\"central_meridian_seconds\":" << jsonNumber(cm) << "}\n";
    }
    return kOk;
}

// No beginCommand here: the command has no options, so any argument other than --help or -h is
// refused.
int runEllipsoids(int argc, char **argv, int first) {
    if (wantsHelp(argc, argv, first)) {
        std::cout << kEllipsoidsHelp;
        return kOk;
    }
    if (argc > first)
        return usageError("不需要参数", "ellipsoids");
    // Every table entry is listed. User-defined entries leave the axis and flattening columns
    // empty but keep all four TAB-separated columns.
    for (int i = 0; i < EllipsoidTable::kCount; ++i) {
        const EllipsoidEntry &e = EllipsoidTable::at(i);
        std::cout << i << '\t' << e.name << '\t'
                  << (e.userDefined ? "" : EllipsoidTable::axisText(e.a)) << '\t'
                  << (e.userDefined ? "" : EllipsoidTable::flatteningText(e.flattening())) << '\n';
    }
    return kOk;
}

} // namespace gridvane::cli
