// The chart in a Qt 6 application: a toolbar (Fit, Back, Save as PDF) over a chart of two series
// on two axes with their legend, fed live by a thread of its own through TSeriesFeed and moved
// into the series on a Qt timer, 60 times a second.
//   build/qt_live_example
//   build/qt_live_example --quit-after MS   ends by itself (for tests)
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "chart/plotvane.h"
#include "chart/series_feed.h"
#include "qt/chart_widget.h"

using namespace plotvane;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int quitAfter = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--quit-after") == 0) quitAfter = std::atoi(argv[i + 1]);

    TPlotvane chart(nullptr);
    chart.SetAutoRedraw(false);
    chart.SetMarginLeft(60);
    chart.SetMarginRight(60);
    chart.SetMarginTop(30);
    chart.SetMarginBottom(40);
    chart.SetWindColor(clWhite);
    chart.SetGridStyle(gsLines);
    chart.SetGridColor(0xE4E4E4);
    chart.SetMouseAction(maPan);
    chart.SetMouseAffectsLayer(2, true);
    chart.SetMouseCursorFixed(false);
    chart.SetWheelZoom(true);
    chart.Scale2Y().SetScaleLocation(slRight);
    chart.Scale2Y().SetVisible(true);
    TSeries& temperature = chart.AddSeries(1, "Temperature");
    TSeries& pressure = chart.AddSeries(2, "Pressure");
    // The last minute of readings: the memory stays the same however long the window is open.
    for (TSeries* s : {&temperature, &pressure}) s->SetRetention(60'000);
    chart.SetLayerRanges(1, false, 0, -2, 10, 2, false);
    chart.SetLayerRanges(2, false, 0, 900, 10, 1100, false);
    chart.SetFollowNewest(true);
    chart.Legend().SetVisible(true);
    chart.SetAutoRedraw(true);

    // The producer: 1000 readings a second of each series, on its own thread.
    TSeriesFeed temperatureFeed(temperature), pressureFeed(pressure);
    std::atomic<bool> stop = false;
    std::thread producer([&] {
        std::vector<double> x, t, p;
        for (long k = 0; !stop; ++k) {
            x.clear();
            t.clear();
            p.clear();
            for (int i = 0; i < 10; ++i) {
                const double s = (k * 10 + i) / 1000.0;
                x.push_back(s);
                t.push_back(std::sin(s) + 0.2 * std::sin(s * 7));
                p.push_back(1000 + 60 * std::cos(s * 0.5));
            }
            temperatureFeed.Push(x, t);
            pressureFeed.Push(x, p);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    QMainWindow window;
    window.setWindowTitle("Plotvane in Qt");
    auto* widget = new QtChartWidget(chart);
    window.setCentralWidget(widget);
    QToolBar* bar = window.addToolBar("Chart");
    bar->addAction("Fit", [&] {
        chart.SetFollowNewest(false);
        TPaintBatch batch(chart);
        chart.FitLayerToData(1);
        chart.FitLayerToData(2);
    });
    bar->addAction("Back", [&] { chart.HistoryBack(); });
    bar->addAction("Save as PDF", [&] {
        const QString path = QFileDialog::getSaveFileName(&window, "Save as PDF", "chart.pdf", "PDF (*.pdf)");
        if (!path.isEmpty()) {
            try {
                chart.SaveImage(path.toStdString());
            } catch (const std::exception& e) {
                qWarning("%s", e.what());
            }
        }
    });

    QTimer flush;
    QObject::connect(&flush, &QTimer::timeout, [&] {
        if (temperatureFeed.Pending() == 0 && pressureFeed.Pending() == 0) return;
        TPaintBatch batch(chart);
        temperatureFeed.Flush();
        pressureFeed.Flush();
    });
    flush.start(16);
    if (quitAfter > 0) QTimer::singleShot(quitAfter, &app, &QApplication::quit);

    window.resize(800, 500);
    window.show();
    const int status = app.exec();
    stop = true;
    producer.join();
    return status;
}
