// gridvane-cli cover: the sheets covering a survey area (测区分幅), from a GeoJSON or WKT boundary,
// as a list or as a sheet index (接图表) in CSV or GeoJSON. The cover itself is libgridvane's.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "formats/area_file.h"
#include "formats/geojson.h"
#include "formats/sheet_index.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "tasks/sheet_lists.h"
#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/utf8.h"

#include <gridvane.h>

#include "gis/survey_area.h"
#ifdef GRIDVANE_HAVE_GDAL
#include "gis/gis_output.h"
#endif

#include <cerrno>
#include <cmath>
#include <functional>
#include <cstdio>
#include <iostream>
#include <memory>

namespace gridvane::cli {

namespace {

const char *const kCoverHelp =
    "用法：gridvane-cli cover 区域文件|- --scale 分母[,分母…]|all [--mode intersects|within|centre]\n"
    "                         [--min-overlap 比例] [--each [--id-field 字段]] [--wkt 文本] [--old]\n"
    "                         [--neighbours] [--max-sheets N] [--densify N]"
#ifdef GRIDVANE_HAVE_GEOS
    " [--buffer 米] [--make-valid]"
#endif
    "\n                        "
#ifdef GRIDVANE_HAVE_GDAL
    " [--layer 图层] [--where 条件] [--s-crs EPSG:代码]\n"
    "                         [--format text|csv|geojson|gpkg|shp]"
#else
    " [--format text|csv|geojson]"
#endif
    " [--crs EPSG:…] [-o 文件]\n"
    "列出覆盖测区的图幅（测区分幅）。"
#ifdef GRIDVANE_HAVE_GDAL
    "区域文件为 GDAL 能读的任何矢量文件（Shapefile、GeoPackage、\n"
    "GeoJSON、KML、DXF、GML、带 WKT 的 CSV 等）的面（可有洞），按文件的坐标系读：地理坐标系直接\n"
    "取经纬度；CGCS2000、1980 西安、1954 北京的高斯-克吕格坐标由本程序换算为同一大地坐标系的经纬度；\n"
    "其他坐标系经 PROJ 换算为其自身大地坐标系的经纬度。- 为标准输入（GeoJSON 或 WKT）。\n"
#else
    "区域为 GeoJSON（FeatureCollection、Feature 或几何）或 WKT\n"
    "的面（POLYGON、MULTIPOLYGON，可有洞），经纬度为十进制度（这个版本不读其他 GIS 格式）；\n"
    "- 为标准输入。\n"
#endif
    "边按经纬度取直线；--wkt 直接给出 WKT。"
#ifdef GRIDVANE_HAVE_GEOS
    "多个要素时列出它们之并的图幅，--each 则逐个要素列出。\n"
#else
    "多个要素须用 --each 逐个要素列出（这个版本不能求并）。\n"
#endif
    "  --scale        比例尺分母，可用逗号列出多个：" GRIDVANE_SCALE_LIST "；\n"
    "                 all 为 1000000 至 5000 八种\n"
    "  --mode         intersects（默认，图幅与测区内部相交；只接触边或角不算）、within（图幅\n"
    "                 完全在测区内）或 centre（图幅中心在测区内）\n"
    "  --min-overlap  去掉落在测区内的面积不到此比例（0 到 1）的图幅（细碎图幅）\n"
#ifdef GRIDVANE_HAVE_GEOS
    "  --buffer       测区先向外加宽这么多米（在测区中心所在 3° 带的高斯-克吕格投影中算；负数\n"
    "                 向内收缩）；线、点（管线、控制点）加宽后也可作测区\n"
    "  --make-valid   先修复自相交的环等无效的面（GEOS）\n"
#endif
    "  --each         逐个要素列出，csv 等加 feature 列（要素的 id，或 --id-field 指明的属性）\n"
#ifdef GRIDVANE_HAVE_GDAL
    "  --layer        读这个图层（默认第一个）\n"
    "  --where        只取满足条件的要素（GDAL 的属性过滤，如 \"名称 = '某县'\"）\n"
    "  --s-crs        文件没有写明坐标系时，按此坐标系读（EPSG:4527 等）\n"
#endif
    "  --old          text 列出旧图号（其他格式总有新、旧两列）\n"
    "  --neighbours   加相邻八幅的图号列：nw n ne w e sw s se（接图表）\n"
    "  --max-sheets   图幅多于此数时不列出（默认 1000000）\n"
    "  --densify N    geojson 等多边形输出的每条边取 N 个点（含两端，默认 2），重投影后仍是曲线的纬线\n"
    "  --format       text（默认）、csv、geojson"
#ifdef GRIDVANE_HAVE_GDAL
    "、gpkg 或 shp（后两种须用 -o，坐标系为测区的大地坐标系，\n"
    "                 默认 EPSG:4490）"
#endif
    "；列为 new old scale west south east north row col map1m\n"
    "                 zone6 zone3 relation overlap：row、col 为在 1：100 万图幅中的行列号，map1m 为\n"
    "                 1：100 万图号，zone6、zone3 为图幅中心所在的 6° 带、3° 带号，relation 为\n"
    "                 inside（完全在内）或 partial，overlap 为落在测区内的面积比例\n"
    "  --crs          geojson 写明坐标系：EPSG:4490 EPSG:4214 EPSG:4610 EPSG:4326\n"
    "  -o             写到文件（text 为 GBK、CR LF，csv 和 geojson 为 UTF-8）\n";

// Reads the whole of standard input.
bool readStandardInput(std::string &out, int &err) {
    // A fixed 64 KiB block on the stack; standard input is read piece by piece and appended, so
    // its size is limited only by memory.
    char block[1 << 16];
    // Signed, so the negative value readSome gives on failure can be told apart from 0 at end of
    // input.
    long n;
    while ((n = platform::readSome(fileno(stdin), block, sizeof block)) > 0)
        out.append(block, static_cast<size_t>(n));
    // errno is taken only when the last read failed; a clean end leaves err at 0.
    err = n < 0 ? errno : 0;
    // True only when input ended cleanly; after a failure `out` still holds whatever was read
    // before it, but the caller discards it.
    return n == 0;
}
} // namespace

// Every option is checked before the area is read, and the area is read and covered before any
// output is opened, so a usage error or a bad boundary never leaves a partly written output file.
int runCover(int argc, char **argv, int first) {
    Args args;
    // The GDAL and GEOS options are accepted by the parser in every build, so a build without
    // those libraries can refuse them by name below instead of calling them unknown.
    if (auto done = beginCommand(argc, argv, first, "cover", kCoverHelp,
                                 {"--old", "--neighbours", "--each", "--make-valid"},
                                 {"--scale", "--mode", "--min-overlap", "--id-field", "--wkt",
                                  "--max-sheets", "--format", "--crs", "-o", "--layer", "--where",
                                  "--s-crs", "--buffer", "--densify"},
                                 args))
        return *done;
    // --scale has no default; it is the only option the cover cannot go without.
    auto scaleText = args.value("--scale");
    if (!scaleText)
        return usageError("缺少 --scale", "cover");
    auto scales = scaleListOfArgument(*scaleText);
    if (!scales)
        return usageError(kScaleChoices, "cover");
    // --old is refused as soon as any chosen scale is one ScaleTable::isLarge marks, even when the
    // other scales in the list have old numbers.
    const bool old = args.has("--old");
    for (int k : *scales)
        if (old && ScaleTable::isLarge(k))
            return usageError(noOldNumberMessage().text, "cover");
    // Left at 0 when --mode is absent; gv_cover_mode fills it only from a mode name it accepts.
    uint32_t flags = 0;
    if (auto m = args.value("--mode"); m && gv_cover_mode(m->c_str(), &flags) != GV_OK)
        return usageError("--mode 只能是 intersects、within 或 centre", "cover");
    double minOverlap = 0;
    if (auto r = args.value("--min-overlap")) {
        auto v = legacy::parseDecimal(*r);
        // Written as !(v >= 0 && v <= 1) so that a NaN also fails the test.
        if (!v || !(*v >= 0 && *v <= 1))
            return usageError("--min-overlap 应为 0 到 1 之间的数：" + *r, "cover");
        minOverlap = *v;
    }
    long long maxSheets = 1000000;
    if (auto m = args.value("--max-sheets")) {
        auto v = legacy::parseDecimal(*m);
        // !(v >= 1) also rejects NaN, and the round trip through long long rejects fractions: 2.5
        // becomes 2, and 2.0 != 2.5.
        if (!v || !(*v >= 1) || *v != static_cast<double>(static_cast<long long>(*v)))
            return usageError("--max-sheets 应为正整数：" + *m, "cover");
        maxSheets = static_cast<long long>(*v);
    }
    int densify = 2;
    if (auto d = args.value("--densify")) {
        // 2 is the least, giving only the two ends of each edge.
        auto v = legacy::wholeNumber(*d);
        if (!v || *v < 2 || *v > 10000)
            return usageError("--densify 应为 2 到 10000 的整数：" + *d, "cover");
        densify = *v;
    }
    std::optional<double> buffer;
    if (auto b = args.value("--buffer")) {
        auto v = legacy::parseDecimal(*b);
        // isfinite rejects infinities and NaN; the bound applies to both signs, since a negative
        // buffer shrinks the area.
        if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e6)
            return usageError("--buffer 应为米数（绝对值不超过 1000000）：" + *b, "cover");
        buffer = *v;
    }
    const bool makeValid = args.has("--make-valid");
#ifndef GRIDVANE_HAVE_GEOS
    // Both are parsed in every build, but are refused here when there is no GEOS to carry them
    // out.
    if (buffer || makeValid)
        return usageError("这个版本不能用 --buffer 和 --make-valid（需要 GEOS）", "cover");
#endif
    // The first entry, text, is what formatOption returns when --format is absent.
    auto formatChoice = formatOption(args, {"text", "csv", "geojson", "gpkg", "shp"});
    if (!formatChoice)
        return usageError("--format 只能是 text、csv、geojson、gpkg 或 shp", "cover");
    const std::string format = *formatChoice;
    // GeoPackage and Shapefile output cannot go to standard output.
    const bool gisFile = format == "gpkg" || format == "shp";
#ifndef GRIDVANE_HAVE_GDAL
    if (gisFile)
        return usageError("这个版本不能写 " + format + "（需要 GDAL）", "cover");
    // Refused here so that these options never reach the request in a build that cannot read GIS
    // files.
    for (const char *o : {"--layer", "--where", "--s-crs"})
        if (args.value(o))
            return usageError(std::string("这个版本不能用 ") + o + "（需要 GDAL）", "cover");
#endif
    // value_or("-") makes a missing -o and "-" alike, and both mean standard output, which these
    // two formats cannot use.
    if (gisFile && args.value("-o").value_or("-") == "-")
        return usageError("--format " + format + " 需要 -o 文件", "cover");
    std::string crsMember;
    if (auto crs = args.value("--crs")) {
        // The name is checked before the format, so a bad EPSG name is reported even when the
        // format is also wrong; the member text goes on to SheetIndexWriter.
        auto member = formats::namedCrsMember(*crs);
        if (!member)
            return usageError("--crs 只能是 EPSG:4490、EPSG:4214、EPSG:4610 或 EPSG:4326", "cover");
        if (format != "geojson")
            return usageError("--crs 只用于 geojson 输出", "cover");
        crsMember = *member;
    }
    const bool each = args.has("--each");
    if (args.value("--id-field") && !each)
        return usageError("--id-field 只与 --each 同用", "cover");
    const auto wktOption = args.value("--wkt");
    // Exactly one source: --wkt with no positional argument, or one positional argument without
    // --wkt. For example, "cover a.json --wkt …" and a bare "cover" are both refused.
    if (wktOption ? !args.positional.empty() : args.positional.size() != 1)
        return usageError("需要一个区域文件（或 -），或 --wkt", "cover");

