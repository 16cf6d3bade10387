// Records written back with values found for them (sheet numbers): as text (the values, TAB
// separated), as CSV (the input's columns, then the values) or as GeoJSON (the input's feature, or
// a point feature of the record's columns, with the values as properties).
#pragma once

#include "formats/feature_writers.h"
#include "formats/records.h"

#include <string>
#include <vector>

namespace gridvane::formats {

enum class RecordOutput { Text, Csv, GeoJson };

struct RecordWriterOptions {
    RecordOutput output = RecordOutput::Text;
    RecordFormat input = RecordFormat::Lines;
    // The names of the values' columns or properties.
    std::vector<std::string> valueNames;
    // GeoJSON into CSV: the columns, the union of the features' properties
    // (collectPropertyNames()), followed by lon and lat.
    std::vector<std::string> propertyNames;
    // The input's coordinates are Gauss-Krüger metres: GeoJSON into CSV writes the longitude and
    // latitude they were converted to.
    bool projected = false;
    bool byteOrderMark = false; // csv
    std::string crsMember;      // geojson: the named-CRS member, or empty
};

class RecordWriter {
public:
    RecordWriter(TextSink &sink, RecordWriterOptions options);
    // The header or the collection's start; `csvHeader`: the header of a CSV input.
    void begin(const std::vector<std::string> &csvHeader = {});
    // A record and its values, one for each name ("-1" where there is none, written as an empty
    // cell or null); without values (nullptr), every one is missing. A GeoJSON input's feature is
    // moved out of the record.
    void write(Record &r, const std::vector<std::string> *values);
    void end();

    // The input's own columns, as a GIS layer's fields carry them: lines id, lon, lat; CSV its
    // header; GeoJSON the union of its properties (the point is the layer's geometry).
    std::vector<std::string> inputColumnNames(const std::vector<std::string> &csvHeader) const;
    // A record's cells for those columns, as the CSV output writes them.
    void inputCells(const Record &r, size_t columns, std::vector<std::string> &cells) const;

private:
    void writeText(const Record &r, const std::vector<std::string> *values);
    void writeCsv(const Record &r, const std::vector<std::string> *values);
    void writeGeoJson(Record &r, const std::vector<std::string> *values);

    TextSink &m_sink;
    RecordWriterOptions m_options;
    CsvWriter m_csv;
    GeoJsonWriter m_geojson;
    std::string m_row;
    // A CSV header's names once each, in first-seen order, with the columns that bear them.
    struct PropertyColumns {
        std::string name;
        std::vector<size_t> columns;
    };
    std::vector<PropertyColumns> m_properties;
};

} // namespace gridvane::formats
