// gridvane-cli locate: the sheets of many points, from lines, CSV or GeoJSON, into text, CSV or
// GeoJSON, streamed in constant memory.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "formats/csv.h"
#include "formats/feature_json.h"
#include "formats/geojson.h"
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/platform.h"
#include "support/utf8.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <unordered_map>
#include <vector>

namespace gridvane::cli {

namespace {

const char *const kLocateHelp =
    "用法：gridvane-cli locate --scale 分母[,分母…]|all [--old] [--degrees] [--dms] "
    "[--window-rule]\n"
    "                          [--input-format lines|csv|geojson] [--delimiter 字符]\n"
    "                          [--lon 列名 --lat 列名] [--format text|csv|geojson] [--crs EPSG:…]\n"
    "                          [文件|-]\n"
    "批量计算点所在图号。lines 每行为“经度 纬度”或“编号 经度 纬度”，以空格、TAB 或逗号分隔，\n"
    "经纬度写作 1161237.251、116.1237251（DDD.MMSS）、116:12:37.251，或 116.5d、116°12′37.251″。\n"
    "csv 为 RFC 4180，有标题行，经纬度列按名称（lon lng long longitude x 经度 / lat latitude y\n"
    "纬度）或 --lon、--lat 找，或取 wkt 列的 POINT (经度 纬度)；geojson 为点的\n"
    "FeatureCollection；csv 和 geojson 中的数为十进制度（--dms 为窗口的格式）。文件名以 .csv、\n"
    ".geojson、.json 结尾时自动选格式。不能读的记录保留其位置（text 为 -1，csv 为空，geojson 为\n"
    "null），并在标准错误上说明。点在图幅西、南边上或其东、北即属该图幅（按精确值）。\n"
    "  --scale         比例尺分母，可用逗号列出多个，或 all（八种）：" GRIDVANE_SCALE_LIST "\n"
    "  --old           输出旧图号（1：2000、1：1000、1：500 没有旧图号）\n"
    "  --degrees       lines 中不带分隔符的数为十进制度（116.5 为 116°30′）\n"
    "  --dms           csv、geojson 中的数按窗口的格式读（DDD.MMSS 等）\n"
    "  --window-rule   按窗口的规则：先把点取整到秒再定图幅\n"
    "  --input-format  lines、csv 或 geojson\n"
    "  --delimiter     csv 的分隔符（默认逗号）\n"
    "  --lon、--lat    csv 的经度列、纬度列名\n"
    "  --format        text（默认，每个比例尺一列，以 TAB 分隔）、csv（输入各列后加 sheet_分母\n"
    "                  列）或 geojson（输入各要素加 sheet_分母 属性）\n"
    "  --crs           geojson 输出写明坐标系：EPSG:4490 EPSG:4214 EPSG:4610 EPSG:4326\n";

enum class Input { Lines, Csv, GeoJson };
enum class Output { Text, Csv, GeoJson };

// One record of the input: its own columns or feature, and the point or why there is none.
struct Record {
    std::vector<std::string> columns; // lines: id (maybe empty), lon, lat; csv: every field
    nlohmann::ordered_json feature;   // geojson
    bool hasPoint = false;
    double L = 0, B = 0; // seconds
};

class Locator {
public:
    Locator(std::vector<int> scales, bool old, EdgeRule rule)
        : m_scales(std::move(scales)), m_old(old), m_rule(rule) {}

