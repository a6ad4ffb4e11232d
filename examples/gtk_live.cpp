// A chart in a GTK 4 window: two series on two axes with the legend, fed live by a thread through
// TSeriesFeed and flushed on the chart's TTimer, which GLib's main loop runs. The header bar's
// buttons fit the view to the data, step back through the views and save the chart as a PDF.
//   build/gtk_live_example               the window
//   build/gtk_live_example --seconds N   closes after N seconds and says how many points it shows
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "chart/series_feed.h"
#include "gtk/gtk_chart_widget.h"
#include "platform/timer.h"

using namespace plotvane;
using Clock = std::chrono::system_clock;

namespace {

constexpr double kSecond = 1.0 / 86400;  // the chart's date/time unit is a day

// A weather station read 1,000 times a second on its own thread: it only pushes into the feeds.
void Station(TSeriesFeed& temperature, TSeriesFeed& pressure, const std::atomic<bool>& stop) {
    const double t0 = DateTimeFromTimePoint(Clock::now());
    for (long k = 0; !stop; ++k) {
        const double s = k / 1000.0;
        temperature.Push(t0 + s * kSecond, 20 + 3 * std::sin(s * 0.7) + 0.2 * std::sin(s * 31));
        pressure.Push(t0 + s * kSecond, 1013 + 40 * std::cos(s * 0.3));
        if (k % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void OnClicked(GtkWidget* button, const char* signal, std::function<void()>* action) {
    g_signal_connect(button, signal, G_CALLBACK(+[](GtkWidget*, gpointer a) { (*static_cast<std::function<void()>*>(a))(); }),
                     action);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 0;
    if (argc == 3 && std::string(argv[1]) == "--seconds") seconds = std::atoi(argv[2]);
    if (argc != 1 && !(argc == 3 && seconds > 0)) {
        std::cerr << "usage: gtk_live_example [--seconds N]\n";
        return 2;
    }
    if (!gtk_init_check()) {
        std::cerr << "gtk_live_example: no display\n";
        return 1;
    }
    GtkChartWidget view;
    TPlotvane& chart = view.Chart();
    chart.SetAutoRedraw(false);
    chart.SetWindColor(clWhite);
    chart.SetGridStyle(gsLines);
    chart.SetGridColor(0xE4E4E4);
    chart.SetAutoAxes(true);
    chart.SetAutoMargins(true);
    chart.Scale1X().SetLabelType(ftDateTime);
    TSeries& temperature = chart.AddSeries(1, "Temperature");
    TSeries& pressure = chart.AddSeries(2, "Pressure");
    for (TSeries* s : {&temperature, &pressure}) s->SetRetentionSpan(std::chrono::minutes(1));
    const double now = DateTimeFromTimePoint(Clock::now());
    chart.SetLayerRanges(1, false, now - 10 * kSecond, 15, now, 25, false);
    chart.SetLayerRanges(2, false, now - 10 * kSecond, 950, now, 1070, false);
    chart.Legend().SetPosition(lpTopLeft);
    chart.Legend().SetVisible(true);
    chart.SetFollowNewest(true);
    chart.SetFollowAutoScale(true);
    chart.SetMouseCursorFixed(false);
    chart.SetAutoRedraw(true);

    TSeriesFeed temperatureFeed(temperature), pressureFeed(pressure);
    TTimer tick(nullptr);  // run by GLib's loop, like every timer of the chart
    tick.SetInterval(16);
    tick.OnTimer = [&](TObject*) {
        TPaintBatch batch(chart);
        temperatureFeed.Flush();
        pressureFeed.Flush();
    };

    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Weather station");
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 480);
    GtkWidget* bar = gtk_header_bar_new();
    gtk_window_set_titlebar(GTK_WINDOW(window), bar);
    std::function<void()> fit = [&] {
        chart.FitLayerToData(1);
        chart.FitLayerToData(2);
    };
    std::function<void()> back = [&] { chart.HistoryBack(); };
    std::function<void()> save = [&] {
        std::string name;
        for (int n = 1; name.empty() || std::filesystem::exists(name); ++n) name = "weather-" + std::to_string(n) + ".pdf";
        try {
            chart.SaveImage(name);
            gtk_window_set_title(GTK_WINDOW(window), ("Weather station: saved " + name).c_str());
        } catch (const std::exception& e) {
            gtk_window_set_title(GTK_WINDOW(window), e.what());
        }
    };
    const std::pair<const char*, std::function<void()>*> buttons[] = {{"Fit", &fit}, {"Back", &back}, {"Save as PDF", &save}};
    for (const auto& [label, action] : buttons) {
        GtkWidget* b = gtk_button_new_with_label(label);
        OnClicked(b, "clicked", action);
        gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), b);
    }
    gtk_window_set_child(GTK_WINDOW(window), view.Widget());

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    if (seconds > 0) g_timeout_add_seconds(guint(seconds), +[](gpointer l) {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
    }, loop);
    std::atomic<bool> stop = false;
    std::thread station(Station, std::ref(temperatureFeed), std::ref(pressureFeed), std::cref(stop));
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    stop = true;
    station.join();
    if (seconds > 0) std::cout << temperature.Count() << " points shown\n";
    g_main_loop_unref(loop);
    return 0;
}
