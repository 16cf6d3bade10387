// gridvane-cli locate: the sheets of many points, from lines, CSV or GeoJSON, into text, CSV or
// GeoJSON, streamed in constant memory.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "formats/csv.h"
#include "formats/feature_json.h"
#include "formats/geojson.h"
#include "geodesy/gauss_krueger_crs.h"
#include "geodesy/gis_angles.h"
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/utf8.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gridvane::cli {

namespace {

const char *const kLocateHelp =
    "用法：gridvane-cli locate --scale 分母[,分母…]|all [--old | --numbers new,old] [--degrees]\n"
    "                          [--dms] [--window-rule] [--input-format lines|csv|geojson]\n"
    "                          [--delimiter 字符] [--lon 列名 --lat 列名] [--s-crs EPSG:代码]\n"
    "                          [--encoding utf-8|gbk] [--format text|csv|geojson]\n"
    "                          [--columns long|short] [--crs EPSG:…] [--bom] [-o 文件] [文件|-]\n"
    "批量计算点所在图号。lines 每行为“经度 纬度”或“编号 经度 纬度”，以空格、TAB 或逗号分隔，\n"
    "经纬度写作 1161237.251、116.1237251（DDD.MMSS）、116:12:37.251，或 116.5d、116.5°、\n"
    "116°12′37.251″、116度12分37.251秒，可加 N S E W。csv 为 RFC 4180，有标题行，经纬度列按名称\n"
    "（lon lng long longitude x 经度 / lat latitude y 纬度）或 --lon、--lat 找，或取 wkt 列的\n"
    "POINT (经度 纬度)（POINT Z、POINT M 亦可）；geojson 为点的 FeatureCollection；csv 和 geojson\n"
    "中的数为十进制度（--dms 为窗口的格式）。文件名以 .csv、.geojson、.json 结尾时自动选格式；\n"
    "标准输入以 { 开头为 geojson，首行含已知列名为 csv。不能读的记录保留其位置（text 为 -1，csv\n"
    "为空，geojson 为 null），并在标准错误上说明。空白的经纬度、超出 ±180° 的经度和超出 ±90° 的\n"
    "纬度都不能读。点在图幅西、南边上或其东、北即属该图幅（按精确值）。\n"
    "  --scale         比例尺分母，可用逗号列出多个，或 all（八种）：" GRIDVANE_SCALE_LIST "\n"
    "  --old           输出旧图号（同 --numbers old；1：2000、1：1000、1：500 没有旧图号）\n"
    "  --numbers       new、old 或 new,old（新、旧图号各一列）\n"
    "  --degrees       lines 中不带分隔符的数为十进制度（116.5 为 116°30′）\n"
    "  --dms           不带分隔符的数按窗口的格式读（DDD.MMSS 等）\n"
    "  --window-rule   按窗口的规则：先把点取整到秒再定图幅\n"
    "  --input-format  lines、csv 或 geojson\n"
    "  --delimiter     csv 的分隔符（默认逗号）\n"
    "  --lon、--lat    csv 的经度列、纬度列名\n"
    "  --s-crs         输入为高斯-克吕格坐标（米），换算为同一大地坐标系的经纬度：csv 的\n"
    "                  x/X/北坐标 列为北坐标、y/Y/东坐标 列为东坐标；lines 每行“X Y”（北、东）；\n"
    "                  geojson 的坐标为 [东, 北]。代码：\n"
    "%s\n" GRIDVANE_ENCODING_HELP
    "  --format        text（默认，每个比例尺一列，以 TAB 分隔）、csv（输入各列后加图号列）或\n"
    "                  geojson（输入各要素加图号属性）；geojson 输入、csv 输出时，列为各要素属性\n"
    "                  之并、lon、lat，再加图号列\n"
    "  --columns       图号列名：long（默认，sheet_50000；--numbers new,old 时旧图号为\n"
    "                  old_50000）或 short（S50000、O50000，Shapefile 的 10 个字符内不重名）\n"
    "  --crs           geojson 输出写明坐标系：EPSG:4490 EPSG:4214 EPSG:4610 EPSG:4326\n"
    "  --bom           csv 输出前加 UTF-8 标记（供 Excel 打开）\n"
    "  -o              写到文件（text 为 GBK、CR LF，csv 和 geojson 为 UTF-8）\n";

enum class Input { Lines, Csv, GeoJson };
enum class Output { Text, Csv, GeoJson };

// One record of the input: its own columns or feature, and the point or why there is none.
struct Record {
    std::vector<std::string> columns; // lines: id (maybe empty), lon, lat; csv: every field
    nlohmann::ordered_json feature;   // geojson
    bool hasPoint = false;
    double L = 0, B = 0; // seconds
    // The point's degrees as the input gave them (GeoJSON, WKT), written back as they were.
    bool degreesGiven = false;
    double lon = 0, lat = 0;
};

// One output column of sheet numbers: a scale and a numbering.
struct SheetColumn {
    int k;
    bool old;
    std::string name;
};

class Locator {
public:
    Locator(std::vector<SheetColumn> columns, EdgeRule rule)
        : m_columns(std::move(columns)), m_rule(rule) {}

    // The sheet numbers of the point for each column ("-1" where there is none); `prefix` gives
    // the record's name for a message, made only when one is needed.
    template <typename Prefix>
    const std::vector<std::string> &sheets(double L, double B, const Prefix &prefix,
                                           bool &rejected) {
        m_out.resize(m_columns.size());
        char number[ScaleTable::kLongestNumber];
        int located = 0;
        size_t n = 0;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const SheetColumn &c = m_columns[i];
            if (c.k != located) {
                n = locateInto(L, B, c.k, number, m_rule);
                located = c.k;
                if (n == 0) {
                    std::cerr << prefix() << "点不在图幅网格内\n";
                    rejected = true;
                }
            }
            if (n == 0) {
                m_out[i] = "-1";
            } else if (c.old) {
                m_th.assign(number, n);
                if (auto msg = ConvertTH(m_th, m_result)) {
                    printMessage(*msg, prefix());
                    rejected = true;
                }
                m_out[i] = m_result;
            } else {
                m_out[i].assign(number, n);
            }
        }
        return m_out;
    }
    const std::vector<SheetColumn> &columns() const { return m_columns; }

private:
    std::vector<SheetColumn> m_columns;
    EdgeRule m_rule;
    std::vector<std::string> m_out;
    std::string m_th, m_result;
};

std::optional<std::vector<int>> scalesOf(const std::string &text) {
    std::vector<int> scales;
    if (utf8::sameIgnoringAsciiCase(text, "all")) {
        for (int k = 1; k <= ScaleTable::kScales; ++k)
            scales.push_back(k);
        return scales;
    }
    size_t start = 0;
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

// The column names: sheet_50000 (old numbers alone keep that name, as --old always had it;
// beside new ones they are old_50000), or with --columns short S50000 and O50000, unique within
// the ten characters a Shapefile keeps.
std::string columnName(int k, bool old, bool both, bool shortNames) {
    const std::string d = std::to_string(ScaleTable::denominator(k));
    if (shortNames)
        return (old ? "O" : "S") + d;
    return (old && both ? "old_" : "sheet_") + d;
}

// The longitude and latitude of a Point geometry (degrees, or metres in a projected system);
// nothing for anything else (any member of any JSON type may stand where a GeoJSON one is
// expected).
std::optional<std::pair<double, double>> pointOf(const nlohmann::ordered_json &g) {
    if (!g.is_object())
        return std::nullopt;
    auto type = g.find("type"), coordinates = g.find("coordinates");
    if (type == g.end() || !type->is_string() || *type != "Point" || coordinates == g.end() ||
        !coordinates->is_array() || coordinates->size() < 2 || !(*coordinates)[0].is_number() ||
        !(*coordinates)[1].is_number())
        return std::nullopt;
    return std::make_pair((*coordinates)[0].get<double>(), (*coordinates)[1].get<double>());
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() &&
           utf8::sameIgnoringAsciiCase(s.substr(s.size() - end.size()), end);
}

// A property value as a CSV cell: a string as it is, null as nothing, anything else as JSON.
std::string cellOf(const nlohmann::ordered_json &v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return std::string();
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// What the first bytes of standard input say it holds: GeoJSON when the first that is not blank
// is "{", CSV when the first line names a known coordinate column, else lines.
Input sniffInput(std::string_view head, char delimiter) {
    const size_t first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && head[first] == '{')
        return Input::GeoJson;
    std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(delimiter, start);
        if (end == std::string_view::npos)
            end = line.size();
        std::string_view name = line.substr(start, end - start);
        while (!name.empty() && (name.front() == ' ' || name.front() == '"'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '"'))
            name.remove_suffix(1);
        for (std::string_view known : {"lon", "lng", "long", "longitude", "lat", "latitude",
                                       "wkt", "经度", "纬度", "北坐标", "东坐标"})
            if (utf8::sameIgnoringAsciiCase(name, known))
                return Input::Csv;
        start = end + 1;
    }
    return Input::Lines;
}

} // namespace

