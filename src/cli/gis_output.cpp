/*
 * Writes a GIS layer of polygons or points through GDAL's C API into a GeoPackage or Shapefile.
 * The layer is built under a temporary name and moved onto the target only when close() finds no
 * error. GisLayerFile owns the dataset and layer in a private State: open() makes the temporary
 * file, its CRS and its fields, feature() and add() create and store each row, and close()
 * commits, closes and renames. GisSheetWriter and GisPointWriter declare their fields and fill
 * each feature by field index in that same order. The first failed add sticks: later writes return
 * false, and close() discards the temporary file and returns the reason.
 */
#include "cli/gis_output.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace gridvane::cli {

namespace fs = std::filesystem;

namespace {
// Appended as fields in this order, and write() fills them in the order of a row's neighbours, so
// both sequences must agree.
const char *const kNeighbourNames[8] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};

// Returns GDAL's last message in full-width parentheses, ready to append to one of our texts, or
// an empty string when GDAL recorded none.
std::string gdalMessage() {
    const char *m = CPLGetLastErrorMsg();
    return m && *m ? std::string("（") + m + "）" : std::string();
}
} // namespace

// `open` is true from the moment a temporary path exists until discard(), so the destructor knows
// whether anything is left to remove; `error` keeps only the first write failure.
struct GisLayerFile::State {
    GDALDatasetH ds = nullptr;
    OGRLayerH layer = nullptr;
    GisKind kind = GisKind::GeoPackage;
    fs::path target, temporary; // the file, or a Shapefile's folder of parts
    bool open = false;
    std::string error;

