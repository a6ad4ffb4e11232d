// DataToPixel per point, beside the bare multiply-add-round over the same points.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

using test::TLiveChart;

std::vector<double> Points() {
    std::vector<double> v(4096);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(double(i)) * 0.1 + 0.1;
    return v;
}

void BM_DataToPixel(benchmark::State& state) {
    TPlotvane chart(nullptr);
    chart.SetBounds(8, 8, 881, 449);
    chart.Scale1X().SetRangeHigh(0.2);
    const std::vector<double> pts = Points();
    for (auto _ : state) {
        long long sum = 0;
        for (double p : pts) {
            int x, y;
            chart.DataToPixel(1, p, p, x, y);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pts.size()));
}
BENCHMARK(BM_DataToPixel);

// Floor: the bare arithmetic, an extended multiply-add per coordinate rounded half to even, with
// coefficients the compiler cannot fold.
void BM_DataToPixel_Floor_MultiplyAddRound(benchmark::State& state) {
    const std::vector<double> pts = Points();
    volatile long double kx0 = 3805, dx0 = 58, ky0 = -389, dy0 = 409;
    const long double kx = kx0, dx = dx0, ky = ky0, dy = dy0;
    for (auto _ : state) {
        long long sum = 0;
        for (double p : pts) sum += std::lrint(double(kx * p + dx)) + std::lrint(double(ky * p + dy));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pts.size()));
}
BENCHMARK(BM_DataToPixel_Floor_MultiplyAddRound);

