// DataToPixel per point, beside the bare multiply-add-round over the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chart/plotvane.h"

namespace plotvane {
namespace {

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

// Floor: the same extended multiply-add, store as double, limit and round, with fixed coefficients.
void BM_DataToPixel_Floor_MultiplyAddRound(benchmark::State& state) {
    const std::vector<double> pts = Points();
    volatile long double kx0 = 3805, dx0 = 58, ky0 = -389, dy0 = 409;
    const long double kx = kx0, dx = dx0, ky = ky0, dy = dy0;
    for (auto _ : state) {
        long long sum = 0;
        for (double p : pts) {
            double v = double(kx * p + dx), w = double(ky * p + dy);
            v = std::fmin(std::fmax(v, -2147483647.0), 2147483647.0);
            w = std::fmin(std::fmax(w, -2147483647.0), 2147483647.0);
            sum += (long long)std::nearbyint(v) + (long long)std::nearbyint(w);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pts.size()));
}
BENCHMARK(BM_DataToPixel_Floor_MultiplyAddRound);

// One full paint of the main window's chart: scales, background, grid, frame, the copy.
class TLivePlotvane : public TPlotvane {
public:
    TLivePlotvane() : TPlotvane(nullptr) {}
    void GoLive() { FPaintSuspended = false; }
    void PaintOnce() { Paint(); }
    void Move(int x, int y) { Perform(WM_MOUSEMOVE, MK_LBUTTON, MouseMessage(0, 0, x, y).LParam); }
};

void SetUpMainChart(TLivePlotvane& chart) {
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
    TLivePlotvane chart;
    SetUpMainChart(chart);
    for (auto _ : state) {
        chart.PaintOnce();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_PaintMainChart)->Unit(benchmark::kMicrosecond);

// One pan step of layers 1 and 2: the ranges of both, then one paint.
void BM_PanStepMainChart(benchmark::State& state) {
    TLivePlotvane chart;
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

// Floor: filling both bitmaps and copying the chart area into the control bitmap and that out.
void BM_PaintMainChart_Floor_FillAndCopy(benchmark::State& state) {
    TBitmap control(881, 449), area(762, 390), window(881, 449);
    for (auto _ : state) {
        control.Canvas().Brush().SetColor(clMoneyGreen);
        control.Canvas().FillRect(Rect(0, 0, 881, 449));
        area.Canvas().Brush().SetColor(clWhite);
        area.Canvas().FillRect(Rect(0, 0, 762, 390));
        control.Canvas().Draw(100, 20, area);
        window.Canvas().Draw(0, 0, control);
        benchmark::DoNotOptimize(window.ScanLine(0));
    }
}
BENCHMARK(BM_PaintMainChart_Floor_FillAndCopy)->Unit(benchmark::kMicrosecond);

// The main chart with a few labels, as a host that lets the user drag them would set it up.
void SetUpLabelChart(TLivePlotvane& chart) {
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
    TLivePlotvane chart;
    SetUpLabelChart(chart);
    for (auto _ : state) {
        chart.PaintOnce();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_PaintLabelChart)->Unit(benchmark::kMicrosecond);

// One drag step of label 1: both coordinates, one paint, the event.
void BM_LabelDragStep(benchmark::State& state) {
    TLivePlotvane chart;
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

// Floor for both: the bare memory work of a paint, filling both pictures and copying the chart
// area into the control picture and that out, with plain loops.
void BM_LabelChart_Floor_RawFillAndCopy(benchmark::State& state) {
    const int W = 881, H = 449, w = 762, h = 390;
    std::vector<std::uint32_t> control(std::size_t(W) * H), area(std::size_t(w) * h), window(control.size());
    for (auto _ : state) {
        std::fill(control.begin(), control.end(), 0xC0DCC0u);
        std::fill(area.begin(), area.end(), 0xFFFFFFu);
        for (int y = 0; y < h; ++y)
            std::copy_n(area.begin() + std::ptrdiff_t(y) * w, w, control.begin() + std::ptrdiff_t(y + 20) * W + 100);
        std::copy(control.begin(), control.end(), window.begin());
        benchmark::DoNotOptimize(window.data());
    }
}
BENCHMARK(BM_LabelChart_Floor_RawFillAndCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
