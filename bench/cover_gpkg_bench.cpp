// A survey area's sheet index written as a GeoPackage: gridvane-cli cover, the whole process, on
// a province of 10,000 vertices at 1:5,000 and 1:500, against the same job done the way GIS users
// build it with GDAL and GEOS at its best (the boundary read through OGR, a fishnet of the bounding
// box, each cell tested against a prepared geometry, the share inside by a GEOS intersection where
// the boundary crosses it, the same columns written through OGR into a GeoPackage in one
// transaction). Both are programs of their own, started afresh each run, and each run reports the
// peak memory of the process that did the work.
#include "geos_bounds.h"
#include "province.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <geos_c.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const std::string &folder() {
    static const std::string f = [] {
        char pattern[] = "/tmp/gridvane-cover-bench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return f;
}

// The province of the C interface's benchmark, as GeoJSON (GDAL reads it as users' files are
// read).
using gridvane::bench::provinceRing;

const std::string &provinceFile() {
    static const std::string path = [] {
        const std::string p = folder() + "/province.geojson";
        std::ofstream out(p);
        out.precision(17);
        out << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
            << R"("geometry":{"type":"Polygon","coordinates":[[)";
        bool first = true;
        for (auto [x, y] : provinceRing()) {
            out << (first ? "" : ",") << '[' << x << ',' << y << ']';
            first = false;
        }
        out << "]]}}]}\n";
        return p;
    }();
    return path;
}

// Runs a program to its end; its peak memory in KiB.
long runProcess(const std::vector<std::string> &words) {
    std::vector<char *> argv;
    for (const std::string &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_ToolToGeoPackage(benchmark::State &state) {
    const std::string denominator = std::to_string(state.range(0));
    const std::string out = folder() + "/tool.gpkg";
    long peak = 0;
    for (auto _ : state) {
        std::remove(out.c_str());
        peak = runProcess({GRIDVANE_CLI, "cover", provinceFile(), "--scale", denominator,
                           "--max-sheets", "100000000", "--format", "gpkg", "-o", out});
        if (peak < 0)
            state.SkipWithError("gridvane-cli cover failed");
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_ToolToGeoPackage)->Arg(5000)->Arg(500)->Unit(benchmark::kSecond)->UseRealTime()
    ->Iterations(1);

// The new number of a 1:5,000 sheet from its place in the grid, as a field calculator would
// form it.
std::string numberOf(long column, long row) {
    const long row1m = row / 192, col1m = column / 192; // 4 degrees / (1/48), 6 / 0.03125
    char text[64];
    std::snprintf(text, sizeof text, "%c%02ldH%03ld%03ld", static_cast<char>('A' + row1m),
                  col1m + 31, 192 - (row - row1m * 192), column - col1m * 192 + 1);
    return text;
}

// The reference job at 1:5,000: the boundary read from `in` through OGR, the sheets written to
// `out`.
void referenceJob(const std::string &in, const std::string &out) {
    const double dx = 0.03125, dy = 1.0 / 48;
    GDALAllRegister();
    GDALDatasetH source = GDALOpenEx(in.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!source)
        std::abort();
    OGRFeatureH boundary = OGR_L_GetNextFeature(GDALDatasetGetLayer(source, 0));
    OGRGeometryH g = boundary ? OGR_F_GetGeometryRef(boundary) : nullptr;
    if (!g)
        std::abort();
    std::vector<unsigned char> wkb(static_cast<size_t>(OGR_G_WkbSize(g)));
    OGR_G_ExportToWkb(g, wkbNDR, wkb.data());
    OGR_F_Destroy(boundary);
    GDALClose(source);
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry *area = GEOSGeomFromWKB_buf_r(h, wkb.data(), wkb.size());
    const GEOSPreparedGeometry *prepared = GEOSPrepare_r(h, area);
    const auto [minX, minY, maxX, maxY] = gridvane::bench::boundsOf(h, area);

    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GPKG"), out.c_str(), 0, 0, 0, GDT_Unknown,
                                 nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4490);
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "sheets", srs, wkbPolygon, nullptr);
    const char *strings[] = {"new", "old", "map1m", "relation"};
    const char *integers[] = {"scale", "row", "col", "zone6", "zone3"};
    const char *reals[] = {"west", "south", "east", "north", "overlap"};
    for (const char *n : strings) {
        OGRFieldDefnH d = OGR_Fld_Create(n, OFTString);
        OGR_L_CreateField(layer, d, TRUE);
        OGR_Fld_Destroy(d);
    }
    for (const char *n : integers) {
        OGRFieldDefnH d = OGR_Fld_Create(n, OFTInteger);
        OGR_L_CreateField(layer, d, TRUE);
        OGR_Fld_Destroy(d);
    }
    for (const char *n : reals) {
        OGRFieldDefnH d = OGR_Fld_Create(n, OFTReal);
        OGR_L_CreateField(layer, d, TRUE);
        OGR_Fld_Destroy(d);
    }
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    GDALDatasetStartTransaction(ds, FALSE);
    for (long j = static_cast<long>(std::floor(minY / dy)); j * dy < maxY; ++j) {
        for (long i = static_cast<long>(std::floor(minX / dx)); i * dx < maxX; ++i) {
            const double w = i * dx, s = j * dy, e = w + dx, n = s + dy;
            GEOSGeometry *cell = GEOSGeom_createRectangle_r(h, w, s, e, n);
            // At its best: a cell wholly inside is whole without an intersection; a cell the
            // boundary crosses is intersected, and kept when some of its area is inside
            // (touching is not meeting).
            double share = 0;
            if (GEOSPreparedContainsProperly_r(h, prepared, cell) == 1) {
                share = 1;
            } else if (GEOSPreparedIntersects_r(h, prepared, cell) == 1) {
                GEOSGeometry *inside = GEOSIntersection_r(h, area, cell);
                double a = 0;
                GEOSArea_r(h, inside, &a);
                GEOSGeom_destroy_r(h, inside);
                share = a / (dx * dy);
            }
            if (share > 0) {
                const std::string number = numberOf(i, j);
                OGRFeatureH f = OGR_F_Create(defn);
                OGR_F_SetFieldString(f, OGR_F_GetFieldIndex(f, "new"), number.c_str());
                OGR_F_SetFieldString(f, OGR_F_GetFieldIndex(f, "map1m"), number.substr(0, 3).c_str());
                OGR_F_SetFieldString(f, OGR_F_GetFieldIndex(f, "relation"),
                                     share >= 1 - 1e-9 ? "inside" : "partial");
                OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "scale"), 5000);
                OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "row"), std::stoi(number.substr(4, 3)));
                OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "col"), std::stoi(number.substr(7, 3)));
                OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "zone6"),
                                      static_cast<int>(std::floor((w + e) / 12)) + 1);
                OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, "zone3"),
                                      static_cast<int>(std::floor(((w + e) / 2 - 1.5) / 3)) + 1);
                OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "west"), w);
                OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "south"), s);
                OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "east"), e);
                OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "north"), n);
                OGR_F_SetFieldDouble(f, OGR_F_GetFieldIndex(f, "overlap"), share);
                OGRGeometryH r = OGR_G_CreateGeometry(wkbLinearRing);
                OGR_G_AddPoint_2D(r, w, s);
                OGR_G_AddPoint_2D(r, e, s);
                OGR_G_AddPoint_2D(r, e, n);
                OGR_G_AddPoint_2D(r, w, n);
                OGR_G_AddPoint_2D(r, w, s);
                OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
                OGR_G_AddGeometryDirectly(polygon, r);
                OGR_F_SetGeometryDirectly(f, polygon);
                if (OGR_L_CreateFeature(layer, f) != OGRERR_NONE)
                    std::abort();
                OGR_F_Destroy(f);
            }
            GEOSGeom_destroy_r(h, cell);
        }
    }
    GDALDatasetCommitTransaction(ds);
    GDALClose(ds);
    OSRDestroySpatialReference(srs);
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, area);
    GEOS_finish_r(h);
}

