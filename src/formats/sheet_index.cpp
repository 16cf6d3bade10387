#include "formats/sheet_index.h"

#include "formats/json_text.h"

#include <cmath>

namespace gridvane::formats {

namespace {
const char *const kNeighbourNames[8] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};

int digitsAt(const std::string &number, size_t from, size_t count) {
    int v = 0;
    for (size_t i = from; i < from + count && i < number.size(); ++i) {
        if (number[i] < '0' || number[i] > '9')
            return 0;
        v = v * 10 + (number[i] - '0');
    }
    return v;
}

// Row and column digits: three each in ten characters, four each in twelve.
size_t partWidth(const std::string &number) {
    return number.size() == 12 ? 4 : 3;
}
} // namespace

int sheetRowInMap(const std::string &number) {
    return digitsAt(number, 4, partWidth(number));
}

int sheetColumnInMap(const std::string &number) {
    const size_t w = partWidth(number);
    return digitsAt(number, 4 + w, w);
}

int zone6Of(double west, double east) {
    return static_cast<int>(std::floor((west + east) / 2 / 6)) + 1;
}

int zone3Of(double west, double east) {
    return static_cast<int>(std::floor(((west + east) / 2 - 1.5) / 3)) + 1;
}

const char *relationOf(double overlap) {
    // Shares come settled from the library: a sheet inside has exactly 1.
    return overlap >= 1 ? "inside" : "partial";
}

void appendIndexHeader(CsvWriter &csv) {
    for (const char *c : {"scale", "row", "col", "map1m", "zone6", "zone3", "relation", "overlap"})
        csv.cell(c);
}

void appendIndexCells(CsvWriter &csv, const SheetRow &r) {
    csv.cell(std::to_string(r.scale));
    csv.cell(std::to_string(sheetRowInMap(r.number)));
    csv.cell(std::to_string(sheetColumnInMap(r.number)));
    csv.cell(r.number.substr(0, 3));
    csv.cell(std::to_string(zone6Of(r.west, r.east)));
    csv.cell(std::to_string(zone3Of(r.west, r.east)));
    csv.cell(relationOf(r.overlap));
    csv.cell(jsonNumber(r.overlap));
}

void appendIndexProperties(std::string &json, const SheetRow &r) {
    json += ",\"scale\":" + std::to_string(r.scale) + ",\"west\":" + jsonNumber(r.west) +
            ",\"south\":" + jsonNumber(r.south) + ",\"east\":" + jsonNumber(r.east) +
            ",\"north\":" + jsonNumber(r.north) +
            ",\"row\":" + std::to_string(sheetRowInMap(r.number)) +
            ",\"col\":" + std::to_string(sheetColumnInMap(r.number)) +
            ",\"map1m\":" + jsonString(r.number.substr(0, 3)) +
            ",\"zone6\":" + std::to_string(zone6Of(r.west, r.east)) +
            ",\"zone3\":" + std::to_string(zone3Of(r.west, r.east)) + ",\"relation\":\"" +
            relationOf(r.overlap) + "\",\"overlap\":" + jsonNumber(r.overlap);
}

SheetIndexWriter::SheetIndexWriter(TextSink &sink, SheetIndexFormat format, bool feature,
                                   bool neighbours, std::string crsMember, int pointsPerEdge)
    : m_sink(sink), m_format(format), m_feature(feature), m_neighbours(neighbours),
      m_pointsPerEdge(pointsPerEdge), m_crs(std::move(crsMember)), m_csv(sink), m_geojson(sink) {}

void SheetIndexWriter::begin() {
    if (m_format == SheetIndexFormat::GeoJson) {
        m_geojson.begin(m_crs);
        return;
    }
    for (const char *c : {"new", "old", "scale", "west", "south", "east", "north", "row", "col",
                          "map1m", "zone6", "zone3", "relation", "overlap"})
        m_csv.cell(c);
    if (m_feature)
        m_csv.cell("feature");
    if (m_neighbours)
        for (const char *n : kNeighbourNames)
            m_csv.cell(n);
    m_csv.endRow();
}

void SheetIndexWriter::write(const SheetRow &r) {
    const std::string map1m = r.number.substr(0, 3);
    const int row = sheetRowInMap(r.number), col = sheetColumnInMap(r.number);
    const int zone6 = zone6Of(r.west, r.east), zone3 = zone3Of(r.west, r.east);
    if (m_format == SheetIndexFormat::Csv) {
        m_csv.cell(r.number);
        m_csv.cell(r.old);
        m_csv.cell(std::to_string(r.scale));
        for (double v : {r.west, r.south, r.east, r.north})
            m_csv.cell(jsonNumber(v));
        m_csv.cell(std::to_string(row));
        m_csv.cell(std::to_string(col));
        m_csv.cell(map1m);
        m_csv.cell(std::to_string(zone6));
        m_csv.cell(std::to_string(zone3));
        m_csv.cell(relationOf(r.overlap));
        m_csv.cell(jsonNumber(r.overlap));
        if (m_feature)
            m_csv.cell(r.feature);
        if (m_neighbours)
            for (const std::string &n : r.neighbours)
                m_csv.cell(n);
        m_csv.endRow();
        return;
    }
    std::string &f = m_text;
    f = "{\"type\":\"Feature\",\"geometry\":";
    f += boxGeometry(r.west, r.south, r.east, r.north, m_pointsPerEdge);
    f += ",\"properties\":{\"new\":" + jsonString(r.number) + ",\"old\":" + jsonString(r.old) +
         ",\"scale\":" + std::to_string(r.scale) + ",\"west\":" + jsonNumber(r.west) +
         ",\"south\":" + jsonNumber(r.south) + ",\"east\":" + jsonNumber(r.east) +
         ",\"north\":" + jsonNumber(r.north) + ",\"row\":" + std::to_string(row) +
         ",\"col\":" + std::to_string(col) + ",\"map1m\":" + jsonString(map1m) +
         ",\"zone6\":" + std::to_string(zone6) + ",\"zone3\":" + std::to_string(zone3) +
         ",\"relation\":\"" + relationOf(r.overlap) + "\",\"overlap\":" + jsonNumber(r.overlap);
    if (m_feature)
        f += ",\"feature\":" + jsonString(r.feature);
    if (m_neighbours)
        for (size_t i = 0; i < 8; ++i)
            f += ",\"" + std::string(kNeighbourNames[i]) + "\":" +
                 (r.neighbours[i].empty() ? std::string("null") : jsonString(r.neighbours[i]));
    f += "}}";
    m_geojson.feature(f);
}

void SheetIndexWriter::end() {
    if (m_format == SheetIndexFormat::GeoJson)
        m_geojson.end();
}

} // namespace gridvane::formats
