// One paint of a 760-pixel numeric axis, and the label text of one tick, each beside a floor.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/bitmap.h"
#include "scale/scale.h"

namespace plotvane {
namespace {

constexpr int kLength = 760;

// The main window's chart draws its axes as transparent scales onto its control bitmap.
struct Axis {
    TBitmap target{881, 449};
    TScale scale{nullptr};
    Axis() {
        scale.Loaded();
        scale.SetBounds(0, 0, 881, 449);
        scale.SetMarginLeft(100);
        scale.SetMarginRight(881 - 100 - kLength);
        scale.SetScaleType(sctXT);
        scale.SetRangeLow(0);
        scale.SetRangeHigh(10);
        scale.SetMinTicks(6);  // long ticks 0, 1, ..., 10, short ticks every 0.2
        scale.SetTransparent(true);
        scale.SetEmbedded(true);
        scale.SetTargetCanvas(&target.Canvas(), 0, 0);
    }
};

void BM_PaintHorizontalNumericScale(benchmark::State& state) {
    Axis a;
    a.scale.PaintNow();
    for (auto _ : state) {
        a.scale.PaintNow();
        benchmark::DoNotOptimize(a.target.ScanLine(0));
    }
    state.counters["ticks"] = a.scale.NumTicks();
}
BENCHMARK(BM_PaintHorizontalNumericScale);

// Floor: the same lines and label texts drawn straight onto the canvas, nothing computed.
void BM_PaintHorizontalNumericScale_Floor_Primitives(benchmark::State& state) {
    Axis a;
    TCanvas& c = a.target.Canvas();
    c.Brush().SetStyle(bsClear);
    const char* labels[] = {"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10.0"};
    for (auto _ : state) {
        c.MoveTo(100, 20);
        c.LineTo(100 + kLength - 1, 20);
        for (int i = 0; i <= 50; ++i) {
            const int x = 100 + i * (kLength - 1) / 50;
            c.MoveTo(x, 20);
            c.LineTo(x, 24);
        }
        for (int i = 0; i <= 10; ++i) {
            const int x = 100 + i * (kLength - 1) / 10;
            c.MoveTo(x, 20);
            c.LineTo(x, 27);
            c.TextOut(x - c.TextWidth(labels[i]) / 2, 27, labels[i]);
        }
        benchmark::DoNotOptimize(a.target.ScanLine(0));
    }
}
BENCHMARK(BM_PaintHorizontalNumericScale_Floor_Primitives);

// The main window's date/time axis: 0 to 0.2 days, MinTicks 6, the same 760 pixels.
void BM_PaintDateTimeAxis(benchmark::State& state) {
    Axis a;
    a.scale.SetLabelType(ftDateTime);
    a.scale.SetRangeHigh(0.2);
    a.scale.PaintNow();
    for (auto _ : state) {
        a.scale.PaintNow();
        benchmark::DoNotOptimize(a.target.ScanLine(0));
    }
    state.counters["ticks"] = a.scale.NumTicks();
}
BENCHMARK(BM_PaintDateTimeAxis);

void BM_TickLabel(benchmark::State& state) {
    TLabelContext ctx{ftNum, -2, 1, 0, 10, "", ""};
    long double v = 0;
    int i = 0;
    for (auto _ : state) {
        v = (i++ % 11) * 1.0L;
        benchmark::DoNotOptimize(LinearTickLabel(ctx, v, i));
    }
}
BENCHMARK(BM_TickLabel);

// Floor: the C library's own fixed-point formatting of the same value.
void BM_TickLabel_Floor_Snprintf(benchmark::State& state) {
    char buf[32];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(buf, sizeof buf, "%.1Lf", (i++ % 11) * 1.0L);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_TickLabel_Floor_Snprintf);

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