// The reference job is a program of its own, as the tool is: this one, started again.
void BM_GdalGeosToGeoPackage(benchmark::State &state) {
    const std::string out = folder() + "/reference.gpkg";
    long peak = 0;
    for (auto _ : state) {
        std::remove(out.c_str());
        peak = runProcess({"/proc/self/exe", "--reference-job", provinceFile(), out});
        if (peak < 0)
            state.SkipWithError("the reference job failed");
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_GdalGeosToGeoPackage)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// What GDAL costs any job that reads the boundary through it, before any sheet is found: the
// process started with GDAL's libraries, the drivers registered, the boundary opened and its
// feature read. Both jobs above pay it; the tool's figure is measured against it.
void gdalFloor(const std::string &in) {
    GDALAllRegister();
    GDALDatasetH source = GDALOpenEx(in.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!source)
        std::abort();
    OGRFeatureH boundary = OGR_L_GetNextFeature(GDALDatasetGetLayer(source, 0));
    if (!boundary || !OGR_F_GetGeometryRef(boundary))
        std::abort();
    OGR_F_Destroy(boundary);
    GDALClose(source);
}

void BM_GdalLoadAndReadBoundary(benchmark::State &state) {
    long peak = 0;
    for (auto _ : state) {
        peak = runProcess({"/proc/self/exe", "--gdal-floor", provinceFile()});
        if (peak < 0)
            state.SkipWithError("reading the boundary through GDAL failed");
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_GdalLoadAndReadBoundary)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::string(argv[1]) == "--reference-job") {
        referenceJob(argv[2], argv[3]);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--gdal-floor") {
        gdalFloor(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
