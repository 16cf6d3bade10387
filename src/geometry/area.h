// An area given by a GIS: a polygon or multipolygon in longitude and latitude degrees, read from
// WKB or WKT, with its rings checked and oriented (outer rings counter-clockwise, holes
// clockwise) so that signed areas add up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gridvane::geometry {

struct Point {
    double x, y; // longitude, latitude
};

// A closed ring: the last point equals the first.
using Ring = std::vector<Point>;

struct Polygon {
    std::vector<Ring> rings; // the outer ring, then the holes
};

struct Area {
    std::vector<Polygon> polygons;
    // The bounding box, set by checkArea().
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty() const { return polygons.empty(); }
};

// Read a (multi)polygon; "" or the reason it cannot be read. Z and M values are read and
// dropped; WKB may be little- or big-endian, ISO or extended (with an SRID, which is ignored).
std::string readWkb(std::string_view bytes, Area &area);
std::string readWkt(std::string_view text, Area &area);

// Checks what the cover relies on: finite coordinates, closed rings of at least four points
// enclosing some area, no ring crossing itself or another ring of its polygon. Orients the
// rings and sets the bounding box. "" or the reason.
// `edgesCross`, when given, tells a refusal for crossing edges (which a make-valid step can
// mend) from the others.
std::string checkArea(Area &area, bool *edgesCross = nullptr);

// Twice the signed area of a ring (positive counter-clockwise).
double twiceSignedArea(const Ring &ring);

} // namespace gridvane::geometry
