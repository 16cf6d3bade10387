#include "gis/gdal_layers.h"

#include "support/durable_file.h"
#include "support/legacy_numbers.h"
#include "support/platform.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace gridvane::gis {

namespace fs = std::filesystem;

namespace {
const char *const kNeighbourNames[8] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};

std::string gdalMessage() {
    const char *m = CPLGetLastErrorMsg();
    return m && *m ? std::string("（") + m + "）" : std::string();
}
} // namespace

struct GisLayerFile::State {
    GDALDatasetH ds = nullptr;
    OGRLayerH layer = nullptr;
    GisKind kind = GisKind::GeoPackage;
    fs::path target, temporary; // the file, or a Shapefile's folder of parts
    GeoPackageRows rows;        // a GeoPackage's layer, once GDAL has made it
    // What a signal ending the process removes: the database and its journal, or the folder
    // and its parts.
    std::vector<std::unique_ptr<durable::HeldTemporary>> held;
    bool points = false;
    bool open = false;
    bool rowsFailed = false;
    std::string error;

    void discard() {
        if (ds)
            GDALClose(ds);
        ds = nullptr;
        std::error_code ec;
        if (!temporary.empty()) {
            fs::remove_all(temporary, ec);
            fs::remove(fs::path(temporary.string() + "-journal"), ec);
        }
        held.clear();
        open = false;
    }
};

GisLayerFile::GisLayerFile() : m(new State) {}

GisLayerFile::~GisLayerFile() {
    if (m->open)
        m->discard();
}

bool GisLayerFile::failed() const {
    return !m->error.empty();
}

std::optional<std::string>
GisLayerFile::open(const std::string &path, GisKind kind, int geographicEpsg, bool points,
                   const std::vector<std::pair<std::string, Field>> &fields) {
    GDALAllRegister();
    // GDAL's messages reach the user in ours, not on their own.
    CPLSetErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    m->kind = kind;
    m->target = fs::path(path);
    // What killed writers of this target left behind goes first. The module has its own copy
    // of the durable layer: from here on the signal handler is this copy's, which holds this
    // layer's temporaries (the program writes no other file while a GIS layer is written).
    durable::removeTemporariesOnSignals();
    durable::removeStaleTemporaries(path);
    const std::string temporary = durable::temporaryName(path, platform::processId());
    fs::path file;
    if (kind == GisKind::GeoPackage) {
        // A target held open elsewhere is refused before any work, and again before the rename.
        if (auto why = settleSqliteTarget(path))
            return why;
        m->temporary = temporary + ".gpkg";
        file = m->temporary;
        for (const char *suffix : {"", "-journal"})
            m->held.push_back(
                std::make_unique<durable::HeldTemporary>(m->temporary.string() + suffix));
    } else {
        // A Shapefile is several files: they are written in a folder of their own beside the
        // target and moved into place together.
        // Its names are held before the folder is made: a signal that comes as soon as the
        // folder is there finds it held.
        m->temporary = temporary;
        file = m->temporary / m->target.filename();
        for (const char *part : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
            fs::path p = file;
            p.replace_extension(part);
            m->held.push_back(std::make_unique<durable::HeldTemporary>(p.string()));
        }
        m->held.push_back(std::make_unique<durable::HeldTemporary>(m->temporary.string()));
        std::error_code ec;
        fs::create_directory(m->temporary, ec);
        if (ec)
            return "不能写 " + path + "：" + ec.message();
    }
    m->open = true;
    auto refuse = [&] {
        const std::string why = gdalMessage();
        m->discard();
        return "不能写 " + path + why;
    };
    GDALDriverH driver =
        GDALGetDriverByName(kind == GisKind::GeoPackage ? "GPKG" : "ESRI Shapefile");
    if (driver)
        m->ds = GDALCreate(driver, file.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!m->ds)
        return refuse();
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, geographicEpsg);
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    // The Shapefile's attributes in UTF-8, said so by its .cpg. A GeoPackage's rows and spatial
    // index are written by GeoPackageRows once GDAL has made the empty layer.
    const char *shapefileOptions[] = {"ENCODING=UTF-8", nullptr};
    const char *geoPackageOptions[] = {"SPATIAL_INDEX=NO", nullptr};
    // A Shapefile's layer is its file. A GeoPackage's is named for what it holds, never for the
    // file: a file named index.gpkg made a layer "index", an SQL keyword that every query had to
    // quote.
    std::string layerName = m->target.stem().string();
    if (kind == GisKind::GeoPackage || layerName.empty())
        layerName = points ? "points" : "sheets";
    m->points = points;
    m->layer = GDALDatasetCreateLayer(m->ds, layerName.c_str(), srs,
                                      points ? wkbPoint : wkbPolygon,
                                      const_cast<char **>(kind == GisKind::Shapefile
                                                              ? shapefileOptions
                                                              : geoPackageOptions));
    OSRDestroySpatialReference(srs);
    if (!m->layer)
        return refuse();
    for (const auto &[name, type] : fields) {
        OGRFieldDefnH d = OGR_Fld_Create(name.c_str(), type == Field::Text      ? OFTString
                                                       : type == Field::Integer ? OFTInteger
                                                                                : OFTReal);
        if (type == Field::Real && kind == GisKind::Shapefile) {
            // Full precision in the .dbf's text.
            OGR_Fld_SetWidth(d, 24);
            OGR_Fld_SetPrecision(d, 15);
        }
        const bool made = OGR_L_CreateField(m->layer, d, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(d);
        if (!made)
            return refuse();
    }
    if (kind == GisKind::GeoPackage) {
        const std::string table = OGR_L_GetName(m->layer), fid = OGR_L_GetFIDColumn(m->layer);
        std::vector<std::string> columns;
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(m->layer);
        for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
            columns.push_back(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i)));
        GDALClose(m->ds);
        m->ds = nullptr;
        if (CPLGetLastErrorType() >= CE_Failure)
            return refuse();
        if (auto why = m->rows.open(file.string(), table, fid, columns, points)) {
            m->discard();
            return "不能写 " + path + "（" + *why + "）";
        }
    }
    return std::nullopt;
}

