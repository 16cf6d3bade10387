// Compute of the sheet-parameters page without the page: the typed number read and converted,
// the number to show chosen, and the sheet's geometry on the given ellipsoid.
#pragma once

#include "geodesy/sheet_geometry.h"
#include "support/message.h"

#include <optional>
#include <string>

namespace gridvane {

// `typed` is the number box's text (either numbering). With `showNew` the report shows the new
// number as typed (a 1:1,000,000 sheet typed as "J50" stays "J50"), otherwise the old number.
// Returns the rejection of the typed number.
// With `largeScales` (the command line) the sheets of 1:2,000, 1:1,000 and 1:500 are read too
// and shown by their new numbers, having no other.
std::optional<Message> computeSheetParameters(const std::string &typed, bool showNew,
                                              const std::string &ellipsoidName, double a, double f,
                                              SheetGeometry &out, bool largeScales = false);

} // namespace gridvane
