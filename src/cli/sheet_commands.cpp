// gridvane-cli neighbours, region and contained.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "formats/feature_writers.h"
#include "formats/geojson.h"
#include "formats/json_text.h"
#include "formats/sheet_index.h"
#include "geometry/cover.h"
#include "numbering/convert.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/text_file.h"
#include "tasks/neighbours.h"
#include "tasks/sheet_lists.h"

#ifdef GRIDVANE_HAVE_GDAL
#include "gis/gis_output.h"
#endif

#include <algorithm>
#include <iostream>

namespace gridvane::cli {

namespace {

// Help for neighbours. The text layout it describes is the 3×3 grid that runNeighbours prints.
const char *const kNeighboursHelp =
    "用法：gridvane-cli neighbours 图号 [--old] [--format text|json]\n"
    "相邻图号：text 输出三行，北行在上，每行“西  本  东”，以两个空格分隔，没有图幅处为 -1；\n"
    "json 输出键 nw n ne w centre e sw s se。\n"
    "  --old  显示旧图号\n";

// Help for region. The gpkg and shp choices appear only when the build has GRIDVANE_HAVE_GDAL,
// spliced in by literal concatenation.
const char *const kRegionHelp =
    "用法：gridvane-cli region 左下经度 左下纬度 右上经度 右上纬度 --scale 分母 [--old]\n"
    "                          [--degrees] [--format text|csv|geojson"
#ifdef GRIDVANE_HAVE_GDAL
    "|gpkg|shp"
#endif
    "] [--wkt]\n"
    "                          [--crs EPSG:…] [-o 文件]\n"
    "列出覆盖经纬度范围的该比例尺全部图号，次序与“范围包含图号”页相同，逐行输出，不限长度。\n"
    "  --scale   比例尺分母：" GRIDVANE_SCALE_LIST "\n"
    "            （1：2000、1：1000、1：500 没有旧图号，不能与 --old 同用）\n"
    "  --old     text 格式列出旧图号\n"
    "  --degrees 不带分隔符的数为十进制度（116.5 为 116°30′）\n"
    "  --dms     不带分隔符的数按窗口的 DDD.MMSS 格式读（默认如此；指明后不再提示两种读法）\n"
    "  --format  text（默认，与计算结果相同）、csv（new,old,west,south,east,north，度；\n"
    "            再加接图表的列 scale,row,col,map1m,zone6,zone3,relation,overlap：1：100 万图幅\n"
    "            中的行列号、1：100 万图号、图幅中心的 6° 带和 3° 带号、图幅完全在范围内\n"
    "            (inside) 或部分在内 (partial)、在范围内的面积比例）、geojson（RFC 7946\n"
    "            FeatureCollection，属性同 csv 的列）"
#ifdef GRIDVANE_HAVE_GDAL
    "、gpkg 或 shp（须用 -o；EPSG:4490）"
#endif
    "\n"
    "  --wkt     csv 加 wkt 列：图幅的 POLYGON，供 GDAL 读取几何\n"
    "  --crs     geojson 写明坐标系：EPSG:4490（CGCS2000）EPSG:4214（1954 北京）\n"
    "            EPSG:4610（1980 西安）EPSG:4326（WGS 84）\n"
    "  -o        写到文件；text 文件为 GBK、CR LF，csv 和 geojson 为 UTF-8\n";

// Help for contained, which shares region's options apart from the corner arguments.
const char *const kContainedHelp =
    "用法：gridvane-cli contained 图号 --scale 分母 [--old] [--format text|csv|geojson"
#ifdef GRIDVANE_HAVE_GDAL
    "|gpkg|shp"
#endif
    "] [--wkt]\n"
    "                             [--crs EPSG:…] [-o 文件]\n"
    "列出图幅内该比例尺的全部图号，次序与“不同比例图号”页相同。选项同 region。\n";

// GeoPackage and Shapefile can be chosen only in builds with GRIDVANE_HAVE_GDAL; other builds
// never produce them.
enum class ListFormat { Text, Csv, GeoJson, GeoPackage, Shapefile };

// The rectangle a region covers (seconds): each sheet's share inside it. Contained sheets lie
// wholly in their sheet.
struct Clip {
    // The default bounds are wide enough that a default Clip, as used by contained, encloses any
    // sheet.
    double west = -1e30, south = -1e30, east = 1e30, north = 1e30;
    // L and B are the sheet's south-west corner and dL, dB its spans, all in seconds, matching the
    // rectangle's units.
    double share(double L, double B, double dL, double dB) const {
        return geometry::shareInRectangle(L, B, dL, dB, west, south, east, north);
    }
};

// Writes each sheet of a walk in the chosen format.
class FormatSink : public SheetSink {
public:
    // m_csv and m_geojson both wrap the same output; only the writer that matches m_format is ever
    // used.
    FormatSink(LineOutput &out, ListFormat format, int k, bool wkt, std::string crsMember,
               Clip clip)
        : m_out(out), m_format(format), m_k(k), m_wkt(wkt), m_crs(std::move(crsMember)),
          m_clip(clip), m_csv(out), m_geojson(out) {}
#ifdef GRIDVANE_HAVE_GDAL
    // Writes the sheets into a GeoPackage or Shapefile instead.
    void writeTo(gis::GisSheetWriter *gis) { m_gis = gis; }
#endif