    // The area: every feature read and checked before anything is written.
    gis::SurveyAreaRequest request;
    // The name only labels messages and text output: "WKT" for --wkt, the standard-input label for
    // "-", otherwise the path itself.
    request.path = wktOption ? "" : args.positional[0];
    request.name = wktOption ? "WKT" : request.path == "-" ? "标准输入" : request.path;
    request.idField = args.value("--id-field").value_or("");
    request.buffer = buffer;
    request.makeValid = makeValid;
    // Text is set only for --wkt and standard input; for a file only the path is set, and
    // readSurveyArea opens the file itself.
    if (wktOption) {
        request.text = *wktOption;
    } else if (request.path == "-") {
        std::string text;
        // All of standard input is held in memory before parsing; when the failure left errno at
        // 0, EIO stands in so the message still names an error.
        if (int err = 0; !readStandardInput(text, err)) {
            std::cerr << text::ioFailure(text::ioErrorFromErrno(err ? err : EIO, request.name)).text
                      << '\n';
            return kUsage;
        }
        request.text = std::move(text);
    }
    // These three apply only to a file read by path, so they are refused when the area came as
    // text (--wkt or "-").
    if (args.value("--layer") || args.value("--where") || args.value("--s-crs")) {
        if (request.text)
            return usageError("--layer、--where 和 --s-crs 只用于区域文件", "cover");
        request.layer = args.value("--layer").value_or("");
        request.where = args.value("--where").value_or("");
        if (auto s = args.value("--s-crs")) {
            const std::optional<int> code = epsgArgument(*s);
            // epsgArgument accepts any whole number, so a zero or negative code is refused here.
            if (!code || *code <= 0)
                return usageError("--s-crs 应写作 EPSG:代码：" + *s, "cover");
            request.sourceEpsg = *code;
        }
    }
    gis::SurveyArea area;
    // Both the reader and the cover report failure as a non-empty text, and both end with kUsage.
    if (auto err = gis::readSurveyArea(request, area); !err.empty()) {
        std::cerr << err << '\n';
        return kUsage;
    }
    // A reference into `area`, which lives until the function returns.
    const std::string &areaName = area.name;
    const int geographicEpsg = area.geographicEpsg;
    gis::CoverRequest coverRequest;
    coverRequest.scales = *scales;
    coverRequest.flags = flags;
    coverRequest.minOverlap = minOverlap;
    coverRequest.each = each;
    coverRequest.makeValid = makeValid;
    coverRequest.maxSheets = maxSheets;
    // Each job carries its scale index k, its feature and a list handle, and gv_list_next takes
    // the items from that handle one by one.
    std::vector<gis::CoverList> jobs;
    if (auto err = gis::coverSurveyArea(area, coverRequest, jobs); !err.empty()) {
        std::cerr << err << '\n';
        return kUsage;
    }

