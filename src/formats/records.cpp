/*
 * Reads point records from three inputs behind RecordSource: separated lines, CSV with a header,
 * and a GeoJSON FeatureCollection. makeRecordSource picks the source by format, and
 * sniffRecordFormat guesses the format from the input's first bytes. Each source refills a
 * caller-owned Record: clear resets the outcome, number names the line or feature, and either
 * given records coordinates or problem says why there are none. A record with a problem is still
 * returned so the caller can report it and go on; only faults that stop reading go through fail.
 * collectPropertyNames is a separate pass over a GeoJSON input that gathers property names for a
 * CSV header.
 */
#include "formats/records.h"

#include "formats/csv.h"
#include "formats/feature_json.h"
#include "formats/geojson.h"
#include "support/line_pipeline.h"
#include "support/text_reader.h"
#include "support/utf8.h"

#include <unordered_set>

namespace gridvane::formats {

size_t splitFields(std::string_view line, std::string_view *fields, size_t most) {
    // Runs of separators collapse into one, so "116.3, 39.9" gives two fields. The count goes on
    // past `most`, which lets callers spot too many fields, but only the first `most` are stored.
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == ','; };
    size_t count = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i]))
            ++i;
        if (i >= line.size())
            break;
        size_t j = i;
        while (j < line.size() && !separator(line[j]))
            ++j;
        if (count < most)
            fields[count] = line.substr(i, j - i);
        ++count;
        i = j;
    }
    return count;
}

std::string Record::name() const {
    // Features are named by their ordinal, lines by the pipeline's line prefix.
    return isFeature ? "第 " + std::to_string(number) + " 个要素：" : pipeline::linePrefix(number);
}

namespace {

// columns, feature, number and isFeature are left alone; each source sets them itself.
void clear(Record &r) {
    r.given = Record::Given::Nothing;
    r.problem.clear();
    r.hasPoint = false;
}

class LineSource : public RecordSource {
public:
    LineSource(RecordInput in, const RecordOptions &options)
        : m_decoder(options.encoding), m_projected(options.projected) {
        // For a file, the bytes already read are put back in front; otherwise the bytes are copied
        // and are the whole input.
        if (in.file) {
            m_input.reset(in.file);
            m_input.prepend(in.bytes);
        } else {
            m_input.resetToBytes(std::string(in.bytes));
        }
    }
    void setBeforeWait(std::function<void()> f) override { m_input.setBeforeWait(std::move(f)); }

    bool next(Record &r) override {
        using Got = text::LineStream::Result;
        // The byte-order mark is checked only once, before the first line; finding one fixes the
        // decoder on UTF-8.
        if (!m_started) {
            m_started = true;
            if (m_input.dropByteOrderMark())
                m_decoder.markedUtf8();
        }
        std::string_view raw;
        // The loop goes round again only for blank lines; every other line returns.
        for (Got got; (got = m_input.next(raw)) != Got::End;) {
            if (got == Got::Error)
                return fail(Fault::ReadFailed, m_input.error());
            clear(r);
            // There are always three columns: the id, the first coordinate and the second.
            r.columns.assign(3, std::string());
            // A line that is too long becomes a record with a problem rather than a fault, so
            // reading goes on.
            if (got == Got::TooLong) {
                r.number = m_input.lineNumber();
                r.problem = "行太长（超过 " + std::to_string(text::kLongestLine) + " 字节）";
                return true;
            }
            std::string_view fields[3];
            // The decoded text may live in m_storage, so the fields are valid only until the next
            // decode.
            const size_t count =
                splitFields(m_decoder.toUtf8(raw, m_input.buffered(), m_storage), fields, 3);
            // Lines that are empty or hold only separators yield no record.
            if (count == 0)
                continue;
            r.number = m_input.lineNumber();
            if (count == 3)
                r.columns[0].assign(fields[0]);
            // For example, "A 116 39" gives id A, 116 and 39, while one field or four or more
            // fields give a problem record.
            if (count > 3 || count < 2) {
                r.problem = m_projected ? "应为“X Y”或“编号 X Y”" : "应为“经度 纬度”或“编号 经度 纬度”";
                return true;
            }
            r.columns[1].assign(fields[count - 2]);
            r.columns[2].assign(fields[count - 1]);
            r.given = Record::Given::Texts;
            // Surveyors write the northing X first, then the easting Y.
            r.eastColumn = m_projected ? 2 : 1;
            r.northColumn = m_projected ? 1 : 2;
            return true;
        }
        return false;
    }

private:
    text::LineStream m_input;
    text::InputDecoder m_decoder;
    std::string m_storage;
    bool m_projected;
    bool m_started = false;
};

class CsvSource : public RecordSource {
public:
    CsvSource(RecordInput in, const RecordOptions &options)
        : m_reader(in.file ? CsvReader(in.file, options.delimiter, in.bytes)
                           : CsvReader(in.bytes, options.delimiter)),
          m_decoder(options.encoding), m_options(options) {}

