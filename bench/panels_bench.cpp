// Panels on one time axis: a pan step of four panels of 1,000,000 points each in the window at its
// design size beside the pan step of the window with one such panel (the floor), and beside one
// panel alone at the height each of the four gets. Each step paints every panel once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/form1.h"
#include "app/several_files.h"
#include "app/viewer.h"
#include "platform/screen.h"
#include "platform/window_system.h"

namespace plotvane {
namespace {

constexpr int kRows = 1'000'000;

const std::string& FourColumns() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("plotvane_panels_bench_" + std::to_string(::getpid()) + ".csv")).string();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("time,a,b,c,d\n", f);
        // One signal (a slow wave with a ripple) in four magnitudes: panels alike but for their axes.
        for (int i = 0; i < kRows; ++i) {
            const double s = std::sin(i * 1e-4) + (i % 977) * 2e-4;
            std::fprintf(f, "%d,%.6f,%.3f,%.8f,%.2f\n", i, 20 + 5 * s, 1000 + 100 * s, 0.5 + 0.03 * s, 1e5 + 1000 * s);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

// The window with the file's columns in the panels `args` ask for.
struct TOpened {
    explicit TOpened(const std::vector<std::string>& args) {
        RegisterTimeDiagram();
        Screen().SetPixelsPerInch(120);
        Form.InitForm();
        TViewerOptions options;
        TakeViewerOptions(args, options);
        const TCsvData data = ReadCsvFile(FourColumns());
        Viewer = std::make_unique<TViewer>(Form, *Form.Plotvane1, data, FourColumns(), options);
        Form.Show();
        WindowSystem().ProcessMessages();
    }
    TForm1 Form{nullptr};
    std::unique_ptr<TViewer> Viewer;
};

// A drag in the top panel, a pixel at a time: each step pans every panel and paints each once.
void PanSteps(benchmark::State& state, TOpened& v) {
    TCustomPlotvane& chart = *v.Form.Plotvane1;
    const TRect area = chart.ChartArea();
    const int y = area.Top + 10;
    int x = area.Left + 200;
    chart.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MouseMessage(0, 0, x, y).LParam);
    chart.Perform(WM_MOUSEMOVE, MK_LBUTTON, MouseMessage(0, 0, x, y).LParam);
    int step = 1;
    // Each panel paints once a step, and nothing else grows with the panels.
    long paints = 0;
    for (const TViewerPane& p : v.Viewer->Panes())
        p.Chart->OnDataRendered = [&paints, old = p.Chart->OnDataRendered](TObject* s, TCanvas* c, int t, int l) {
            ++paints;
            old(s, c, t, l);
        };
    for (auto _ : state) {
        if (x > area.Left + 400 || x < area.Left + 100) step = -step;
        x += step;
        chart.Perform(WM_MOUSEMOVE, MK_LBUTTON, MouseMessage(0, 0, x, y).LParam);
    }
    state.counters["paints"] = double(paints) / double(state.iterations());
    chart.Perform(WM_LBUTTONUP, 0, MouseMessage(0, 0, x, y).LParam);
    for (const TViewerPane& p : v.Viewer->Panes())
        if (p.Chart->XAxisProps(1).RangeLow() != chart.XAxisProps(1).RangeLow()) state.SkipWithError("panels apart");
}

// The window with one panel of 1,000,000 points: what the four are measured against.
void BM_PanStepOnePanel_Floor(benchmark::State& state) {
    TOpened v({"--panel", "a"});
    PanSteps(state, v);
}
BENCHMARK(BM_PanStepOnePanel_Floor)->Unit(benchmark::kMicrosecond);

// One panel alone at the height each of the four gets: the four cost more than four of these,
// as each paint reads its own 16 MB of points where this one reads the same 16 MB again.
void BM_PanStepOnePanelOfTheirHeight(benchmark::State& state) {
    TOpened v({"--panel", "a"});
    TCustomPlotvane& chart = *v.Form.Plotvane1;
    TOpened four({"--panel", "a", "--panel", "b", "--panel", "c", "--panel", "d"});
    chart.SetBounds(chart.Left(), chart.Top(), chart.Width(), four.Viewer->Panes()[1].Chart->Height());
    PanSteps(state, v);
}
BENCHMARK(BM_PanStepOnePanelOfTheirHeight)->Unit(benchmark::kMicrosecond);

void BM_PanStepFourPanels(benchmark::State& state) {
    TOpened v({"--panel", "a", "--panel", "b", "--panel", "c", "--panel", "d"});
    PanSteps(state, v);
}
BENCHMARK(BM_PanStepFourPanels)->Unit(benchmark::kMicrosecond);

// Three files of 1,000,000 rows (one column each) opened to the window's first picture, each in a
// panel of its own: reading them is most of it.
void BM_OpenThreeFilesToFirstPicture(benchmark::State& state) {
    const std::string& file = FourColumns();
    std::vector<std::string> files;
    for (const char* column : {"a", "b", "c"}) {
        files.push_back(file + "." + column + ".csv");
        std::FILE* in = std::fopen(file.c_str(), "rb");
        std::FILE* out = std::fopen(files.back().c_str(), "wb");
        char line[256];
        const int field = column[0] - 'a' + 1;
        while (std::fgets(line, sizeof line, in)) {
            std::string cells[5];
            int k = 0;
            for (const char* c = line; *c && *c != '\n'; ++c) {
                if (*c == ',') ++k;
                else if (k < 5) cells[k] += *c;
            }
            std::fprintf(out, "%s,%s\n", cells[0].c_str(), cells[k < 5 ? std::min(field, k) : field].c_str());
        }
        std::fclose(in);
        std::fclose(out);
    }
    TViewerOptions options;
    TakeViewerOptions({"--panel", "a", "--panel", "b", "--panel", "c"}, options);
    for (auto _ : state) {
        RegisterTimeDiagram();
        Screen().SetPixelsPerInch(120);
        TForm1 form(nullptr);
        form.InitForm();
        const TCsvData data = ReadCsvFiles(files, CsvOptions(options));
        TViewer viewer(form, *form.Plotvane1, data, files[0], options);
        form.Show();
        WindowSystem().ProcessMessages();
        benchmark::DoNotOptimize(form.Plotvane1->ControlBitmap().ScanLine(0));
    }
    for (const std::string& f : files) std::remove(f.c_str());
}
BENCHMARK(BM_OpenThreeFilesToFirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
