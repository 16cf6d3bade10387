/*
 * Projects geodetic coordinates to Gauss-Krüger plane coordinates and back with series expansions.
 * The constructor computes, once per ellipsoid, the eccentricities and meridian-arc coefficients
 * that forward and inverse share through meridianArc and arcCorrection. Intermediate results go
 * through put, so a non-finite step keeps the earlier value instead of spreading NaN. GaussKrueger
 * picks the central meridian, writes it back, then builds a projection and runs one direction.
 */
#include "geodesy/gauss_krueger.h"

#include <cmath>

namespace gridvane {

namespace {
// Assigns when the value is a number: a failed step leaves its quantity unchanged.
inline bool put(double &target, double value) {
    // NaN and infinities are both refused; the false result lets callers skip dependent steps, as
    // inverse does for L, B and the footpoint iteration.
    if (!std::isfinite(value))
        return false;
    target = value;
    return true;
}
// Powers of seconds per radian divide the l^n terms because l is kept in seconds, not radians.
constexpr double kRho2 = kRhoSeconds * kRhoSeconds;
constexpr double kRho3 = kRho2 * kRhoSeconds;
constexpr double kRho4 = kRho2 * kRho2;
constexpr double kRho5 = kRho4 * kRhoSeconds;
constexpr double kRho6 = kRho3 * kRho3;
} // namespace

GaussKruegerProjection::GaussKruegerProjection(double a, double f) {
    double e2 = 0;
    put(e2, 1.0 - (1.0 - f) * (1.0 - f));
    put(m_ep2, 1.0 / ((1.0 - f) * (1.0 - f)) - 1.0);
    put(m_c, a / (1.0 - f));
    put(m_k, a * (1.0 - f) * (1.0 - f));
    // If the e2 step fails, e2 stays 0, so A becomes 1 and every other arc coefficient 0.
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4, e10 = e8 * e2, e12 = e6 * e6;
    put(m_A, 1.0 + 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8 +
                 43659.0 / 65536 * e10 + 693693.0 / 1048576 * e12);
    put(m_B0, 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8 +
                  43659.0 / 65536 * e10 + 693693.0 / 1048576 * e12);
    put(m_C0, 15.0 / 32 * e4 + 175.0 / 384 * e6 + 3675.0 / 8192 * e8 + 14553.0 / 65536 * e10);
    put(m_D0, 35.0 / 96 * e6 + 735.0 / 2048 * e8 + 14553.0 / 40960 * e10 + 231231.0 / 655360 * e12);
    put(m_E0, 315.0 / 1024 * e8 + 6237.0 / 20480 * e10 + 99099.0 / 627680 * e12);
    put(m_F0, 693.0 / 2560 * e10 + 11011.0 / 40960 * e12);
    put(m_G0, 1001.0 / 4096 * e12);
    // Dividing by seconds per radian and multiplying by 3600 makes m_beta the leading arc term k·A
    // per degree, about 111 km for a = 6378245.
    put(m_beta, 3600.0 * m_k * m_A / kRhoSeconds);
}

double GaussKruegerProjection::arcCorrection(double s, double c) const {
    const double s2 = s * s, s4 = s2 * s2, s6 = s4 * s2, s8 = s4 * s4, s10 = s8 * s2;
    return m_k * s * c * (m_B0 + m_C0 * s2 + m_D0 * s4 + m_E0 * s6 + m_F0 * s8 + m_G0 * s10);
}

double GaussKruegerProjection::meridianArc(double phi, double Bsec) const {
    // Bsec·m_beta/3600 equals k·A·phi in metres; arcCorrection subtracts the sin·cos series, so
    // Bsec and phi must describe the same latitude.
    return Bsec * m_beta / 3600.0 - arcCorrection(std::sin(phi), std::cos(phi));
}

void GaussKruegerProjection::forward(double L, double B, double L0, double &x, double &y,
                                     double &gamma) const {
    double phi = 0, l = 0;
    put(phi, B * kPi / 648000.0);
    put(l, L - L0);
    const double s = std::sin(phi), c = std::cos(phi);
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2;
    double eta2 = 0, N = 0;
    put(eta2, m_ep2 * c * c);
    const double eta4 = eta2 * eta2;
    put(N, m_c / std::sqrt(1.0 + eta2));
    const double c2 = c * c, c3 = c2 * c, c5 = c3 * c2;
    const double l2 = l * l, l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l, l6 = l3 * l3;

    put(x, meridianArc(phi, B) + N / (2 * kRho2) * s * c * l2 +
               N / (24 * kRho4) * s * c3 * (5 - t2 + 9 * eta2 + 4 * eta4) * l4 +
               N / (720 * kRho6) * s * c5 * (61 - 58 * t2 + t4) * l6);
    put(y, N / kRhoSeconds * c * l + N / (6 * kRho3) * c3 * (1 - t2 + eta2) * l3 +
               N / (120 * kRho5) * c5 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * eta2 * t2) * l5 +
               500000.0);
    put(gamma, l * s *
                   (1 + l2 * c2 * (1 + 3 * eta2 + 2 * eta4) / (3 * kRho2) +
                    l4 * c2 * c2 * (2 - t2) / (15 * kRho4)));
}

