/*
 * RecordWriter writes each record back with the values found for it, as text, CSV or GeoJSON,
 * chosen once in its options. Calls go begin, then write for each record, then end. For CSV
 * output, begin writes the header. For GeoJSON output, it opens the collection and groups the CSV
 * header's columns by name into m_properties, which writeGeoJson uses. The values vector runs
 * parallel to valueNames, with "-1" marking a value not found. inputColumnNames and inputCells
 * give the same view of the input's columns for other outputs.
 */
#include "formats/record_writer.h"

#include "formats/json_text.h"

#include <unordered_map>

namespace gridvane::formats {

namespace {
// A property value as a CSV cell: a string as it is, null as nothing, anything else as JSON.
std::string cellOf(const nlohmann::ordered_json &v) {
    // Strings go in unquoted; numbers, booleans, objects and arrays are dumped compactly. The
    // replace handler substitutes invalid UTF-8 instead of throwing.
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return std::string();
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool found(const std::vector<std::string> *values, size_t i) {
    // A null vector marks every value missing. A non-null vector must have an entry for each value
    // name.
    return values && (*values)[i] != "-1";
}
} // namespace

RecordWriter::RecordWriter(TextSink &sink, RecordWriterOptions options)
    : m_sink(sink), m_options(std::move(options)), m_csv(sink), m_geojson(sink) {}

void RecordWriter::begin(const std::vector<std::string> &csvHeader) {
    switch (m_options.output) {
    // Text output has no header and no trailer.
    case RecordOutput::Text:
        break;
    case RecordOutput::Csv: {
        if (m_options.byteOrderMark)
            m_csv.byteOrderMark();
        // These header choices match inputColumnNames for each input kind.
        if (m_options.input == RecordFormat::Lines) {
            for (const char *c : {"id", "lon", "lat"})
                m_csv.cell(c);
        } else if (m_options.input == RecordFormat::GeoJson) {
            for (const std::string &c : m_options.propertyNames)
                m_csv.cell(c);
            m_csv.cell("lon");
            m_csv.cell("lat");
        } else {
            for (const std::string &c : csvHeader)
                m_csv.cell(c);
        }
        for (const std::string &name : m_options.valueNames)
            m_csv.cell(name);
        m_csv.endRow();
        break;
    }
    case RecordOutput::GeoJson: {
        // A repeated header name keeps its first position. For example, header a,b,a gives a:{0,2}
        // and b:{1}.
        std::unordered_map<std::string, size_t> seen;
        for (size_t i = 0; i < csvHeader.size(); ++i) {
            auto [at, added] = seen.emplace(csvHeader[i], m_properties.size());
            if (added)
                m_properties.push_back({csvHeader[i], {}});
            m_properties[at->second].columns.push_back(i);
        }
        m_geojson.begin(m_options.crsMember);
        break;
    }
    }
}

void RecordWriter::write(Record &r, const std::vector<std::string> *values) {
    switch (m_options.output) {
    case RecordOutput::Text:
        writeText(r, values);
        break;
    case RecordOutput::Csv:
        writeCsv(r, values);
        break;
    case RecordOutput::GeoJson:
        writeGeoJson(r, values);
        break;
    }
}

void RecordWriter::end() {
    // CSV and text output need no closing text.
    if (m_options.output == RecordOutput::GeoJson)
        m_geojson.end();
}

std::vector<std::string>
RecordWriter::inputColumnNames(const std::vector<std::string> &csvHeader) const {
    if (m_options.input == RecordFormat::Lines)
        return {"id", "lon", "lat"};
    if (m_options.input == RecordFormat::GeoJson)
        return m_options.propertyNames;
    return csvHeader;
}

void RecordWriter::inputCells(const Record &r, size_t columns,
                              std::vector<std::string> &cells) const {
    // cells always ends up with `columns` entries; anything the record lacks stays empty.
    cells.assign(columns, std::string());
    if (m_options.input != RecordFormat::GeoJson) {
        for (size_t i = 0; i < columns && i < r.columns.size(); ++i)
            cells[i] = r.columns[i];
        return;
    }
    if (!r.feature.is_object())
        return;
    auto p = r.feature.find("properties");
    if (p == r.feature.end() || !p->is_object())
        return;
    for (size_t i = 0; i < columns && i < m_options.propertyNames.size(); ++i) {
        auto v = p->find(m_options.propertyNames[i]);
        if (v != p->end())
            cells[i] = cellOf(*v);
    }
}

void RecordWriter::writeText(const Record &r, const std::vector<std::string> *values) {
    m_row.clear();
    // For line input, the id is written only when the line gave one.
    if (m_options.input == RecordFormat::Lines && !r.columns.empty() && !r.columns[0].empty()) {
        m_row += r.columns[0];
        m_row.push_back('\t');
    }
    for (size_t i = 0; i < m_options.valueNames.size(); ++i) {
        if (i)
            m_row.push_back('\t');
        // Missing values stay "-1" in text output: values {"J50","-1"} give "J50\t-1".
        m_row += values ? (*values)[i] : std::string_view("-1");
    }
    m_sink.line(m_row);
}

void RecordWriter::writeCsv(const Record &r, const std::vector<std::string> *values) {
    if (m_options.input == RecordFormat::GeoJson) {
        // Every row as wide as the header: the union of the properties, lon, lat.
        const nlohmann::ordered_json *props = nullptr;
        if (r.feature.is_object()) {
            auto p = r.feature.find("properties");
            if (p != r.feature.end() && p->is_object())
                props = &*p;
        }
        for (const std::string &key : m_options.propertyNames) {
            // The default iterator is used only when props is null, and then it is never compared.
            auto v = props ? props->find(key) : nlohmann::ordered_json::const_iterator();
            m_csv.cell(props && v != props->end() ? cellOf(*v) : std::string());
        }
        // The coordinates as the input gave them, or the point they were converted to.
        const bool given = r.given == Record::Given::Numbers && !m_options.projected;
        m_csv.cell(!r.hasPoint ? std::string() : jsonNumber(given ? r.x : r.L / 3600.0));
        m_csv.cell(!r.hasPoint ? std::string() : jsonNumber(given ? r.y : r.B / 3600.0));
    } else {
        for (const std::string &c : r.columns)
            m_csv.cell(c);
    }
    for (size_t i = 0; i < m_options.valueNames.size(); ++i)
        m_csv.cell(found(values, i) ? std::string_view((*values)[i]) : std::string_view());
    m_csv.endRow();
}

void RecordWriter::writeGeoJson(Record &r, const std::vector<std::string> *values) {
    using Json = nlohmann::ordered_json;
    auto addValues = [&](Json &props) {
        for (size_t i = 0; i < m_options.valueNames.size(); ++i) {
            const std::string &name = m_options.valueNames[i];
            if (found(values, i))
                props[name] = (*values)[i];
            else
                props[name] = nullptr;
        }
    };
    if (m_options.input == RecordFormat::GeoJson) {
        // The feature is moved out, so the record no longer holds it afterwards.
        Json f = std::move(r.feature);
        if (!f.is_object())
            f = {{"type", "Feature"}, {"geometry", nullptr}};
        if (!f.contains("properties") || !f["properties"].is_object())
            f["properties"] = Json::object();
        addValues(f["properties"]);
        m_geojson.feature(f.dump(-1, ' ', false, Json::error_handler_t::replace));
        return;
    }
    Json props = Json::object();
    if (m_options.input == RecordFormat::Csv) {
        // Appended without a search (a search per key costs the square of the columns): a name
        // the header repeats stands once, where it first appears, with the value of its last
        // column the row has.
        auto &members =
            static_cast<Json::object_t::Container &>(props.get_ref<Json::object_t &>());
        members.reserve(m_properties.size() + m_options.valueNames.size());
        for (const PropertyColumns &p : m_properties) {
            // m_properties is in first-seen order, so the first columns only increase. Once one
            // lies past the row's end, every later one does too.
            if (p.columns.front() >= r.columns.size())
                break;
            // Columns past the row's end are skipped: with header a,b,a and a two-cell row, a
            // takes column 0.
            size_t last = p.columns.front();
            for (size_t c : p.columns)
                if (c < r.columns.size())
                    last = c;
            members.emplace_back(p.name, r.columns[last]);
        }
    } else if (!r.columns.empty() && !r.columns[0].empty()) {
        // Line input gives an id property only when the line named the point.
        props["id"] = r.columns[0];
    }
    addValues(props);
    m_row = "{\"type\":\"Feature\",\"geometry\":";
    // The geometry is the converted point in degrees, or null when the record has no point.
    m_row += r.hasPoint ? pointGeometry(r.L / 3600.0, r.B / 3600.0) : std::string("null");
    m_row += ",\"properties\":";
    m_row += props.dump(-1, ' ', false, Json::error_handler_t::replace);
    m_row.push_back('}');
    m_geojson.feature(m_row);
}

} // namespace gridvane::formats
