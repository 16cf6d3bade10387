/*
 * Writes sheet index rows either as CSV rows or as GeoJSON polygon features, and lends the index's
 * own columns to other lists that append them after theirs. SheetIndexWriter is driven in the
 * order begin(), write() once per row, end(): begin writes the CSV header or opens the GeoJSON
 * collection, write forms one row or feature, and end closes the collection, since CSV needs no
 * closing. Row, column, map1m, zones and relation are not stored in SheetRow but derived from its
 * number, bounds and overlap on every write.
 */
#include "formats/sheet_index.h"

#include "formats/json_text.h"

#include <cmath>

namespace gridvane::formats {

namespace {
// Same order as SheetRow::neighbours; the header cells and the GeoJSON property names both pair a
// name with the neighbour at the same index, so reordering this list would mislabel neighbours.
const char *const kNeighbourNames[8] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};
} // namespace

void appendIndexHeader(CsvWriter &csv) {
    // After the numbers and the bounds: the index's own columns from "scale" on.
    for (size_t i = 2; i < kIndexColumnCount; ++i)
        if (i < 3 || i > 6)
            csv.cell(kIndexColumns[i]);
}

void appendIndexCells(CsvWriter &csv, const SheetRow &r) {
    csv.cell(std::to_string(r.scale));
    csv.cell(std::to_string(sheetRowInMap(r.number)));
    csv.cell(std::to_string(sheetColumnInMap(r.number)));
    // map1m is the first three characters of the sheet number; a shorter number is written whole.
    csv.cell(r.number.substr(0, 3));
    csv.cell(std::to_string(zone6Of(r.west, r.east)));
    csv.cell(std::to_string(zone3Of(r.west, r.east)));
    csv.cell(relationOf(r.overlap));
    csv.cell(jsonNumber(r.overlap));
}

// Appends to a properties object the caller has already opened and will close, hence the leading
// comma; unlike appendIndexCells it does carry the four bounds.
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

// Both writers are built on the same sink, but only the one matching m_format is ever used; the
// sink is held by reference and must outlive the writer.
SheetIndexWriter::SheetIndexWriter(TextSink &sink, SheetIndexFormat format, bool feature,
                                   bool neighbours, std::string crsMember, int pointsPerEdge)
    : m_sink(sink), m_format(format), m_feature(feature), m_neighbours(neighbours),
      m_pointsPerEdge(pointsPerEdge), m_crs(std::move(crsMember)), m_csv(sink), m_geojson(sink) {}

void SheetIndexWriter::begin() {
    if (m_format == SheetIndexFormat::GeoJson) {
        m_geojson.begin(m_crs);
        return;
    }
    // The full column list, then feature and the eight neighbours when asked for, in the same
    // order write() emits cells.
    for (const char *c : kIndexColumns)
        m_csv.cell(c);
    if (m_feature)
        m_csv.cell("feature");
    if (m_neighbours)
        for (const char *n : kNeighbourNames)
            m_csv.cell(n);
    m_csv.endRow();
}

void SheetIndexWriter::write(const SheetRow &r) {
    // Derived once here because both the CSV and the GeoJSON branches need them.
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
        // All eight are written, empty where there is no neighbour, so every row has as many cells
        // as the header.
        if (m_neighbours)
            for (const std::string &n : r.neighbours)
                m_csv.cell(n);
        m_csv.endRow();
        return;
    }
    // The feature text is built in a member string so its capacity is reused from one feature to
    // the next.
    std::string &f = m_text;
    f = "{\"type\":\"Feature\",\"geometry\":";
    // The polygon is the sheet's bounds with m_pointsPerEdge points along each edge.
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
    // A missing neighbour becomes JSON null rather than an empty string.
    if (m_neighbours)
        for (size_t i = 0; i < 8; ++i)
            f += ",\"" + std::string(kNeighbourNames[i]) + "\":" +
                 (r.neighbours[i].empty() ? std::string("null") : jsonString(r.neighbours[i]));
    // Closes the properties object and then the feature.
    f += "}}";
    m_geojson.feature(f);
}

// Only GeoJSON has a closing; every CSV row was already ended in write().
void SheetIndexWriter::end() {
    if (m_format == SheetIndexFormat::GeoJson)
        m_geojson.end();
}

} // namespace gridvane::formats
