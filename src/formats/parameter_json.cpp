/*
 * Serializes a SheetGeometry into one JSON object with keys in a fixed order. The sheet and
 * ellipsoid come first, then the four corners with their geographic seconds and plane coordinates,
 * and then the zone, convergence, area and sheet side lengths.
 */
#include "formats/parameter_json.h"

#include "formats/json_text.h"

namespace gridvane::formats {

std::string parameterJson(const SheetGeometry &g) {
    // The names follow the order of the cornerL, cornerB, cornerX and cornerY arrays, indexed 0 to
    // 3.
    static const char *const kCornerNames[4] = {"lower-left", "lower-right", "upper-right",
                                                "upper-left"};
    std::string out = "{\"sheet\":" + jsonString(g.sheet) + ",\"shown\":" + jsonString(g.shown) +
                      ",\"ellipsoid\":" + jsonString(g.ellipsoidName) +
                      ",\"a\":" + jsonNumber(g.a) + ",\"f\":" + jsonNumber(g.f) + ",\"corners\":[";
    for (size_t i = 0; i < 4; ++i) {
        if (i)
            out += ",";
        out += "{\"name\":\"" + std::string(kCornerNames[i]) +
               "\",\"lon_seconds\":" + jsonNumber(g.cornerL[i]) +
               ",\"lat_seconds\":" + jsonNumber(g.cornerB[i]) +
               ",\"x\":" + jsonNumber(g.cornerX[i]) + ",\"y\":" + jsonNumber(g.cornerY[i]) + "}";
    }
    // The zone number and width are integers written with to_string, so they never become null as
    // a non-finite double would.
    out += "],\"central_meridian_seconds\":" + jsonNumber(g.L0) +
           ",\"zone\":" + std::to_string(g.zoneNumber) +
           ",\"zone_width\":" + std::to_string(g.zoneWidth) +
           ",\"convergence_seconds\":" + jsonNumber(g.gamma) +
           ",\"area_km2\":" + jsonNumber(g.area) + ",\"top_cm\":" + jsonNumber(g.top) +
           ",\"bottom_cm\":" + jsonNumber(g.bottom) + ",\"left_cm\":" + jsonNumber(g.left) +
           ",\"right_cm\":" + jsonNumber(g.right) + ",\"diagonal_cm\":" + jsonNumber(g.diagonal) +
           "}";
    return out;
}

} // namespace gridvane::formats
