// Ties points to sheets and sheets to corners. All angles are arc-seconds (double): longitude
// positive east of Greenwich, latitude positive north of the equator.
#pragma once

#include "numbering/scale_table.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gridvane {

// An angle split into whole degrees, whole minutes and the remaining seconds; the seconds are
// kept in single precision, as the sheet arithmetic has always done.
struct DegMinSec {
    int32_t degrees;
    int32_t minutes;
    float seconds;
};

// D = floor(x / 3600), M = floor((x - 3600 D) / 60), S = x - 3600 D - 60 M. x in seconds.
// Beyond the range of D (or for NaN) D saturates (0 for NaN), M is 0 and S is x.
DegMinSec SplitLB(double seconds);

// 3600 D + 60 M + S of the split, to the nearest whole second with halves to the even one.
// Decides on which side of a sheet edge a point falls.
long long wholeSeconds(const DegMinSec &split);

// The new sheet number of the sheet of the given scale (denominator 1000000 .. 5000) that holds
// the point (L, B in seconds), or "-1" when the denominator names no scale or the point lies
// outside the grid (south of the equator, at 100 degrees north or beyond, west of 180 degrees
// west or at 180 degrees east or beyond).
//
// The 1:1,000,000 row and column and the offsets inside that sheet are all taken from the point
// rounded to whole seconds, so a point less than half a second short of a 6-degree meridian or a
// 4-degree parallel lands in the sheet beyond that edge, like any point rounded onto an edge.
std::string LocateTH(double L, double B, long long denominator);

// The same for a point known to be the south-west corner of a sheet of scale index k (1..8).
// At 1:5,000 the column index is rounded to the nearest instead of down, so that a corner on a
// half second (every second 1:5,000 column edge) yields its own sheet. No range checks beyond
// what can be written: "-1" only when no sheet number can be formed at all.
std::string LocateCornerTH(double L, double B, int k);

// The sheet grid the library's faces answer on, one definition for all of them: all round from
// 180°W to 180°E (the 1:1,000,000 columns 1 to 60), from the equator to 88°N (the rows A to V;
// beyond lies the polar cap, which has no sheet of these rows). The window's pages keep their
// own checks.
inline constexpr double kGridWest = -180, kGridEast = 180, kGridSouth = 0, kGridNorth = 88;
inline constexpr const char *kGridText = "经度 -180° 到 180°，纬度 0° 到 88°";
// A point has a sheet: on the grid, its east and north edges excluded (a point there would lie
// in the column or row beyond). Degrees.
inline bool pointOnSheetGrid(double lon, double lat) {
    return lon >= kGridWest && lon < kGridEast && lat >= kGridSouth && lat < kGridNorth;
}
// A rectangle or an area lies on the grid, its edges on the grid's edges at most. Degrees.
inline bool boxOnSheetGrid(double west, double south, double east, double north) {
    return west >= kGridWest && east <= kGridEast && south >= kGridSouth && north <= kGridNorth;
}

// Which sheet holds a point near an edge. Window: the point rounded to whole seconds first, as the
// window has always done (a point 0.3" west of an edge lands in the sheet east of it). Exact: the
// point as it is: on a sheet's west or south edge, or east or north of it, it is in that sheet,
// as every GIS overlay has it. The large scales 9..11 always take the point as it is.
enum class EdgeRule { Window, Exact };

// The sheet of scale index k (1..11) holding the point, as LocateTH gives it for k 1..8 with the
// window's rule.
std::string LocateSheet(double L, double B, int k, EdgeRule rule = EdgeRule::Window);

// Allocation-free forms for long enumerations: write the sheet number (10 characters, 12 at
// 1:1,000 and 1:500) into `out` and return its length, or return 0 where the string forms give
// "-1".
size_t locateInto(double L, double B, int k, char out[ScaleTable::kLongestNumber]);
size_t locateInto(double L, double B, int k, char out[ScaleTable::kLongestNumber], EdgeRule rule);
size_t locateCornerInto(double L, double B, int k, char out[ScaleTable::kLongestNumber]);

// The two halves of a sheet number, for walks that step along rows and columns: the latitude
// decides the row letter and the row ("K" "024"), the longitude the 1:1,000,000 column and the
// column ("49" "024"), with 4-digit rows and columns at 1:1,000 and 1:500; `cornerRule` rounds
// the 1:5,000 column index to the nearest as LocateCornerTH does. No range checks beyond what
// can be written: false only where no number can be formed. joinSheetNumber puts the halves
// together and returns the number's length.
inline constexpr int kRowPart = 5, kColumnPart = 6;
bool rowPart(double B, int k, char out[kRowPart]);
bool columnPart(double L, int k, bool cornerRule, char out[kColumnPart]);
size_t joinSheetNumber(const char row[kRowPart], const char column[kColumnPart], int k,
                       char out[ScaleTable::kLongestNumber]);

// South-west corner of the sheet `In_TH` (a ten-character new sheet number; blanks at both ends
// are removed and the trimmed text stored back). LeftDownL and LeftDownB receive seconds.
// Returns false, leaving both outputs unchanged, when the scale letter is not "A".."H" or a digit
// field does not read as a number.
bool NewMap(std::string &In_TH, double &LeftDownL, double &LeftDownB);

// The same for every scale, the large ones too (letters "A".."K", twelve characters at 1:1,000
// and 1:500).
bool placeSheet(std::string &number, double &LeftDownL, double &LeftDownB);

} // namespace gridvane
