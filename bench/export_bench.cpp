// Export: the S2 scene (a 100k-point line, bench/scenes.h) saved as PDF and SVG beside the PNG of
// the same scene in the same run, their floor (they may take at most twice it); and a 1M-point
// line as PDF, whose time and file size count. Files go to a temporary folder and are removed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/plotvane_scene.h"

using namespace plotvane;
using plotvane::bench::TScene;

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("plotvane-export-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

TScene& Scene(std::size_t points) {
    static std::unique_ptr<TScene> s;
    static std::size_t shown = 0;
    if (!s) s = std::make_unique<TScene>();
    if (shown != points) {
        s->chart->ClearData();
        const scene::Series d = scene::line(points);
        TSeries& t = s->chart->AddSeries(1, "data");
        t.SetColor(clBlack);
        t.Append(d.x, d.y);
        shown = points;
    }
    return *s;
}

void Export(benchmark::State& state, std::size_t points, const char* ext) {
    TScene& s = Scene(points);
    const std::string path = (Dir() / (std::string("scene") + ext)).string();
    for (auto _ : state) s.chart->SaveImage(path);
    state.counters["bytes"] = double(fs::file_size(path));
}

// The floor: the same scene's paint and PNG.
void BM_ExportS2Png(benchmark::State& state) { Export(state, 100000, ".png"); }
void BM_ExportS2Pdf(benchmark::State& state) { Export(state, 100000, ".pdf"); }
void BM_ExportS2Svg(benchmark::State& state) { Export(state, 100000, ".svg"); }
void BM_Export1MPdf(benchmark::State& state) { Export(state, 1000000, ".pdf"); }
void BM_Export1MSvg(benchmark::State& state) { Export(state, 1000000, ".svg"); }
void BM_PaintS2(benchmark::State& state) {
    TScene& s = Scene(100000);
    for (auto _ : state) s.Render();
}

BENCHMARK(BM_PaintS2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportS2Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportS2Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportS2Svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export1MPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export1MSvg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Dir());
    return 0;
}
