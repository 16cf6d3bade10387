#include "cli/gis_output.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace gridvane::cli {

namespace fs = std::filesystem;

namespace {
const char *const kNeighbourNames[8] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};

std::string gdalMessage() {
    const char *m = CPLGetLastErrorMsg();
    return m && *m ? std::string("（") + m + "）" : std::string();
}
} // namespace

struct GisSheetWriter::State {
    GDALDatasetH ds = nullptr;
    OGRLayerH layer = nullptr;
    Kind kind = Kind::GeoPackage;
    fs::path target, temporary; // the file, or a Shapefile's folder of parts
    bool feature = false, neighbours = false, open = false;
    int pointsPerEdge = 2;
    std::string error;

    void discard() {
        if (ds)
            GDALClose(ds);
        ds = nullptr;
        std::error_code ec;
        if (!temporary.empty())
            fs::remove_all(temporary, ec);
        open = false;
    }
};

GisSheetWriter::GisSheetWriter() : m(new State) {}

GisSheetWriter::~GisSheetWriter() {
    if (m->open)
        m->discard();
}

std::optional<std::string> GisSheetWriter::open(const std::string &path, Kind kind,
                                                int geographicEpsg, bool feature,
                                                bool neighbours, int pointsPerEdge) {
    m->pointsPerEdge = pointsPerEdge;
    GDALAllRegister();
    // GDAL's messages reach the user in ours, not on their own.
    CPLSetErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    m->kind = kind;
    m->feature = feature;
    m->neighbours = neighbours;
    m->target = fs::path(path);
    const std::string pid = std::to_string(getpid());
    fs::path file;
    if (kind == Kind::GeoPackage) {
        m->temporary = m->target;
        m->temporary += ".tmp" + pid + ".gpkg";
        file = m->temporary;
    } else {
        // A Shapefile is several files: they are written in a folder of their own beside the
        // target and moved into place together.
        m->temporary = m->target.parent_path() / (".gridvane-" + pid + ".tmp");
        std::error_code ec;
        fs::create_directory(m->temporary, ec);
        if (ec)
            return "不能写 " + path + "：" + ec.message();
        file = m->temporary / m->target.filename();
    }
    m->open = true;
    GDALDriverH driver = GDALGetDriverByName(kind == Kind::GeoPackage ? "GPKG" : "ESRI Shapefile");
    if (driver)
        m->ds = GDALCreate(driver, file.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!m->ds) {
        const std::string why = gdalMessage();
        m->discard();
        return "不能写 " + path + why;
    }
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, geographicEpsg);
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    // The Shapefile's attributes in UTF-8, said so by its .cpg.
    const char *shapefileOptions[] = {"ENCODING=UTF-8", nullptr};
    const std::string layerName = m->target.stem().string();
    m->layer = GDALDatasetCreateLayer(m->ds, layerName.empty() ? "sheets" : layerName.c_str(), srs,
                                      wkbPolygon,
                                      kind == Kind::Shapefile ? const_cast<char **>(shapefileOptions)
                                                              : nullptr);
    OSRDestroySpatialReference(srs);
    if (!m->layer) {
        const std::string why = gdalMessage();
        m->discard();
        return "不能写 " + path + why;
    }
    struct Field {
        const char *name;
        OGRFieldType type;
        int width;
    };
    std::vector<Field> fields = {
        {"new", OFTString, 12},  {"old", OFTString, 24},    {"scale", OFTInteger, 7},
        {"west", OFTReal, 0},    {"south", OFTReal, 0},     {"east", OFTReal, 0},
        {"north", OFTReal, 0},   {"row", OFTInteger, 4},    {"col", OFTInteger, 4},
        {"map1m", OFTString, 3}, {"zone6", OFTInteger, 2},  {"zone3", OFTInteger, 2},
        {"relation", OFTString, 7}, {"overlap", OFTReal, 0}};
    if (feature)
        fields.push_back({"feature", OFTString, 0});
    if (neighbours)
        for (const char *n : kNeighbourNames)
            fields.push_back({n, OFTString, 12});
    for (const Field &f : fields) {
        OGRFieldDefnH d = OGR_Fld_Create(f.name, f.type);
        if (f.width)
            OGR_Fld_SetWidth(d, f.width);
        if (f.type == OFTReal && kind == Kind::Shapefile) {
            // Full precision in the .dbf's text: 17 significant digits.
            OGR_Fld_SetWidth(d, 24);
            OGR_Fld_SetPrecision(d, 15);
        }
        const bool made = OGR_L_CreateField(m->layer, d, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(d);
        if (!made) {
            const std::string why = gdalMessage();
            m->discard();
            return "不能写 " + path + why;
        }
    }
    // One transaction for the whole index: most of a GeoPackage's time otherwise.
    if (kind == Kind::GeoPackage)
        GDALDatasetStartTransaction(m->ds, FALSE);
    return std::nullopt;
}

bool GisSheetWriter::write(const formats::SheetRow &r) {
    if (!m->error.empty())
        return false;
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(m->layer));
    int i = 0;
    OGR_F_SetFieldString(f, i++, r.number.c_str());
    OGR_F_SetFieldString(f, i++, r.old.c_str());
    OGR_F_SetFieldInteger(f, i++, r.scale);
    for (double v : {r.west, r.south, r.east, r.north})
        OGR_F_SetFieldDouble(f, i++, v);
    OGR_F_SetFieldInteger(f, i++, formats::sheetRowInMap(r.number));
    OGR_F_SetFieldInteger(f, i++, formats::sheetColumnInMap(r.number));
    OGR_F_SetFieldString(f, i++, r.number.substr(0, 3).c_str());
    OGR_F_SetFieldInteger(f, i++, formats::zone6Of(r.west, r.east));
    OGR_F_SetFieldInteger(f, i++, formats::zone3Of(r.west, r.east));
    OGR_F_SetFieldString(f, i++, formats::relationOf(r.overlap));
    OGR_F_SetFieldDouble(f, i++, r.overlap);
    if (m->feature)
        OGR_F_SetFieldString(f, i++, r.feature.c_str());
    if (m->neighbours)
        for (const std::string &n : r.neighbours) {
            if (n.empty())
                OGR_F_SetFieldNull(f, i++);
            else
                OGR_F_SetFieldString(f, i++, n.c_str());
        }
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (auto [x, y] : formats::boxRing(r.west, r.south, r.east, r.north, m->pointsPerEdge))
        OGR_G_AddPoint_2D(ring, x, y);
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    OGR_G_AddGeometryDirectly(polygon, ring);
    OGR_F_SetGeometryDirectly(f, polygon);
    if (OGR_L_CreateFeature(m->layer, f) != OGRERR_NONE)
        m->error = "写不进 " + m->target.string() + gdalMessage();
    OGR_F_Destroy(f);
    return m->error.empty();
}

std::optional<std::string> GisSheetWriter::close() {
    if (!m->open)
        return std::nullopt;
    if (m->error.empty() && m->kind == Kind::GeoPackage &&
        GDALDatasetCommitTransaction(m->ds) != OGRERR_NONE)
        m->error = "写不进 " + m->target.string() + gdalMessage();
    GDALClose(m->ds);
    m->ds = nullptr;
    if (m->error.empty() && CPLGetLastErrorType() >= CE_Failure)
        m->error = "写不进 " + m->target.string() + gdalMessage();
    if (!m->error.empty()) {
        const std::string error = m->error;
        m->discard();
        return error;
    }
    std::error_code ec;
    if (m->kind == Kind::GeoPackage) {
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

} // namespace gridvane::cli
