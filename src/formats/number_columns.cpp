/*
 * Builds the column name for one scale's sheet numbers: new or old, long or short.
 */
#include "formats/number_columns.h"

namespace gridvane::formats {

std::string numberColumnName(int denominator, bool old, bool shortName) {
    const std::string d = std::to_string(denominator);
    if (shortName)
        return (old ? "O" : "S") + d;
    return (old ? "old_" : "sheet_") + d;
}

} // namespace gridvane::formats
