// A repaint of the GTK widget after a pan step against the chart's own paint of the same size,
// timed in turns in one loop in the thread's CPU time (bench/paired.h). The widget's
// repaint is the pan's paint, the texture made of the picture and the snapshot GTK asks for; the
// upload to the screen is GTK's. Needs a display: under Xvfb, `DISPLAY=:N build/gtk_bench`.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/live_feed.h"
#include "bench/own_window.h"
#include "bench/paired.h"
#include "gtk/gtk_chart_widget.h"
#include "platform/embed.h"
#include "platform/timer.h"

using namespace plotvane;

namespace {

constexpr int kWidth = 900, kHeight = 500;

void Fill(TPlotvane& c) {
    c.SetAutoRedraw(false);
    c.SetAutoAxes(true);
    c.SetAutoMargins(true);
    TSeries& s = c.AddSeries(1, "data");
    std::vector<double> x(100000), y(100000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i);
        y[i] = std::sin(double(i) * 0.001) + 0.1 * std::sin(double(i) * 0.37);
    }
    s.Append(x, y);
    c.FitLayerToData(1);
    c.SetAutoRedraw(true);
}

// One step of a pan: the time axis moves by a pixel's worth, back and forth.
void PanStep(TPlotvane& c, int& sign) {
    const auto& xs = c.XAxisProps(1);
    const auto& ys = c.YAxisProps(1);
    const long double d = sign * (xs.RangeHigh() - xs.RangeLow()) / 700;
    sign = -sign;
    c.SetLayerRanges(1, false, xs.RangeLow() + d, ys.RangeLow(), xs.RangeHigh() + d, ys.RangeHigh(), false);
}

void BM_GtkRepaintAfterPan(benchmark::State& state) {
    if (!gtk_init_check()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    GtkChartWidget view;
    Fill(view.Chart());
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    gtk_window_set_child(GTK_WINDOW(window), view.Widget());
    gtk_window_present(GTK_WINDOW(window));
    for (int i = 0; i < 200 && gtk_widget_get_width(view.Widget()) != kWidth; ++i) g_main_context_iteration(nullptr, TRUE);

    // The reference: the same chart painted off screen (0), or in our own X11 window (1).
    bench::TOwnWindow ownWindow;  // outlives the chart that has a window there
    TPlotvane own(nullptr);
    Fill(own);
    std::unique_ptr<TEmbedHost> host;
    const int ww = gtk_widget_get_width(view.Widget()), wh = gtk_widget_get_height(view.Widget());
    if (state.range(0) == 0) {
        host = std::make_unique<TEmbedHost>(own);
        host->SetSize(ww, wh);
        host->Picture();
    } else if (ownWindow.Open()) {
        ownWindow.Show(own, ww, wh);
    } else {
        state.SkipWithError("no X11 display for our own window");
        gtk_window_destroy(GTK_WINDOW(window));
        return;
    }

    int signA = 1, signB = 1;
    bench::Paired(
        state,
        [&] {
            PanStep(view.Chart(), signA);
            GtkSnapshot* snapshot = gtk_snapshot_new();
            GTK_WIDGET_GET_CLASS(view.Widget())->snapshot(view.Widget(), snapshot);
            if (GskRenderNode* node = gtk_snapshot_free_to_node(snapshot)) gsk_render_node_unref(node);
        },
        [&] {
            PanStep(own, signB);
            if (host) benchmark::DoNotOptimize(host->Picture().Pixels);
            else MessageLoop().PaintPending();
        });
    gtk_window_destroy(GTK_WINDOW(window));
}
BENCHMARK(BM_GtkRepaintAfterPan)->ArgName("own_window")->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// A feed of a million points a second into the widget's chart, flushed on the chart's TTimer that
// GLib's loop runs, 60 times a second, for some seconds of the loop in a real window: how long a
// call handed to the loop from another thread waits (as input would), the points kept, the paints,
// and what the process grew by. Arguments: seconds, the retention, whether the series reserves it.
void BM_GtkLiveFeedLatency(benchmark::State& state) {
    if (!gtk_init_check()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    const double seconds = double(state.range(0));
    for (auto _ : state) {
        const long residentBefore = bench::ResidentBytes();
        GtkChartWidget view;
        TPlotvane& chart = view.Chart();
        TSeries& series = chart.AddSeries(1, "live");
        series.SetRetention(std::size_t(state.range(1)));
        if (state.range(2)) series.Reserve(std::size_t(state.range(1)));
        chart.SetLayerRanges(1, false, 0, -1.5, 10, 1.5, false);
        chart.SetFollowNewest(true);
        int paints = 0;
        chart.OnDataRendered = [&](TObject*, TCanvas*, int, int) { ++paints; };
        GtkWidget* window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
        gtk_window_set_child(GTK_WINDOW(window), view.Widget());
        gtk_window_present(GTK_WINDOW(window));

        TSeriesFeed feed(series);
        TTimer tick(nullptr);
        tick.SetInterval(16);
        tick.OnTimer = [&](TObject*) {
            TPaintBatch batch(chart);
            feed.Flush();
        };
        bench::TLatencies latencies;
        {
            bench::TFeedThread producer(feed, 1e6);
            using TCall = std::pair<bench::TLatencies*, bench::TStampClock::time_point>;
            latencies.Run([&](bench::TStampClock::time_point t) {
                g_main_context_invoke_full(
                    nullptr, G_PRIORITY_DEFAULT,
                    +[](gpointer call) {
                        const auto* c = static_cast<TCall*>(call);
                        c->first->Handled(c->second);
                        return G_SOURCE_REMOVE;
                    },
                    new TCall(&latencies, t), +[](gpointer call) { delete static_cast<TCall*>(call); });
            });
            GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
            g_timeout_add(guint(seconds * 1000), +[](gpointer l) {
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                return G_SOURCE_REMOVE;
            }, loop);
            g_main_loop_run(loop);
            g_main_loop_unref(loop);
            latencies.Stop();
            state.counters["points_pushed"] = double(producer.Pushed);
        }
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        latencies.Report(state);
        state.counters["points_kept"] = double(series.Count());
        state.counters["paints_per_s"] = paints / seconds;
        state.counters["grew_mb"] = double(bench::ResidentBytes() - residentBefore) / 1e6;
        gtk_window_destroy(GTK_WINDOW(window));
    }
}
BENCHMARK(BM_GtkLiveFeedLatency)
    ->ArgNames({"s", "retention", "reserve"})
    ->Args({10, 10'000'000, 0})
    ->Args({10, 10'000'000, 1})
    ->Args({10, 1'000'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
