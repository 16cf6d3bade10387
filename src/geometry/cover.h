// The sheets of one scale that cover an area. The area is walked row by row over the sheet grid:
// in each row only the sheets an edge of the area passes through are measured (the part of the
// sheet inside the area, by clipping the area's rings that cross the row to the sheet); the
// runs of sheets between them lie wholly inside or wholly outside, which one crossing count per
// run decides. The work grows with the sheets listed and the edges, not with the bounding box.
#pragma once

#include "geometry/area.h"

#include <cstdint>
#include <vector>

namespace gridvane::geometry {

// The one definition of a sheet lying inside an area or a rectangle: its share inside within
// 1e-9 of the whole sheet (what arithmetic in doubles leaves of a whole one). Such a share is
// reported as exactly 1, so that every face that reads a share tells inside from partial alike.
inline constexpr double kInsideShare = 1 - 1e-9;
inline double settledShare(double share) {
    return share >= kInsideShare ? 1.0 : share;
}

// The share of a sheet (south-west corner L, B and spans dL, dB, seconds) inside the rectangle
// west..east by south..north (seconds), settled as above.
double shareInRectangle(double L, double B, double dL, double dB, double west, double south,
                        double east, double north);

enum class CoverMode {
    Meets,  // the sheet's interior meets the area's (touching an edge or corner is not enough)
    Within, // the sheet lies wholly in the area, its boundary included
    Centre, // the sheet's centre lies in the area (or on its boundary)
};

struct CoverSheet {
    int64_t row, column;              // place in the grid: the corner is (column, row) x spans
    double westSeconds, southSeconds; // the south-west corner, seconds (exact grid values)
    double west, south, east, north;  // degrees
    double overlap;                  // share of the sheet inside the area, 0..1
};

class Cover {
public:
    // dLon, dLat: the scale's sheet size in degrees; sheet edges lie on whole multiples of them
    // from 0 (exactly so in seconds, where the cover works). The area must have passed
    // checkArea().
    Cover(const Area &area, double dLon, double dLat, CoverMode mode, double minOverlap);

    int64_t count() const { return m_count; }
    // The sheets from south to north, each row from west to east.
    bool next(CoverSheet &sheet);

    // How many sheets had their share inside measured (for the benchmark).
    int64_t measured() const { return m_measured; }
    // The columns the listed sheets lie in, west and east.
    int64_t firstColumn() const { return m_firstColumn; }
    int64_t lastColumn() const { return m_lastColumn; }

private:
    // A run of sheets in a row: columns first .. last, with the share inside (1 for sheets
    // wholly inside; measured sheets form runs of one).
    struct Run {
        int64_t row, first, last;
        double overlap;
    };
    double m_dLon, m_dLat;
    std::vector<Run> m_runs;
    int64_t m_count = 0, m_measured = 0;
    int64_t m_firstColumn = 0, m_lastColumn = -1;
    size_t m_run = 0;
    int64_t m_column = 0;
};

} // namespace gridvane::geometry
