#include "gis/gdal_layers.h"

#include "geodesy/gauss_krueger_crs.h"
#include "support/text_codec.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cstring>
#include <memory>

namespace gridvane::gis {

namespace {

struct DatasetClose {
    void operator()(void *d) const { GDALClose(d); }
};
struct SrsFree {
    void operator()(void *s) const { OSRDestroySpatialReference(s); }
};
struct TransformFree {
    void operator()(void *t) const { OCTDestroyCoordinateTransformation(t); }
};
struct FeatureFree {
    void operator()(void *f) const { OGR_F_Destroy(f); }
};
struct GeometryFree {
    void operator()(void *g) const { OGR_G_DestroyGeometry(g); }
};
using Dataset = std::unique_ptr<void, DatasetClose>;
using Srs = std::unique_ptr<void, SrsFree>;
using Transform = std::unique_ptr<void, TransformFree>;
using Feature = std::unique_ptr<void, FeatureFree>;
using Geometry = std::unique_ptr<void, GeometryFree>;

std::string gdalMessage() {
    const char *m = CPLGetLastErrorMsg();
    return m && *m ? std::string("（") + m + "）" : std::string();
}

// The EPSG code of a CRS: its own authority code, or the code GDAL finds it equal to (a .prj
// written by other software names none).
int epsgOf(OGRSpatialReferenceH srs) {
    const char *authority = OSRGetAuthorityName(srs, nullptr);
    const char *code = OSRGetAuthorityCode(srs, nullptr);
    if (authority && code && std::strcmp(authority, "EPSG") == 0)
        return std::atoi(code);
    int count = 0;
    int *confidence = nullptr;
    OGRSpatialReferenceH *matches = OSRFindMatches(srs, nullptr, &count, &confidence);
    int found = 0;
    if (matches && count > 0 && confidence[0] >= 90) {
        authority = OSRGetAuthorityName(matches[0], nullptr);
        code = OSRGetAuthorityCode(matches[0], nullptr);
        if (authority && code && std::strcmp(authority, "EPSG") == 0)
            found = std::atoi(code);
    }
    OSRFreeSRSArray(matches);
    CPLFree(confidence);
    return found;
}

// The geographic CRS of the Gauss-Krüger systems' datums.
int geographicOfDatum(const std::string &datum) {
    if (datum == "Xian 1980")
        return 4610;
    if (datum == "Beijing 1954")
        return 4214;
    return 4490;
}

const char *typeName(OGRwkbGeometryType t) {
    switch (t) {
    case wkbPoint:
    case wkbMultiPoint:
        return "点";
    case wkbLineString:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve:
        return "线";
    default:
        return OGRGeometryTypeToName(t);
    }
}

// Converts every vertex of the polygons from Gauss-Krüger metres (x easting, y northing, as GIS
// files hold them) to degrees. False for a point outside the system.
bool gaussKruegerToDegrees(OGRGeometryH g, const GaussKruegerCrs &crs) {
    const int parts = OGR_G_GetGeometryCount(g);
    if (parts > 0) {
        for (int i = 0; i < parts; ++i)
            if (!gaussKruegerToDegrees(OGR_G_GetGeometryRef(g, i), crs))
                return false;
        return true;
    }
    const int n = OGR_G_GetPointCount(g);
    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0, z = 0, L = 0, B = 0;
        OGR_G_GetPoint(g, i, &x, &y, &z);
        if (!gaussKruegerToGeographic(crs, y, x, L, B))
            return false;
        OGR_G_SetPoint_2D(g, i, L / 3600.0, B / 3600.0);
    }
    return true;
}
} // namespace

