// The names of columns of sheet numbers, the same in every face (the command line's tables, the
// C interface, Python, QGIS).
#pragma once

#include <string>

namespace gridvane::formats {

// "sheet_50000" for new numbers, "old_50000" for old ones; the short forms "S50000" and "O50000"
// stay unique within the ten characters a Shapefile keeps.
std::string numberColumnName(int denominator, bool old, bool shortName);

} // namespace gridvane::formats
