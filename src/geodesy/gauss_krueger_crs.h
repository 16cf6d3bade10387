// The Gauss-Krüger coordinate systems surveyors' files are written in, by their EPSG codes: the
// 6° and 3° zones of CGCS2000, Xi'an 1980 and Beijing 1954, with the zone number in front of
// the easting or without it (the "CM" systems). Coordinates go back to longitude and latitude
// on the same datum, never across datums.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gridvane {

struct GaussKruegerCrs {
    int epsg = 0;
    std::string datum;      // "CGCS2000", "Xian 1980", "Beijing 1954"
    int ellipsoid = 0;      // position in EllipsoidTable
    int zoneWidth = 6;      // 6 or 3 degrees
    int zone = 0;           // the zone the system is, 0 for the CM systems
    double centralMeridian; // seconds
    bool zonePrefix = false; // eastings carry the zone number in front (zone × 1,000,000 m)
};

// The system of an EPSG code, or nothing for any other code.
std::optional<GaussKruegerCrs> gaussKruegerCrs(int epsg);

// The codes as the help lists them.
extern const char *const kGaussKruegerCrsList;

// An easting with its zone number in front, as Chinese surveyors write it (39432122.650 is
// zone 39, 432122.650 m with the 500 km false easting), split into the two. Nothing for an
// easting below 1,000,000 m, which carries no zone.
struct ZonedEasting {
    int zone;
    double y; // metres, with the 500 km false easting
};
std::optional<ZonedEasting> splitZonedEasting(double y);
// The same from the easting's text: the metres are read from the digits after the zone's, so
// that they are the double the surveyor's figure is, not what remains of a larger double.
// Nothing for text that is no number or carries no zone.
std::optional<ZonedEasting> splitZonedEasting(std::string_view text);

// Northing x and easting y (metres, as the system writes them; `zoned` the easting split from
// its text where it has a zone) to longitude L and latitude B (seconds) on the system's datum.
// False when the easting carries another zone's number than the system's, or none where it
// must.
bool gaussKruegerToGeographic(const GaussKruegerCrs &crs, double x, double y, double &L,
                              double &B, const std::optional<ZonedEasting> &zoned = std::nullopt);

// The width China's zone numbers imply: 6 for 13-23, 3 for 25-45, 0 for any other.
int chinaZoneWidth(int zone);

} // namespace gridvane
