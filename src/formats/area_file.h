// Areas from GIS files the library reads itself: GeoJSON (a FeatureCollection, a Feature or a
// bare geometry) and WKT. Each feature's polygons become one WKT text for the cover.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gridvane::formats {

struct AreaFeature {
    std::string id;       // the feature's "id", or the property named by the caller; else its number
    std::string geometry; // a POLYGON or MULTIPOLYGON as WKT, or as WKB
    bool wkb = false;
};

// Reads the area's features from `text` (GeoJSON when its first character that is not blank is
// "{", else WKT). `idField`: the property naming each feature (empty: the feature's "id").
// Returns "" or why the text cannot be used: not GeoJSON or WKT, a feature that is no polygon
// (named, with its type), no feature at all. With `anyGeometry`, lines and points are taken too
// (to be widened into areas).
std::string readAreaFeatures(std::string_view text, const std::string &idField, bool anyGeometry,
                             std::vector<AreaFeature> &features);

} // namespace gridvane::formats