std::string readGisAreaThroughGdal(const std::string &path, const GisAreaOptions &options,
                                   GisArea &out) {
    GDALAllRegister();
    CPLErrorReset();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    struct PopHandler {
        ~PopHandler() { CPLPopErrorHandler(); }
    } pop;
    Dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                          nullptr));
    if (!ds)
        return path + "：打不开，或不是 GDAL 能读的矢量文件" + gdalMessage();
    OGRLayerH layer = options.layer.empty()
                          ? GDALDatasetGetLayer(ds.get(), 0)
                          : GDALDatasetGetLayerByName(ds.get(), options.layer.c_str());
    if (!layer)
        return path + "：" + (options.layer.empty() ? "没有图层" : "没有图层 " + options.layer);
    const std::string layerName = path + "（图层 " + OGR_L_GetName(layer) + "）";
    // CAD draws an area as a closed polyline: in a drawing that is the polygon it encloses.
    const std::string driver = GDALGetDriverShortName(GDALGetDatasetDriver(ds.get()));
    const bool drawing = driver == "DXF" || driver == "CAD";
    if (!options.where.empty() &&
        OGR_L_SetAttributeFilter(layer, options.where.c_str()) != OGRERR_NONE)
        return layerName + "：--where 的条件不对" + gdalMessage();

    // The CRS: the file's, or the one --s-crs names for a file that names none.
    Srs given;
    OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer);
    if (srs && options.sourceEpsg)
        return layerName + "：文件已写明坐标系，不能再用 --s-crs";
    if (!srs && options.sourceEpsg) {
        given.reset(OSRNewSpatialReference(nullptr));
        if (OSRImportFromEPSG(given.get(), *options.sourceEpsg) != OGRERR_NONE)
            return "--s-crs：没有 EPSG:" + std::to_string(*options.sourceEpsg);
        srs = given.get();
    }
    std::optional<GaussKruegerCrs> gk;
    Transform transform;
    Srs geographic;
    if (srs && OSRIsProjected(srs)) {
        const int code = epsgOf(srs);
        if ((gk = gaussKruegerCrs(code))) {
            out.geographicEpsg = geographicOfDatum(gk->datum);
        } else {
            // Any other projection through PROJ, to the longitude and latitude of its own datum.
            geographic.reset(OSRCloneGeogCS(srs));
            OSRSetAxisMappingStrategy(geographic.get(), OAMS_TRADITIONAL_GIS_ORDER);
            Srs source(OSRClone(srs));
            OSRSetAxisMappingStrategy(source.get(), OAMS_TRADITIONAL_GIS_ORDER);
            transform.reset(OCTNewCoordinateTransformation(source.get(), geographic.get()));
            if (!transform)
                return layerName + "：坐标系 " + (code ? "EPSG:" + std::to_string(code) : "") +
                       " 换算不到经纬度" + gdalMessage();
            const int g = epsgOf(geographic.get());
            out.geographicEpsg = g ? g : 4490;
        }
    } else if (srs && OSRIsGeographic(srs)) {
        const int code = epsgOf(srs);
        out.geographicEpsg = code ? code : 4490;
    } else if (srs) {
        return layerName + "：坐标系不是地理坐标系，也不是投影坐标系";
    }

    // A Shapefile names its attributes' encoding in its .cpg (or its header's code page byte);
    // one that names none hands over the bytes as stored, GBK where it was made on Chinese
    // Windows. Such text is read by the program's one rule for text of no stated encoding.
    const bool utf8Strings = OGR_L_TestCapability(layer, OLCStringsAsUTF8) != 0;
    text::InputDecoder decoder;
    std::string storage;
    auto attributeText = [&](const char *raw) {
        return utf8Strings ? std::string(raw) : std::string(decoder.toUtf8(raw, {}, storage));
    };

    out.features.clear();
    OGR_L_ResetReading(layer);
    long long number = 0;
    for (Feature f(OGR_L_GetNextFeature(layer)); f; f.reset(OGR_L_GetNextFeature(layer))) {
        ++number;
        std::string id;
        if (!options.idField.empty()) {
            int field = OGR_F_GetFieldIndex(f.get(), options.idField.c_str());
            // Its field names are stored in that encoding too.
            for (int i = 0; field < 0 && !utf8Strings && i < OGR_F_GetFieldCount(f.get()); ++i)
                if (attributeText(OGR_Fld_GetNameRef(OGR_F_GetFieldDefnRef(f.get(), i))) ==
                    options.idField)
                    field = i;
            if (field < 0)
                return layerName + "：没有字段 " + options.idField;
            id = attributeText(OGR_F_GetFieldAsString(f.get(), field));
        } else if (const int field = OGR_F_GetFieldIndex(f.get(), "id");
                   field >= 0 && OGR_F_IsFieldSetAndNotNull(f.get(), field)) {
            // A GeoJSON feature's own "id" (GDAL gives a text one as a field).
            id = attributeText(OGR_F_GetFieldAsString(f.get(), field));
        } else {
            id = std::to_string(OGR_F_GetFID(f.get()) >= 0 ? OGR_F_GetFID(f.get()) : number);
        }
        const std::string name = layerName + "：要素 " + id + " ";
        OGRGeometryH g = OGR_F_GetGeometryRef(f.get());
        if (!g || OGR_G_IsEmpty(g))
            return name + "没有几何";
        Geometry linear(OGR_G_HasCurveGeometry(g, TRUE) ? OGR_G_GetLinearGeometry(g, 0, nullptr)
                                                         : OGR_G_Clone(g));
        OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(linear.get()));
        if (drawing && type == wkbLineString && OGR_G_GetPointCount(linear.get()) >= 4) {
            double x0, y0, z0, x1, y1, z1;
            OGR_G_GetPoint(linear.get(), 0, &x0, &y0, &z0);
            OGR_G_GetPoint(linear.get(), OGR_G_GetPointCount(linear.get()) - 1, &x1, &y1, &z1);
            if (x0 == x1 && y0 == y1) {
                linear.reset(OGR_G_ForceToPolygon(linear.release()));
                type = wkbPolygon;
            }
        }
        if (type != wkbPolygon && type != wkbMultiPolygon && !options.anyGeometry)
            return name + "是" + typeName(type) + "，不是面（用 --buffer 加宽后可用）";
        if (transform && OGR_G_Transform(linear.get(), transform.get()) != OGRERR_NONE)
            return name + "的坐标换算不了" + gdalMessage();
        if (gk && !gaussKruegerToDegrees(linear.get(), *gk))
            return name + "的坐标不属于 EPSG:" + std::to_string(gk->epsg);
        if (!srs) {
            // No CRS named: degrees, when the coordinates can be.
            OGREnvelope e;
            OGR_G_GetEnvelope(linear.get(), &e);
            if (e.MinX < -180 || e.MaxX > 180 || e.MinY < -90 || e.MaxY > 90)
                return layerName + "：文件没有写明坐标系，坐标也不是经纬度；请用 --s-crs 指明";
        }
        formats::AreaFeature area;
        area.id = id;
        area.wkb = true;
        area.geometry.resize(static_cast<size_t>(OGR_G_WkbSize(linear.get())));
        OGR_G_ExportToIsoWkb(linear.get(), wkbNDR,
                             reinterpret_cast<unsigned char *>(area.geometry.data()));
        out.features.push_back(std::move(area));
    }
    if (CPLGetLastErrorType() >= CE_Failure)
        return layerName + "：读不下去" + gdalMessage();
    if (out.features.empty())
        return layerName + "：没有要素" + (options.where.empty() ? "" : "（--where 之后）");
    return "";
}

} // namespace gridvane::gis
