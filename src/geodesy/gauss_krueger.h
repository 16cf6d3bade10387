// The Gauss-Krüger projection: geodetic longitude and latitude to plane coordinates x (northing)
// and y (easting + 500 km) with the meridian convergence, and back.
// Angles are arc-seconds (double), lengths metres.
//
// The series are the classical ones of Chinese geodesy textbooks (meridian arc expanded in powers
// of e² up to e¹², projection series to l⁶ and y′⁷), with π taken as 3.14159265358979 throughout,
// as the program has always computed.
#pragma once

#include <string>

namespace gridvane {

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kRhoSeconds = 648000.0 / kPi; // seconds in one radian

// The projection on one ellipsoid, with its constants computed once.
// A step whose arithmetic fails (a division by zero for a = 0 or f = 1, a root of a negative
// number, a non-finite input) leaves the quantity it computes unchanged, and the computation goes
// on with the next step; the footpoint iteration then ends at once. Nothing is ever reported.
class GaussKruegerProjection {
public:
    GaussKruegerProjection(double a, double f);

    // L, B, L0 in seconds -> x, y (metres) and gamma (seconds). Outputs keep their values where
    // the arithmetic fails.
    void forward(double L, double B, double L0, double &x, double &y, double &gamma) const;
    // x, y (metres), L0 (seconds) -> L, B and gamma (seconds).
    void inverse(double x, double y, double L0, double &L, double &B, double &gamma) const;

    // Meridian arc from the equator to latitude phi (radians; Bsec the same latitude in
    // seconds), metres.
    double meridianArc(double phi, double Bsec) const;

private:
    double arcCorrection(double sinPhi, double cosPhi) const;
    double m_c = 0, m_ep2 = 0, m_k = 0;
    double m_A = 0, m_B0 = 0, m_C0 = 0, m_D0 = 0, m_E0 = 0, m_F0 = 0, m_G0 = 0;
    double m_beta = 0; // metres of the leading arc term per degree
};

// Central meridian (seconds) as the routine chooses it; see GaussKrueger.
// zoneWidth 0 with zoneNumber 0 keeps L0. A zone number, or the direction XY_LB, gives
// (6n - 3) degrees for 6-degree zones and 3n degrees otherwise. Otherwise the zone holding L:
// 6-degree zones put a longitude on a zone boundary in the zone west of it, 3-degree zones in
// the zone east of it.
double centralMeridian(double L, double L0, bool inverse, int zoneWidth, int zoneNumber);

// The projection routine with all arguments by reference, in the program's order.
// direction is "LB_XY" (L, B in; x, y, gamma out) or "XY_LB" (x, y in; L, B, gamma out);
// any other text leaves every output unchanged. L0 is written back as the central meridian used.
void GaussKrueger(double &L, double &B, double &L0, double &x, double &y, double &gamma, double a,
                  double f, const std::string &direction, int zoneWidth, int zoneNumber);

} // namespace gridvane