// One whole paint per iteration.
void PaintEach(benchmark::State& state, TLiveChart& chart) {
    for (auto _ : state) {
        chart.Render();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}

// One full paint of the main window's chart: scales, background, grid, frame, the copy.
void SetUpMainChart(TLiveChart& chart) {
    chart.SetBounds(8, 8, 881, 449);
    chart.SetMarginLeft(100);
    chart.SetStandardLayout(pvl_X1Bottom_Y2Left);
    chart.SetMarginLeft(100);
    chart.SetMarginTop(20);
    chart.SetWindColor(clMoneyGreen);
    chart.SetGridStyle(gsHorizLines);
    chart.SetGridDx(1);
    chart.SetGridDy(1);
    chart.SetGridColor(clSkyBlue);
    chart.Scale1X().SetLabelType(ftDateTime);
    chart.Scale1X().SetMinTicks(6);
    chart.Scale1X().SetRangeHigh(0.2);
    chart.Scale1Y().SetMinTicks(5);
    chart.Scale1Y().SetRangeHigh(10);
    chart.Scale2Y().SetRangeHigh(50);
    chart.SetMouseAction(maPan);
    chart.SetMouseAffectsLayer(2, true);
    chart.GoLive();
}

void BM_PaintMainChart(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    PaintEach(state, chart);
}
BENCHMARK(BM_PaintMainChart)->Unit(benchmark::kMicrosecond);

// The same paint with a stretched background picture: the file is read once and then kept, so
// this stays close to the plain paint above.
void BM_PaintMainChartWithPicture(benchmark::State& state) {
    const std::string file = (std::filesystem::temp_directory_path() / ("plotvane_bench_" + std::to_string(getpid()) + ".bmp")).string();
    TBitmap picture(320, 200);
    picture.Canvas().Brush().SetColor(clSkyBlue);
    picture.Canvas().Ellipse(10, 10, 310, 190);
    picture.SaveToFile(file);
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.BackGroundImg().SetIncludePath(true);
    chart.BackGroundImg().SetName(file);
    chart.BackGroundImg().SetFillMode(bfStretch);
    PaintEach(state, chart);
    std::remove(file.c_str());
}
BENCHMARK(BM_PaintMainChartWithPicture)->Unit(benchmark::kMicrosecond);

// One pan step of layers 1 and 2: the ranges of both, then one paint.
void BM_PanStepMainChart(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.Move(300, 200);
    int x = 300;
    for (auto _ : state) {
        x = x == 300 ? 310 : 300;
        chart.Move(x, 200);
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_PanStepMainChart)->Unit(benchmark::kMicrosecond);

// The bare memory work of a paint, with plain buffers the size of the chart's own bitmaps: fill
// the control and chart-area pictures and copy the area into the control picture. The chart here
// has no window, so its paint copies nothing out, and neither does the floor.
struct RawPaint {
    int W, H, w, h, left, top;
    std::vector<std::uint32_t> control, area;
    explicit RawPaint(TLiveChart& chart) {
        chart.Render();
        W = chart.ControlBitmap().Width();
        H = chart.ControlBitmap().Height();
        w = chart.ChartBitmap().Width();
        h = chart.ChartBitmap().Height();
        left = chart.ChartArea().Left;
        top = chart.ChartArea().Top;
        control.resize(std::size_t(W) * H);
        area.resize(std::size_t(w) * h);
    }
    void Run() {
        // wmemset is the C library's vector fill of 32-bit words, the fastest fill at hand.
        std::wmemset(reinterpret_cast<wchar_t*>(control.data()), wchar_t(0xC0DCC0), control.size());
        std::wmemset(reinterpret_cast<wchar_t*>(area.data()), wchar_t(0xFFFFFF), area.size());
        for (int y = 0; y < h && top + y < H; ++y)
            std::memcpy(&control[std::size_t(top + y) * W + std::size_t(left)], &area[std::size_t(y) * w],
                        std::size_t(std::min(w, W - left)) * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(control.data());
    }
};

// Floor of a paint.
void BM_PaintMainChart_Floor_FillAndCopy(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    RawPaint raw(chart);
    for (auto _ : state) raw.Run();
}
BENCHMARK(BM_PaintMainChart_Floor_FillAndCopy)->Unit(benchmark::kMicrosecond);

// Floor of a pan step: the new ranges of both layers from the pointer's move (a multiply-add per
// bound), then the memory work of one paint.
void BM_PanStepMainChart_Floor_RangesFillAndCopy(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    RawPaint raw(chart);
    volatile double perPixel0 = 0.2 / 762;
    const double perPixel = perPixel0;
    double ranges[2][4] = {{0, 0.2, 0, 10}, {0, 0.2, 0, 50}};
    int dx = 10;
    for (auto _ : state) {
        dx = -dx;
        for (auto& r : ranges)
            for (double& bound : r) bound += dx * perPixel;
        benchmark::DoNotOptimize(ranges);
        raw.Run();
    }
}
BENCHMARK(BM_PanStepMainChart_Floor_RangesFillAndCopy)->Unit(benchmark::kMicrosecond);

// The main chart with a few labels, as a host that lets the user drag them would set it up.
void SetUpLabelChart(TLiveChart& chart) {
    SetUpMainChart(chart);
    chart.SetAutoRedraw(true);  // the setters' own repaints must not add to a drag step
    const TTxtLblMode modes[] = {tlBox, tlShadow, tlUnderline};
    for (int k = 1; k <= 3; ++k) {
        TTextLabel& t = chart.TextLabel(k);
        t.SetCaption(k == 2 ? "two lines\nof text" : "label");
        t.SetMode(modes[k - 1]);
        t.SetAttachToData(tlamNone);
        t.SetPosX(200 + 150 * k);
        t.SetPosY(150);
        t.SetVisible(true);
    }
    chart.SetMouseAction(maDragLabel);
}

void BM_PaintLabelChart(benchmark::State& state) {
    TLiveChart chart;
    SetUpLabelChart(chart);
    PaintEach(state, chart);
}
BENCHMARK(BM_PaintLabelChart)->Unit(benchmark::kMicrosecond);

// One drag step of label 1: both coordinates, one paint, the event.
void BM_LabelDragStep(benchmark::State& state) {
    TLiveChart chart;
    SetUpLabelChart(chart);
    chart.Move(350, 150);  // picks label 1
    int x = 350;
    for (auto _ : state) {
        x = x == 350 ? 360 : 350;
        chart.Move(x, 150);
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_LabelDragStep)->Unit(benchmark::kMicrosecond);

// Floor for both: the bare memory work of a paint.
void BM_LabelChart_Floor_RawFillAndCopy(benchmark::State& state) {
    TLiveChart chart;
    SetUpLabelChart(chart);
    RawPaint raw(chart);
    for (auto _ : state) raw.Run();
}
BENCHMARK(BM_LabelChart_Floor_RawFillAndCopy)->Unit(benchmark::kMicrosecond);

// Appending a 1M-point line to the display list, beside its floor: the same records written
// into a plain vector of the same size.
std::vector<double> LineXs(std::size_t n, double scale) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = scale * double(i) / double(n);
    return v;
}

void BM_AddPolyline1M(benchmark::State& state) {
    const std::vector<double> xs = LineXs(1000000, 0.2), ys = LineXs(1000000, 10);
    TPlotvane chart(nullptr);
    for (auto _ : state) {
        chart.ClearData();
        chart.AddPolyline(1, xs, ys);
        benchmark::DoNotOptimize(chart.Element(999999).X);
    }
}
BENCHMARK(BM_AddPolyline1M)->Unit(benchmark::kMillisecond);

void BM_AddPolyline1M_Floor_VectorFill(benchmark::State& state) {
    const std::vector<double> xs = LineXs(1000000, 0.2), ys = LineXs(1000000, 10);
    for (auto _ : state) {
        std::vector<TDataElement> list;
        list.reserve(xs.size());
        TDataElement e;
        e.Kind = ekLineTo;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            e.X = xs[i];
            e.Y = ys[i];
            list.push_back(e);
        }
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_AddPolyline1M_Floor_VectorFill)->Unit(benchmark::kMillisecond);

// A dense 100k-point line two pixels wide on the main chart.
std::vector<double> NoisyWave(std::size_t n, double noise = 0.3) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = 5 + 4 * std::sin(i * 1.3e-3) + noise * std::sin(i * 0.7);
    return v;
}

void BM_PaintLine100kWidth2(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.SetAutoRedraw(false);
    chart.SetLineWidth(2);
    chart.AddPolyline(1, LineXs(100000, 0.2), NoisyWave(100000));
    PaintEach(state, chart);
}
BENCHMARK(BM_PaintLine100kWidth2)->Unit(benchmark::kMicrosecond);

// Floor of a paint of a 100k-point line: the memory work of a paint, and each point mapped with
// a multiply-add and written as a block of pixels as wide as the line.
void LineFloor(benchmark::State& state, const std::vector<double>& ys, int width) {
    TLiveChart chart;
    SetUpMainChart(chart);
    RawPaint raw(chart);
    const std::vector<double> xs = LineXs(ys.size(), 0.2);
    const double kx = (raw.w - 1) / 0.2, ky = -(raw.h - 1) / 10.0, dy = raw.h - 1;
    for (auto _ : state) {
        raw.Run();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const long x = std::clamp(std::lrint(xs[i] * kx), 0L, long(raw.w - width));
            const long y = std::clamp(std::lrint(ys[i] * ky + dy), 0L, long(raw.h - width));
            std::uint32_t* p = &raw.area[std::size_t(y) * std::size_t(raw.w) + std::size_t(x)];
            for (int r = 0; r < width; ++r, p += raw.w) std::fill_n(p, width, 0u);
        }
        benchmark::DoNotOptimize(raw.area.data());
    }
}

void BM_PaintLine100kWidth2_Floor_FillCopyAndBlocks(benchmark::State& state) { LineFloor(state, NoisyWave(100000), 2); }
BENCHMARK(BM_PaintLine100kWidth2_Floor_FillCopyAndBlocks)->Unit(benchmark::kMicrosecond);

// A dense 100k-point line one pixel wide whose noise spans half the chart's height: some 130
// points to a pixel column, a segment about 100 rows long. Dashed with a solid fill, the gaps are
// painted too, in the fill colour, and later segments paint over earlier ones. Beside the same
// line solid and the floor of both.
std::vector<double> JaggedWave() { return NoisyWave(100000, 2.5); }

void PaintJaggedLine(benchmark::State& state, TPenStyle style) {
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.SetAutoRedraw(false);
    chart.SetPenStyle(style);
    chart.AddPolyline(1, LineXs(100000, 0.2), JaggedWave());
    PaintEach(state, chart);
}

void BM_PaintLine100kDash(benchmark::State& state) { PaintJaggedLine(state, psDash); }
BENCHMARK(BM_PaintLine100kDash)->Unit(benchmark::kMicrosecond);

void BM_PaintLine100kDash_SolidPen(benchmark::State& state) { PaintJaggedLine(state, psSolid); }
BENCHMARK(BM_PaintLine100kDash_SolidPen)->Unit(benchmark::kMicrosecond);

void BM_PaintLine100kDash_Floor_FillCopyAndPixels(benchmark::State& state) { LineFloor(state, JaggedWave(), 1); }
BENCHMARK(BM_PaintLine100kDash_Floor_FillCopyAndPixels)->Unit(benchmark::kMicrosecond);

// A dense time series as a polyline zoomed out, 100k points (some 130 to a pixel column, as the
// series benches have) and 1M, a solid pen against a dashed one with clear gaps (as a hollow box
// of the line's pen before it leaves the brush): a dashed line reads every point's row for its
// pattern, a solid one only the blocks' bounds.
void BM_PaintPolylineDashed(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.SetAutoRedraw(false);
    chart.SetPenStyle(state.range(0) ? psDash : psSolid);
    TDataElement clear = chart.MakeElement(ekRectangle, 1, std::nan(""), std::nan(""));
    clear.Hollow = true;
    chart.AddElement(clear);
    const std::size_t n = std::size_t(state.range(1));
    chart.AddPolyline(1, LineXs(n, 0.2), NoisyWave(n));
    chart.Render();  // the index is made by the first paint
    PaintEach(state, chart);
}
BENCHMARK(BM_PaintPolylineDashed)
    ->ArgNames({"dashed", "points"})
    ->ArgsProduct({{0, 1}, {100000, 1000000}})
    ->Unit(benchmark::kMicrosecond);

// The same noisy line over a y range of 0.5..10, on a logarithmic y axis (argument 1) and on a
// linear one (argument 0, whose floor is the one above): what the logarithm adds to a paint.
void BM_PaintLine100kYAxis(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.SetAutoRedraw(false);
    chart.SetLineWidth(2);
    chart.Scale1Y().SetRangeLow(0.5);
    chart.Scale1Y().SetLogarithmic(state.range(0) != 0);
    chart.AddPolyline(1, LineXs(100000, 0.2), NoisyWave(100000));
    PaintEach(state, chart);
}
BENCHMARK(BM_PaintLine100kYAxis)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Floor of the logarithmic one: the memory work of a paint, and each point mapped with a double
// logarithm and a multiply-add and written as a 2 x 2 block of pixels.
void BM_PaintLine100kYAxis_Floor_FillCopyLogAndBlocks(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    RawPaint raw(chart);
    const std::vector<double> xs = LineXs(100000, 0.2), ys = NoisyWave(100000);
    const double kx = (raw.w - 1) / 0.2, ky = -(raw.h - 1) / std::log(20.0), dy = raw.h - 1 - ky * std::log(0.5);
    for (auto _ : state) {
        raw.Run();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const long x = std::clamp(std::lrint(xs[i] * kx), 0L, long(raw.w - 2));
            const long y = std::clamp(std::lrint(std::log(ys[i]) * ky + dy), 0L, long(raw.h - 2));
            std::uint32_t* p = &raw.area[std::size_t(y) * std::size_t(raw.w) + std::size_t(x)];
            p[0] = p[1] = p[raw.w] = p[raw.w + 1] = 0;
        }
        benchmark::DoNotOptimize(raw.area.data());
    }
}
BENCHMARK(BM_PaintLine100kYAxis_Floor_FillCopyLogAndBlocks)->Unit(benchmark::kMicrosecond);