    // Runs before any next: it reads the header and settles which columns hold the coordinates.
    bool start() override {
        if (m_options.surveyPoints) {
            // No header: the columns are known, and every line is a point.
            m_header = {"点名", "编码", "Y", "X", "H"};
            m_lon = 2;
            m_lat = 3;
            return true;
        }
        if (!m_reader.next(m_header)) {
            if (m_reader.error())
                return fail(Fault::ReadFailed, m_reader.error());
            return fail(Fault::NoHeader);
        }
        decode(m_header);
        std::optional<size_t> lon, lat;
        // A column the user names overrides the lists of known names, which differ for projected
        // input.
        if (m_options.lonColumn)
            lon = findColumn(m_header, {*m_options.lonColumn});
        else if (m_options.projected)
            lon = findColumn(m_header, {"y", "东坐标"});
        else
            lon = findColumn(m_header, {"lon", "lng", "long", "longitude", "x", "经度"});
        if (m_options.latColumn)
            lat = findColumn(m_header, {*m_options.latColumn});
        else if (m_options.projected)
            lat = findColumn(m_header, {"x", "北坐标"});
        else
            lat = findColumn(m_header, {"lat", "latitude", "y", "纬度"});
        // A WKT column is a fallback only when no coordinate pair was found.
        m_useWkt = !lon || !lat;
        if (m_useWkt) {
            auto wkt = findColumn(m_header, {"wkt"});
            // A named column that is missing fails rather than falling back to WKT.
            if (!wkt || m_options.lonColumn || m_options.latColumn)
                return fail(Fault::NoCoordinates);
            m_wkt = *wkt;
        } else {
            m_lon = *lon;
            m_lat = *lat;
        }
        return true;
    }

    std::optional<std::pair<size_t, size_t>> coordinateColumns() const override {
        // Without separate coordinate columns, no pair is reported.
        if (m_useWkt || m_header.empty())
            return std::nullopt;
        return std::make_pair(m_lon, m_lat);
    }

    bool next(Record &r) override {
        while (m_reader.next(r.columns)) {
            // A blank line is read as one empty field.
            if (r.columns.size() == 1 && r.columns[0].empty())
                continue; // an empty line
            clear(r);
            r.number = m_reader.lineNumber();
            decode(r.columns);
            if (m_useWkt) {
                if (m_wkt < r.columns.size() && readWktPoint(r.columns[m_wkt], r.x, r.y))
                    r.given = Record::Given::Numbers;
                else
                    r.problem = "wkt 列不是 POINT (经度 纬度)";
            } else if (m_lon < r.columns.size() && m_lat < r.columns.size()) {
                // A survey point without its height still fills the header's five columns.
                if (m_options.surveyPoints && r.columns.size() < m_header.size())
                    r.columns.resize(m_header.size());
                r.given = Record::Given::Texts;
                r.eastColumn = m_lon;
                r.northColumn = m_lat;
            } else {
                r.problem = "缺少经度或纬度列";
            }
            return true;
        }
        // Unlike line input, an over-long CSV line ends reading with a fault, and its line number
        // is kept.
        if (m_reader.tooLong()) {
            m_faultLine = m_reader.lineNumber();
            return fail(Fault::TooLong);
        }
        if (m_reader.error())
            return fail(Fault::ReadFailed, m_reader.error());
        return false;
    }

private:
    // Every field decoded by the input's one encoding.
    void decode(std::vector<std::string> &record) {
        if (m_reader.markedUtf8())
            m_decoder.markedUtf8();
        for (std::string &f : record) {
            std::string_view d = m_decoder.toUtf8(f, m_reader.buffered(), m_storage);
            // The field is rewritten only when the decoder returned other memory, meaning the text
            // was converted.
            if (d.data() != f.data())
                f.assign(d);
        }
    }
    CsvReader m_reader;
    text::InputDecoder m_decoder;
    RecordOptions m_options;
    std::string m_storage;
    bool m_useWkt = false;
    size_t m_lon = 0, m_lat = 0, m_wkt = 0;
};

// The longitude and latitude of a Point geometry (degrees, or metres in a projected system);
// nothing for anything else (any member of any JSON type may stand where a GeoJSON one is
// expected).
std::optional<std::pair<double, double>> pointOf(const nlohmann::ordered_json &g) {
    if (!g.is_object())
        return std::nullopt;
    auto type = g.find("type"), coordinates = g.find("coordinates");
    // A missing type or coordinates, a non-array, fewer than two entries or non-numbers all give
    // nothing; entries past the second are ignored.
    if (type == g.end() || !type->is_string() || *type != "Point" || coordinates == g.end() ||
        !coordinates->is_array() || coordinates->size() < 2 || !(*coordinates)[0].is_number() ||
        !(*coordinates)[1].is_number())
        return std::nullopt;
    return std::make_pair((*coordinates)[0].get<double>(), (*coordinates)[1].get<double>());
}

class FeatureSource : public RecordSource {
public:
    FeatureSource(RecordInput in, const RecordOptions &options)
        : m_reader(in.file ? FeatureReader(in.file, in.bytes) : FeatureReader(in.bytes)),
          m_decoder(options.encoding) {}

