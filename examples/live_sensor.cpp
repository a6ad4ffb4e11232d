// A sensor read 10,000 times a second on a thread of its own, shown as a strip chart: the last
// five seconds scroll by, the series keeps the last minute, and the chart is touched by the UI
// thread alone, which moves the readings into the series on a timer tick.
//   build/live_sensor_example                  a live window (in the project's build, with X11)
//   build/live_sensor_example out.png          headless: runs 3 s, writes the window's picture
//   build/live_sensor_example --seconds 10 out.png
// In the window the mouse pans and zooms as in any chart; End returns to the newest readings.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/timer.h"
#include "platform/window_system.h"
#ifdef PLOTVANE_EXAMPLE_X11
#include "platform/x11/x11_window_system.h"
#endif

using namespace plotvane;
using Clock = std::chrono::system_clock;

namespace {

constexpr int kRate = 10000;             // readings a second
constexpr int kMeanOf = 100;             // readings a mean is taken of: 100 means a second
constexpr double kSecond = 1.0 / 86400;  // the chart's date/time unit is a day

// The simulated sensor: a slow wave, a faster one and noise, read at kRate from `start` on. It
// pushes each millisecond's readings as they fall due, and a mean of each 10 ms.
class TSensor {
public:
    TSensor(TSeriesFeed& raw, TSeriesFeed& mean) : FRaw(raw), FMean(mean) {}
    ~TSensor() { Stop(); }

    void Start() { FThread = std::thread([this] { Run(); }); }
    void Stop() {
        FStop = true;
        if (FThread.joinable()) FThread.join();
    }

private:
    void Run() {
        const Clock::time_point start = Clock::now();
        const double t0 = DateTimeFromTimePoint(start);
        std::vector<double> x, y;
        double sum = 0;
        unsigned noise = 12345;
        for (long long k = 0; !FStop;) {
            const auto due = (Clock::now() - start) * kRate / std::chrono::seconds(1);
            x.clear();
            y.clear();
            for (; k < due; ++k) {
                const double s = double(k) / kRate;
                noise = noise * 1664525u + 1013904223u;
                const double v = std::sin(s * 0.8) + 0.3 * std::sin(s * 23) + 0.15 * (double(noise >> 8) / (1 << 24) - 0.5);
                x.push_back(t0 + s * kSecond);
                y.push_back(v);
                sum += v;
                if ((k + 1) % kMeanOf == 0) {
                    FMean.Push(x.back() - 0.5 * kMeanOf * kSecond / kRate, sum / kMeanOf);
                    sum = 0;
                }
            }
            FRaw.Push(x, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    TSeriesFeed& FRaw;
    TSeriesFeed& FMean;
    std::thread FThread;
    std::atomic<bool> FStop = false;
};

int Usage() {
    std::cerr << "usage: live_sensor_example [--seconds N] [OUTPUT.png]\n"
                 "       with OUTPUT.png: runs N seconds (default 3) without a window and writes its picture\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 3;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
            if (seconds < 1 || seconds > 86400) return Usage();
        } else if (!a.starts_with("-") && out.empty()) {
            out = a;
        } else {
            return Usage();
        }
    }
#ifdef PLOTVANE_EXAMPLE_X11
    if (out.empty()) {
        std::unique_ptr<TWindowSystem> x11 = CreateX11WindowSystem();
        if (!x11) {
            std::cerr << "live_sensor_example: no X display; give an OUTPUT.png to run without one\n";
            return 1;
        }
        SetWindowSystem(std::move(x11));
    }
#else
    if (out.empty()) {
        std::cerr << "live_sensor_example: built without a window system; give an OUTPUT.png\n";
        return Usage();
    }
#endif

    TForm* form = nullptr;
    Application().CreateForm(form);  // the main form: closing it ends the program
    form->SetCaption("Sensor at 10 kHz");
    form->SetBounds(0, 0, 900, 420);
    auto* chart = new TPlotvane(form);
    chart->SetParent(form);
    chart->SetBounds(0, 0, 900, 420);
    chart->SetAutoRedraw(false);
    chart->SetMarginLeft(60);
    chart->SetMarginTop(30);
    chart->SetMarginBottom(50);
    chart->SetMarginRight(24);
    chart->SetWindColor(clWhite);
    chart->SetGridStyle(gsLines);
    chart->SetGridColor(0xE4E4E4);
    chart->SetGridDx(0);  // the grid at the labelled ticks
    chart->SetGridDy(0);
    chart->Scale1Y().SetShortTicks(false);
    chart->Scale1Y().SetDecPlaces(kDecPlacesFromStep);
    chart->SetCaption("Sensor at 10 kHz: the last 5 seconds");
    chart->Scale1X().SetLabelType(ftDateTime);

    TSeries& raw = chart->AddSeries(1, "Reading");
    TSeries& mean = chart->AddSeries(1, "Mean of 10 ms");
    mean.SetLineWidth(2);
    // The last minute is kept: at 10 kHz 600,000 readings, whatever the run's length.
    raw.SetRetentionSpan(std::chrono::minutes(1));
    mean.SetRetentionSpan(std::chrono::minutes(1));
    const double now = DateTimeFromTimePoint(Clock::now());
    chart->SetLayerRanges(1, false, now - 5 * kSecond, -1.6, now, 1.6, false);
    chart->SetFollowNewest(true);
    chart->Legend().SetPosition(lpTopLeft);
    chart->Legend().SetVisible(true);
    chart->SetAutoRedraw(true);

    TSeriesFeed rawFeed(raw), meanFeed(mean);
    TSensor sensor(rawFeed, meanFeed);

    // About 60 paints a second: each tick moves what the sensor pushed into the series, and the
    // strip chart scrolls with it in the same paint.
    int paints = 0;
    auto* tick = new TTimer(form);
    tick->SetInterval(16);
    tick->OnTimer = [&](TObject*) {
        if (rawFeed.Pending() == 0 && meanFeed.Pending() == 0) return;
        TPaintBatch batch(*chart);
        rawFeed.Flush();
        meanFeed.Flush();
        ++paints;
    };
    auto keys = [&](TObject*, int& key, TShiftState) {
        if (key == VK_END) chart->SetFollowNewest(true);
        else if (key == VK_ESCAPE) form->Close();
    };
    form->OnKeyDown = keys;
    chart->OnKeyDown = keys;

    int status = 0;
    if (!out.empty()) {
        // Headless: the same loop for a while, then the window's picture.
        auto* stop = new TTimer(form);
        stop->SetInterval(seconds * 1000);
        stop->OnTimer = [&](TObject*) {
            tick->OnTimer(tick);
            TBitmap picture;
            ComposeWindowPicture(*form, picture);
            try {
                picture.SavePngFile(out);
            } catch (const Exception& e) {
                std::cerr << "live_sensor_example: " << e.Message() << "\n";
                status = 1;
            }
            Application().Terminate();
        };
    }
    sensor.Start();
    Application().Run();
    sensor.Stop();
    if (!out.empty() && status == 0)
        std::cout << out << ": " << raw.Count() << " readings shown after " << seconds << " s, in " << paints
                  << " paints\n";
    delete form;
    SetWindowSystem(nullptr);
    return status;
}
