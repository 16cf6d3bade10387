/*
 * Runs GEOS operations on area features: one union of all features, or an in-place make-valid
 * repair or metric buffer of each. Each operation opens its own Geos context, reads each feature
 * from WKB or WKT and writes each result back as WKB. Buffering projects to a Gauss-Krüger plane
 * on the 3° zone nearest the features' mid-longitude, widens there in metres and projects back.
 * Failures come back as a message, success as "".
 */
#include "gis/area_geos.h"

#include "geodesy/gauss_krueger.h"

#include <geos_c.h>

#include <cmath>
#include <limits>
#include <memory>

namespace gridvane::gis {

namespace {
// One GEOS context for a job, with its readers and writer.
class Geos {
public:
    Geos() : h(GEOS_init_r()) {
        m_wkt = GEOSWKTReader_create_r(h);
        m_wkb = GEOSWKBReader_create_r(h);
        m_writer = GEOSWKBWriter_create_r(h);
    }
    // The readers and writer belong to the context handle, so they are destroyed before
    // GEOS_finish_r releases it.
    ~Geos() {
        GEOSWKTReader_destroy_r(h, m_wkt);
        GEOSWKBReader_destroy_r(h, m_wkb);
        GEOSWKBWriter_destroy_r(h, m_writer);
        GEOS_finish_r(h);
    }
    GEOSGeometry *read(const formats::AreaFeature &f) {
        // f.wkb picks the reader; a null result means the geometry could not be parsed.
        return f.wkb ? GEOSWKBReader_read_r(h, m_wkb,
                                            reinterpret_cast<const unsigned char *>(f.geometry.data()),
                                            f.geometry.size())
                     : GEOSWKTReader_read_r(h, m_wkt, f.geometry.c_str());
    }
    // Writes `g` into the feature as WKB and frees it. False when it cannot be written.
    bool write(GEOSGeometry *g, formats::AreaFeature &f) {
        size_t size = 0;
        unsigned char *bytes = GEOSWKBWriter_write_r(h, m_writer, g, &size);
        // `g` is freed before the result is checked, so the caller gives up ownership even when
        // writing fails.
        GEOSGeom_destroy_r(h, g);
        if (!bytes)
            return false;
        f.geometry.assign(reinterpret_cast<const char *>(bytes), size);
        f.wkb = true;
        // The bytes were allocated by GEOS and so are freed by GEOSFree_r after being copied.
        GEOSFree_r(h, bytes);
        return true;
    }
    GEOSContextHandle_t h;

private:
    GEOSWKTReader *m_wkt;
    GEOSWKBReader *m_wkb;
    GEOSWKBWriter *m_writer;
};

struct Projection {
    GaussKruegerProjection gk;
    double L0; // seconds
};

// GEOS transform callback: degrees become seconds for the projection, and the forward call's
// northing/easting order is swapped into x = easting, y = northing; returning 0 on a non-finite
// value makes the transform fail.
int toMetres(double *x, double *y, void *data) {
    const auto *p = static_cast<const Projection *>(data);
    double northing = 0, easting = 0, gamma = 0;
    p->gk.forward(*x * 3600.0, *y * 3600.0, p->L0, northing, easting, gamma);
    *x = easting;
    *y = northing;
    return std::isfinite(*x) && std::isfinite(*y) ? 1 : 0;
}

int toDegrees(double *x, double *y, void *data) {
    const auto *p = static_cast<const Projection *>(data);
    double L = 0, B = 0, gamma = 0;
    // The inverse takes northing (y) before easting (x) and yields seconds, turned back into
    // degrees.
    p->gk.inverse(*y, *x, p->L0, L, B, gamma);
    *x = L / 3600.0;
    *y = B / 3600.0;
    return std::isfinite(*x) && std::isfinite(*y) ? 1 : 0;
}
} // namespace

std::string unionOfFeatures(const std::vector<formats::AreaFeature> &features,
                            formats::AreaFeature &united) {
    Geos geos;
    std::vector<GEOSGeometry *> parts;
    for (const auto &f : features) {
        GEOSGeometry *g = geos.read(f);
        if (!g) {
            // Geometries read so far are still owned here and are freed before returning.
            for (GEOSGeometry *p : parts)
                GEOSGeom_destroy_r(geos.h, p);
            return "要素 " + f.id + " 的几何读不出";
        }
        parts.push_back(g);
    }
    // The collection takes ownership of the parts, so afterwards only `all` is destroyed.
    GEOSGeometry *all = GEOSGeom_createCollection_r(geos.h, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                    static_cast<unsigned>(parts.size()));
    GEOSGeometry *u = all ? GEOSUnaryUnion_r(geos.h, all) : nullptr;
    if (all)
        GEOSGeom_destroy_r(geos.h, all);
    // The union stands for no single feature, so it carries no id.
    united.id.clear();
    if (!u || !geos.write(u, united))
        return "要素之并求不出";
    return "";
}

std::string repairFeatures(std::vector<formats::AreaFeature> &features) {
    Geos geos;
    GEOSMakeValidParams *params = GEOSMakeValidParams_create_r(geos.h);
    GEOSMakeValidParams_setMethod_r(geos.h, params, GEOS_MAKE_VALID_STRUCTURE);
    GEOSMakeValidParams_setKeepCollapsed_r(geos.h, params, 0);
    std::string error;
    // Stops at the first failure: earlier features are already replaced, later ones stay as they
    // were.
    for (auto &f : features) {
        GEOSGeometry *g = geos.read(f);
        GEOSGeometry *valid = g ? GEOSMakeValidWithParams_r(geos.h, g, params) : nullptr;
        if (g)
            GEOSGeom_destroy_r(geos.h, g);
        if (!valid || !geos.write(valid, f)) {
            error = "要素 " + f.id + " 修复不了";
            break;
        }
    }
    GEOSMakeValidParams_destroy_r(geos.h, params);
    return error;
}

std::string bufferFeatures(std::vector<formats::AreaFeature> &features, double metres, double a,
                           double f) {
    Geos geos;
    // The area's centre, from the bounds of every feature.
    std::vector<GEOSGeometry *> geometries;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    std::string error;
    for (const auto &feature : features) {
        GEOSGeometry *g = geos.read(feature);
        if (!g) {
            error = "要素 " + feature.id + " 的几何读不出";
            break;
        }
        double x0, x1;
        // Bounds widen only when both getters succeed.
        if (GEOSGeom_getXMin_r(geos.h, g, &x0) && GEOSGeom_getXMax_r(geos.h, g, &x1)) {
            minX = std::min(minX, x0);
            maxX = std::max(maxX, x1);
        }
        geometries.push_back(g);
    }
    Projection p{GaussKruegerProjection(a, f), 0};
    // The 3° zone holding the centre: central meridian 3n degrees.
    p.L0 = 3.0 * std::round((minX + maxX) / 2 / 3.0) * 3600.0;
    // Skipped entirely if any read failed; every geometry read is still freed below.
    for (size_t i = 0; error.empty() && i < geometries.size(); ++i) {
        GEOSGeometry *plane = GEOSGeom_transformXY_r(geos.h, geometries[i], toMetres, &p);
        // 16 segments per quarter circle approximate the rounded corners.
        GEOSGeometry *wide = plane ? GEOSBuffer_r(geos.h, plane, metres, 16) : nullptr;
        GEOSGeometry *back = wide ? GEOSGeom_transformXY_r(geos.h, wide, toDegrees, &p) : nullptr;
        if (plane)
            GEOSGeom_destroy_r(geos.h, plane);
        if (wide)
            GEOSGeom_destroy_r(geos.h, wide);
        if (!back || !geos.write(back, features[i]))
            error = "要素 " + features[i].id + " 加宽不了";
    }
    for (GEOSGeometry *g : geometries)
        GEOSGeom_destroy_r(geos.h, g);
    return error;
}

} // namespace gridvane::gis