    bool next(Record &r) override {
        // Three ways to stop: malformed text and read failures are faults, while anything else is
        // the normal end.
        if (!m_reader.next(m_text)) {
            if (m_reader.malformed())
                return fail(Fault::Malformed);
            if (m_reader.error())
                return fail(Fault::ReadFailed, m_reader.error());
            return false;
        }
        clear(r);
        // The ordinal comes from the reader's count, so refused features keep their place in the
        // numbering.
        r.number = m_reader.count();
        r.isFeature = true;
        if (!m_reader.refusal().empty()) {
            r.problem = m_reader.refusal();
        } else if (r.feature = parseOrderedJson(
                       m_decoder.toUtf8(m_text, m_reader.buffered(), m_storage));
                   r.feature.is_discarded() || !r.feature.is_object()) {
            r.problem = "不是 JSON";
        } else if (auto point = pointOf(r.feature["geometry"])) {
            r.given = Record::Given::Numbers;
            r.x = point->first;
            r.y = point->second;
            return true;
        } else {
            r.problem = "几何不是点（Point）";
            return true;
        }
        // A refused or unparsable feature becomes an empty Feature with null geometry, so the
        // writer can still emit it.
        r.feature = {{"type", "Feature"}, {"geometry", nullptr}};
        return true;
    }

private:
    FeatureReader m_reader;
    text::InputDecoder m_decoder;
    std::string m_text, m_storage;
};

} // namespace

std::unique_ptr<RecordSource> makeRecordSource(RecordFormat format, RecordInput input,
                                               const RecordOptions &options) {
    switch (format) {
    case RecordFormat::Lines:
        return std::make_unique<LineSource>(input, options);
    case RecordFormat::Csv:
        return std::make_unique<CsvSource>(input, options);
    case RecordFormat::GeoJson:
        // Any other value also falls through to the feature source.
        break;
    }
    return std::make_unique<FeatureSource>(input, options);
}

RecordFormat sniffRecordFormat(std::string_view head, char delimiter) {
    // Input whose first non-blank byte is '{' is taken as GeoJSON.
    const size_t first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && head[first] == '{')
        return RecordFormat::GeoJson;
    // Only the first line is checked, after dropping a UTF-8 byte-order mark: "id,lon,lat" gives
    // Csv, and "A 116 39" with a ',' delimiter is one unmatched field, which gives Lines.
    std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    size_t start = 0;
    // The `<=` checks the empty name after a trailing delimiter too; start passes the size once
    // the last field is done.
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
                return RecordFormat::Csv;
        // Surveyors' X (northing) and Y (easting) columns, in a line of several fields.
        if ((name == "x" || name == "X" || name == "y" || name == "Y") &&
            line.find(delimiter) != std::string_view::npos)
            return RecordFormat::Csv;
        start = end + 1;
    }
    return RecordFormat::Lines;
}

int collectPropertyNames(RecordInput input, std::optional<text::Encoding> encoding,
                         std::vector<std::string> &names) {
    // Makes its own pass over the input. Names come out in first-seen order across features, and
    // refused or unparsable features are skipped.
    FeatureReader scan = input.file ? FeatureReader(input.file, input.bytes)
                                    : FeatureReader(input.bytes);
    text::InputDecoder decoder(encoding);
    std::unordered_set<std::string> seen;
    std::string text, storage;
    while (scan.next(text)) {
        if (!scan.refusal().empty())
            continue;
        auto f = parseOrderedJson(decoder.toUtf8(text, scan.buffered(), storage));
        if (f.is_discarded() || !f.is_object())
            continue;
        auto props = f.find("properties");
        if (props == f.end() || !props->is_object())
            continue;
        for (auto &[key, value] : props->items())
            if (seen.insert(key).second)
                names.push_back(key);
    }
    // Returns the reader's error code, which is nonzero when a read failed.
    return scan.error();
}

} // namespace gridvane::formats
