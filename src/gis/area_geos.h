// What GEOS does to a survey area before it is covered: the union of its features, a repair of
// rings that cross themselves, a buffer in metres. (Linux builds only: the Windows one has no
// GEOS.)
#pragma once

#include "formats/area_file.h"

#include <string>
#include <vector>

namespace gridvane::gis {

// The union of the features' geometries as one WKB feature. "" or why not.
std::string unionOfFeatures(const std::vector<formats::AreaFeature> &features,
                            formats::AreaFeature &united);

// Repairs each feature's polygons (GEOS's make-valid, keeping the polygonal structure). "" or
// the feature it failed on.
std::string repairFeatures(std::vector<formats::AreaFeature> &features);

// Widens each feature (polygons, lines or points) by `metres`, in the Gauss-Krüger projection
// (3° zone) of the area's centre on the ellipsoid of its datum (a, f). "" or why not.
std::string bufferFeatures(std::vector<formats::AreaFeature> &features, double metres, double a,
                           double f);

} // namespace gridvane::gis
