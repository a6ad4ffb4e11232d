// The viewer with a file of 1,000,000 rows and two series, at the window's design size: opening it
// to the first picture (reading, the series, the fit, one paint), beside a paint alone; and a
// step of the readout under a hovering mouse, beside the same paint.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/form1.h"
#include "app/viewer.h"
#include "platform/screen.h"
#include "platform/window_system.h"

namespace plotvane {
namespace {

constexpr int kRows = 1'000'000;

const std::string& CsvFile() {
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / ("plotvane_viewer_bench_" + std::to_string(::getpid()) + ".csv")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("time,temperature,pressure\n", f);
    for (int i = 0; i < kRows; ++i) {
        const double seconds = i * 0.13;
        const int s = int(seconds), day = 12 + s / 86400;
        std::fprintf(f, "2026-12-%02d %02d:%02d:%02d.%03d,%.4f,%.2f\n", day, s / 3600 % 24, s / 60 % 60, s % 60,
                     int((seconds - s) * 1000 + 0.5) % 1000, 20 + 5 * std::sin(i * 1e-4), 1013.25 + (i % 977) * 0.01);
    }
    std::fclose(f);
    return path;
}

// The main window showing the file, as timediagram opens it.
struct TOpened {
    TOpened() {
        RegisterTimeDiagram();
        Screen().SetPixelsPerInch(120);
        Form.InitForm();
        const TCsvData data = ReadCsvFile(CsvFile());
        Viewer = std::make_unique<TViewer>(Form, *Form.Plotvane1, data, CsvFile());
        Form.Show();
        WindowSystem().ProcessMessages();
    }
    TForm1 Form{nullptr};
    std::unique_ptr<TViewer> Viewer;
};

void BM_ViewerOpenToFirstPicture(benchmark::State& state) {
    CsvFile();
    for (auto _ : state) {
        TOpened v;
        benchmark::DoNotOptimize(v.Form.Plotvane1->ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_ViewerOpenToFirstPicture)->Unit(benchmark::kMillisecond);

void BM_ViewerPaint_Floor(benchmark::State& state) {
    TOpened v;
    for (auto _ : state) v.Form.Plotvane1->Repaint();
}
BENCHMARK(BM_ViewerPaint_Floor)->Unit(benchmark::kMicrosecond);

// The mouse moving by a pixel at a time over the chart area: each step paints the readout anew.
void BM_ViewerHoverStep(benchmark::State& state) {
    TOpened v;
    TPlotvane& chart = *v.Form.Plotvane1;
    int x = 200;
    for (auto _ : state) {
        x = x < 600 ? x + 1 : 200;
        chart.Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, x, 200).LParam);
    }
    if (!v.Viewer->ReadoutShown()) state.SkipWithError("no readout");
}
BENCHMARK(BM_ViewerHoverStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
