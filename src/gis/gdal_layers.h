// Inside the GDAL module: layers written as a GeoPackage or a Shapefile through GDAL, with their
// CRS, in one transaction, and put in place only when whole (the sheet index, and located
// points), and areas read from any vector file.
#pragma once

#include "gis/gdal_module.h"
#include "gis/gpkg_writer.h"
#include "formats/sheet_index.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridvane::gis {

// The area of gis_area.h's readGisArea(), read through GDAL.
std::string readGisAreaThroughGdal(const std::string &path, const GisAreaOptions &options,
                                   GisArea &out);

// One layer in a new file beside the target; the target stays as it was until close().
class GisLayerFile {
public:
    enum class Field { Text, Integer, Real };
    GisLayerFile();
    ~GisLayerFile(); // an unfinished file is removed
    // Starts the file with one layer of polygons or points and these fields; the error text or
    // nothing.
    std::optional<std::string> open(const std::string &path, GisKind kind, int geographicEpsg,
                                    bool points,
                                    const std::vector<std::pair<std::string, Field>> &fields);
    // One feature: its fields' values in order, and its point (one vertex) or its polygon's
    // closed ring; no vertices, no geometry. False once a write has failed.
    bool add(const std::vector<FieldValue> &values, const Vertices &geometry);
    // Commits and puts the file (a Shapefile's parts) in place; the error text or nothing.
    std::optional<std::string> close();
    bool failed() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

class GdalSheetLayer : public SheetLayer {
public:
    std::optional<std::string> open(const std::string &path, GisKind kind, int geographicEpsg,
                                    bool feature, bool neighbours, int pointsPerEdge) override;
    bool write(const formats::SheetRow &row) override;
    std::optional<std::string> close() override { return m_file.close(); }

private:
    GisLayerFile m_file;
    bool m_feature = false, m_neighbours = false;
    int m_pointsPerEdge = 2;
    std::vector<FieldValue> m_values;
    std::string m_map1m;
};

class GdalPointLayer : public PointLayer {
public:
    std::optional<std::string> open(const std::string &path, GisKind kind, int geographicEpsg,
                                    const std::vector<std::string> &fields,
                                    const std::vector<bool> &numeric) override;
    bool write(const std::vector<std::string_view> &values, bool hasPoint, double lon,
               double lat) override;
    std::optional<std::string> close() override { return m_file.close(); }

private:
    GisLayerFile m_file;
    size_t m_fields = 0;
    std::vector<bool> m_numeric;
    std::vector<FieldValue> m_values;
    Vertices m_point;
};

} // namespace gridvane::gis
