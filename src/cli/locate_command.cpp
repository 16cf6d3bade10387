// gridvane-cli locate: the sheets of many points, from lines, CSV or GeoJSON, into text, CSV or
// GeoJSON, streamed in constant memory.
#include "cli/commands.h"
#include "cli/locate.h"
#include "formats/geojson.h"
#include "formats/json_text.h"
#include "formats/index_columns.h"
#include "geodesy/gis_angles.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/legacy_numbers.h"
#include "support/line_output.h"
#include "support/platform.h"
#include "support/utf8.h"

#ifdef GRIDVANE_HAVE_GDAL
#include "gis/gis_output.h"
#endif

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <vector>

namespace gridvane::cli {

namespace {

// The %s is replaced in runLocate by the list of coordinate systems, and the gpkg and shp parts
// are present only in builds with GDAL.
const char *const kLocateHelp =
    "用法：gridvane-cli locate --scale 分母[,分母…]|all [--old | --numbers new,old] [--degrees]\n"
    "                          [--dms] [--window-rule] [--input-format lines|csv|geojson|dat]\n"
    "                          [--delimiter 字符] [--lon 列名 --lat 列名] [--s-crs EPSG:代码]\n"
    "                          [--encoding utf-8|gbk] [--format text|csv|geojson"
#ifdef GRIDVANE_HAVE_GDAL
    "|gpkg|shp"
#endif
    "]\n"
    "                          [--columns long|short] [--crs EPSG:…] [--bom] [-o 文件] [文件|-]\n"
    "批量计算点所在图号。lines 每行为“经度 纬度”或“编号 经度 纬度”，以空格、TAB 或逗号分隔，\n"
    "经纬度写作 1161237.251、116.1237251（DDD.MMSS）、116:12:37.251，或 116.5d、116.5°、\n"
    "116°12′37.251″、116度12分37.251秒，可加 N S E W。csv 为 RFC 4180，有标题行，经纬度列按名称\n"
    "（lon lng long longitude x 经度 / lat latitude y 纬度）或 --lon、--lat 找，或取 wkt 列的\n"
    "POINT (经度 纬度)（POINT Z、POINT M 亦可）；geojson 为点的 FeatureCollection；csv 和 geojson\n"
    "中的数为十进制度（--dms 为窗口的格式）。文件名以 .csv、.geojson、.json 结尾时自动选格式；\n"
    "其他文件和标准输入以 { 开头为 geojson，首行含已知列名为 csv，否则为 lines。不能读的记录保留\n"
    "其位置（text 为 -1，csv 为空，geojson 为 null），并在标准错误上说明。空白的经纬度、超出\n"
    "±180° 的经度和超出 ±90° 的纬度都不能读。点在图幅西、南边上或其东、北即属该图幅（按精确值）。\n"
    "  --scale         比例尺分母，可用逗号列出多个：" GRIDVANE_SCALE_LIST "；\n"
    "                  all 为 1000000 至 5000 八种\n"
    "  --old           输出旧图号（同 --numbers old；1：2000、1：1000、1：500 没有旧图号）\n"
    "  --numbers       new、old 或 new,old（新、旧图号各一列）\n"
    "  --degrees       lines 中不带分隔符的数为十进制度（116.5 为 116°30′）\n"
    "  --dms           不带分隔符的数按窗口的格式读（DDD.MMSS 等）\n"
    "  --window-rule   按窗口的规则：先把点取整到秒再定图幅\n"
    "  --input-format  lines、csv、geojson 或 dat（测绘软件的坐标文件：每行“点名,编码,Y,X,H”，\n"
    "                  东坐标 Y 在前、北坐标 X 在后，无标题行；需 --s-crs）\n"
    "  --delimiter     csv 的分隔符（默认逗号）\n"
    "  --lon、--lat    csv 的经度列、纬度列名\n"
    "  --s-crs         输入为高斯-克吕格坐标（米），换算为同一大地坐标系的经纬度：csv 的\n"
    "                  x/X/北坐标 列为北坐标、y/Y/东坐标 列为东坐标；lines 每行“X Y”（北、东）；\n"
    "                  geojson 的坐标为 [东, 北]。代码：\n"
    "%s\n" GRIDVANE_ENCODING_HELP
    "  --format        text（默认，每个比例尺一列，以 TAB 分隔）、csv（输入各列后加图号列）或\n"
    "                  geojson（输入各要素加图号属性）；geojson 输入、csv 输出时，列为各要素属性\n"
    "                  之并、lon、lat，再加图号列"
#ifdef GRIDVANE_HAVE_GDAL
    "；gpkg（GeoPackage）或 shp（Shapefile，\n"
    "                  图号列用短列名）为点图层，须用 -o，坐标系为 EPSG:4490（--s-crs 时为其大地\n"
    "                  坐标系，或 --crs 指明）"
#endif
    "\n"
    "  --columns       图号列名：long（默认，新图号 sheet_50000，旧图号 old_50000）\n"
    "                  或 short（S50000、O50000，Shapefile 的 10 个字符内不重名）\n"
    "  --crs           geojson 输出写明坐标系（gpkg、shp 的坐标系）：EPSG:4490 EPSG:4214\n"
    "                  EPSG:4610 EPSG:4326\n"
    "  --bom           csv 输出前加 UTF-8 标记（供 Excel 打开）\n"
    "  -o              写到文件（text 为 GBK、CR LF，csv 和 geojson 为 UTF-8）\n";

// The column names: the library's, sheet_50000 and old_50000, or S50000 and O50000.
std::string columnName(int k, bool old, bool shortNames) {
    return formats::numberColumnName(ScaleTable::denominator(k), old, shortNames);
}

// Compares ASCII without regard to case, so data.CSV counts as .csv; a name shorter than the
// ending never matches.
bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() &&
           utf8::sameIgnoringAsciiCase(s.substr(s.size() - end.size()), end);
}

} // namespace