void GaussKruegerProjection::inverse(double x, double y, double L0, double &L, double &B,
                                     double &gamma) const {
    double yp = 0;
    put(yp, y - 500000.0);

    // Footpoint latitude in degrees by fixed-point iteration on the meridian arc.
    double Bf = 0;
    // First guess from the leading term alone; when m_beta is 0 the division fails, Bf stays 0 and
    // no iteration runs.
    if (put(Bf, x / m_beta)) {
        for (int i = 0; i < 200; ++i) {
            double phi = Bf * kPi / 180.0;
            double next = 0;
            if (!put(next, (x + arcCorrection(std::sin(phi), std::cos(phi))) / m_beta))
                break;
            // The tolerance is in degrees, 2.8e-9° being about 1.0e-5 seconds; the step that meets
            // it is still taken, and after 200 rounds the last value is used as it stands.
            bool done = std::fabs(next - Bf) < 2.8e-9;
            Bf = next;
            if (done)
                break;
        }
    }

    const double phi = Bf * kPi / 180.0;
    const double c = std::cos(phi);
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    double eta2 = 0, N = 0, M = 0;
    put(eta2, m_ep2 * c * c);
    const double eta4 = eta2 * eta2;
    const double V2 = 1.0 + eta2;
    put(N, m_c / std::sqrt(V2));
    put(M, N / V2);
    const double y2 = yp * yp, y3 = y2 * yp, y4 = y2 * y2, y5 = y4 * yp, y7 = y5 * y2;
    const double N2 = N * N, N3 = N2 * N, N4 = N2 * N2, N5 = N4 * N, N7 = N5 * N2;

    double l = 0;
    // L is written only when the longitude difference is finite; that difference comes out in
    // seconds through the seconds-per-radian factor.
    if (put(l, kRhoSeconds * yp / (N * c) *
                   (1 - y2 * (1 + 2 * t2 + eta2) / (6 * N2) +
                    y4 * (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * eta2 * t2) / (120 * N4))))
        put(L, L0 + l);

    double h = 0, Bdeg = 0;
    put(h, yp / N);
    const double h2 = h * h, h4 = h2 * h2;
    if (put(Bdeg, Bf - (180.0 / kPi) * t * y2 / (2 * M * N) *
                           (1 - h2 * (5 + 3 * t2 + eta2 - 9 * eta2 * t2) / 12 +
                            h4 * (61 + 90 * t2 + 45 * t4) / 360)))
        put(B, 3600.0 * Bdeg);

    put(gamma, kRhoSeconds * (yp * t / N - y3 * t * (1 + t2 - eta2 - 2 * eta4) / (3 * N3) +
                              y5 * t * (2 + 5 * t2 + 3 * t4 + 2 * eta2 + eta2 * t2) / (15 * N5) -
                              y7 * t * (17 + 77 * t2 + 105 * t4 + 45 * t6) / (315 * N7)));
}

double centralMeridian(double L, double L0, bool inverse, int zoneWidth, int zoneNumber) {
    // Both zero keeps the caller's L0. With a zone number, width 6 and zone 20 give 6·20 - 3 =
    // 117°, width 3 and zone 39 give 3·39 = 117°; any width other than 6 counts as 3.
    if (zoneWidth == 0 && zoneNumber == 0)
        return L0;
    double degrees;
    if (inverse || zoneNumber != 0) {
        degrees = zoneWidth == 6 ? 6.0 * zoneNumber - 3 : 3.0 * zoneNumber;
    } else {
        double lambda = L / 3600.0;
        if (!std::isfinite(lambda))
            return L0;
        if (zoneWidth == 6) {
            // An exact multiple of 6 stays in the zone west of it: 120° gives n = 20 and 117°, and
            // 117° gives floor(19.5) + 1 = 20 as well.
            double n = lambda / 6.0 == std::floor(lambda / 6.0) ? lambda / 6.0
                                                                : std::floor(lambda / 6.0) + 1;
            degrees = 6.0 * n - 3;
        } else {
            // Shifting by 1.5° puts boundaries in the zone east: 118.5° gives floor(40) and 120°,
            // 116° gives floor(39.17) = 39 and 117°.
            degrees = 3.0 * std::floor((lambda + 1.5) / 3.0);
        }
    }
    return degrees * 3600.0;
}

void GaussKrueger(double &L, double &B, double &L0, double &x, double &y, double &gamma, double a,
                  double f, const std::string &direction, int zoneWidth, int zoneNumber) {
    const bool forward = direction == "LB_XY";
    if (!forward && direction != "XY_LB")
        return;
    // L0 is written back before projecting, so the caller sees the meridian used even when the
    // projection arithmetic fails; an unknown direction has already returned with L0 untouched.
    L0 = centralMeridian(L, L0, !forward, zoneWidth, zoneNumber);
    GaussKruegerProjection p(a, f);
    if (forward)
        p.forward(L, B, L0, x, y, gamma);
    else
        p.inverse(x, y, L0, L, B, gamma);
}

} // namespace gridvane
