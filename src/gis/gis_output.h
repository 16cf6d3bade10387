// Layers written as a GeoPackage or a Shapefile, with their CRS, in one transaction, and put in
// place only when whole: the sheet index, and located points. The writing itself is the GDAL
// module's (gdal_module.h), opened when a writer is.
#pragma once

#include "gis/gdal_module.h"

#include <memory>

namespace gridvane::gis {

class GisSheetWriter {
public:
    using Kind = GisKind;
    // `pointsPerEdge`: of each sheet's polygon (formats::boxRing()).
    std::optional<std::string> open(const std::string &path, Kind kind, int geographicEpsg,
                                    bool feature, bool neighbours, int pointsPerEdge = 2);
    // False once a write has failed (close() tells why).
    bool write(const formats::SheetRow &row) { return m_layer && m_layer->write(row); }
    std::optional<std::string> close();

private:
    std::unique_ptr<SheetLayer> m_layer;
};

// Points with text attributes (an empty text is written as null). Fields marked `numeric` are
// real numbers (a surveyor's X and Y): a text that reads as a decimal number is stored as that
// number, any other as null (its record is one the caller refuses).
class GisPointWriter {
public:
    std::optional<std::string> open(const std::string &path, GisKind kind, int geographicEpsg,
                                    const std::vector<std::string> &fields,
                                    const std::vector<bool> &numeric = {});
    // `lon`/`lat` in degrees; no geometry when the point is unknown.
    bool write(const std::vector<std::string_view> &values, bool hasPoint, double lon,
               double lat) {
        return m_layer && m_layer->write(values, hasPoint, lon, lat);
    }
    std::optional<std::string> close();

private:
    std::unique_ptr<PointLayer> m_layer;
};

} // namespace gridvane::gis