bool GisLayerFile::add(const std::vector<FieldValue> &values, const Vertices &geometry) {
    if (!m->error.empty())
        return false;
    if (m->kind == GisKind::GeoPackage) {
        if (!m->rows.add(values, geometry)) {
            m->error = "写不进 " + m->target.string();
            m->rowsFailed = true; // SQLite's reason is known once the rows are closed
        }
        return m->error.empty();
    }
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(m->layer));
    std::string text;
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const FieldValue &v = values[i];
        switch (v.type) {
        case FieldValue::Type::Null:
            OGR_F_SetFieldNull(f, i);
            break;
        case FieldValue::Type::Text:
            text.assign(v.text);
            OGR_F_SetFieldString(f, i, text.c_str());
            break;
        case FieldValue::Type::Integer:
            OGR_F_SetFieldInteger64(f, i, v.integer);
            break;
        case FieldValue::Type::Real:
            OGR_F_SetFieldDouble(f, i, v.real);
            break;
        }
    }
    if (m->points && !geometry.empty()) {
        OGRGeometryH p = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(p, 0, geometry.front().first, geometry.front().second);
        OGR_F_SetGeometryDirectly(f, p);
    } else if (!geometry.empty()) {
        OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
        for (auto [x, y] : geometry)
            OGR_G_AddPoint_2D(ring, x, y);
        OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
        OGR_G_AddGeometryDirectly(polygon, ring);
        OGR_F_SetGeometryDirectly(f, polygon);
    }
    if (OGR_L_CreateFeature(m->layer, f) != OGRERR_NONE)
        m->error = "写不进 " + m->target.string() + gdalMessage();
    OGR_F_Destroy(f);
    return m->error.empty();
}

std::optional<std::string> GisLayerFile::close() {
    if (!m->open)
        return std::nullopt;
    if (m->kind == GisKind::GeoPackage) {
        if (auto why = m->rows.close(); why && (m->error.empty() || m->rowsFailed))
            m->error = "写不进 " + m->target.string() + "（" + *why + "）";
    } else {
        GDALClose(m->ds);
        m->ds = nullptr;
        if (m->error.empty() && CPLGetLastErrorType() >= CE_Failure)
            m->error = "写不进 " + m->target.string() + gdalMessage();
    }
    if (!m->error.empty()) {
        const std::string error = m->error;
        m->discard();
        return error;
    }
    std::error_code ec;
    if (m->kind == GisKind::GeoPackage) {
        if (auto why = settleSqliteTarget(m->target.string())) {
            m->discard();
            return why;
        }
        fs::rename(m->temporary, m->target, ec);
    } else {
        for (const auto &part : fs::directory_iterator(m->temporary, ec)) {
            fs::rename(part.path(), m->target.parent_path() / part.path().filename(), ec);
            if (ec)
                break;
        }
    }
    const std::string why = ec ? ec.message() : std::string();
    m->discard();
    if (!why.empty())
        return "不能写 " + m->target.string() + "：" + why;
    return std::nullopt;
}

