// One paint of a 760-pixel numeric axis and of a date/time axis, and the label text of one tick,
// each beside a floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "scale/scale.h"

namespace plotvane {
namespace {

constexpr int kLength = 760;
constexpr int kGlyphRows = 64;  // taller labels are copied as this many rows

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

// What a paint of the axis put where, recorded once from a real paint: each tick's value and
// length and the sizes of the labels written at it.
struct AxisWork {
    struct Tick {
        double Value;
        int Length;
        std::vector<std::pair<int, int>> Labels;  // width, height
    };
    std::vector<Tick> Ticks;
    double Factor = 0, Offset = 0;
    int Left = 0, Right = 0, Base = 0;
};

AxisWork Record(Axis& a) {
    AxisWork w;
    std::vector<std::pair<int, int>> pending;
    TCanvas& c = a.target.Canvas();
    a.scale.OnBeforeTickLabel = [&](TObject*, TScaleType, double, std::string& text) {
        pending.emplace_back(c.TextWidth(text), std::min(c.TextHeight(text), kGlyphRows));
    };
    a.scale.OnScaleTickDrawn = [&](TObject*, TCanvas*, TScaleType, double v, int, int) {
        w.Ticks.push_back({v, pending.empty() ? 4 : 7, pending});
        pending.clear();
    };
    a.scale.PaintNow();
    a.scale.OnBeforeTickLabel = nullptr;
    a.scale.OnScaleTickDrawn = nullptr;
    w.Factor = a.scale.ScaleFactor();
    w.Offset = a.scale.ScaleOffset();
    w.Left = a.scale.MarginLeft();
    w.Right = a.scale.Width() - a.scale.MarginRight();
    w.Base = a.scale.MarginTop();
    return w;
}

// Floor: the bare work of the recorded axis in a raw picture of the same size: the base line
// filled, per tick a multiply-add-round for its column and its pixels set, per label a block of
// its measured size copied row by row. No text is formatted or rasterised.
void RawAxisFloor(benchmark::State& state, const AxisWork& w) {
    const int W = 881, H = 449;
    std::vector<std::uint32_t> picture(std::size_t(W) * H, 0xFFFFFF), glyphs(std::size_t(W) * kGlyphRows, 0x404040);
    for (auto _ : state) {
        std::fill_n(&picture[std::size_t(w.Base) * W + std::size_t(w.Left)], w.Right - w.Left, 0u);
        for (const AxisWork::Tick& t : w.Ticks) {
            const int x = std::clamp(int(std::lrint(w.Factor * t.Value + w.Offset)), 0, W - 1);
            for (int i = 0; i < t.Length; ++i) picture[std::size_t(w.Base + i) * W + std::size_t(x)] = 0;
            int top = w.Base + 7;
            for (const auto& [lw, lh] : t.Labels) {
                const int left = std::clamp(x - lw / 2, 0, W - lw);
                for (int r = 0; r < lh && top + r < H; ++r)
                    std::memcpy(&picture[std::size_t(top + r) * W + std::size_t(left)], &glyphs[std::size_t(r) * W],
                                std::size_t(lw) * sizeof(std::uint32_t));
                top += lh;
            }
        }
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["ticks"] = double(w.Ticks.size());
}

void BM_PaintHorizontalNumericScale_Floor_Raw(benchmark::State& state) {
    Axis a;
    RawAxisFloor(state, Record(a));
}
BENCHMARK(BM_PaintHorizontalNumericScale_Floor_Raw);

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

void BM_PaintDateTimeAxis_Floor_Raw(benchmark::State& state) {
    Axis a;
    a.scale.SetLabelType(ftDateTime);
    a.scale.SetRangeHigh(0.2);
    RawAxisFloor(state, Record(a));
}
BENCHMARK(BM_PaintDateTimeAxis_Floor_Raw);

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
