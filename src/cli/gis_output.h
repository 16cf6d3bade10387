// The sheet index written as a GeoPackage or a Shapefile through GDAL, with its CRS, in one
// transaction, and put in place only when it is whole.
#pragma once

#include "formats/sheet_index.h"

#include <memory>
#include <optional>
#include <string>

namespace gridvane::cli {

class GisSheetWriter {
public:
    enum class Kind { GeoPackage, Shapefile };
    GisSheetWriter();
    ~GisSheetWriter(); // an unfinished file is removed
    // Starts the file `path` (the target stays as it was until close()); the error text or
    // nothing.
    // `pointsPerEdge`: of each sheet's polygon (formats::boxRing()).
    std::optional<std::string> open(const std::string &path, Kind kind, int geographicEpsg,
                                    bool feature, bool neighbours, int pointsPerEdge = 2);
    // False once a write has failed (close() tells why).
    bool write(const formats::SheetRow &row);
    // Commits and puts the file (a Shapefile's parts) in place; the error text or nothing.
    std::optional<std::string> close();

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace gridvane::cli
