// Numbers and strings as JSON, CSV and WKT files carry them.
#pragma once

#include <string>
#include <string_view>

namespace gridvane::formats {

// The one number format of every file the tools write: the shortest text that reads back as the
// same double ("116", "39.5", "1e-07"), so that a point exactly on a sheet's corner is on it in a
// GIS as the tools place it; "null" for NaN and infinity.
std::string jsonNumber(double v);
// Appends the same text.
void appendNumber(std::string &out, double v);
// Seconds of arc as decimal degrees, in that format.
inline std::string degreesText(double seconds) {
    return jsonNumber(seconds / 3600.0);
}
// A JSON string literal.
std::string jsonString(std::string_view s);

} // namespace gridvane::formats
