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
    // `prefix`: bytes already read from the file (up to 64 KiB), read first.
    explicit FeatureReader(std::FILE *file, std::string_view prefix = {}) : m_in(file, prefix) {}
    // Reads the bytes of `whole`, which must outlive the reader.
    explicit FeatureReader(std::string_view whole) : m_in(whole) {}
    // The next feature's JSON text. A feature longer than the longest line a text file may have,
    // or nested deeper than kDeepestNesting, is passed over whole: next() gives it with an empty
    // text and refusal() says why. False at the end, on a read failure (error()), or on text
    // that is no FeatureCollection (malformed() set).
    bool next(std::string &feature);
    // Why the feature just given was refused; empty when it was read.
    const std::string &refusal() const { return m_refusal; }
    int error() const { return m_in.error(); }
    bool malformed() const { return m_malformed; }
    long long count() const { return m_count; }
    // The bytes read and not yet taken, for deciding the encoding.
    std::string_view buffered() const { return m_in.buffered(); }

private:
    int get() { return m_in.get(); }
    ByteStream m_in;
    bool m_malformed = false;
    bool m_inFeatures = false;
    bool m_done = false;
    long long m_count = 0;
    std::string m_refusal;
};

// Objects and arrays nested deeper than this in one feature are refused: no feature of a point
// layer comes near it, and the parser and writer need not guard their stacks beyond it.
inline constexpr int kDeepestNesting = 512;

// The "crs" member for one of the datums sheets are drawn on: EPSG:4490 (CGCS2000), 4214
// (Beijing 1954), 4610 (Xi'an 1980) or 4326 (WGS 84); nothing for any other text.
std::optional<std::string> namedCrsMember(const std::string &crs);

} // namespace gridvane::formats