    // Must be called before the walk. Text splits the header on CR LF and adds a blank line. CSV
    // writes the header row, in the same column order sheet() uses. GeoJSON opens the collection
    // with the crs member. The GIS formats write no header.
    void begin(const std::string &header) {
        switch (m_format) {
        case ListFormat::Text:
            for (const auto &l : lines(header))
                m_out.line(l);
            m_out.line("");
            break;
        case ListFormat::Csv:
            for (const char *c : {"new", "old", "west", "south", "east", "north"})
                m_csv.cell(c);
            if (m_wkt)
                m_csv.cell("wkt");
            formats::appendIndexHeader(m_csv);
            m_csv.endRow();
            break;
        case ListFormat::GeoJson:
            m_geojson.begin(m_crs);
            break;
        case ListFormat::GeoPackage:
        case ListFormat::Shapefile:
            break;
        }
    }

    // Text takes whole rows at once.
    std::string_view lineEnd() const override {
        return m_format == ListFormat::Text ? m_out.lineEnd() : std::string_view();
    }
    // Writes the walk's ready-made text as it is; the count argument is not used.
    void lines(std::string_view text, long long) override { m_out.text(text); }
    // While a GIS writer is attached, only its last write result counts, because nothing goes to
    // m_out.
    bool failed() const override {
#ifdef GRIDVANE_HAVE_GDAL
        if (m_gis)
            return m_gisFailed;
#endif
        return m_out.failed();
    }

    // Called once per sheet with its new number and south-west corner in seconds. Text writes the
    // number itself, which may be an old number when the walk was asked for old numbers.
    void sheet(std::string_view number, double L, double B) override {
        if (m_format == ListFormat::Text) {
            if (number == "-1")
                ++m_rejected;
            m_out.line(number);
            return;
        }
        // CSV and GeoJSON carry both numbers: the walk gives the new one. The large scales have
        // no old numbers: their old column stays empty.
        m_th.assign(number);
        m_new.assign(number);
        // For large scales the old column stays empty, and only a "-1" number counts as rejected.
        if (ScaleTable::isLarge(m_k)) {
            m_old.clear();
            if (number == "-1")
                ++m_rejected;
        } else if (ConvertTH(m_th, m_old)) {
            ++m_rejected;
        }
        formats::SheetRow &row = m_row;
        row.number = m_new;
        row.old = m_old;
        row.scale = ScaleTable::denominator(m_k);
        // Seconds become degrees. For example, L = 421200 s gives west 117; if lonSpan(m_k) were
        // 1800 s, east would be 117.5.
        row.west = L / 3600.0;
        row.south = B / 3600.0;
        row.east = (L + ScaleTable::lonSpan(m_k)) / 3600.0;
        row.north = (B + ScaleTable::latSpan(m_k)) / 3600.0;
        // The share of the sheet inside the region, filled in for every format; only the index
        // columns and properties carry it.
        row.overlap = m_clip.share(L, B, ScaleTable::lonSpan(m_k), ScaleTable::latSpan(m_k));
#ifdef GRIDVANE_HAVE_GDAL
        if (m_gis) {
            m_gisFailed = !m_gis->write(row);
            return;
        }
#endif
        // The cell order must match the header written in begin(): new, old, the four bounds, then
        // wkt if chosen, then the index cells.
        if (m_format == ListFormat::Csv) {
            m_csv.cell(m_new);
            m_csv.cell(m_old);
            for (double v : {row.west, row.south, row.east, row.north})
                m_csv.cell(formats::jsonNumber(v));
            // The sheet's outline for GDAL's CSV driver.
            if (m_wkt)
                m_csv.cell(formats::boxWkt(row.west, row.south, row.east, row.north));
            formats::appendIndexCells(m_csv, row);
            m_csv.endRow();
            return;
        }
        // Builds one Feature whose properties are the two numbers, the denominator and the index
        // properties; the closing braces are added when it is handed to the writer.
        std::string f = "{\"type\":\"Feature\",\"geometry\":" +
                        formats::boxGeometry(row.west, row.south, row.east, row.north) +
                        ",\"properties\":{\"new\":" + jsonString(m_new) +
                        ",\"old\":" + jsonString(m_old) +
                        ",\"denominator\":" + std::to_string(row.scale);
        formats::appendIndexProperties(f, row);
        m_geojson.feature(f + "}}");
    }

