// Reference ellipsoids: the list the sheet-parameters page offers, the text forms of the
// semi-major axis (metres) and flattening, and the quantities derived from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gridvane {

struct EllipsoidEntry {
    const char *name;
    double a;                 // semi-major axis, metres (0 for the user-defined entry)
    double inverseFlattening; // k = 1/f (0 for the user-defined entry)
    bool userDefined;

    double flattening() const { return userDefined ? 0.0 : 1.0 / inverseFlattening; }
};

class EllipsoidTable {
public:
    static constexpr int kCount = 19;
    static constexpr int kUserDefined = 18; // "新的椭球参数[自定义]"
    static constexpr int kBeijing1954 = 1;  // "1954年北京坐标系", the reset entry

    static const EllipsoidEntry &at(int position); // 0..18; anything else is a programming error
    // Position of a name, compared exactly; nothing for an unknown text.
    static std::optional<int> find(std::string_view name);
    // The entry for a datum or ellipsoid as GIS tools name it, in any letter case: CGCS2000,
    // GRS80, WGS84, Beijing1954, Xian1980, EPSG:4490, EPSG:4326, EPSG:4214, EPSG:4610.
    static std::optional<int> findByGisName(std::string_view name);
    // Any way a caller names an entry: its name in the list, a GIS name, or its position
    // ("0".."18", decimal digits only: "4.5" or " 4" name nothing).
    static std::optional<int> findAny(std::string_view name);

    // The name an entry goes by outside the window's list: the list labels CGCS2000 (position
    // 3) "2000年北京坐标系", as the window always has; everywhere else it is called by its
    // proper name, "2000国家大地坐标系". Other entries keep their label.
    static std::string properName(int position);
    // Text of a semi-major axis: its decimal digits ("6378245").
    static std::string axisText(double a);
    // Text of a flattening: 15 significant digits, trailing zeros dropped, exponent form with
    // one digit before the point ("3.35281317789691E-03").
    static std::string flatteningText(double f);
    // Reads a box's text as a decimal number; nothing when it does not hold one.
    static std::optional<double> readValue(std::string_view text);
    // The axis and flattening of an entry as the window computes with them: read back from the
    // texts its boxes show. Not for the user-defined entry.
    static void valuesAsShown(const EllipsoidEntry &entry, double &a, double &f);
};

// Quantities derived from a and f.
struct EllipsoidShape {
    double a = 0, f = 0;
    double e2 = 0;  // first eccentricity squared, 1 - (1 - f)^2
    double e = 0;   // first eccentricity
    double ep2 = 0; // second eccentricity squared, 1/(1 - f)^2 - 1
    double b = 0;   // semi-minor axis, a(1 - f)
    double c = 0;   // polar radius of curvature, a/(1 - f)
    double k = 0;   // a(1 - e^2) = a(1 - f)^2

    static EllipsoidShape of(double a, double f);
};

} // namespace gridvane
