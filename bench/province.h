// The benchmarks' province: a ring of 10,000 vertices about 8 degrees across (about Sichuan's
// size), its outline wavy at several lengths and rough at the smallest (edges of about 300 m, as
// a province's boundary has them), or `scale` times that; `rough` false leaves out the roughness.
#pragma once

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace gridvane::bench {

// The closed ring, longitude and latitude in degrees.
inline std::vector<std::pair<double, double>> provinceRing(double scale = 1, bool rough = true) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> jitter(rough ? -1.0 : 0.0, rough ? 1.0 : 0.0);
    std::vector<std::pair<double, double>> ring;
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = 4.0 * scale *
                         (1 + 0.15 * std::sin(7 * a) + 0.05 * std::sin(23 * a) +
                          0.02 * std::sin(61 * a)) *
                         (1 + 0.003 * jitter(rng));
        ring.push_back({100.0 + r * std::cos(a), 40.0 + 0.8 * r * std::sin(a)});
    }
    ring.push_back(ring.front());
    return ring;
}

} // namespace gridvane::bench
