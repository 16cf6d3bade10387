// The bounding box of a GEOS geometry: where the benchmarks' fishnets of the reference jobs
// start and end.
#pragma once

#include <geos_c.h>

namespace gridvane::bench {

struct Bounds {
    double minX, minY, maxX, maxY;
};

inline Bounds boundsOf(GEOSContextHandle_t h, const GEOSGeometry *g) {
    Bounds b{};
    GEOSGeom_getXMin_r(h, g, &b.minX);
    GEOSGeom_getYMin_r(h, g, &b.minY);
    GEOSGeom_getXMax_r(h, g, &b.maxX);
    GEOSGeom_getYMax_r(h, g, &b.maxY);
    return b;
}

} // namespace gridvane::bench