    // The sheet numbers of the point at each scale ("-1" where there is none); `prefix` gives the
    // record's name for a message, made only when one is needed.
    template <typename Prefix>
    const std::vector<std::string> &sheets(double L, double B, const Prefix &prefix,
                                           bool &rejected) {
        m_out.resize(m_scales.size());
        char number[ScaleTable::kLongestNumber];
        for (size_t i = 0; i < m_scales.size(); ++i) {
            const size_t n = locateInto(L, B, m_scales[i], number, m_rule);
            if (n == 0) {
                std::cerr << prefix() << "点不在图幅网格内\n";
                m_out[i] = "-1";
                rejected = true;
            } else if (m_old) {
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
    const std::vector<int> &scales() const { return m_scales; }

private:
    std::vector<int> m_scales;
    bool m_old;
    EdgeRule m_rule;
    std::vector<std::string> m_out;
    std::string m_th, m_result;
};

std::optional<std::vector<int>> scalesOf(const std::string &text) {
    std::vector<int> scales;
    if (text == "all") {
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

std::string propertyName(int k) {
    return "sheet_" + std::to_string(ScaleTable::denominator(k));
}

// The longitude and latitude of a Point geometry, in degrees; nothing for anything else (any
// member of any JSON type may stand where a GeoJSON one is expected).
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

} // namespace

int runLocate(int argc, char **argv, int first) {
    Args args;
    if (auto done = beginCommand(
            argc, argv, first, "locate", kLocateHelp,
            {"--old", "--degrees", "--dms", "--window-rule"},
            {"--scale", "--input-format", "--format", "--delimiter", "--lon", "--lat", "--crs"},
            args))
        return *done;
    auto scaleText = args.value("--scale");
    if (!scaleText)
        return usageError("缺少 --scale", "locate");
    auto scales = scalesOf(*scaleText);
    if (!scales)
        return usageError(kScaleChoices, "locate");
    const bool old = args.has("--old");
    for (int k : *scales)
        if (old && ScaleTable::isLarge(k))
            return usageError(noOldNumberMessage().text, "locate");
    if (args.positional.size() > 1)
        return usageError("最多一个输入文件", "locate");
    const std::string path = args.positional.empty() ? "-" : args.positional[0];

    Input input = Input::Lines;
    if (auto f = args.value("--input-format")) {
        if (*f == "csv")
            input = Input::Csv;
        else if (*f == "geojson")
            input = Input::GeoJson;
        else if (*f != "lines")
            return usageError("--input-format 只能是 lines、csv 或 geojson", "locate");
    } else if (endsWith(path, ".csv")) {
        input = Input::Csv;
    } else if (endsWith(path, ".geojson") || endsWith(path, ".json")) {
        input = Input::GeoJson;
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
    char delimiter = ',';
    if (auto d = args.value("--delimiter")) {
        if (d->size() == 1)
            delimiter = (*d)[0];
        else if (*d == "\\t" || *d == "tab")
            delimiter = '\t';
        else
            return usageError("--delimiter 应为一个字符", "locate");
    }

    auto readFailed = [&path](int err) {
        auto e = text::ioErrorFromErrno(err, path);
        std::cerr << "发生" << e.number << "号错误！（" << e.description << "）\n";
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

    const bool degrees = args.has("--degrees");
    const EdgeRule rule = args.has("--window-rule") ? EdgeRule::Window : EdgeRule::Exact;
    Locator locator(*scales, old, rule);
    OutputBuffer &out = standardOutput();
    bool rejected = false;
    std::vector<std::string> header; // the csv input's, for the output's columns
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
    bool firstFeature = true;

    // The output's beginning, record and end.
    auto begin = [&](const std::vector<std::string> &inputHeader) {
        if (output == Output::Csv) {
            std::string line;
            const std::vector<std::string> &cols =
                input == Input::Csv ? inputHeader : std::vector<std::string>{"id", "lon", "lat"};
            for (size_t i = 0; i < cols.size(); ++i) {
                if (i)
                    line.push_back(',');
                formats::appendCsvField(line, cols[i]);
            }
            for (int k : locator.scales()) {
                if (!line.empty())
                    line.push_back(',');
                line += propertyName(k);
            }
            out.put(line);
            out.put('\n');
        } else if (output == Output::GeoJson) {
            out.put("{\"type\":\"FeatureCollection\",");
            if (!crsMember.empty()) {
                out.put(crsMember);
                out.put(',');
            }
            out.put("\"features\":[\n");
        }
    };
    auto emit = [&](Record &r, const std::string &name) {
        const std::vector<std::string> *sheets = nullptr;
        if (r.hasPoint)
            sheets = &locator.sheets(
                r.L, r.B, [&name] { return name; }, rejected);
        else
            rejected = true;
        const size_t n = locator.scales().size();
        auto sheet = [&](size_t i) { return sheets ? (*sheets)[i] : std::string("-1"); };
        switch (output) {
        case Output::Text: {
            if (input == Input::Lines && !r.columns.empty() && !r.columns[0].empty()) {
                out.put(r.columns[0]);
                out.put('\t');
            }
            for (size_t i = 0; i < n; ++i) {
                if (i)
                    out.put('\t');
                out.put(sheet(i));
            }
            out.put('\n');
            break;
        }
        case Output::Csv: {
            std::string line;
            for (size_t i = 0; i < r.columns.size(); ++i) {
                if (i)
                    line.push_back(',');
                formats::appendCsvField(line, r.columns[i]);
            }
            for (size_t i = 0; i < n; ++i) {
                if (!line.empty())
                    line.push_back(',');
                if (sheets && (*sheets)[i] != "-1")
                    line += (*sheets)[i];
            }
            out.put(line);
            out.put('\n');
            break;
        }
        case Output::GeoJson: {
            nlohmann::ordered_json f;
            if (input == Input::GeoJson) {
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
                if (input == Input::Csv) {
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
                const std::string name = propertyName(locator.scales()[i]);
                if (sheets && (*sheets)[i] != "-1")
                    f["properties"][name] = (*sheets)[i];
                else
                    f["properties"][name] = nullptr;
            }
            if (!firstFeature)
                out.put(",\n");
            firstFeature = false;
            out.put(f.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
            break;
        }
        }
    };
    auto readPoint = [&](Record &r, std::string_view lon, std::string_view lat, bool asDegrees,
                         const std::string &prefix) {
        std::optional<Message> mL, mB;
        const double L = readAngle(lon, asDegrees, mL), B = readAngle(lat, asDegrees, mB);
        if (mL)
            printMessage(*mL, prefix);
        if (mB)
            printMessage(*mB, prefix);
        r.hasPoint = !mL && !mB;
        r.L = L;
        r.B = B;
    };

    // A line of lines input: decoded (GBK or UTF-8), split into at most ID, LON, LAT.
    text::GbkCodec codec;
    std::string storage;
    auto lineFields = [&](std::string_view raw, std::string_view fields[3]) {
        return splitFields(inputLineToUtf8(raw, codec, storage), fields, 3);
    };
    std::optional<int> failed;
    if (input == Input::Lines && output == Output::Text) {
        // The plain stream, in bulk: no record kept, messages named only when there are any.
        failed = forEachInputLine(file, path == "-" ? "标准输入" : path, rejected,
                                  [&](std::string_view raw, long long lineNumber) {
                                      std::string_view fields[3];
                                      const size_t count = lineFields(raw, fields);
                                      if (count == 0)
                                          return;
                                      auto prefix = [lineNumber] { return linePrefix(lineNumber); };
                                      if (count == 3) {
                                          out.put(fields[0]);
                                          out.put('\t');
                                      }
                                      const size_t n = locator.scales().size();
                                      auto refuse = [&] {
                                          for (size_t i = 0; i < n; ++i) {
                                              if (i)
                                                  out.put('\t');
                                              out.put("-1");
                                          }
                                          out.put('\n');
                                          rejected = true;
                                      };
                                      if (count > 3 || count < 2) {
                                          std::cerr << prefix()
                                                    << "应为“经度 纬度”或“编号 经度 纬度”\n";
                                          refuse();
                                          return;
                                      }
                                      std::optional<Message> mL, mB;
                                      const double L = readAngle(fields[count - 2], degrees, mL);
                                      const double B = readAngle(fields[count - 1], degrees, mB);
                                      if (mL || mB) {
                                          if (mL)
                                              printMessage(*mL, prefix());
                                          if (mB)
                                              printMessage(*mB, prefix());
                                          refuse();
                                          return;
                                      }
                                      const auto &sheets = locator.sheets(L, B, prefix, rejected);
                                      for (size_t i = 0; i < n; ++i) {
                                          if (i)
                                              out.put('\t');
                                          out.put(sheets[i]);
                                      }
                                      out.put('\n');
                                  });
    } else if (input == Input::Lines) {
        begin({});
        Record r;
        failed = forEachInputLine(
            file, path == "-" ? "标准输入" : path, rejected,
            [&](std::string_view raw, long long lineNumber) {
                std::string_view fields[3];
                const size_t count = lineFields(raw, fields);
                if (count == 0)
                    return;
                const std::string prefix = linePrefix(lineNumber);
                r.columns.assign(3, std::string());
                r.hasPoint = false;
                if (count == 3)
                    r.columns[0] = std::string(fields[0]);
                if (count > 3 || count < 2) {
                    std::cerr << prefix << "应为“经度 纬度”或“编号 经度 纬度”\n";
                } else {
                    r.columns[1] = std::string(fields[count - 2]);
                    r.columns[2] = std::string(fields[count - 1]);
                    readPoint(r, fields[count - 2], fields[count - 1], degrees, prefix);
                }
                emit(r, prefix);
            });
    } else if (input == Input::Csv) {
        formats::CsvReader reader(file, delimiter);
        if (!reader.next(header)) {
            std::cerr << "CSV 文件没有标题行：" << path << '\n';
            return kUsage;
        }
        std::optional<size_t> lonColumn, latColumn, wktColumn;
        if (auto name = args.value("--lon"))
            lonColumn = formats::findColumn(header, {*name});
        else
            lonColumn =
                formats::findColumn(header, {"lon", "lng", "long", "longitude", "x", "经度"});
        if (auto name = args.value("--lat"))
            latColumn = formats::findColumn(header, {*name});
        else
            latColumn = formats::findColumn(header, {"lat", "latitude", "y", "纬度"});
        const bool useWkt = !lonColumn || !latColumn;
        if (useWkt) {
            wktColumn = formats::findColumn(header, {"wkt"});
            if (!wktColumn || args.value("--lon") || args.value("--lat")) {
                std::cerr << "CSV 文件中没有找到经度、纬度列（可用 --lon、--lat 指明）：" << path
                          << '\n';
                return kUsage;
            }
        }
        const size_t lonIndex = lonColumn.value_or(0), latIndex = latColumn.value_or(0);
        const size_t wktIndex = wktColumn.value_or(0);
        const bool asDegrees = !args.has("--dms");
        nameProperties();
        begin(header);
        Record r;
        std::vector<std::string> fields;
        while (out.error() == 0 && reader.next(fields)) {
            const std::string prefix = linePrefix(reader.lineNumber());
            r.columns = fields;
            r.hasPoint = false;
            if (fields.size() == 1 && fields[0].empty())
                continue; // an empty line
            if (useWkt) {
                double x = 0, y = 0;
                if (wktIndex < fields.size() && formats::readWktPoint(fields[wktIndex], x, y)) {
                    r.hasPoint = true;
                    r.L = x * 3600.0;
                    r.B = y * 3600.0;
                } else {
                    std::cerr << prefix << "wkt 列不是 POINT (经度 纬度)\n";
                }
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
        formats::FeatureReader reader(file);
        begin({});
        Record r;
        std::string text;
        while (out.error() == 0 && reader.next(text)) {
            const std::string prefix = "第 " + std::to_string(reader.count()) + " 个要素：";
            r.hasPoint = false;
            if (!reader.refusal().empty()) {
                std::cerr << prefix << reader.refusal() << '\n';
                r.feature = {{"type", "Feature"}, {"geometry", nullptr}};
            } else if (r.feature = formats::parseOrderedJson(text);
                       r.feature.is_discarded()) {
                std::cerr << prefix << "不是 JSON\n";
                r.feature = {{"type", "Feature"}, {"geometry", nullptr}};
            } else if (auto point = pointOf(r.feature["geometry"])) {
                r.hasPoint = true;
                r.L = point->first * 3600.0;
                r.B = point->second * 3600.0;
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
        out.put("\n]}\n");
    return rejected ? kRejected : kOk;
}

} // namespace gridvane::cli
