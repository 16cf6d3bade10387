// Survey areas from any vector file GDAL reads (Shapefile, GeoPackage, GeoJSON, KML, DXF, GML,
// CSV with WKT), in longitude and latitude of the area's own datum.
#pragma once

#include "formats/area_file.h"

#include <optional>
#include <string>
#include <vector>

namespace gridvane::gis {

struct GisAreaOptions {
    std::string layer;          // --layer: the layer by name (default: the first)
    std::string where;          // --where: GDAL's attribute filter
    std::string idField;        // --id-field: the attribute naming each feature
    std::optional<int> sourceEpsg; // --s-crs: the CRS of a file that names none
    bool anyGeometry = false;      // lines and points taken too (to be widened)
};

struct GisArea {
    std::vector<formats::AreaFeature> features;
    // The geographic CRS the longitudes and latitudes are on (EPSG code), for the outputs.
    int geographicEpsg = 4490;
};

// Reads the polygons of every feature of the layer, each converted to longitude and latitude:
// geographic CRS as they are; the Gauss-Krüger systems of CGCS2000, Xi'an 1980 and Beijing 1954
// by the library's own Gauss-Krüger to their datum's degrees; any other CRS through PROJ to its
// own datum's degrees. Returns "" or the message (naming the file, the layer or the feature).
std::string readGisArea(const std::string &path, const GisAreaOptions &options, GisArea &out);

} // namespace gridvane::gis