// Returns the first usage error found, in which case out may be partly filled; returns nothing
// when every option is valid.
std::optional<std::string> readLocateOptions(const Args &args, LocateOptions &out) {
    using formats::RecordFormat;
    using formats::RecordOutput;
    auto scaleText = args.value("--scale");
    if (!scaleText)
        return "缺少 --scale";
    auto scales = scaleListOfArgument(*scaleText);
    if (!scales)
        return kScaleChoices;
    // New numbers are the default.
    bool wantNew = true, wantOld = args.has("--old");
    if (auto numbers = args.value("--numbers")) {
        if (wantOld)
            return "--old 与 --numbers 不能同时使用";
        if (*numbers == "new")
            wantNew = true;
        else if (*numbers == "old")
            wantNew = false, wantOld = true;
        else if (*numbers == "new,old" || *numbers == "old,new")
            wantOld = true;
        else
            return "--numbers 只能是 new、old 或 new,old";
    } else if (wantOld) {
        // --old given alone replaces the new numbers rather than adding to them.
        wantNew = false;
    }
    bool shortNames = false;
    if (auto c = args.value("--columns")) {
        if (utf8::sameIgnoringAsciiCase(*c, "short"))
            shortNames = true;
        else if (!utf8::sameIgnoringAsciiCase(*c, "long"))
            return "--columns 只能是 long 或 short";
    }
    // Columns go scale by scale with the new number before the old, so --scale 50000,10000
    // --numbers new,old gives sheet_50000, old_50000, sheet_10000, old_10000.
    out.columns.clear();
    for (int k : *scales) {
        // A single large scale in the list makes the whole request fail when old numbers are
        // wanted.
        if (wantOld && ScaleTable::isLarge(k))
            return noOldNumberMessage().text;
        if (wantNew)
            out.columns.push_back({k, false, columnName(k, false, shortNames)});
        if (wantOld)
            out.columns.push_back({k, true, columnName(k, true, shortNames)});
    }
    if (args.positional.size() > 1)
        return "最多一个输入文件";
    out.path = args.positional.empty() ? "-" : args.positional[0];
    if (auto err = encodingOption(args, out.record.encoding))
        return err;
    if (auto s = args.value("--s-crs")) {
        const std::optional<int> code = epsgArgument(*s);
        if (code)
            out.sourceCrs = gaussKruegerCrs(*code);
        // A code that parses but names no known Gauss-Krüger system fails in the same way as text
        // that is no code at all.
        if (!out.sourceCrs)
            return "--s-crs 不是 CGCS2000、1980 西安或 1954 北京的高斯-克吕格坐标系：" + *s +
                   "（代码见 gridvane-cli locate --help）";
    }
    // Both the record reader and the writer need to know that the input is in metres.
    out.record.projected = out.sourceCrs.has_value();
    out.writer.projected = out.record.projected;
    if (auto d = args.value("--delimiter")) {
        // A single character is taken as given; \t and tab stand for a tab.
        if (d->size() == 1)
            out.record.delimiter = (*d)[0];
        else if (*d == "\\t" || *d == "tab")
            out.record.delimiter = '\t';
        else
            return "--delimiter 应为一个字符";
    }
    out.record.lonColumn = args.value("--lon");
    out.record.latColumn = args.value("--lat");
    // Format choice in order: --input-format, then the file's ending, otherwise left empty so that
    // runLocate can judge by the first bytes.
    if (auto f = args.value("--input-format")) {
        if (utf8::sameIgnoringAsciiCase(*f, "csv"))
            out.input = RecordFormat::Csv;
        else if (utf8::sameIgnoringAsciiCase(*f, "geojson"))
            out.input = RecordFormat::GeoJson;
        else if (utf8::sameIgnoringAsciiCase(*f, "lines"))
            out.input = RecordFormat::Lines;
        else if (utf8::sameIgnoringAsciiCase(*f, "dat"))
            out.input = RecordFormat::Csv, out.record.surveyPoints = true;
        else
            return "--input-format 只能是 lines、csv、geojson 或 dat";
        // Checked only for an explicit dat, since dat is never guessed.
        if (out.record.surveyPoints && !out.record.projected)
            return "--input-format dat 的坐标为平面坐标（Y 东坐标、X 北坐标），需用 --s-crs 指明"
                   "坐标系";
    } else if (endsWith(out.path, ".csv")) {
        out.input = RecordFormat::Csv;
    } else if (endsWith(out.path, ".geojson") || endsWith(out.path, ".json")) {
        out.input = RecordFormat::GeoJson;
    }
#ifdef GRIDVANE_HAVE_GDAL
    auto formatChoice = formatOption(args, {"text", "csv", "geojson", "gpkg", "shp"});
    if (!formatChoice)
        return "--format 只能是 text、csv、geojson、gpkg 或 shp";
#else
    auto formatChoice = formatOption(args, {"text", "csv", "geojson"});
    if (!formatChoice)
        return "--format 只能是 text、csv 或 geojson";
#endif
    out.gisLayer = *formatChoice == "gpkg" || *formatChoice == "shp";
    out.shapefile = *formatChoice == "shp";
    // A layer needs a real file, so a missing -o and - are both refused.
    if (out.gisLayer && args.value("-o").value_or("-") == "-")
        return "--format " + *formatChoice + " 需要 -o 文件";
    // The layer's CRS follows the datum of --s-crs: Xian 1980 gives 4610, Beijing 1954 gives 4214,
    // and anything else gives 4490. An explicit --crs below overrides it.
    if (out.sourceCrs)
        out.crsEpsg = out.sourceCrs->datum == "Xian 1980"      ? 4610
                      : out.sourceCrs->datum == "Beijing 1954" ? 4214
                                                               : 4490;
    // gpkg and shp fall to Text here; the layer path uses the writer only to name and fill the
    // input columns.
    out.writer.output = *formatChoice == "csv"       ? RecordOutput::Csv
                        : *formatChoice == "geojson" ? RecordOutput::GeoJson
                                                     : RecordOutput::Text;
    if (auto crs = args.value("--crs")) {
        auto member = formats::namedCrsMember(*crs);
        if (!member)
            return "--crs 只能是 EPSG:4490、EPSG:4214、EPSG:4610 或 EPSG:4326";
        if (out.writer.output != RecordOutput::GeoJson && !out.gisLayer)
#ifdef GRIDVANE_HAVE_GDAL
            return "--crs 只用于 geojson、gpkg 和 shp 输出";
#else
            return "--crs 只用于 geojson 输出";
#endif
        out.writer.crsMember = *member;
        // 4490 is used if the accepted name does not parse as a code.
        out.crsEpsg = epsgArgument(*crs).value_or(4490);
    }
    out.writer.byteOrderMark = args.has("--bom");
    if (out.writer.byteOrderMark && out.writer.output != RecordOutput::Csv)
        return "--bom 只用于 csv 输出";
    // A Shapefile keeps ten characters of a field's name: the short names are unique there.
    if (out.shapefile)
        for (SheetColumn &c : out.columns)
            c.name = columnName(c.k, c.old, true);
    // The sheet values written for each record follow this same column order.
    for (const SheetColumn &c : out.columns)
        out.writer.valueNames.push_back(c.name);
    out.rule = args.has("--window-rule") ? EdgeRule::Window : EdgeRule::Exact;
    out.degrees = args.has("--degrees");
    out.dms = args.has("--dms");
    out.outputPath = args.value("-o").value_or("");
    return std::nullopt;
}

