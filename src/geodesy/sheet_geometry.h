// The geometry of one map sheet on a chosen ellipsoid, and the texts that show it: the parameter
// report and the labels around the sheet diagram.
#pragma once

#include <array>
#include <string>

namespace gridvane {

enum Corner { LowerLeft = 0, LowerRight = 1, UpperRight = 2, UpperLeft = 3 };

struct SheetGeometry {
    std::string sheet; // ten-character new number
    std::string shown; // the number as the report shows it
    std::string ellipsoidName;
    double a = 0, f = 0; // metres; flattening
    int k = 0;           // scale index
    int denominator = 0;
    std::array<double, 4> cornerL{}, cornerB{}; // seconds, in Corner order
    std::array<double, 4> cornerX{}, cornerY{}; // metres, y with the 500 km false easting
    std::array<double, 4> cornerGamma{};        // seconds
    double L0 = 0;                              // central meridian, seconds
    int zoneNumber = 0;
    int zoneWidth = 0; // degrees, 6 or 3
    double gamma = 0;  // mean convergence of the four corners, seconds
    double area = 0;   // km² on the ellipsoid
    double top = 0, bottom = 0, left = 0, right = 0, diagonal = 0; // cm on the map, 0.01 cm
};

// Computes the sheet's geometry. `sheet` is a ten-character new number (upper case); returns
// false when it cannot be placed (scale letter outside "A".."H", digit fields that are not
// numbers), leaving `out` untouched.
bool SheetParameters(const std::string &sheet, const std::string &shown,
                     const std::string &ellipsoidName, double a, double f, SheetGeometry &out);

// Area of the quadrangle between latitudes B and B + dB (seconds) and dL seconds of longitude on
// the ellipsoid (a metres, f), km², by the series in e² of the textbooks.
double quadrangleArea(double B, double dB, double dL, double a, double f);

// The 35-line parameter report, each line ended by CR LF.
std::string parameterReport(const SheetGeometry &g);

// The texts of the labels around the sheet diagram.
struct DiagramLabels {
    std::string number;                             // the shown number
    std::string scale;                              // "1： 1000000"
    std::string top, bottom, left, right, diagonal; // "###0.00" cm
    // Per corner (Corner order): "L= …", "B=  …", "x= …", "y=   …"
    std::array<std::array<std::string, 4>, 4> corner;
    std::string gamma;           // "子午线收敛角 γ= …"
    std::string area;            // "图幅实地面积 Ｓ=…平方公里"
    std::string areaTooltip;     // "图幅实地面积 Ｓ=…平方米"
    std::string centralMeridian; // "中央子午线 λ＝ …"
    std::string zone;            // "带号：…"
};
DiagramLabels diagramLabels(const SheetGeometry &g);

} // namespace gridvane
