// The C interface's two bulk operations: many points located at once, and the cover of a
// province-sized polygon at 1:5,000, against the plain way a GIS would do the cover with GEOS
// (a prepared geometry tested against every sheet of the bounding box).
#include "geometry/area.h"
#include "geometry/cover.h"
#include "gridvane.h"
#include "geos_bounds.h"
#include "province.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// One core, n points over China, 1:5,000, new numbers.
void BM_LocateMany(benchmark::State &state) {
    const size_t n = 1 << 20;
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> lon(73, 135), lat(18, 54);
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = lon(rng);
        y[i] = lat(rng);
    }
    std::vector<char> numbers(n * GV_NUMBER_SIZE);
    for (auto _ : state) {
        gv_error e = gv_locate_many(n, x.data(), y.data(), 5000, 0, numbers.data(),
                                    GV_NUMBER_SIZE, nullptr);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_LocateMany)->Unit(benchmark::kMillisecond);

// The province as WKT.
std::string province(double scale = 1, bool rough = true) {
    std::string wkt = "POLYGON ((";
    bool first = true;
    for (auto [x, y] : gridvane::bench::provinceRing(scale, rough)) {
        char point[64];
        std::snprintf(point, sizeof point, "%s%.9f %.9f", first ? "" : ", ", x, y);
        first = false;
        wkt += point;
    }
    return wkt + "))";
}

void BM_CoverProvince(benchmark::State &state) {
    const std::string wkt = province();
    int64_t count = 0;
    for (auto _ : state) {
        gv_error e;
        gv_list *l = gv_cover(wkt.data(), wkt.size(), 5000, GV_WKT, 0, &e);
        count = gv_list_count(l);
        gv_item item;
        while (gv_list_next(l, &item))
            benchmark::DoNotOptimize(item.number);
        gv_list_free(l);
    }
    state.counters["sheets"] = static_cast<double>(count);
}
BENCHMARK(BM_CoverProvince)->Unit(benchmark::kMillisecond);

// A comb of N thin teeth, each a degree tall over two degrees of a row: its edges' boxes overlap
// along whole columns of teeth. The area check and the cover must grow as N log N and N, at
// 1:1,000,000 (the check alone, one sheet) and at 1:500 (every sheet measured); the arguments
// are N and the denominator.
void BM_CoverComb(benchmark::State &state) {
    const auto teeth = static_cast<int>(state.range(0));
    const double step = 2.0 / teeth;
    std::string wkt = "POLYGON((100 30,102 30";
    char point[160];
    for (int i = teeth - 1; i >= 0; --i) {
        const double left = 100 + i * step;
        std::snprintf(point, sizeof point, ",%.12f 30.1,%.12f 31,%.12f 31,%.12f 30.1",
                      left + step / 2, left + step / 2, left, left);
        wkt += point;
    }
    wkt += ",100 30))";
    int64_t count = 0;
    for (auto _ : state) {
        gv_error e;
        gv_list *l = gv_cover(wkt.data(), wkt.size(), static_cast<int32_t>(state.range(1)),
                              GV_WKT, 0, &e);
        if (!l) {
            state.SkipWithError(gv_last_message());
            return;
        }
        count = gv_list_count(l);
        gv_list_free(l);
    }
    state.counters["sheets"] = static_cast<double>(count);
    state.counters["teeth"] = static_cast<double>(teeth);
}
BENCHMARK(BM_CoverComb)
    ->Args({16000, 1000000})
    ->Args({64000, 1000000})
    ->Args({16000, 500})
    ->Unit(benchmark::kMillisecond);

// The same cover as a GIS would make it with GEOS: every 1:5,000 sheet of the bounding box
// tested against the prepared polygon (intersects; telling touching apart would cost more).
void BM_CoverProvinceGeosPrepared(benchmark::State &state) {
    const std::string wkt = province();
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry *area = GEOSGeomFromWKT_r(h, wkt.c_str());
    const GEOSPreparedGeometry *prepared = GEOSPrepare_r(h, area);
    const auto [minX, minY, maxX, maxY] = gridvane::bench::boundsOf(h, area);
    const double dx = 112.5 / 3600, dy = 75.0 / 3600;
    int64_t count = 0, tested = 0;
    for (auto _ : state) {
        count = tested = 0;
        for (long j = static_cast<long>(std::floor(minY / dy)); j * dy < maxY; ++j)
            for (long i = static_cast<long>(std::floor(minX / dx)); i * dx < maxX; ++i) {
                GEOSGeometry *sheet =
                    GEOSGeom_createRectangle_r(h, i * dx, j * dy, (i + 1) * dx, (j + 1) * dy);
                ++tested;
                if (GEOSPreparedIntersects_r(h, prepared, sheet) == 1)
                    ++count;
                GEOSGeom_destroy_r(h, sheet);
            }
    }
    state.counters["sheets"] = static_cast<double>(count);
    state.counters["tested"] = static_cast<double>(tested);
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, area);
    GEOS_finish_r(h);
}
BENCHMARK(BM_CoverProvinceGeosPrepared)->Unit(benchmark::kMillisecond)->Iterations(2);

// The sheets measured (cut against the polygon) and the sheets listed, for the same smooth
// outline at 1, 2 and 4 times the size: the first grows with the boundary, the second with the
// area.
void BM_CoverMeasuredSheets(benchmark::State &state) {
    const std::string wkt = province(static_cast<double>(state.range(0)) / 4, false);
    gridvane::geometry::Area area;
    if (!gridvane::geometry::readWkt(wkt, area).empty() ||
        !gridvane::geometry::checkArea(area).empty()) {
        state.SkipWithError("the polygon is not usable");
        return;
    }
    int64_t measured = 0, listed = 0;
    for (auto _ : state) {
        gridvane::geometry::Cover cover(area, 112.5 / 3600, 75.0 / 3600,
                                        gridvane::geometry::CoverMode::Meets, 0);
        measured = cover.measured();
        listed = cover.count();
    }
    state.counters["measured"] = static_cast<double>(measured);
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_CoverMeasuredSheets)->ArgName("quarters")->Arg(1)->Arg(2)->Arg(4)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
