/*
 * Turns records into CSV rows and GeoJSON FeatureCollection text, and builds point and box
 * geometries as GeoJSON and WKT strings. CsvWriter gathers one row in m_row, cell by cell, and
 * endRow hands it to the sink. GeoJsonWriter expects begin, then any number of feature calls, then
 * end; its only state is whether a feature has been written yet. Every coordinate goes through
 * appendNumber or jsonNumber.
 */
#include "formats/feature_writers.h"

#include "formats/csv.h"
#include "formats/json_text.h"

#include <algorithm>

namespace gridvane::formats {

void CsvWriter::cell(std::string_view field) {
    // The post-increment puts a delimiter before every cell but the first. A mark set by
    // byteOrderMark leaves m_cells at 0, so the first cell follows it directly.
    if (m_cells++)
        m_row.push_back(m_delimiter);
    appendCsvField(m_row, field, m_delimiter);
}

void CsvWriter::endRow() {
    // The row goes out as one sink line, and the reset lets the next row start from an empty
    // buffer.
    m_sink.line(m_row);
    m_row.clear();
    m_cells = 0;
}

void CsvWriter::row(std::initializer_list<std::string_view> cells) {
    for (std::string_view c : cells)
        cell(c);
    endRow();
}

void CsvWriter::row(const std::vector<std::string> &cells) {
    for (const std::string &c : cells)
        cell(c);
    endRow();
}

void GeoJsonWriter::begin(std::string_view crsMember) {
    std::string head = "{\"type\":\"FeatureCollection\",";
    // An empty member is left out; otherwise the comma is needed because "features" follows it.
    if (!crsMember.empty()) {
        head.append(crsMember);
        head.push_back(',');
    }
    head += "\"features\":[";
    m_sink.line(head);
}

void GeoJsonWriter::feature(std::string_view json) {
    // The separator goes before every feature but the first, so the array never ends in a comma.
    if (m_any)
        m_sink.text(",\n");
    m_any = true;
    m_sink.text(json);
}

void GeoJsonWriter::end() {
    // The leading newline ends the last feature's line. An empty collection closes straight after
    // begin's line.
    m_sink.text(m_any ? "\n]}\n" : "]}\n");
}

std::string pointGeometry(double lon, double lat) {
    std::string g = "{\"type\":\"Point\",\"coordinates\":[";
    appendNumber(g, lon);
    g.push_back(',');
    appendNumber(g, lat);
    return g + "]}";
}

std::string boxGeometry(double west, double south, double east, double north,
                        int pointsPerEdge) {
    std::string g = "{\"type\":\"Polygon\",\"coordinates\":[[";
    bool first = true;
    // The first flag keeps a comma off the first position. With the default two points per edge,
    // the ring has 5 positions.
    for (auto [x, y] : boxRing(west, south, east, north, pointsPerEdge)) {
        g += first ? "[" : ",[";
        first = false;
        appendNumber(g, x);
        g.push_back(',');
        appendNumber(g, y);
        g.push_back(']');
    }
    return g + "]]}";
}

std::string boxWkt(double west, double south, double east, double north) {
    // The ring is never densified here: four corners and the repeated west-south corner that
    // closes it.
    const std::string w = jsonNumber(west), s = jsonNumber(south), e = jsonNumber(east),
                      n = jsonNumber(north);
    return "POLYGON ((" + w + " " + s + ", " + e + " " + s + ", " + e + " " + n + ", " + w + " " +
           n + ", " + w + " " + s + "))";
}

} // namespace gridvane::formats