void PointReader::read(formats::Record &r, formats::RecordFormat format) const {
    using Given = formats::Record::Given;
    // Cleared first, so every early return leaves the record without a point.
    r.hasPoint = false;
    if (r.given == Given::Nothing)
        return;
    const auto &crs = m_options.sourceCrs;
    if (r.given == Given::Numbers) {
        // Degrees (GeoJSON coordinates, WKT), or metres with --s-crs.
        if (crs) {
            // r.y is passed as the northing and r.x as the easting, matching GeoJSON's [east,
            // north]; the text path below passes x and y in the same roles.
            if (gaussKruegerToGeographic(*crs, r.y, r.x, r.L, r.B))
                r.hasPoint = true;
            else
                std::cerr << r.name() << "东坐标 " << formats::jsonNumber(r.x) << " 不属于 EPSG:"
                          << crs->epsg << "\n";
            return;
        }
        // Degrees to the seconds held by r.L and r.B: 116.5 becomes 419400.
        r.L = r.x * 3600.0;
        r.B = r.y * 3600.0;
        if (auto m = positionMessage(r.L, r.B))
            printMessage(*m, r.name());
        else
            r.hasPoint = true;
        return;
    }
    if (crs) {
        // The northing and the easting in metres.
        auto x = legacy::parseDecimal(r.northText()), y = legacy::parseDecimal(r.eastText());
        if (!x || !y)
            std::cerr << r.name() << "北坐标、东坐标应为数字（米）\n";
        else if (!gaussKruegerToGeographic(*crs, *x, *y, r.L, r.B, splitZonedEasting(r.eastText())))
            std::cerr << r.name() << "东坐标 " << formats::jsonNumber(*y) << " 不属于 EPSG:"
                      << crs->epsg << "\n";
        else
            r.hasPoint = true;
        return;
    }
    // Lines read plain numbers the window's way unless --degrees; CSV as decimal degrees unless
    // --dms. The record is named only when there is something to say.
    const bool degrees =
        format == formats::RecordFormat::Lines ? m_options.degrees : !m_options.dms;
    std::optional<Message> mL, mB;
    r.L = readAngle(r.eastText(), degrees, mL);
    r.B = readAngle(r.northText(), degrees, mB);
    // Both angles are read before anything is reported, so both messages are printed, and the
    // record is named only when one exists.
    if (mL || mB) {
        const std::string name = r.name();
        if (mL)
            printMessage(*mL, name);
        if (mB)
            printMessage(*mB, name);
        return;
    }
    if (auto m = positionMessage(r.L, r.B)) {
        printMessage(*m, r.name());
        return;
    }
    r.hasPoint = true;
}

