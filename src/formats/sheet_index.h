// The sheet index (接图表) as GIS files: one row or polygon feature a sheet, with the columns a
// sheet index carries: new old scale west south east north row col map1m zone6 zone3 relation
// overlap, then feature (per feature of an area) and the eight neighbours (nw n ne w e sw s se)
// where asked for.
#pragma once

#include "formats/feature_writers.h"
#include "formats/index_columns.h"

#include <array>
#include <string>

namespace gridvane::formats {

struct SheetRow {
    std::string number;    // new
    std::string old;       // empty where the scale has none
    int scale = 0;         // denominator
    double west = 0, south = 0, east = 0, north = 0; // degrees
    double overlap = 1;    // share of the sheet inside the area
    std::string feature;   // the area's feature the sheet covers, with per-feature lists
    std::array<std::string, 8> neighbours; // nw n ne w e sw s se, "" where none
};


// The columns a sheet index has beyond the numbers and the bounds, for lists that carry them
// after their own (region, contained): scale row col map1m zone6 zone3 relation overlap.
void appendIndexHeader(CsvWriter &csv);
void appendIndexCells(CsvWriter &csv, const SheetRow &r);
// The same as GeoJSON properties: ,"scale":50000,"row":… appended to the properties' text.
void appendIndexProperties(std::string &json, const SheetRow &r);

enum class SheetIndexFormat { Csv, GeoJson };

class SheetIndexWriter {
public:
    // `pointsPerEdge`: of the GeoJSON polygons (boxGeometry()).
    SheetIndexWriter(TextSink &sink, SheetIndexFormat format, bool feature, bool neighbours,
                     std::string crsMember = {}, int pointsPerEdge = 2);
    void begin();
    void write(const SheetRow &row);
    void end();

private:
    TextSink &m_sink;
    SheetIndexFormat m_format;
    bool m_feature, m_neighbours;
    int m_pointsPerEdge;
    std::string m_crs;
    CsvWriter m_csv;
    GeoJsonWriter m_geojson;
    std::string m_text;
};

} // namespace gridvane::formats
