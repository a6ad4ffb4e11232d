#include "app/viewer_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/viewer_layout.h"

namespace plotvane {

namespace {

// The chart's look as a figure while it lives: the title in place of the viewer's top line (its
// messages and the hint of the help), white in place of the window's colour, and none of what
// the viewer draws over the data (the readout, the help). The look comes back at its end, with
// one paint.
class TFigureLook {
public:
    // `topLine`: the chart is the one under the viewer's top line (the others have none).
    TFigureLook(TCustomPlotvane& chart, const std::string& title, bool topLine = true)
        : FChart(chart), FBatch(chart), FCaption(chart.Caption()), FWindColor(chart.WindColor()),
          FAlignment(chart.CaptionAlignment()), FAnchor(chart.CaptionAnchorHoriz()), FCaptionX(chart.CaptionPosX()),
          FMarginTop(chart.MarginTop()), FDataRendered(std::move(chart.OnDataRendered)) {
        chart.OnDataRendered = nullptr;
        // Without a title the chart starts at its own top margin: no blank row of the top line.
        if (title.empty() && topLine) chart.SetMarginTop(FMarginTop - TViewerLayout::kTopLineRow);
        chart.SetCaption(title);
        // A title stands over the middle of the chart area.
        chart.SetCaptionAlignment(taCenter);
        chart.SetCaptionAnchorHoriz(cahChartCenter);
        chart.SetCaptionPosX(0);
        chart.SetWindColor(clWhite);
    }
    ~TFigureLook() noexcept(false) {
        FChart.OnDataRendered = std::move(FDataRendered);
        FChart.SetCaption(FCaption);
        FChart.SetCaptionAlignment(FAlignment);
        FChart.SetCaptionAnchorHoriz(FAnchor);
        FChart.SetCaptionPosX(FCaptionX);
        FChart.SetWindColor(FWindColor);
        FChart.SetMarginTop(FMarginTop);
    }
    TFigureLook(const TFigureLook&) = delete;
    TFigureLook& operator=(const TFigureLook&) = delete;

private:
    TCustomPlotvane& FChart;
    TPaintBatch FBatch;  // ends after the look is back
    std::string FCaption;
    TColor FWindColor;
    TAlignment FAlignment;
    TCaptionAnchorHoriz FAnchor;
    int FCaptionX;
    int FMarginTop;
    TRenderEvent FDataRendered;
};

}  // namespace

namespace {
// Each chart in its figure's look from k on (the title over the first; the others as they are,
// on white), then the picture; the looks come back in turn, whatever happens.
void SaveLooking(const std::vector<TCustomPlotvane*>& charts, std::size_t k, const std::string& path,
                 const TExportOptions& options, const std::string& title = {}) {
    if (k == charts.size()) {
        TCustomPlotvane::SaveStackedImage(charts, path, options);
        return;
    }
    const TFigureLook look(*charts[k], k == 0 ? title : std::string(), k == 0);
    SaveLooking(charts, k + 1, path, options);
}
}  // namespace

void TViewerFiles::SaveFigure(const std::string& path, const TExportOptions& options) {
    std::vector<TCustomPlotvane*> charts = FPanels ? FPanels() : std::vector<TCustomPlotvane*>{};
    if (charts.empty()) charts = {&FChart};
    SaveLooking(charts, 0, path, options, FTitle);
}

// NAME-k.EXT in the current folder with the first k whose file does not exist, created empty here
// so that no other file of that name is ever written over; write(path) fills it.
std::string TViewerFiles::SaveAs(const std::string& ext, const std::function<void(const std::string&)>& write) {
    const std::string stem = std::filesystem::path(FFileName).stem().string();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) throw Exception("the current folder cannot be found (" + error.message() + ")");
    for (int k = 1; k < 100000; ++k) {
        const std::string path = (folder / (stem + "-" + std::to_string(k) + ext)).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw Exception("cannot create " + path + ": " + std::strerror(errno));
        }
        close(fd);
        try {
            write(path);
        } catch (...) {
            std::filesystem::remove(path, error);
            throw;
        }
        FSay("saved " + path);
        return path;
    }
    throw Exception("no free name " + stem + "-N" + ext + " in the current folder");
}

std::string TViewerFiles::SaveView() {
    return SaveAs(".png", [&](const std::string& path) { SaveFigure(path, {efPng, FForm.Width(), FForm.Height(), 0}); });
}

std::string TViewerFiles::PrintView() {
    return SaveAs(".pdf", [&](const std::string& path) {
        SaveFigure(path, {efPdf, kA4LandscapeWidth, kA4LandscapeHeight, kPrintPpi});
    });
}

void TViewerFiles::SaveOrSay(bool print) {
    try {
        if (print) PrintView();
        else SaveView();
    } catch (const std::exception& e) {
        // The viewer goes on whatever the file system says (a folder deleted, a disk full).
        FSay(std::string("not saved: ") + e.what());
    }
}

}  // namespace plotvane