    // Text ends with a blank line and the count line for n sheets. GeoJSON closes the collection.
    // CSV needs no footer.
    void end(long long n) {
        if (m_format == ListFormat::Text) {
            m_out.line("");
            m_out.line(countLine(n));
        } else if (m_format == ListFormat::GeoJson) {
            m_geojson.end();
        }
    }

    long long rejected() const { return m_rejected; }

private:
    // Splits on CR LF only, so a bare LF stays inside a line. A trailing CR LF adds no empty last
    // line: "a\r\nb\r\n" and "a\r\nb" both give {"a","b"}.
    static std::vector<std::string> lines(const std::string &text) {
        std::vector<std::string> out;
        size_t pos = 0;
        while (pos < text.size()) {
            size_t e = text.find("\r\n", pos);
            if (e == std::string::npos)
                e = text.size();
            out.push_back(text.substr(pos, e - pos));
            pos = e + 2;
        }
        return out;
    }

    LineOutput &m_out;
    ListFormat m_format;
    int m_k;
    bool m_wkt;
    std::string m_crs;
    Clip m_clip;
    formats::SheetRow m_row;
#ifdef GRIDVANE_HAVE_GDAL
    gis::GisSheetWriter *m_gis = nullptr;
    bool m_gisFailed = false;
#endif
    formats::CsvWriter m_csv;
    formats::GeoJsonWriter m_geojson;
    long long m_rejected = 0;
    std::string m_th, m_new, m_old;
};

// k is the scale index chosen by --scale. An empty outPath, like "-", means standard output.
struct ListOptions {
    int k = 0;
    bool old = false;
    ListFormat format = ListFormat::Text;
    std::string outPath;
    bool wkt = false;
    std::string crsMember;
};

// Returns the first error text found, or nullopt once o is filled in. Because the checks run in
// order, a missing --scale is reported before any format or --crs error.
std::optional<std::string> readListOptions(const Args &args, ListOptions &o) {
    auto scale = args.value("--scale");
    if (!scale)
        return std::string("缺少 --scale");
    auto k = scaleOfArgument(*scale);
    if (!k)
        return std::string(kScaleChoices);
    o.k = *k;
    o.old = args.has("--old");
    // The large scales have no old numbers, so --old is refused with them before any list is
    // built.
    if (o.old && ScaleTable::isLarge(o.k))
        return noOldNumberMessage().text;
#ifdef GRIDVANE_HAVE_GDAL
    auto f = formatOption(args, {"text", "csv", "geojson", "gpkg", "shp"});
    if (!f)
        return std::string("--format 只能是 text、csv、geojson、gpkg 或 shp");
#else
    auto f = formatOption(args, {"text", "csv", "geojson"});
    if (!f)
        return std::string("--format 只能是 text、csv 或 geojson");
#endif
    o.format = *f == "csv"       ? ListFormat::Csv
               : *f == "geojson" ? ListFormat::GeoJson
               : *f == "gpkg"    ? ListFormat::GeoPackage
               : *f == "shp"     ? ListFormat::Shapefile
                                 : ListFormat::Text;
    o.outPath = args.value("-o").value_or("");
    // GeoPackage and Shapefile cannot go to standard output, so "-" is refused here just like a
    // missing -o.
    if ((o.format == ListFormat::GeoPackage || o.format == ListFormat::Shapefile) &&
        (o.outPath.empty() || o.outPath == "-"))
        return "--format " + *f + " 需要 -o 文件";
    o.wkt = args.has("--wkt");
    if (o.wkt && o.format != ListFormat::Csv)
        return std::string("--wkt 只用于 csv 输出");
    // The --crs value is checked before the format, so a bad value is reported even when the
    // format is not geojson.
    if (auto crs = args.value("--crs")) {
        auto member = formats::namedCrsMember(*crs);
        if (!member)
            return std::string("--crs 只能是 EPSG:4490、EPSG:4214、EPSG:4610 或 EPSG:4326");
        if (o.format != ListFormat::GeoJson)
            return std::string("--crs 只用于 geojson 输出");
        o.crsMember = *member;
    }
    return std::nullopt;
}

// Sends every sheet of the walk through a FormatSink, either into a GIS file or through a
// LineOutput. Returns kUsage when the output cannot be opened or closed, kRejected when any sheet
// was refused, and kOk otherwise.
int writeList(const SheetWalk &walk, const ListOptions &o, const std::string &header,
              Clip clip = {}) {
#ifdef GRIDVANE_HAVE_GDAL
    if (o.format == ListFormat::GeoPackage || o.format == ListFormat::Shapefile) {
        // In the GIS branch, begin() and end() are not called, the walk uses default WalkOptions,
        // and the sink writes only to the GIS file; the unused LineOutput none just fills the
        // sink's reference.
        gis::GisSheetWriter gis;
        if (auto err = gis.open(o.outPath,
                                o.format == ListFormat::GeoPackage ? gis::GisSheetWriter::Kind::GeoPackage
                                                                   : gis::GisSheetWriter::Kind::Shapefile,
                                4490, false, false)) {
            std::cerr << *err << '\n';
            return kUsage;
        }
        LineOutput none;
        FormatSink sink(none, o.format, walk.k, false, "", clip);
        sink.writeTo(&gis);
        walkSheets(walk, WalkOptions(), sink);
        if (auto err = gis.close()) {
            std::cerr << *err << '\n';
            return kUsage;
        }
        return sink.rejected() > 0 ? kRejected : kOk;
    }
#endif
    LineOutput out;
    // The second argument is true only for text output; the help gives -o text files as GBK with
    // CR LF.
    if (auto err = out.open(o.outPath, o.format == ListFormat::Text)) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    if (o.outPath.empty() || o.outPath == "-")
        std::ios::sync_with_stdio(false);
    FormatSink sink(out, o.format, walk.k, o.wkt, o.crsMember, clip);
    sink.begin(header);
    WalkOptions wo;
    // The walk supplies old numbers only for text; CSV and GeoJSON convert each new number
    // themselves in sheet().
    wo.oldNumbers = o.old && o.format == ListFormat::Text;
    // walkSheets returns the number of sheets walked, which end() turns into the text count line.
    long long n = walkSheets(walk, wo, sink);
    sink.end(n);
    // An error on close, such as a failed write, is reported and returns kUsage instead of a
    // success code.
    if (auto err = out.close()) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    return sink.rejected() > 0 ? kRejected : kOk;
}

} // namespace

int runNeighbours(int argc, char **argv, int first) {
    Args args;
    if (auto done = beginCommand(argc, argv, first, "neighbours", kNeighboursHelp, {"--old"},
                                 {"--format"}, args))
        return *done;
    if (args.positional.size() != 1)
        return usageError("需要一个图号", "neighbours");
    auto formatChoice = formatOption(args, {"text", "json"});
    if (!formatChoice)
        return usageError("--format 只能是 text 或 json", "neighbours");
    const std::string format = *formatChoice;
    Neighbours nb;
    // --old with a large-scale number is refused before any lookup, since such sheets have no old
    // numbers.
    if (args.has("--old") && isLargeScaleNumber(args.positional[0]))
        return usageError(noOldNumberMessage().text, "neighbours");
    // The second argument chooses new numbers unless --old is given; on failure the message is
    // printed and nothing else is output.
    if (auto msg = neighbourCells(args.positional[0], !args.has("--old"), nb, true)) {
        printMessage(*msg);
        return kRejected;
    }
    const auto &c = nb.cells;
    if (format == "text") {
        std::cout << c[NW] << "  " << c[N] << "  " << c[NE] << '\n'
                  << c[W] << "  " << c[Centre] << "  " << c[E] << '\n'
                  << c[SW] << "  " << c[S] << "  " << c[SE] << '\n';
    } else {
        const struct {
            const char *key;
            NeighbourCell cell;
        } keys[9] = {{"nw", NW}, {"n", N},   {"ne", NE}, {"w", W},  {"centre", Centre},
                     {"e", E},   {"sw", SW}, {"s", S},   {"se", SE}};
        std::string out = "{";
        for (int i = 0; i < 9; ++i)
            out += std::string(i ? "," : "") + "\"" + keys[i].key +
                   "\":" + jsonString(c[keys[i].cell]);
        std::cout << out << "}\n";
    }
    // Any neighbour without a sheet ("-1") makes the exit code kRejected, after the full grid has
    // been printed.
    for (const auto &cell : c)
        if (cell == "-1")
            return kRejected;
    return kOk;
}

int runRegion(int argc, char **argv, int first) {
    Args args;
    if (auto done =
            beginCommand(argc, argv, first, "region", kRegionHelp,
                         {"--old", "--degrees", "--dms", "--wkt"},
                         {"--scale", "--format", "-o", "--crs"}, args))
        return *done;
    if (args.positional.size() != 4)
        return usageError("需要左下经度、左下纬度、右上经度、右上纬度四个参数", "region");
    ListOptions o;
    if (auto err = readListOptions(args, o))
        return usageError(*err, "region");

    // The page's order: the lower-left corner is read and checked before the upper-right one.
    const bool degrees = args.has("--degrees");
    // (The page's own checks below refuse corners beyond the grid.)
    auto ldL = angleArgument(args.positional[0], degrees);
    auto ldB = angleArgument(args.positional[1], degrees);
    if (!ldL || !ldB)
        return kRejected;
    auto ruL = angleArgument(args.positional[2], degrees);
    auto ruB = angleArgument(args.positional[3], degrees);
    if (!ruL || !ruB)
        return kRejected;
    // The library's grid, west of 0° too, up to 88°N.
    if (auto m = checkRegionOnGrid(*ldL, *ldB, *ruL, *ruB)) {
        printMessage(*m);
        return kRejected;
    }
    // The Clip uses the same corners as the walk, so each sheet's overlap is its share inside the
    // typed region.
    SheetWalk walk = regionWalk(*ldL, *ldB, *ruL, *ruB, o.k);
    return writeList(walk, o, regionHeader(*ldL, *ldB, *ruL, *ruB, o.k),
                     Clip{*ldL, *ldB, *ruL, *ruB});
}

int runContained(int argc, char **argv, int first) {
    Args args;
    if (auto done = beginCommand(argc, argv, first, "contained", kContainedHelp, {"--old", "--wkt"},
                                 {"--scale", "--format", "-o", "--crs"}, args))
        return *done;
    if (args.positional.size() != 1)
        return usageError("需要一个图号", "contained");
    ListOptions o;
    if (auto err = readListOptions(args, o))
        return usageError(*err, "contained");

    // Spaces and TABs are stripped, so "J 50 E 001 001" is read as "J50E001001".
    std::string th = args.positional[0];
    // Blanks and TABs inside the typed number are ignored.
    std::string cleaned;
    for (char c : th)
        if (c != ' ' && c != '\t')
            cleaned.push_back(c);
    th = cleaned;
    if (th.empty()) {
        printMessage(Message{"请输入图号！", "图号错误", MessageIcon::None, MessageButtons::Ok});
        return kRejected;
    }
    std::string newNumber, oldNumber;
    // readAnySheet fills both numbers from whichever kind was typed; the walk then runs on the new
    // number.
    if (auto msg = readAnySheet(th, newNumber, oldNumber)) {
        printMessage(*msg);
        return kRejected;
    }
    auto walk = containedWalk(newNumber, o.k);
    if (!walk) {
        std::cerr << "图号无法定位：" << th << '\n';
        return kRejected;
    }
    // The header shows the cleaned number as typed. The default Clip makes every overlap cover the
    // whole sheet.
    return writeList(*walk, o, containedHeader(th, o.k));
}

} // namespace gridvane::cli
