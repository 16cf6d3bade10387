// GeoJSON for the command line's GIS files: a FeatureCollection read feature by feature from a
// stream (memory bounded by the largest feature, not by the file), and the named-CRS member GDAL
// and QGIS read the datum from.
#pragma once

#include "support/byte_stream.h"

#include <cstdio>
#include <optional>
#include <string>

namespace gridvane::formats {

// Reads the features of a FeatureCollection one at a time: each is the text of one member of
// the top-level "features" array.
class FeatureReader {
public:
    explicit FeatureReader(std::FILE *file) : m_in(file) {}
    // The next feature's JSON text. False at the end, on a read failure (error()), on a feature
    // longer than the longest line a text file may have, or on text that is no FeatureCollection
    // (malformed() set).
    bool next(std::string &feature);
    int error() const { return m_in.error(); }
    bool malformed() const { return m_malformed; }
    long long count() const { return m_count; }

private:
    int get() { return m_in.get(); }
    ByteStream m_in;
    bool m_malformed = false;
    bool m_inFeatures = false;
    bool m_done = false;
    long long m_count = 0;
};

// The "crs" member for one of the datums sheets are drawn on: EPSG:4490 (CGCS2000), 4214
// (Beijing 1954), 4610 (Xi'an 1980) or 4326 (WGS 84); nothing for any other text.
std::optional<std::string> namedCrsMember(const std::string &crs);

} // namespace gridvane::formats
