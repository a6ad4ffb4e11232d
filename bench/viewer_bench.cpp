// The viewer with a file of 1,000,000 rows and two series, at the window's design size: opening it
// to the first picture (reading, the series, the fit, one paint), beside a paint alone; a step of
// the readout under a hovering mouse (a paint with the readout's lines and box) beside the same
// paint without; and the legend's placement alone; the last three with these two series and with
// 30 series of 100,000 rows (argument 0: the two series, 1: the thirty).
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

std::string WriteCsv(const std::string& name, int rows, int series) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("plotvane_viewer_bench_" + name + std::to_string(::getpid()) + ".csv")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (series == 2) {
        std::fputs("time,temperature,pressure\n", f);
    } else {
        std::fputs("time", f);
        for (int k = 0; k < series; ++k) std::fprintf(f, ",s%d", k);
        std::fputs("\n", f);
    }
    for (int i = 0; i < rows; ++i) {
        const double seconds = i * 0.13;
        const int s = int(seconds), day = 12 + s / 86400;
        std::fprintf(f, "2026-12-%02d %02d:%02d:%02d.%03d", day, s / 3600 % 24, s / 60 % 60, s % 60,
                     int((seconds - s) * 1000 + 0.5) % 1000);
        if (series == 2) std::fprintf(f, ",%.4f,%.2f\n", 20 + 5 * std::sin(i * 1e-4), 1013.25 + (i % 977) * 0.01);
        else {
            for (int k = 0; k < series; ++k) std::fprintf(f, ",%.3f", k + std::sin(i * 1e-3 * (k + 1)));
            std::fputs("\n", f);
        }
    }
    std::fclose(f);
    return path;
}

const std::string& CsvFile() {
    static const std::string path = WriteCsv("", kRows, 2);
    return path;
}

const std::string& ManySeriesFile() {
    static const std::string path = WriteCsv("many", 100'000, 30);
    return path;
}

// The main window showing the file, as timediagram opens it.
struct TOpened {
    explicit TOpened(const std::string& file = CsvFile()) {
        RegisterTimeDiagram();
        Screen().SetPixelsPerInch(120);
        Form.InitForm();
        const TCsvData data = ReadCsvFile(file);
        Viewer = std::make_unique<TViewer>(Form, *Form.Plotvane1, data, file);
        Form.Show();
        WindowSystem().ProcessMessages();
    }
    TForm1 Form{nullptr};
    std::unique_ptr<TViewer> Viewer;
};

const std::string& FileOf(const benchmark::State& state) { return state.range(0) ? ManySeriesFile() : CsvFile(); }

void BM_ViewerOpenToFirstPicture(benchmark::State& state) {
    CsvFile();
    for (auto _ : state) {
        TOpened v;
        benchmark::DoNotOptimize(v.Form.Plotvane1->ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_ViewerOpenToFirstPicture)->Unit(benchmark::kMillisecond);

void BM_ViewerPaint_Floor(benchmark::State& state) {
    TOpened v(FileOf(state));
    for (auto _ : state) v.Form.Plotvane1->Repaint();
}
BENCHMARK(BM_ViewerPaint_Floor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Where the legend goes, as a fit or a resize asks (no paint).
void BM_ViewerPlaceLegend(benchmark::State& state) {
    TOpened v(FileOf(state));
    for (auto _ : state) v.Form.Plotvane1->PlaceLegend();
}
BENCHMARK(BM_ViewerPlaceLegend)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);


// The mouse moving by a pixel at a time over the chart area: each step paints the readout anew.
void BM_ViewerHoverStep(benchmark::State& state) {
    TOpened v(FileOf(state));
    TPlotvane& chart = *v.Form.Plotvane1;
    int x = 200;
    for (auto _ : state) {
        x = x < 600 ? x + 1 : 200;
        chart.Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, x, 200).LParam);
    }
    if (!v.Viewer->ReadoutShown()) state.SkipWithError("no readout");
}
BENCHMARK(BM_ViewerHoverStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