int runLocate(int argc, char **argv, int first) {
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
    auto scaleText = args.value("--scale");
    if (!scaleText)
        return usageError("缺少 --scale", "locate");
    auto scales = scalesOf(*scaleText);
    if (!scales)
        return usageError(kScaleChoices, "locate");
    bool wantNew = true, wantOld = args.has("--old");
    if (auto numbers = args.value("--numbers")) {
        if (wantOld)
            return usageError("--old 与 --numbers 不能同时使用", "locate");
        if (*numbers == "new")
            wantNew = true;
        else if (*numbers == "old")
            wantNew = false, wantOld = true;
        else if (*numbers == "new,old" || *numbers == "old,new")
            wantOld = true;
        else
            return usageError("--numbers 只能是 new、old 或 new,old", "locate");
    } else if (wantOld) {
        wantNew = false;
    }
    bool shortNames = false;
    if (auto c = args.value("--columns")) {
        if (utf8::sameIgnoringAsciiCase(*c, "short"))
            shortNames = true;
        else if (!utf8::sameIgnoringAsciiCase(*c, "long"))
            return usageError("--columns 只能是 long 或 short", "locate");
    }
    std::vector<SheetColumn> sheetColumns;
    for (int k : *scales) {
        if (wantOld && ScaleTable::isLarge(k))
            return usageError(noOldNumberMessage().text, "locate");
        if (wantNew)
            sheetColumns.push_back({k, false, columnName(k, false, wantNew && wantOld, shortNames)});
        if (wantOld)
            sheetColumns.push_back({k, true, columnName(k, true, wantNew && wantOld, shortNames)});
    }
    if (args.positional.size() > 1)
        return usageError("最多一个输入文件", "locate");
    const std::string path = args.positional.empty() ? "-" : args.positional[0];
    std::optional<text::Encoding> encoding;
    if (auto err = encodingOption(args, encoding))
        return usageError(*err, "locate");
    std::optional<GaussKruegerCrs> sourceCrs;
    if (auto s = args.value("--s-crs")) {
        std::optional<int> code;
        if (utf8::sameIgnoringAsciiCase(std::string_view(*s).substr(0, 5), "EPSG:"))
            code = legacy::toInt32(s->substr(5));
        if (code)
            sourceCrs = gaussKruegerCrs(*code);
        if (!sourceCrs)
            return usageError("--s-crs 不是 CGCS2000、1980 西安或 1954 北京的高斯-克吕格坐标系：" +
                                  *s + "（代码见 gridvane-cli locate --help）",
                              "locate");
    }

    char delimiter = ',';
    if (auto d = args.value("--delimiter")) {
        if (d->size() == 1)
            delimiter = (*d)[0];
        else if (*d == "\\t" || *d == "tab")
            delimiter = '\t';
        else
            return usageError("--delimiter 应为一个字符", "locate");
    }
    std::optional<Input> input;
    if (auto f = args.value("--input-format")) {
        if (utf8::sameIgnoringAsciiCase(*f, "csv"))
            input = Input::Csv;
        else if (utf8::sameIgnoringAsciiCase(*f, "geojson"))
            input = Input::GeoJson;
        else if (utf8::sameIgnoringAsciiCase(*f, "lines"))
            input = Input::Lines;
        else
            return usageError("--input-format 只能是 lines、csv 或 geojson", "locate");
    } else if (endsWith(path, ".csv")) {
        input = Input::Csv;
    } else if (endsWith(path, ".geojson") || endsWith(path, ".json")) {
        input = Input::GeoJson;
    } else if (path != "-") {
        input = Input::Lines;
    }
    auto formatChoice = formatOption(args, {"text", "csv", "geojson"});
    if (!formatChoice)
        return usageError("--format 只能是 text、csv 或 geojson", "locate");
    const Output output = *formatChoice == "csv"       ? Output::Csv
                          : *formatChoice == "geojson" ? Output::GeoJson
                                                       : Output::Text;
    std::string crsMember;
    if (auto crs = args.value("--crs")) {
        auto member = formats::namedCrsMember(*crs);
        if (!member)
            return usageError("--crs 只能是 EPSG:4490、EPSG:4214、EPSG:4610 或 EPSG:4326",
                              "locate");
        if (output != Output::GeoJson)
            return usageError("--crs 只用于 geojson 输出", "locate");
        crsMember = *member;
    }
    if (args.has("--bom") && output != Output::Csv)
        return usageError("--bom 只用于 csv 输出", "locate");

    auto readFailed = [&path](int err) {
        auto e = text::ioErrorFromErrno(err, path);
        std::cerr << text::ioFailure(e).text << '\n';
        return static_cast<int>(kUsage);
    };
    std::FILE *file = stdin;
    if (path != "-") {
        errno = 0;
        file = platform::openFile(path, "rb");
        if (!file)
            return readFailed(errno);
    }
    std::ios::sync_with_stdio(false);
    struct Closer {
        std::FILE *f;
        ~Closer() {
            if (f != stdin)
                std::fclose(f);
        }
    } closer{file};

    // Standard input says what it holds by its first bytes, which the reader then takes first.
    std::string head;
    if (!input) {
        head.resize(size_t(1) << 16);
        const long n = platform::readSome(fileno(file), head.data(), head.size());
        if (n < 0)
            return readFailed(errno);
        head.resize(static_cast<size_t>(n));
        input = sniffInput(head, delimiter);
    }

    // GeoJSON into CSV: the columns are the union of the features' properties, known only after
    // a first pass. Standard input that is no file (a pipe) is kept in an unnamed temporary file
    // for the second.
    std::vector<std::string> propertyNames;
    if (*input == Input::GeoJson && output == Output::Csv) {
        if (file == stdin && platform::seekToStart(fileno(stdin)) == 0) {
            head.clear(); // read again from the file itself
        } else if (file == stdin) {
            std::FILE *copy = std::tmpfile();
            if (!copy)
                return readFailed(errno);
            closer.f = copy;
            bool copied = std::fwrite(head.data(), 1, head.size(), copy) == head.size();
            char block[1 << 16];
            long n = 0;
            while (copied && (n = platform::readSome(0, block, sizeof block)) > 0)
                copied = std::fwrite(block, 1, static_cast<size_t>(n), copy) ==
                         static_cast<size_t>(n);
            if (!copied || n < 0 || std::fflush(copy) != 0)
                return readFailed(errno ? errno : EIO);
            head.clear();
            file = copy;
        }
        if (platform::seekToStart(fileno(file)) != 0)
            return readFailed(errno);
        formats::FeatureReader scan(file);
        text::InputDecoder decoder(encoding);
        std::unordered_set<std::string> seen;
        std::string text, storage;
        while (scan.next(text)) {
            if (!scan.refusal().empty())
                continue;
            auto f = formats::parseOrderedJson(decoder.toUtf8(text, scan.buffered(), storage));
            if (f.is_discarded() || !f.is_object())
                continue;
            auto props = f.find("properties");
            if (props == f.end() || !props->is_object())
                continue;
            for (auto &[key, value] : props->items())
                if (seen.insert(key).second)
                    propertyNames.push_back(key);
        }
        if (scan.error())
            return readFailed(scan.error());
        if (platform::seekToStart(fileno(file)) != 0)
            return readFailed(errno);
    }

    const bool degrees = args.has("--degrees");
    const EdgeRule rule = args.has("--window-rule") ? EdgeRule::Window : EdgeRule::Exact;
    Locator locator(sheetColumns, rule);
    LineOutput output_;
    if (auto err = output_.open(args.value("-o").value_or(""), output == Output::Text)) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    bool rejected = false;
    std::vector<std::string> header; // the csv input's, for the output's columns
    bool firstFeature = true;
    std::string row;

    // The header's names once each, in first-seen order, with the columns that bear them.
    struct PropertyColumns {
        std::string name;
        std::vector<size_t> columns;
    };
    std::vector<PropertyColumns> properties;
    auto nameProperties = [&] {
        std::unordered_map<std::string, size_t> seen;
        for (size_t i = 0; i < header.size(); ++i) {
            auto [at, added] = seen.emplace(header[i], properties.size());
            if (added)
                properties.push_back({header[i], {}});
            properties[at->second].columns.push_back(i);
        }
    };

    // The output's beginning, record and end.
    auto begin = [&](const std::vector<std::string> &inputHeader) {
        if (output == Output::Csv) {
            row.clear();
            if (args.has("--bom"))
                row = "\xEF\xBB\xBF";
            std::vector<std::string> cols = inputHeader;
            if (*input == Input::Lines)
                cols = {"id", "lon", "lat"};
            else if (*input == Input::GeoJson) {
                cols = propertyNames;
                cols.push_back("lon");
                cols.push_back("lat");
            }
            for (size_t i = 0; i < cols.size(); ++i) {
                if (i)
                    row.push_back(',');
                formats::appendCsvField(row, cols[i]);
            }
            for (const SheetColumn &c : locator.columns()) {
                if (!cols.empty() || &c != &locator.columns().front())
                    row.push_back(',');
                row += c.name;
            }
            output_.line(row);
        } else if (output == Output::GeoJson) {
            output_.text("{\"type\":\"FeatureCollection\",");
            if (!crsMember.empty()) {
                output_.text(crsMember);
                output_.text(",");
            }
            output_.text("\"features\":[\n");
        }
    };
    auto emit = [&](Record &r, const std::string &name) {
        const std::vector<std::string> *sheets = nullptr;
        if (r.hasPoint)
            sheets = &locator.sheets(
                r.L, r.B, [&name] { return name; }, rejected);
        else
            rejected = true;
        const size_t n = locator.columns().size();
        auto sheet = [&](size_t i) { return sheets ? (*sheets)[i] : std::string("-1"); };
        switch (output) {
        case Output::Text: {
            row.clear();
            if (*input == Input::Lines && !r.columns.empty() && !r.columns[0].empty()) {
                row += r.columns[0];
                row.push_back('\t');
            }
            for (size_t i = 0; i < n; ++i) {
                if (i)
                    row.push_back('\t');
                row += sheet(i);
            }
            output_.line(row);
            break;
        }
        case Output::Csv: {
            row.clear();
            size_t cells = 0;
            auto cell = [&](std::string_view v) {
                if (cells++)
                    row.push_back(',');
                formats::appendCsvField(row, v);
            };
            if (*input == Input::GeoJson) {
                // Every row as wide as the header: the union of the properties, lon, lat.
                const nlohmann::ordered_json *props = nullptr;
                if (r.feature.is_object()) {
                    auto p = r.feature.find("properties");
                    if (p != r.feature.end() && p->is_object())
                        props = &*p;
                }
                for (const std::string &key : propertyNames) {
                    auto v = props ? props->find(key) : nlohmann::ordered_json::const_iterator();
                    cell(props && v != props->end() ? cellOf(*v) : std::string());
                }
                cell(!r.hasPoint      ? std::string()
                     : r.degreesGiven ? jsonNumber(r.lon)
                                      : jsonNumber(r.L / 3600.0));
                cell(!r.hasPoint      ? std::string()
                     : r.degreesGiven ? jsonNumber(r.lat)
                                      : jsonNumber(r.B / 3600.0));
            } else {
                for (const std::string &c : r.columns)
                    cell(c);
            }
            for (size_t i = 0; i < n; ++i)
                cell(sheets && (*sheets)[i] != "-1" ? std::string_view((*sheets)[i])
                                                    : std::string_view());
            output_.line(row);
            break;
        }
        case Output::GeoJson: {
            nlohmann::ordered_json f;
            if (*input == Input::GeoJson) {
                f = std::move(r.feature);
                if (!f.contains("properties") || !f["properties"].is_object())
                    f["properties"] = nlohmann::ordered_json::object();
            } else {
                f["type"] = "Feature";
                if (r.hasPoint)
                    f["geometry"] = {{"type", "Point"},
                                     {"coordinates", {r.L / 3600.0, r.B / 3600.0}}};
                else
                    f["geometry"] = nullptr;
                nlohmann::ordered_json props = nlohmann::ordered_json::object();
                if (*input == Input::Csv) {
                    // Appended without a search (a search per key costs the square of the
                    // columns): a name the header repeats stands once, where it first appears,
                    // with the value of its last column the row has.
                    auto &members = static_cast<nlohmann::ordered_json::object_t::Container &>(
                        props.get_ref<nlohmann::ordered_json::object_t &>());
                    members.reserve(properties.size());
                    for (const PropertyColumns &p : properties) {
                        if (p.columns.front() >= r.columns.size())
                            break;
                        size_t last = p.columns.front();
                        for (size_t c : p.columns)
                            if (c < r.columns.size())
                                last = c;
                        members.emplace_back(p.name, r.columns[last]);
                    }
                } else if (!r.columns.empty() && !r.columns[0].empty()) {
                    props["id"] = r.columns[0];
                }
                f["properties"] = std::move(props);
            }
            for (size_t i = 0; i < n; ++i) {
                const std::string &name = locator.columns()[i].name;
                if (sheets && (*sheets)[i] != "-1")
                    f["properties"][name] = (*sheets)[i];
                else
                    f["properties"][name] = nullptr;
            }
            if (!firstFeature)
                output_.text(",\n");
            firstFeature = false;
            output_.text(f.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
            break;
        }
        }
    };
    // A point from two texts: angles, or with --s-crs the northing and easting in metres.
    auto readPoint = [&](Record &r, std::string_view lon, std::string_view lat, bool asDegrees,
                         const std::string &prefix) {
        r.hasPoint = false;
        if (sourceCrs) {
            auto x = legacy::parseDecimal(lat), y = legacy::parseDecimal(lon);
            if (!x || !y)
                std::cerr << prefix << "北坐标、东坐标应为数字（米）\n";
            else if (!gaussKruegerToGeographic(*sourceCrs, *x, *y, r.L, r.B,
                                               splitZonedEasting(lon)))
                std::cerr << prefix << "东坐标 " << jsonNumber(*y) << " 不属于 EPSG:"
                          << sourceCrs->epsg << "\n";
            else
                r.hasPoint = true;
            return;
        }
        r.hasPoint = readPosition(lon, lat, asDegrees, r.L, r.B, prefix);
    };
    // A point in degrees (GeoJSON coordinates, WKT), or metres with --s-crs.
    auto takePoint = [&](Record &r, double x, double y, const std::string &prefix) {
        r.hasPoint = false;
        r.degreesGiven = !sourceCrs;
        r.lon = x;
        r.lat = y;
        if (sourceCrs) {
            if (gaussKruegerToGeographic(*sourceCrs, y, x, r.L, r.B))
                r.hasPoint = true;
            else
                std::cerr << prefix << "东坐标 " << jsonNumber(x) << " 不属于 EPSG:"
                          << sourceCrs->epsg << "\n";
            return;
        }
        r.L = x * 3600.0;
        r.B = y * 3600.0;
        if (auto m = positionMessage(r.L, r.B))
            printMessage(*m, prefix);
        else
            r.hasPoint = true;
    };

    text::InputDecoder decoder(encoding);
    std::optional<int> failed;
    const std::string inputName = path == "-" ? "标准输入" : path;
    if (*input == Input::Lines && output == Output::Text && !sourceCrs) {
        // The plain stream, in bulk: no record kept, messages named only when there are any.
        const size_t n = locator.columns().size();
        failed = forEachInputLine(
            file, inputName, rejected,
            [&](std::string_view line, long long lineNumber) {
                std::string_view fields[3];
                const size_t count = splitFields(line, fields, 3);
                if (count == 0)
                    return;
                auto prefix = [lineNumber] { return linePrefix(lineNumber); };
                row.clear();
                if (count == 3) {
                    row.append(fields[0]);
                    row.push_back('\t');
                }
                auto refuse = [&] {
                    for (size_t i = 0; i < n; ++i) {
                        if (i)
                            row.push_back('\t');
                        row += "-1";
                    }
                    output_.line(row);
                    rejected = true;
                };
                if (count > 3 || count < 2) {
                    std::cerr << prefix() << "应为“经度 纬度”或“编号 经度 纬度”\n";
                    refuse();
                    return;
                }
                double L, B;
                if (!readPosition(fields[count - 2], fields[count - 1], degrees, L, B,
                                  prefix())) {
                    refuse();
                    return;
                }
                const auto &sheets = locator.sheets(L, B, prefix, rejected);
                for (size_t i = 0; i < n; ++i) {
                    if (i)
                        row.push_back('\t');
                    row += sheets[i];
                }
                output_.line(row);
            },
            &decoder, head, [&output_] { return output_.failed(); });
    } else if (*input == Input::Lines) {
        begin({});
        Record r;
        failed = forEachInputLine(
            file, inputName, rejected,
            [&](std::string_view line, long long lineNumber) {
                std::string_view fields[3];
                const size_t count = splitFields(line, fields, 3);
                if (count == 0)
                    return;
                const std::string prefix = linePrefix(lineNumber);
                r.columns.assign(3, std::string());
                r.hasPoint = false;
                if (count == 3)
                    r.columns[0] = std::string(fields[0]);
                if (count > 3 || count < 2) {
                    std::cerr << prefix
                              << (sourceCrs ? "应为“X Y”或“编号 X Y”"
                                            : "应为“经度 纬度”或“编号 经度 纬度”")
                              << '\n';
                } else if (sourceCrs) {
                    // Surveyors' order: northing X, then easting Y.
                    r.columns[1] = std::string(fields[count - 2]);
                    r.columns[2] = std::string(fields[count - 1]);
                    readPoint(r, fields[count - 1], fields[count - 2], degrees, prefix);
                } else {
                    r.columns[1] = std::string(fields[count - 2]);
                    r.columns[2] = std::string(fields[count - 1]);
                    readPoint(r, fields[count - 2], fields[count - 1], degrees, prefix);
                }
                emit(r, prefix);
            },
            &decoder, head, [&output_] { return output_.failed(); });
    } else if (*input == Input::Csv) {
        formats::CsvReader reader(file, delimiter, head);
        std::vector<std::string> fields;
        std::string storage;
        // Every field decoded by the input's one encoding.
        auto decode = [&](std::vector<std::string> &record) {
            if (reader.markedUtf8())
                decoder.markedUtf8();
            for (std::string &f : record) {
                std::string_view d = decoder.toUtf8(f, reader.buffered(), storage);
                if (d.data() != f.data())
                    f.assign(d);
            }
        };
        if (!reader.next(header)) {
            if (reader.error())
                return readFailed(reader.error());
            std::cerr << "CSV 文件没有标题行：" << path << '\n';
            return kUsage;
        }
        decode(header);
        std::optional<size_t> lonColumn, latColumn, wktColumn;
        if (auto name = args.value("--lon"))
            lonColumn = formats::findColumn(header, {*name});
        else if (sourceCrs)
            lonColumn = formats::findColumn(header, {"y", "东坐标"});
        else
            lonColumn =
                formats::findColumn(header, {"lon", "lng", "long", "longitude", "x", "经度"});
        if (auto name = args.value("--lat"))
            latColumn = formats::findColumn(header, {*name});
        else if (sourceCrs)
            latColumn = formats::findColumn(header, {"x", "北坐标"});
        else
            latColumn = formats::findColumn(header, {"lat", "latitude", "y", "纬度"});
        const bool useWkt = !lonColumn || !latColumn;
        if (useWkt) {
            wktColumn = formats::findColumn(header, {"wkt"});
            if (!wktColumn || args.value("--lon") || args.value("--lat")) {
                std::cerr << (sourceCrs ? "CSV 文件中没有找到北坐标、东坐标列（x/X/北坐标、"
                                          "y/Y/东坐标，或用 --lat、--lon 指明）："
                                        : "CSV 文件中没有找到经度、纬度列（可用 --lon、--lat "
                                          "指明）：")
                          << path << '\n';
                return kUsage;
            }
        }
        const size_t lonIndex = lonColumn.value_or(0), latIndex = latColumn.value_or(0);
        const size_t wktIndex = wktColumn.value_or(0);
        const bool asDegrees = !args.has("--dms");
        nameProperties();
        begin(header);
        Record r;
        while (!output_.failed() && reader.next(fields)) {
            const std::string prefix = linePrefix(reader.lineNumber());
            if (fields.size() == 1 && fields[0].empty())
                continue; // an empty line
            decode(fields);
            r.columns = fields;
            r.hasPoint = false;
            if (useWkt) {
                double x = 0, y = 0;
                if (wktIndex < fields.size() && formats::readWktPoint(fields[wktIndex], x, y))
                    takePoint(r, x, y, prefix);
                else
                    std::cerr << prefix << "wkt 列不是 POINT (经度 纬度)\n";
            } else if (lonIndex < fields.size() && latIndex < fields.size()) {
                readPoint(r, fields[lonIndex], fields[latIndex], asDegrees, prefix);
            } else {
                std::cerr << prefix << "缺少经度或纬度列\n";
            }
            emit(r, prefix);
        }
        if (reader.tooLong()) {
            std::cerr << linePrefix(reader.lineNumber()) << "记录太长\n";
            return kUsage;
        }
        if (reader.error())
            return readFailed(reader.error());
    } else {
        formats::FeatureReader reader(file, head);
        begin({});
        Record r;
        std::string text, storage;
        while (!output_.failed() && reader.next(text)) {
            const std::string prefix = "第 " + std::to_string(reader.count()) + " 个要素：";
            r.hasPoint = false;
            r.degreesGiven = false;
            if (!reader.refusal().empty()) {
                std::cerr << prefix << reader.refusal() << '\n';
                r.feature = {{"type", "Feature"}, {"geometry", nullptr}};
            } else if (r.feature = formats::parseOrderedJson(
                           decoder.toUtf8(text, reader.buffered(), storage));
                       r.feature.is_discarded()) {
                std::cerr << prefix << "不是 JSON\n";
                r.feature = {{"type", "Feature"}, {"geometry", nullptr}};
            } else if (auto point = pointOf(r.feature["geometry"])) {
                takePoint(r, point->first, point->second, prefix);
            } else {
                std::cerr << prefix << "几何不是点（Point）\n";
            }
            emit(r, prefix);
        }
        if (reader.malformed()) {
            std::cerr << "不是点的 FeatureCollection：" << path << '\n';
            return kUsage;
        }
        if (reader.error())
            return readFailed(reader.error());
    }
    if (failed)
        return *failed;
    if (output == Output::GeoJson)
        output_.text("\n]}\n");
    if (auto err = output_.close()) {
        std::cerr << *err << '\n';
        return kUsage;
    }
    return rejected ? kRejected : kOk;
}

} // namespace gridvane::cli
