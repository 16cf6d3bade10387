// A sheet's parameters as one JSON object: what gridvane-cli params --format json prints and
// libgridvane's gv_params_json gives.
#pragma once

#include "geodesy/sheet_geometry.h"

#include <string>

namespace gridvane::formats {

// Every number the shortest text that reads back as the same double; angles in seconds.
std::string parameterJson(const SheetGeometry &g);

} // namespace gridvane::formats
