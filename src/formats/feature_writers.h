// The writers of the GIS files the command line gives: CSV rows and GeoJSON FeatureCollections,
// streamed into a sink, every number in the one format of json_text.h.
#pragma once

#include "formats/index_columns.h"
#include "support/text_sink.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gridvane::formats {

// RFC 4180 rows, each field quoted only where it needs it.
class CsvWriter {
public:
    explicit CsvWriter(TextSink &sink, char delimiter = ',') : m_sink(sink), m_delimiter(delimiter) {}
    // A UTF-8 byte-order mark before the first row (for Excel).
    void byteOrderMark() { m_row = "\xEF\xBB\xBF"; }
    // A row, cell by cell: the cells, then endRow().
    void cell(std::string_view field);
    void endRow();
    void row(std::initializer_list<std::string_view> cells);
    void row(const std::vector<std::string> &cells);

private:
    TextSink &m_sink;
    char m_delimiter;
    std::string m_row;
    size_t m_cells = 0;
};

// A FeatureCollection, one feature a line:
//   {"type":"FeatureCollection",["crs":…,]"features":[
//   {feature},
//   {feature}
//   ]}
class GeoJsonWriter {
public:
    explicit GeoJsonWriter(TextSink &sink) : m_sink(sink) {}
    // `crsMember`: a named-CRS member (namedCrsMember()), or nothing.
    void begin(std::string_view crsMember = {});
    // One Feature object's text.
    void feature(std::string_view json);
    void end();

private:
    TextSink &m_sink;
    bool m_any = false;
};

// Geometries as GeoJSON and WKT, in degrees.
std::string pointGeometry(double lon, double lat);
// A sheet's outline: the closed ring west-south, east-south, east-north, west-north
// (counter-clockwise, as RFC 7946 wants an outer ring), each edge drawn with `pointsPerEdge`
// points, its corners included (more than two keep a parallel curved once reprojected).
std::string boxGeometry(double west, double south, double east, double north,
                        int pointsPerEdge = 2);
std::string boxWkt(double west, double south, double east, double north);

} // namespace gridvane::formats