#ifdef GRIDVANE_HAVE_GDAL
namespace {
// locate into a GeoPackage or Shapefile: the points with the input's columns and their sheets.
int locateIntoGisLayer(const LocateOptions &options, formats::RecordSource &source,
                       formats::RecordFormat input, const std::string &path) {
    // In this path any start failure is reported as a CSV header or coordinate-column problem.
    if (!source.start()) {
        std::cerr << (source.fault() == formats::RecordSource::Fault::NoHeader
                          ? "CSV 文件没有标题行："
                          : "CSV 文件中没有找到坐标列（可用 --lon、--lat 指明）：")
                  << path << '\n';
        return kUsage;
    }
    StringSink unused; // the writer only names and fills the input's columns here
    formats::RecordWriter shape(unused, options.writer);
    // Input columns come first and the sheet columns follow, so fields[i] lines up with values[i]
    // in each write.
    std::vector<std::string> fields = shape.inputColumnNames(source.header());
    const size_t inputColumns = fields.size();
    for (const std::string &name : options.writer.valueNames)
        fields.push_back(name);
    // Field names once each (a CSV header may repeat one).
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = 0, n = 2; j < i; ++j)
            if (fields[j] == fields[i]) {
                // The suffix is appended to the name as it now stands and the scan restarts from
                // the first field, so a, a, a becomes a, a_2, a_2_3.
                fields[i] += "_" + std::to_string(n++);
                // Wraps to zero after the loop's ++j, restarting the comparison from the first
                // field.
                j = static_cast<size_t>(-1);
            }
    // A surveyor's X and Y are metres, written as numbers (longitude and latitude columns may
    // hold degrees in any of their written forms, and stay text).
    std::vector<bool> numeric(fields.size(), false);
    // With --s-crs, the input's two coordinate columns are flagged numeric; every other field
    // stays text.
    if (options.sourceCrs)
        if (auto xy = source.coordinateColumns())
            for (size_t column : {xy->first, xy->second})
                if (column < inputColumns)
                    numeric[column] = true;
    gis::GisPointWriter writer;
    if (auto err = writer.open(options.outputPath,
                               options.shapefile ? gis::GisKind::Shapefile : gis::GisKind::GeoPackage,
                               options.crsEpsg, fields, numeric)) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    PointReader points(options);
    PointLocator locator(options.columns, options.rule, std::cerr);
    bool rejected = false;
    formats::Record r;
    std::vector<std::string> cells;
    std::vector<std::string_view> values;
    bool written = true;
    // Stops at the first record that the writer could not take.
    while (written && source.next(r)) {
        if (!r.problem.empty())
            std::cerr << r.name() << r.problem << '\n';
        points.read(r, input);
        const std::vector<std::string> *sheets = nullptr;
        // The locator may also set rejected, for a point that falls in no sheet.
        if (r.hasPoint)
            sheets = &locator.sheets(r.L, r.B, [&r] { return r.name(); }, rejected);
        else
            rejected = true;
        shape.inputCells(r, inputColumns, cells);
        // values view the strings in cells, which must stay unchanged until the write below.
        values.assign(cells.begin(), cells.end());
        // The locator's -1 and a record with no point both become empty values.
        for (size_t i = 0; i < options.columns.size(); ++i)
            values.push_back(sheets && (*sheets)[i] != "-1" ? std::string_view((*sheets)[i])
                                                            : std::string_view());
        // The coordinates as the input gave them in degrees, or the point they became.
        const bool given = r.given == formats::Record::Given::Numbers && !options.sourceCrs;
        written = writer.write(values, r.hasPoint, given ? r.x : r.L / 3600.0,
                               given ? r.y : r.B / 3600.0);
    }
    // Every fault returns before close(), so the layer is never put in place.
    if (source.fault() != formats::RecordSource::Fault::None) {
        std::cerr << (source.fault() == formats::RecordSource::Fault::ReadFailed
                          ? text::ioFailure(text::ioErrorFromErrno(source.error(), path)).text
                          : "不能读完：" + path)
                  << '\n';
        return kUsage; // the writer removes its unfinished file
    }
    if (auto err = writer.close()) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    return rejected ? kRejected : kOk;
}
} // namespace
#endif