// Live data: a host appends one reading to a 1M-point line and the chart paints. The chart's
// index of the line grows with the list instead of being built again.
void BM_AppendPointAndPaint1M(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.SetAutoRedraw(false);
    // The first half of the time axis; readings arrive to the right of it.
    chart.AddPolyline(1, LineXs(1000000, 0.1), NoisyWave(1000000));
    chart.Render();
    double x = 0.1;
    for (auto _ : state) {
        x += 1e-7;
        chart.DrawTo(1, x, 5 + std::sin(x * 1e4));
        chart.Render();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_AppendPointAndPaint1M)->Unit(benchmark::kMicrosecond);

// Floor: one record appended to a plain vector, and the memory work of a paint.
void BM_AppendPointAndPaint1M_Floor_PushAndFillAndCopy(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    RawPaint raw(chart);
    std::vector<TDataElement> list(1000000);
    TDataElement e;
    e.Kind = ekLineTo;
    for (auto _ : state) {
        e.X += 1e-7;
        list.push_back(e);
        benchmark::DoNotOptimize(list.back());
        raw.Run();
    }
}
BENCHMARK(BM_AppendPointAndPaint1M_Floor_PushAndFillAndCopy)->Unit(benchmark::kMicrosecond);

// A host drawing point by point with AutoRedraw on: each DrawTo paints. The cost of one call
// must not grow with the points already there, even for a line whose segments cross the whole
// chart (random points), which no column fold shortens; the argument is their number. Beside
// the floor of an append and a paint above.
void BM_DrawToWithAutoRedraw(benchmark::State& state) {
    TLiveChart chart;
    SetUpMainChart(chart);
    chart.SetAutoRedraw(false);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> x(0, 0.2), y(0, 10);
    for (int i = 0; i < int(state.range(0)); ++i) chart.DrawTo(1, x(rng), y(rng));
    chart.SetAutoRedraw(true);
    for (auto _ : state) {
        chart.DrawTo(1, x(rng), y(rng));
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_DrawToWithAutoRedraw)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
