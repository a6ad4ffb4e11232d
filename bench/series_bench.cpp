// Series: paints that must cost what the pixels cost, appends that must cost what storing the
// points costs, each beside what it is compared with in the same run. The ratios that matter
// are printed as counters: a 10M-point series zoomed out against 100k points, one append and a
// paint against the paint, a logarithmic axis against a linear one, a dashed pen against a
// solid one, and the resident bytes a point.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

using namespace plotvane;
using plotvane::test::TLiveChart;

namespace {

// A time series over 0..0.2 with a slow wave and noise, as the main chart shows it.
struct TData {
    std::vector<double> X, Y;
    explicit TData(std::size_t n, double base = 0) : X(n), Y(n) {
        std::uint64_t lcg = 1;
        for (std::size_t i = 0; i < n; ++i) {
            lcg = lcg * 6364136223846793005ULL + 1442695040888963407ULL;
            X[i] = 0.2 * double(i) / double(n);
            Y[i] = base + 5 + 4 * std::sin(double(i) / double(n) * 125.6) + 0.3 * double(lcg >> 11) * 0x1p-53;
        }
    }
};

void SetUp(TLiveChart& chart) {
    chart.SetBounds(0, 0, 881, 449);
    chart.SetMarginLeft(100);
    chart.SetMarginRight(20);
    chart.SetMarginTop(20);
    chart.SetMarginBottom(40);
    chart.SetGridStyle(gsHorizLines);
    chart.SetGridDy(1);
    chart.Scale1X().SetLabelType(ftDateTime);
    chart.Scale1X().SetRangeHigh(0.2);
    chart.Scale1Y().SetRangeLow(0);
    chart.Scale1Y().SetRangeHigh(10);
    chart.GoLive();
    chart.SetAutoRedraw(false);
}

void PaintEach(benchmark::State& state, TLiveChart& chart) {
    chart.Render();  // the index is brought up to date by the first paint
    for (auto _ : state) {
        chart.Render();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}

long long Resident() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A series of state.range(0) points zoomed out to its whole range: the paint must not grow
// with the points. The bytes a point once painted (the columns and the index) are the counters:
// what the series holds, and how much the process grew.
void BM_SeriesPaintZoomedOut(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0));
    TLiveChart chart;
    SetUp(chart);
    const long long before = Resident();
    TSeries& s = chart.AddSeries(1, "data");
    {
        const TData d(n);
        s.Append(d.X, d.Y);
    }
    chart.Render();
    state.counters["resident_per_point"] = double(Resident() - before) / double(n);
    state.counters["bytes_per_point"] = double(s.MemoryBytes()) / double(n);
    PaintEach(state, chart);
}
BENCHMARK(BM_SeriesPaintZoomedOut)->Arg(100000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// The same 100k points as a line on a logarithmic y axis, and with a dashed pen.
void BM_SeriesPaint100kLogY(benchmark::State& state) {
    TLiveChart chart;
    SetUp(chart);
    chart.Scale1Y().SetRangeLow(1);
    chart.Scale1Y().SetLogarithmic(true);
    const TData d(100000);
    chart.AddSeries(1, "data").Append(d.X, d.Y);
    PaintEach(state, chart);
}
BENCHMARK(BM_SeriesPaint100kLogY)->Unit(benchmark::kMicrosecond);

void BM_SeriesPaint100kDashed(benchmark::State& state) {
    TLiveChart chart;
    SetUp(chart);
    const TData d(100000);
    TSeries& s = chart.AddSeries(1, "data");
    s.SetPenStyle(psDash);
    s.Append(d.X, d.Y);
    PaintEach(state, chart);
}
BENCHMARK(BM_SeriesPaint100kDashed)->Unit(benchmark::kMicrosecond);

// Appending 1M points in one call, beside its floor: the same points copied into two vectors.
void BM_SeriesAppend1M(benchmark::State& state) {
    const TData d(1000000);
    TPlotvane chart(nullptr);
    TSeries& s = chart.AddSeries(1, "data");
    for (auto _ : state) {
        s.Clear();
        s.Append(d.X, d.Y);
        benchmark::DoNotOptimize(s.Y(999999));
    }
}
BENCHMARK(BM_SeriesAppend1M)->Unit(benchmark::kMillisecond);

void BM_SeriesAppend1M_Floor_TwoVectors(benchmark::State& state) {
    const TData d(1000000);
    for (auto _ : state) {
        std::vector<double> x, y;
        x.insert(x.end(), d.X.begin(), d.X.end());
        y.insert(y.end(), d.Y.begin(), d.Y.end());
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_SeriesAppend1M_Floor_TwoVectors)->Unit(benchmark::kMillisecond);

// Live data: one reading appended to a 10M-point series and a paint, beside the paint alone
// (BM_SeriesPaintZoomedOut/10000000).
void BM_SeriesAppendPointAndPaint10M(benchmark::State& state) {
    TLiveChart chart;
    SetUp(chart);
    TSeries& s = chart.AddSeries(1, "data");
    {
        const TData d(10000000);
        s.Append(d.X, d.Y);
    }
    chart.Render();
    double x = 0.2;
    for (auto _ : state) {
        x += 1e-9;
        s.Append(x, 5 + std::sin(x * 1e4));
        chart.Render();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_SeriesAppendPointAndPaint10M)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
