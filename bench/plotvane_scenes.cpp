// plotvane_scenes OUTDIR [SCENE]: the benchmark scenes through the public API, a TPlotvane in a
// headless window with its whole paint timed; prints the shared row format and saves the S2 and S3
// pictures into OUTDIR for the picture check. The data go in as series (the "plotvane" rows and
// pictures) and again as plain elements (the "plotvane-elements" rows). With SCENE (S1, S2, S4,
// S2b or S3) only that scene runs, for a profiler.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/plotvane_scene.h"
#include "bench/scenes.h"
#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/window_system.h"

using namespace plotvane;
using plotvane::bench::TScene;

namespace {

constexpr const char* kPeer = "plotvane";
constexpr const char* kElements = "plotvane-elements";
constexpr const char* kShort[] = {"S1", "S2", "S2b", "S3", "S4"};

// Resident memory of the process in bytes.
long long Resident() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: plotvane_scenes OUTDIR [SCENE]\n");
        return 2;
    }
    const char* dir = argv[1];
    const std::string only = argc == 3 ? argv[2] : "";
    auto runs = [&](scene::Id id) { return only.empty() || only == scene::name(id) || only == kShort[id]; };
    TScene s;
    if (runs(scene::S1)) scene::report(kPeer, scene::S1, scene::bench([&] { s.Render(); }));

    // Each scene twice: its data as one series, then as elements.
    for (const bool series : {true, false}) {
        const char* peer = series ? kPeer : kElements;
        auto add = [&](const scene::Series& d, int marker) {
            if (!series) {
                if (marker < 0) s.chart->AddPolyline(1, d.x, d.y);
                else s.chart->AddMarkers(1, d.x, d.y, marker);
                return;
            }
            TSeries& t = s.chart->AddSeries(1, "data");
            t.SetColor(clBlack);
            if (marker >= 0) {
                t.SetDraw(sdMarkers);
                t.SetMarker(marker);
            }
            t.Append(d.x, d.y);
        };
        if (runs(scene::S2) || runs(scene::S4)) {
            add(scene::line(100000), -1);
            s.Render();
            if (series) s.Save(dir, "S2");
            if (runs(scene::S2)) scene::report(peer, scene::S2, scene::bench([&] { s.Render(); }));
            if (runs(scene::S4))
                scene::report(peer, scene::S4, scene::pan([&](double lo, double hi) { s.SetXRange(lo, hi); }, [&] { s.Render(); }));
            s.chart->ClearData();
            s.SetXRange(scene::X0, scene::X1);
        }

        if (runs(scene::S2b)) {
            const long long before = Resident();
            {
                const scene::Series big = scene::line(1000000);
                add(big, -1);
            }
            s.Render();  // the index of the line is built by the first paint
            const long long grown = Resident() - before;
            scene::report(peer, scene::S2b, scene::bench([&] { s.Render(); }, true));
            s.chart->ClearData();
            std::fprintf(stderr, "%s: a 1M-point line adds %.1f MB resident once painted, %.1f bytes a point\n", peer,
                         grown / 1e6, grown / 1e6);
        }

        if (runs(scene::S3)) {
            add(scene::scatter(100000), 9);
            s.Render();
            if (series) s.Save(dir, "S3");
            scene::report(peer, scene::S3, scene::bench([&] { s.Render(); }));
            s.chart->ClearData();
        }
    }
    return 0;
}
