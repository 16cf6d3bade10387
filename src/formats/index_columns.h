// The columns of a sheet index (接图表) and of sheet-number tables, the same in every face (the
// command line's files, the C interface, Python, QGIS): their names and how each value follows
// from a sheet's number, its bounds and its share inside an area.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace gridvane::formats {

// "sheet_50000" for new numbers, "old_50000" for old ones; the short forms "S50000" and "O50000"
// stay unique within the ten characters a Shapefile keeps.
std::string numberColumnName(int denominator, bool old, bool shortName);

// The sheet index's columns in order: new old scale west south east north row col map1m zone6
// zone3 relation overlap (each within a Shapefile's ten characters).
inline constexpr const char *kIndexColumns[] = {"new",   "old",   "scale", "west",  "south",
                                                "east",  "north", "row",   "col",   "map1m",
                                                "zone6", "zone3", "relation", "overlap"};
inline constexpr size_t kIndexColumnCount = sizeof kIndexColumns / sizeof kIndexColumns[0];

int sheetRowInMap(const std::string &number);    // row within the 1:1,000,000 sheet (0: itself)
int sheetColumnInMap(const std::string &number); // column within it
int zone6Of(double west, double east);           // 6° zone of the sheet's centre
int zone3Of(double west, double east);           // 3° zone of the sheet's centre (east one on a tie)
// "inside" when the sheet lies wholly in the area (its settled share is 1), else "partial".
const char *relationOf(double overlap);

// A sheet's outline as every face draws it: the closed ring west-south, east-south, east-north,
// west-north (counter-clockwise), each edge with `pointsPerEdge` points, its corners exact and
// included (more than two keep a parallel curved once reprojected).
std::vector<std::pair<double, double>> boxRing(double west, double south, double east,
                                               double north, int pointsPerEdge = 2);

} // namespace gridvane::formats
