// A repaint of the GTK widget after a pan step against the chart's own paint of the same size,
// timed in turns in one loop in the thread's CPU time (bench/paired.h). The widget's
// repaint is the pan's paint, the texture made of the picture and the snapshot GTK asks for; the
// upload to the screen is GTK's. Needs a display: under Xvfb, `DISPLAY=:N build/gtk_bench`.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/own_window.h"
#include "bench/paired.h"
#include "gtk/gtk_chart_widget.h"
#include "platform/embed.h"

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

}  // namespace

BENCHMARK_MAIN();