// Returns beginCommand's code when it finishes the run, kUsage on usage, read or write errors,
// kRejected when some record had no point or no sheet, and kOk otherwise.
int runLocate(int argc, char **argv, int first) {
    using formats::RecordFormat;
    using formats::RecordOutput;
    Args args;
    // The help with the list of coordinate systems, its lines indented under the option.
    static const std::string help = [] {
        std::string list = "                  ";
        for (const char *c = kGaussKruegerCrsList; *c; ++c)
            list += *c == '\n' ? std::string("\n                  ") : std::string(1, *c);
        std::string text = kLocateHelp;
        text.replace(text.find("%s"), 2, list);
        return text;
    }();
    if (auto done = beginCommand(argc, argv, first, "locate", help.c_str(),
                                 {"--old", "--degrees", "--dms", "--window-rule", "--bom"},
                                 {"--scale", "--input-format", "--format", "--delimiter", "--lon",
                                  "--lat", "--crs", "--encoding", "--s-crs", "--columns",
                                  "--numbers", "-o"},
                                 args))
        return *done;
    LocateOptions options;
    if (auto err = readLocateOptions(args, options))
        return usageError(*err, "locate");
    const std::string &path = options.path;

    auto readFailed = [&path](int err) {
        auto e = text::ioErrorFromErrno(err, path);
        std::cerr << text::ioFailure(e).text << '\n';
        return static_cast<int>(kUsage);
    };
    std::FILE *file = stdin;
    if (path != "-") {
        // Cleared so that readFailed sees the errno set by openFile.
        errno = 0;
        file = platform::openFile(path, "rb");
        if (!file)
            return readFailed(errno);
    }
    std::ios::sync_with_stdio(false);
    // Standard input is never closed. closer.f may later be switched to the temporary copy so that
    // the copy is closed instead.
    struct Closer {
        std::FILE *f;
        ~Closer() {
            if (f != stdin)
                std::fclose(f);
        }
    } closer{file};

    // A file not named for its format, and standard input, say what they hold by their first
    // bytes.
    std::string head;
    if (!options.input) {
        // The first 64 KiB are looked at.
        head.resize(size_t(1) << 16);
        const long n = platform::readSome(fileno(file), head.data(), head.size());
        if (n < 0)
            return readFailed(errno);
        head.resize(static_cast<size_t>(n));
        options.input = formats::sniffRecordFormat(head, options.record.delimiter);
        // A file is read again from its start; a pipe goes on after what was looked at.
        if (file != stdin && platform::seekToStart(fileno(file)) == 0)
            head.clear();
    }
    const RecordFormat input = *options.input;
    options.writer.input = input;

    // GeoJSON into CSV: the columns are the union of the features' properties, known only after
    // a first pass. Standard input that is no file (a pipe) is kept in an unnamed temporary file
    // for the second.
    if (input == RecordFormat::GeoJson &&
        (options.writer.output == RecordOutput::Csv || options.gisLayer)) {
        // Standard input redirected from a file can seek, so it needs no copy.
        if (file == stdin && platform::seekToStart(fileno(stdin)) == 0) {
            head.clear(); // read again from the file itself
        } else if (file == stdin) {
            std::FILE *copy = std::tmpfile();
            if (!copy)
                return readFailed(errno);
            // The copy is closed on every return from here on.
            closer.f = copy;
            bool copied = std::fwrite(head.data(), 1, head.size(), copy) == head.size();
            char block[1 << 16];
            long n = 0;
            while (copied && (n = platform::readSome(0, block, sizeof block)) > 0)
                copied = std::fwrite(block, 1, static_cast<size_t>(n), copy) ==
                         static_cast<size_t>(n);
            // EIO stands in when a short write or flush left errno unset.
            if (!copied || n < 0 || std::fflush(copy) != 0)
                return readFailed(errno ? errno : EIO);
            head.clear();
            file = copy;
        }
        // Rewound for the first pass that collects property names, and again below for the second
        // pass that reads the records.
        if (platform::seekToStart(fileno(file)) != 0)
            return readFailed(errno);
        if (int err = formats::collectPropertyNames({file, {}}, options.record.encoding,
                                                    options.writer.propertyNames))
            return readFailed(err);
        if (platform::seekToStart(fileno(file)) != 0)
            return readFailed(errno);
    }

    // head is empty when the file will be read again from its start, and holds the consumed bytes
    // when it will not.
    auto source = formats::makeRecordSource(input, {file, head}, options.record);
#ifdef GRIDVANE_HAVE_GDAL
    if (options.gisLayer)
        return locateIntoGisLayer(options, *source, input, path);
#endif
    LineOutput output;
    // The flag is true for text output, which the help describes as GBK with CR LF when written to
    // a file.
    if (auto err = output.open(options.outputPath,
                               options.writer.output == RecordOutput::Text)) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    // Typed input is answered line by line: what was written goes out before the next wait.
    source->setBeforeWait([] {
        std::cerr.flush();
        standardOutput().flush();
    });
    if (!source->start()) {
        if (source->fault() == formats::RecordSource::Fault::ReadFailed)
            return readFailed(source->error());
        if (source->fault() == formats::RecordSource::Fault::NoHeader)
            std::cerr << "CSV 文件没有标题行：" << path << '\n';
        else
            std::cerr << (options.sourceCrs ? "CSV 文件中没有找到北坐标、东坐标列（x/X/北坐标、"
                                              "y/Y/东坐标，或用 --lat、--lon 指明）："
                                            : "CSV 文件中没有找到经度、纬度列（可用 --lon、--lat "
                                              "指明）：")
                      << path << '\n';
        return kUsage;
    }

    PointReader points(options);
    PointLocator locator(options.columns, options.rule, std::cerr);
    formats::RecordWriter writer(output, options.writer);
    writer.begin(source->header());
    bool rejected = false;
    formats::Record r;
    // Stops as soon as output fails; a read fault ends the loop through next().
    while (!output.failed() && source->next(r)) {
        if (!r.problem.empty())
            std::cerr << r.name() << r.problem << '\n';
        points.read(r, input);
        const std::vector<std::string> *sheets = nullptr;
        if (r.hasPoint)
            sheets = &locator.sheets(
                r.L, r.B, [&r] { return r.name(); }, rejected);
        else
            rejected = true;
        // A null sheets pointer writes the placeholders for a record that cannot be read.
        writer.write(r, sheets);
    }
    // A fault returns before writer.end(), so a failed run never writes the output's closing part.
    switch (source->fault()) {
    case formats::RecordSource::Fault::ReadFailed:
        return readFailed(source->error());
    case formats::RecordSource::Fault::TooLong:
        std::cerr << linePrefix(source->faultLine()) << "记录太长\n";
        return kUsage;
    case formats::RecordSource::Fault::Malformed:
        std::cerr << "不是点的 FeatureCollection：" << path << '\n';
        return kUsage;
    default:
        break;
    }
    writer.end();
    if (auto err = output.close()) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    return rejected ? kRejected : kOk;
}

} // namespace gridvane::cli
