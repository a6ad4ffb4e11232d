// A repaint of the Qt widget after a pan step against the chart's own paint of the same size
// after the same step, paired in one loop so that the ratio holds on a noisy machine. Qt's
// offscreen platform stands for the screen (QT_QPA_PLATFORM=offscreen is set here): the widget's
// repaint is the chart's paint plus the one upload into Qt's backing store. With DISPLAY set
// (Xvfb) the chart is also held against its paint in our own X11 window, upload included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/own_window.h"
#include "bench/paired.h"
#include "qt/chart_widget.h"
#include "tests/chart/mouse_chart.h"

using namespace plotvane;

namespace {

void AddData(TPlotvane& chart) {
    TSeries& s = chart.AddSeries(1, "wave");
    std::vector<double> x(20000), y(20000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = 0.2 * double(i) / double(x.size());
        y[i] = 5 + 4 * std::sin(double(i) * 0.003) + std::sin(double(i) * 0.11);
    }
    s.Append(x, y);
}

void BM_QtWidgetRepaintAfterPan(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // The reference: the same chart painted off screen (0), or in our own X11 window (1).
    bench::TOwnWindow ownWindow;  // outlives the chart that has a window there
    if (state.range(2) && !ownWindow.Open()) {
        state.SkipWithError("no X11 display for our own window: run with DISPLAY set (Xvfb)");
        return;
    }
    test::TMouseChart own, embedded;
    AddData(own);
    AddData(embedded);
    if (state.range(2)) ownWindow.Show(own, w, h);
    own.SetBounds(0, 0, w, h);
    own.HandleNeeded();
    QtChartWidget widget(embedded);
    widget.resize(w, h);
    widget.show();
    QCoreApplication::processEvents();
    widget.repaint();
    // Both charts are pressed at the same place, then dragged a pixel to and fro.
    own.Down(w / 2, h / 2);
    own.Move(w / 2, h / 2);
    widget.Host().MouseDown(mbLeft, emLeft, w / 2, h / 2);
    int stepA = 0, stepB = 0;
    bench::Paired(
        state,
        [&] {
            widget.Host().MouseMove(emLeft, w / 2 + (++stepA % 2), h / 2);
            widget.repaint();
        },
        [&] {
            own.Move(w / 2 + (++stepB % 2), h / 2);
            MessageLoop().PaintPending();
        });
}
BENCHMARK(BM_QtWidgetRepaintAfterPan)
    ->ArgNames({"w", "h", "own_window"})
    ->ArgsProduct({{800}, {500}, {0, 1}})
    ->Args({1600, 1000, 0})
    ->Args({1600, 1000, 1})
   ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
