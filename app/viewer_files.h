#pragma once
// Saving and printing the viewer's view as a figure: NAME-k.png at the window's size and
// NAME-k.pdf on an A4 page, in the current folder, never over a file that exists; the top line
// says where, or why not. A figure is the charts (the panels stacked) alone on white: its title in place of the top
// line, nothing of the window's colour, the readout or the help.
#include <functional>
#include <string>
#include <vector>

#include "chart/plotvane.h"
#include "platform/forms.h"

namespace plotvane {

class TViewerFiles {
public:
    static constexpr int kPrintPpi = 300, kA4LandscapeWidth = 3508, kA4LandscapeHeight = 2480;

    // `fileName` names the pictures (its stem); `say` shows a message in the top line. The form and
    // the chart must outlive it.
    TViewerFiles(TForm& form, TCustomPlotvane& chart, std::string fileName, std::function<void(const std::string&)> say,
                 std::string title = {})
        : FForm(form), FChart(chart), FFileName(std::move(fileName)), FSay(std::move(say)), FTitle(std::move(title)) {}

    // The chart as a figure to `path` (SaveImage's rules and errors), with the panels below it
    // when there are any; the charts look as before afterwards.
    void SaveFigure(const std::string& path, const TExportOptions& options);
    // The charts of the window top to bottom, the first the one given above: a figure holds them
    // all, stacked.
    void SetPanels(std::function<std::vector<TCustomPlotvane*>()> charts) { FPanels = std::move(charts); }

    // The figure at the window's size to NAME-k.png (k the first number whose file does not exist); says
    // where, and returns its path. Raises where the file cannot be written.
    std::string SaveView();
    // The chart as a PDF page of A4 landscape (raster parts at 300 ppi) to NAME-k.pdf, likewise.
    std::string PrintView();
    // Either, for a key: a failure is said in the top line, and the viewer goes on.
    void SaveOrSay(bool print);

private:
    // NAME-k.EXT with the first free k, created empty at once; write(path) fills it.
    std::string SaveAs(const std::string& ext, const std::function<void(const std::string&)>& write);

    TForm& FForm;
    TCustomPlotvane& FChart;
    std::string FFileName;
    std::function<void(const std::string&)> FSay;
    std::string FTitle;
    std::function<std::vector<TCustomPlotvane*>()> FPanels;
};

}  // namespace plotvane
