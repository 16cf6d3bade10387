// Speed of the numbering work: conversion, location, batch conversion, gridvane-cli locate.
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "tasks/batch_convert.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace gridvane;

namespace {

// Cycles the eight scales over sheet numbers of K-49; when a scale has more than 24 rows or
// columns, rows step by 7 and columns by 5, so with n = 48 it keeps rows 1, 8, … 43 and columns 1,
// 6, … 46, which is 70 numbers.
std::vector<std::string> newNumbers() {
    std::vector<std::string> v;
    for (int k = 1; k <= 8; ++k) {
        int n = ScaleTable::perMillion(k);
        for (int r = 1; r <= n; r += (n > 24 ? 7 : 1))
            for (int c = 1; c <= n; c += (n > 24 ? 5 : 1)) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "K49%c%03d%03d", ScaleTable::letter(k), r, c);
                v.push_back(buf);
            }
    }
    return v;
}

void BM_ConvertNewToOld(benchmark::State &state) {
    auto numbers = newNumbers();
    std::string th, result;
    size_t i = 0;
    // The index wraps with the modulo, so each iteration converts the next number in turn and the
    // copy into `th` is timed too.
    for (auto _ : state) {
        th = numbers[i++ % numbers.size()];
        ConvertTH(th, result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ConvertNewToOld);

void BM_ConvertOldToNew(benchmark::State &state) {
    auto numbers = newNumbers();
    std::vector<std::string> olds;
    // The old numbers are made once, before timing, by the same call on every new number.
    for (auto n : numbers) {
        std::string r;
        ConvertTH(n, r);
        olds.push_back(r);
    }
    std::string th, result;
    size_t i = 0;
    for (auto _ : state) {
        th = olds[i++ % olds.size()];
        ConvertTH(th, result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ConvertOldToNew);

// One point at all eight scales, new and old numbers, as the point page needs them.
void BM_LocatePointAllScales(benchmark::State &state) {
    double L = 418357.251, B = 89681.924;
    std::string th, old;
    // The point moves by a fraction after each pass, so no two iterations locate the same
    // coordinates.
    for (auto _ : state) {
        for (int k = 1; k <= 8; ++k) {
            th = LocateTH(L, B, ScaleTable::denominator(k));
            ConvertTH(th, old);
            benchmark::DoNotOptimize(old);
        }
        L += 0.37;
        B += 0.11;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LocatePointAllScales);

std::string generatedSheetFile(size_t lines) {
    std::string path = "/tmp/gridvane-bench-sheets.txt";
    auto numbers = newNumbers();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    // Even lines carry a new number alone and odd lines its old number with a tab and a second
    // column; "wb" keeps the CRLF endings exactly as written.
    for (size_t i = 0; i < lines; ++i) {
        std::string s = numbers[i % numbers.size()];
        if (i % 2) {
            std::string old;
            ConvertTH(s, old);
            s = old + "\tsecond column";
        }
        std::fprintf(f, "%s\r\n", s.c_str());
    }
    std::fclose(f);
    return path;
}

void BM_BatchConvertMillionLines(benchmark::State &state) {
    std::string path = generatedSheetFile(1000000);
    BatchOptions o;
    // The argument switches the batch's comparison option: 0 off, 1 on.
    o.comparison = state.range(0) != 0;
    for (auto _ : state) {
        BatchResult r = SaveTHFile(path, o, nullptr);
        benchmark::DoNotOptimize(r.count);
    }
    // Both the input and the sheetsNew file beside it are removed once all runs end.
    std::remove(path.c_str());
    std::remove("/tmp/gridvane-bench-sheetsNew.txt");
}
BENCHMARK(BM_BatchConvertMillionLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole command, as a script runs it: 1,000,000 points through gridvane-cli locate.
void BM_CliLocateMillionPoints(benchmark::State &state) {
    std::string in = "/tmp/gridvane-bench-points.txt";
    {
        std::ofstream f(in);
        // 6,200 points per row at 0.01 degrees from 73 E, rows 0.2 degrees apart from 18 N: the
        // last point, i = 999,999, is at 126.99 E, 50.2 N.
        for (int i = 0; i < 1000000; ++i)
            f << "p" << i << ' ' << (73.0 + (i % 6200) * 0.01) << ' ' << (18.0 + (i / 6200) * 0.2)
              << '\n';
    }
    // The shell runs the command, so the process start and output writing are timed, and the
    // output is discarded to /dev/null.
    std::string cmd = std::string(GRIDVANE_CLI) + " locate --scale " +
                      std::to_string(state.range(0)) + " " + in + " >/dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("gridvane-cli locate failed");
    }
    std::remove(in.c_str());
}
BENCHMARK(BM_CliLocateMillionPoints)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