std::optional<std::string> GdalSheetLayer::open(const std::string &path, GisKind kind,
                                                int geographicEpsg, bool feature,
                                                bool neighbours, int pointsPerEdge) {
    m_feature = feature;
    m_neighbours = neighbours;
    m_pointsPerEdge = pointsPerEdge;
    using F = GisLayerFile::Field;
    std::vector<std::pair<std::string, F>> fields = {
        {"new", F::Text},      {"old", F::Text},     {"scale", F::Integer}, {"west", F::Real},
        {"south", F::Real},    {"east", F::Real},    {"north", F::Real},    {"row", F::Integer},
        {"col", F::Integer},   {"map1m", F::Text},   {"zone6", F::Integer}, {"zone3", F::Integer},
        {"relation", F::Text}, {"overlap", F::Real}};
    if (feature)
        fields.push_back({"feature", F::Text});
    if (neighbours)
        for (const char *n : kNeighbourNames)
            fields.push_back({n, F::Text});
    return m_file.open(path, kind, geographicEpsg, false, fields);
}

bool GdalSheetLayer::write(const formats::SheetRow &r) {
    if (m_file.failed())
        return false;
    m_values.clear();
    auto add = [&](auto v) { m_values.push_back(FieldValue::of(v)); };
    m_map1m = r.number.substr(0, 3);
    add(std::string_view(r.number));
    add(std::string_view(r.old));
    add(static_cast<long long>(r.scale));
    for (double v : {r.west, r.south, r.east, r.north})
        add(v);
    add(static_cast<long long>(formats::sheetRowInMap(r.number)));
    add(static_cast<long long>(formats::sheetColumnInMap(r.number)));
    add(std::string_view(m_map1m));
    add(static_cast<long long>(formats::zone6Of(r.west, r.east)));
    add(static_cast<long long>(formats::zone3Of(r.west, r.east)));
    add(std::string_view(formats::relationOf(r.overlap)));
    add(r.overlap);
    if (m_feature)
        add(std::string_view(r.feature));
    if (m_neighbours)
        for (const std::string &n : r.neighbours)
            m_values.push_back(n.empty() ? FieldValue{} : FieldValue::of(std::string_view(n)));
    return m_file.add(m_values,
                      formats::boxRing(r.west, r.south, r.east, r.north, m_pointsPerEdge));
}

std::optional<std::string> GdalPointLayer::open(const std::string &path, GisKind kind,
                                                int geographicEpsg,
                                                const std::vector<std::string> &fields,
                                                const std::vector<bool> &numeric) {
    m_fields = fields.size();
    m_numeric = numeric;
    m_numeric.resize(m_fields, false);
    std::vector<std::pair<std::string, GisLayerFile::Field>> defs;
    for (size_t i = 0; i < m_fields; ++i)
        defs.push_back({fields[i], m_numeric[i] ? GisLayerFile::Field::Real
                                                : GisLayerFile::Field::Text});
    return m_file.open(path, kind, geographicEpsg, true, defs);
}

bool GdalPointLayer::write(const std::vector<std::string_view> &values, bool hasPoint,
                           double lon, double lat) {
    if (m_file.failed())
        return false;
    m_values.assign(m_fields, FieldValue{}); // an empty text is null
    for (size_t i = 0; i < m_fields && i < values.size(); ++i) {
        if (values[i].empty())
            continue;
        std::optional<double> number;
        if (m_numeric[i])
            number = legacy::parseDecimal(values[i]);
        if (!m_numeric[i])
            m_values[i] = FieldValue::of(values[i]);
        else if (number && std::isfinite(*number))
            m_values[i] = FieldValue::of(*number);
        // else null: no number (the record is refused on standard error, naming its line);
        // text in a column of numbers would read back as 0.
    }
    m_point.clear();
    if (hasPoint)
        m_point.emplace_back(lon, lat);
    return m_file.add(m_values, m_point);
}

} // namespace gridvane::gis

extern "C" __attribute__((visibility("default"))) const gridvane::gis::GdalModule *
gridvane_gdal_module() {
    using namespace gridvane::gis;
    static const GdalModule module = {
        kGdalModuleVersion,
        readGisAreaThroughGdal,
        [] { return static_cast<SheetLayer *>(new GdalSheetLayer); },
        [] { return static_cast<PointLayer *>(new GdalPointLayer); },
    };
    return &module;
}
