// Speed of the sheet lists and the projection.
#include "geodesy/gauss_krueger.h"
#include "support/text_file.h"
#include "tasks/sheet_lists.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace gridvane;

namespace {

// The page's file mode: each sheet a line of the GBK result file.
class FileSink : public SheetSink {
public:
    explicit FileSink(text::TextWriter &w) : m_w(w) {}
    void sheet(std::string_view number, double, double) override { m_w.writeLine(number); }

private:
    text::TextWriter &m_w;
};

// The region list of the whole country at 1:5,000 (73°E-135°E x 18°N-54°N, 3,428,352 sheets)
// written straight to a file, in new (arg 0) or old (arg 1) numbers.
void BM_RegionListChina5000ToFile(benchmark::State &state) {
    const double d = 3600;
    SheetWalk w = regionWalk(73 * d, 18 * d, 135 * d, 54 * d, 8);
    WalkOptions o;
    o.oldNumbers = state.range(0) != 0;
    long long total = 0;
    for (auto _ : state) {
        text::TextWriter writer;
        writer.open("/tmp/gridvane-bench-region.txt");
        writer.write(regionHeader(73 * d, 18 * d, 135 * d, 54 * d, 8));
        FileSink sink(writer);
        long long n = walkSheets(w, o, sink);
        writer.writeLine("");
        writer.writeLine(countLine(n));
        writer.close();
        total += n;
    }
    state.SetItemsProcessed(total);
    std::remove("/tmp/gridvane-bench-region.txt");
}
BENCHMARK(BM_RegionListChina5000ToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GaussKruegerForward(benchmark::State &state) {
    GaussKruegerProjection p(6378245, 1 / 298.3);
    double L = 115 * 3600.0, B = 20 * 3600.0, x = 0, y = 0, g = 0;
    for (auto _ : state) {
        p.forward(L, B, 117 * 3600.0, x, y, g);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(g);
        L += 0.7;
        B += 0.3;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GaussKruegerForward);

// The routine as the sheet page calls it, constants worked out on every call.
void BM_GaussKruegerRoutine(benchmark::State &state) {
    double L = 115 * 3600.0, B = 20 * 3600.0, L0 = 0, x = 0, y = 0, g = 0;
    for (auto _ : state) {
        GaussKrueger(L, B, L0, x, y, g, 6378245, 1 / 298.3, "LB_XY", 6, 20);
        benchmark::DoNotOptimize(x);
        L += 0.7;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GaussKruegerRoutine);

const char *kPointsFile = "/tmp/gridvane-bench-lonlat.txt";
void writePoints() {
    std::ofstream f(kPointsFile);
    for (int i = 0; i < 1000000; ++i)
        f << 114.0 + (i % 1000) * 0.006 << ' ' << 18.0 + (i / 1000) * 0.036 << '\n';
}

// gridvane-cli project - and PROJ's proj on the same million points (arg 0: ours, 1: PROJ).
void BM_ProjectMillionPoints(benchmark::State &state) {
    writePoints();
    std::string cmd =
        state.range(0) == 0
            ? std::string(GRIDVANE_CLI) + " project - --zone 20 <" + kPointsFile + " >/dev/null"
            : std::string("proj +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 "
                          "+a=6378245 +rf=298.3 -f %.6f <") +
                  kPointsFile + " >/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("command failed");
    std::remove(kPointsFile);
}
BENCHMARK(BM_ProjectMillionPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