    // One buffer for old numbers, reused for every row; row.old copies it out.
    char number[GV_OLD_NUMBER_SIZE];
    const bool neighbours = args.has("--neighbours");
    // Each sheet of the lists as a row of the sheet index.
    auto forEachRow = [&](const std::function<bool(const formats::SheetRow &)> &onRow) {
        formats::SheetRow row;
        // Eight neighbour cells, in the column order the help gives: nw n ne w e sw s se.
        char cells[8][GV_NUMBER_SIZE];
        for (gis::CoverList &job : jobs) {
            row.scale = ScaleTable::denominator(job.k);
            row.feature = job.feature;
            gv_item item;
            while (gv_list_next(job.list.get(), &item)) {
                row.number = item.number;
                // Cleared on every row, so a large scale or a failed conversion leaves an empty
                // old number instead of the previous row's.
                row.old.clear();
                if (!ScaleTable::isLarge(job.k) &&
                    gv_convert(item.number, number, sizeof number) == GV_OK)
                    row.old = number;
                row.west = item.west;
                row.south = item.south;
                row.east = item.east;
                row.north = item.north;
                row.overlap = item.overlap;
                if (neighbours) {
                    // When the neighbours cannot be found, all eight cells are blanked so the row
                    // cannot carry the previous sheet's neighbours.
                    if (gv_neighbours(item.number, 0, cells[0], GV_NUMBER_SIZE) != GV_OK)
                        for (auto &c : cells)
                            c[0] = '\0';
                    for (size_t i = 0; i < 8; ++i)
                        row.neighbours[i] = cells[i];
                }
                if (!onRow(row))
                    return;
            }
        }
    };
#ifdef GRIDVANE_HAVE_GDAL
    if (gisFile) {
        gis::GisSheetWriter writer;
        // Dereferencing is sound here: the check after --format parsing already refused gisFile
        // without a real -o path.
        if (auto err = writer.open(*args.value("-o"),
                                   format == "gpkg" ? gis::GisSheetWriter::Kind::GeoPackage
                                                    : gis::GisSheetWriter::Kind::Shapefile,
                                   geographicEpsg, each, neighbours, densify)) {
            std::cerr << *err << '\n';
            return kUsage;
        }
        // Rows stop at the first failed write; close reports the writer's error, if any.
        forEachRow([&](const formats::SheetRow &row) { return writer.write(row); });
        if (auto err = writer.close()) {
            std::cerr << *err << '\n';
            return kUsage;
        }
        return kOk;
    }
#endif
    (void)geographicEpsg;

    LineOutput out;
    // Without -o the path is empty. The second argument is true only for text, the one format the
    // help gives as GBK with CR LF.
    if (auto err = out.open(args.value("-o").value_or(""), format == "text")) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    if (format == "text") {
        // The callback returns false once output has failed, so no more lines are formed after a
        // write error.
        gis::coverTextLines(jobs, areaName, flags, each, old, [&out](const std::string &line) {
            out.line(line);
            return !out.failed();
        });
    } else {
        // crsMember stays empty unless --crs passed the geojson-only check above.
        formats::SheetIndexWriter writer(out,
                                         format == "csv" ? formats::SheetIndexFormat::Csv
                                                         : formats::SheetIndexFormat::GeoJson,
                                         each, neighbours, crsMember, densify);
        // begin and end bracket the rows, so even an empty cover gives a complete CSV header or
        // GeoJSON collection.
        writer.begin();
        forEachRow([&](const formats::SheetRow &row) {
            writer.write(row);
            return !out.failed();
        });
        writer.end();
    }
    // Write failures only stop the loops above; close is where they become exit code kUsage.
    if (auto err = out.close()) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    return kOk;
}

} // namespace gridvane::cli
