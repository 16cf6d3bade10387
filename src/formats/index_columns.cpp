/*
 * Derives the values of a sheet index's columns. A sheet's row and column within its 1:1,000,000
 * sheet are read from fixed positions in its number, its 6° and 3° zones from the longitude of its
 * centre, and its relation from its overlap share. The file also builds the outline ring, whose
 * corners are exact so that neighbouring sheets share them.
 */
#include "formats/index_columns.h"

#include <algorithm>
#include <cmath>

namespace gridvane::formats {

namespace {
int digitsAt(const std::string &number, size_t from, size_t count) {
    int v = 0;
    // Stops at the end of the string, so a short number gives only the digits present; any
    // non-digit makes the whole value 0. For example, "J50D010020" gives row 10 and column 20.
    for (size_t i = from; i < from + count && i < number.size(); ++i) {
        if (number[i] < '0' || number[i] > '9')
            return 0;
        v = v * 10 + (number[i] - '0');
    }
    return v;
}

// Row and column digits: three each in ten characters, four each in twelve.
size_t partWidth(const std::string &number) {
    // Every length other than 12 is read with three-digit parts.
    return number.size() == 12 ? 4 : 3;
}
} // namespace

std::string numberColumnName(int denominator, bool old, bool shortName) {
    const std::string d = std::to_string(denominator);
    if (shortName)
        return (old ? "O" : "S") + d;
    return (old ? "old_" : "sheet_") + d;
}

int sheetRowInMap(const std::string &number) {
    return digitsAt(number, 4, partWidth(number));
}

int sheetColumnInMap(const std::string &number) {
    const size_t w = partWidth(number);
    return digitsAt(number, 4 + w, w);
}

int zone6Of(double west, double east) {
    // Example: west 114, east 114.5 gives a centre of 114.25; 114.25 / 6 = 19.04, floored to 19,
    // so the zone is 20.
    return static_cast<int>(std::floor((west + east) / 2 / 6)) + 1;
}

int zone3Of(double west, double east) {
    // Example: a centre of 117 gives (117 - 1.5) / 3 = 38.5, floored to 38, so the zone is 39. A
    // centre of 118.5 gives exactly 39, so the zone is 40: the east one.
    return static_cast<int>(std::floor(((west + east) / 2 - 1.5) / 3)) + 1;
}

const char *relationOf(double overlap) {
    // Shares come settled from the library: a sheet inside has exactly 1.
    return overlap >= 1 ? "inside" : "partial";
}

std::vector<std::pair<double, double>> boxRing(double west, double south, double east,
                                               double north, int pointsPerEdge) {
    // steps is the number of segments per edge; pointsPerEdge below 2 still gives one. With 3
    // points per edge, steps is 2, the midpoints fall at t = 0.5, and the ring has 4 * 2 + 1 = 9
    // positions.
    const int steps = std::max(1, pointsPerEdge - 1);
    const double corners[5][2] = {
        {west, south}, {east, south}, {east, north}, {west, north}, {west, south}};
    std::vector<std::pair<double, double>> ring;
    ring.reserve(static_cast<size_t>(4 * steps + 1));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < steps; ++i) {
            // Exactly the corner at i = 0, so that the sheets' edges meet.
            const double t = static_cast<double>(i) / steps;
            ring.emplace_back(
                i == 0 ? corners[c][0] : corners[c][0] + t * (corners[c + 1][0] - corners[c][0]),
                i == 0 ? corners[c][1] : corners[c][1] + t * (corners[c + 1][1] - corners[c][1]));
        }
    // Closes the ring on exactly the first corner.
    ring.emplace_back(west, south);
    return ring;
}

} // namespace gridvane::formats
