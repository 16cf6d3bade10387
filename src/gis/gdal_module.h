// The part of the GIS layer that stands on GDAL, in a module of its own (gridvane-gdal.so)
// opened on first use: a command that reads or writes no GIS file, and the window, start without
// GDAL's hundred-odd libraries, whose loading alone costs about 70 ms a start.
#pragma once

#include "formats/sheet_index.h"
#include "gis/gis_area.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridvane::gis {

enum class GisKind { GeoPackage, Shapefile };

// A sheet index written as a GeoPackage or Shapefile layer (see GisSheetWriter).
class SheetLayer {
public:
    virtual ~SheetLayer() = default;
    virtual std::optional<std::string> open(const std::string &path, GisKind kind,
                                            int geographicEpsg, bool feature, bool neighbours,
                                            int pointsPerEdge) = 0;
    virtual bool write(const formats::SheetRow &row) = 0;
    virtual std::optional<std::string> close() = 0;
};

// Points with text attributes, and numbers in the fields marked `numeric` (see GisPointWriter).
class PointLayer {
public:
    virtual ~PointLayer() = default;
    virtual std::optional<std::string> open(const std::string &path, GisKind kind,
                                            int geographicEpsg,
                                            const std::vector<std::string> &fields,
                                            const std::vector<bool> &numeric) = 0;
    virtual bool write(const std::vector<std::string_view> &values, bool hasPoint, double lon,
                       double lat) = 0;
    virtual std::optional<std::string> close() = 0;
};

// What the module offers. `version` changes whenever this table or the classes above do: a
// module of another build is refused rather than called.
struct GdalModule {
    int version;
    std::string (*readArea)(const std::string &path, const GisAreaOptions &options,
                            GisArea &out);
    SheetLayer *(*newSheetLayer)();
    PointLayer *(*newPointLayer)();
};
inline constexpr int kGdalModuleVersion = 2;

// The module, opened once, from the program's own folder (or, installed, from
// <prefix>/<libdir>/gridvane); nothing, with the reason in `why`, when it cannot be.
const GdalModule *gdalModule(std::string &why);

} // namespace gridvane::gis

// The module's one entry point.
extern "C" const gridvane::gis::GdalModule *gridvane_gdal_module();
