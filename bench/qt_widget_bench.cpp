// A repaint of the Qt widget after a pan step against the chart's own paint of the same size
// after the same step, paired in one loop so that the ratio holds on a noisy machine. Qt's
// offscreen platform stands for the screen (QT_QPA_PLATFORM=offscreen is set here): the widget's
// repaint is the chart's paint plus the one upload into Qt's backing store.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <vector>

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
    test::TMouseChart own, embedded;
    AddData(own);
    AddData(embedded);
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
BENCHMARK(BM_QtWidgetRepaintAfterPan)->Args({800, 500})->Args({1600, 1000})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
