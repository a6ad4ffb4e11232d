// A repaint of the Qt widget after a pan step against the chart's own paint of the same size
// after the same step, paired in one loop so that the ratio holds on a noisy machine. Qt's
// offscreen platform stands for the screen (QT_QPA_PLATFORM=offscreen is set here): the widget's
// repaint is the chart's paint plus the one upload into Qt's backing store. With DISPLAY set
// (Xvfb) the chart is also held against its paint in our own X11 window, upload included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/live_feed.h"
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

// The floor of any repaint in a Qt widget: the chart's paint as an embedded host has it (the
// picture shown where it lies, no copy onto the chart's surface) and then Qt's one copy of it
// into an image of the backing store's format (what QPainter::drawImage does in paintEvent),
// against the chart's own paint (which ends with its copy onto its surface). What the widget's
// ratio above has beyond this is Qt's repaint around the copy.
void BM_QtUploadFloor(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    QImage::Format format = QImage::Format_RGB32;
    {
        QWidget probe;
        probe.resize(w, h);
        probe.show();
        QCoreApplication::processEvents();
        if (QBackingStore* b = probe.backingStore(); b && b->paintDevice()->devType() == QInternal::Image)
            format = static_cast<QImage*>(b->paintDevice())->format();
    }
    QImage store(w, h, format);
    test::TMouseChart copied, own;
    TEmbedHost host(copied);
    host.SetSize(w, h);
    host.Picture();
    own.SetBounds(0, 0, w, h);
    own.HandleNeeded();
    own.Repaint();
    for (test::TMouseChart* c : {&copied, &own}) {
        AddData(*c);
        c->Down(w / 2, h / 2);
        c->Move(w / 2, h / 2);
    }
    int stepA = 0, stepB = 0;
    bench::Paired(
        state,
        [&] {
            copied.Move(w / 2 + (++stepA % 2), h / 2);
            const TEmbedPicture p = host.Picture();
            const QImage picture(p.Pixels, p.Width, p.Height, p.Stride, QImage::Format_RGB32);
            QPainter painter(&store);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, picture);
        },
        [&] {
            own.Move(w / 2 + (++stepB % 2), h / 2);
            MessageLoop().PaintPending();
        });
    state.SetLabel(format == QImage::Format_RGB32 ? "backing store RGB32" : "backing store in another format");
}
BENCHMARK(BM_QtUploadFloor)
    ->ArgNames({"w", "h"})
    ->Args({800, 500})
    ->Args({1600, 1000})
    ->Unit(benchmark::kMicrosecond);

// A feed of a million points a second into the widget's chart, flushed on a Qt timer 60 times a
// second, for ten seconds of Qt's loop: how long a call posted to the loop waits (as input would),
// the points kept, the paints, and what the process grew by. Arguments: seconds, the retention,
// whether the series reserves it (a series that grows moves its points to a larger block now and
// then, on the UI thread).
void BM_QtWidgetLiveFeedLatency(benchmark::State& state) {
    const double seconds = double(state.range(0));
    for (auto _ : state) {
        const long residentBefore = bench::ResidentBytes();
        TPlotvane chart(nullptr);
        TSeries& series = chart.AddSeries(1, "live");
        series.SetRetention(std::size_t(state.range(1)));
        if (state.range(2)) series.Reserve(std::size_t(state.range(1)));
        chart.SetLayerRanges(1, false, 0, -1.5, 10, 1.5, false);
        chart.SetFollowNewest(true);
        QtChartWidget widget(chart);
        widget.resize(800, 500);
        widget.show();
        int paints = 0;
        chart.OnDataRendered = [&](TObject*, TCanvas*, int, int) { ++paints; };

        TSeriesFeed feed(series);
        QTimer flush;
        QObject::connect(&flush, &QTimer::timeout, [&] {
            TPaintBatch batch(chart);
            feed.Flush();
        });
        flush.start(16);
        bench::TLatencies latencies;
        QObject receiver;
        {
            bench::TFeedThread producer(feed, 1e6);
            latencies.Run([&](bench::TStampClock::time_point t) {
                QMetaObject::invokeMethod(&receiver, [&latencies, t] { latencies.Handled(t); }, Qt::QueuedConnection);
            });
            QEventLoop loop;
            QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
            latencies.Stop();
            state.counters["points_pushed"] = double(producer.Pushed);
        }
        QCoreApplication::processEvents();  // the calls posted last
        latencies.Report(state);
        state.counters["points_kept"] = double(series.Count());
        state.counters["paints_per_s"] = paints / seconds;
        state.counters["grew_mb"] = double(bench::ResidentBytes() - residentBefore) / 1e6;
    }
}
BENCHMARK(BM_QtWidgetLiveFeedLatency)
    ->ArgNames({"s", "retention", "reserve"})
    ->Args({10, 10'000'000, 0})
    ->Args({10, 10'000'000, 1})
    ->Args({10, 1'000'000, 0})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