    // Closing and removing are both tolerant: a null dataset is skipped and removal errors are
    // swallowed by the error_code. After a successful rename the temporary GeoPackage no longer
    // exists, so removal finds nothing.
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

GisLayerFile::GisLayerFile() : m(new State) {}

// An open file that was never closed is discarded, leaving the target as it was.
GisLayerFile::~GisLayerFile() {
    if (m->open)
        m->discard();
}

bool GisLayerFile::failed() const {
    return !m->error.empty();
}

// Returns nothing on success, or the error text. The target itself is not touched; the process id
// in the temporary name keeps two runs writing beside the same target apart.
std::optional<std::string>
GisLayerFile::open(const std::string &path, GisKind kind, int geographicEpsg, bool points,
                   const std::vector<std::pair<std::string, Field>> &fields) {
    GDALAllRegister();
    // GDAL's messages reach the user in ours, not on their own.
    CPLSetErrorHandler(CPLQuietErrorHandler);
    // Cleared so that close() can judge by the last error type whether anything since open()
    // failed.
    CPLErrorReset();
    m->kind = kind;
    m->target = fs::path(path);
    const std::string pid = std::to_string(getpid());
    fs::path file;
    if (kind == GisKind::GeoPackage) {
        // For example, out/sheets.gpkg is written as out/sheets.gpkg.tmp1234.gpkg.
        m->temporary = m->target;
        m->temporary += ".tmp" + pid + ".gpkg";
        file = m->temporary;
    } else {
        // A Shapefile is several files: they are written in a folder of their own beside the
        // target and moved into place together.
        m->temporary = m->target.parent_path() / (".gridvane-" + pid + ".tmp");
        std::error_code ec;
        // An existing folder is not an error here, so a leftover folder with the same process id
        // is reused.
        fs::create_directory(m->temporary, ec);
        if (ec)
            return "不能写 " + path + "：" + ec.message();
        // The parts keep the target's name: /data/sheets.shp is written as
        // /data/.gridvane-1234.tmp/sheets.shp, and its sibling parts take the same stem.
        file = m->temporary / m->target.filename();
    }
    // From here on, every failure must go through refuse() so that the temporary path is removed.
    m->open = true;
    // GDAL's message is taken before discard() runs.
    auto refuse = [&] {
        const std::string why = gdalMessage();
        m->discard();
        return "不能写 " + path + why;
    };
    GDALDriverH driver =
        GDALGetDriverByName(kind == GisKind::GeoPackage ? "GPKG" : "ESRI Shapefile");
    if (driver)
        m->ds = GDALCreate(driver, file.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    // A missing driver also ends here, because ds then stays null.
    if (!m->ds)
        return refuse();
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, geographicEpsg);
    // Longitude first, then latitude, which is the order in which the writers pass coordinates.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    // The Shapefile's attributes in UTF-8, said so by its .cpg.
    const char *shapefileOptions[] = {"ENCODING=UTF-8", nullptr};
    // For example, sheets.gpkg gives a layer named sheets; an empty stem falls back to sheets.
    const std::string layerName = m->target.stem().string();
    m->layer = GDALDatasetCreateLayer(m->ds, layerName.empty() ? "sheets" : layerName.c_str(), srs,
                                      points ? wkbPoint : wkbPolygon,
                                      kind == GisKind::Shapefile
                                          ? const_cast<char **>(shapefileOptions)
                                          : nullptr);
    // Released on both paths, whether or not the layer was made.
    OSRDestroySpatialReference(srs);
    if (!m->layer)
        return refuse();
    // Fields are created in the order given, which is the index order that the writers use when
    // they set values.
    for (const auto &[name, type] : fields) {
        OGRFieldDefnH d = OGR_Fld_Create(name.c_str(), type == Field::Text      ? OFTString
                                                       : type == Field::Integer ? OFTInteger
                                                                                : OFTReal);
        if (type == Field::Real && kind == GisKind::Shapefile) {
            // Full precision in the .dbf's text.
            OGR_Fld_SetWidth(d, 24);
            OGR_Fld_SetPrecision(d, 15);
        }
        // TRUE lets the driver adjust a name or type it cannot take as given.
        const bool made = OGR_L_CreateField(m->layer, d, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(d);
        if (!made)
            return refuse();
    }
    // One transaction for the whole layer: most of a GeoPackage's time otherwise.
    if (kind == GisKind::GeoPackage)
        GDALDatasetStartTransaction(m->ds, FALSE);
    return std::nullopt;
}

// The feature is made from the layer's definition, so every field exists and starts unset. The
// caller must pass it to add(), which frees it.
void *GisLayerFile::feature() {
    return OGR_F_Create(OGR_L_GetLayerDefn(m->layer));
}

// Takes ownership of f and destroys it in every case. After the first failure nothing more is
// written, and the first error text is kept for close().
bool GisLayerFile::add(void *f) {
    if (m->error.empty() && OGR_L_CreateFeature(m->layer, f) != OGRERR_NONE)
        m->error = "写不进 " + m->target.string() + gdalMessage();
    OGR_F_Destroy(f);
    return m->error.empty();
}

std::optional<std::string> GisLayerFile::close() {
    if (!m->open)
        return std::nullopt;
    // The transaction is committed only when no write failed; otherwise the uncommitted rows are
    // thrown away together with the file.
    if (m->error.empty() && m->kind == GisKind::GeoPackage &&
        GDALDatasetCommitTransaction(m->ds) != OGRERR_NONE)
        m->error = "写不进 " + m->target.string() + gdalMessage();
    GDALClose(m->ds);
    m->ds = nullptr;
    // Errors raised while the dataset is being closed are caught by the last error type, which
    // open() reset.
    if (m->error.empty() && CPLGetLastErrorType() >= CE_Failure)
        m->error = "写不进 " + m->target.string() + gdalMessage();
    if (!m->error.empty()) {
        const std::string error = m->error;
        m->discard();
        return error;
    }
    std::error_code ec;
    if (m->kind == GisKind::GeoPackage) {
        // std::filesystem::rename replaces an existing target file.
        fs::rename(m->temporary, m->target, ec);
    } else {
        // Each part moves beside the target under its own name. A failure stops the loop, and any
        // parts already moved stay where they are.
        for (const auto &part : fs::directory_iterator(m->temporary, ec)) {
            fs::rename(part.path(), m->target.parent_path() / part.path().filename(), ec);
            if (ec)
                break;
        }
    }
    const std::string why = ec ? ec.message() : std::string();
    // Removes the temporary folder, or a GeoPackage that could not be renamed.
    m->discard();
    if (!why.empty())
        return "不能写 " + m->target.string() + "：" + why;
    return std::nullopt;
}

// Fixed fields come first, in exactly the order that write() sets them by index. The feature field
// and the eight neighbour fields are appended only when asked, so write() tests the same two
// flags.
std::optional<std::string> GisSheetWriter::open(const std::string &path, Kind kind,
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
    // false: the layer's geometry is polygons.
    return m_file.open(path, kind, geographicEpsg, false, fields);
}

bool GisSheetWriter::write(const formats::SheetRow &r) {
    if (m_file.failed())
        return false;
    OGRFeatureH f = m_file.feature();
    int i = 0;
    OGR_F_SetFieldString(f, i++, r.number.c_str());
    OGR_F_SetFieldString(f, i++, r.old.c_str());
    OGR_F_SetFieldInteger(f, i++, r.scale);
    for (double v : {r.west, r.south, r.east, r.north})
        OGR_F_SetFieldDouble(f, i++, v);
    OGR_F_SetFieldInteger(f, i++, formats::sheetRowInMap(r.number));
    OGR_F_SetFieldInteger(f, i++, formats::sheetColumnInMap(r.number));
    // The first three characters of the new number, for example J50 from J50E001001.
    OGR_F_SetFieldString(f, i++, r.number.substr(0, 3).c_str());
    OGR_F_SetFieldInteger(f, i++, formats::zone6Of(r.west, r.east));
    OGR_F_SetFieldInteger(f, i++, formats::zone3Of(r.west, r.east));
    OGR_F_SetFieldString(f, i++, formats::relationOf(r.overlap));
    OGR_F_SetFieldDouble(f, i++, r.overlap);
    if (m_feature)
        OGR_F_SetFieldString(f, i++, r.feature.c_str());
    if (m_neighbours)
        for (const std::string &n : r.neighbours) {
            // An empty neighbour becomes a null field rather than an empty string.
            if (n.empty())
                OGR_F_SetFieldNull(f, i++);
            else
                OGR_F_SetFieldString(f, i++, n.c_str());
        }
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (auto [x, y] : formats::boxRing(r.west, r.south, r.east, r.north, m_pointsPerEdge))
        OGR_G_AddPoint_2D(ring, x, y);
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    // The polygon takes ownership of the ring and the feature takes ownership of the polygon, so
    // none of them is freed here.
    OGR_G_AddGeometryDirectly(polygon, ring);
    OGR_F_SetGeometryDirectly(f, polygon);
    return m_file.add(f);
}

std::optional<std::string> GisPointWriter::open(const std::string &path, GisKind kind,
                                                int geographicEpsg,
                                                const std::vector<std::string> &fields) {
    // Every input column becomes a text field; m_fields limits how many values write() copies.
    m_fields = fields.size();
    std::vector<std::pair<std::string, GisLayerFile::Field>> defs;
    for (const std::string &f : fields)
        defs.push_back({f, GisLayerFile::Field::Text});
    return m_file.open(path, kind, geographicEpsg, true, defs);
}

bool GisPointWriter::write(const std::vector<std::string_view> &values, bool hasPoint,
                           double lon, double lat) {
    if (m_file.failed())
        return false;
    OGRFeatureH f = m_file.feature();
    std::string text;
    // Values beyond the declared fields are ignored, and a short row leaves its last fields unset.
    for (size_t i = 0; i < m_fields && i < values.size(); ++i) {
        if (values[i].empty())
            continue; // null
        // Copied into a reused string because a string_view need not end in a zero byte.
        text.assign(values[i]);
        OGR_F_SetFieldString(f, static_cast<int>(i), text.c_str());
    }
    // A record without a point is still written, with no geometry, so rows keep their places.
    if (hasPoint) {
        OGRGeometryH p = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(p, 0, lon, lat);
        OGR_F_SetGeometryDirectly(f, p);
    }
    return m_file.add(f);
}

} // namespace gridvane::cli
