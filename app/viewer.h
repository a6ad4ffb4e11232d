#pragma once
// The time diagram as a viewer of time series: the series of a CSV file on the chart's layers,
// ranges fitted to them, and the gestures of a viewer.
#include <string>
#include <vector>

#include "chart/plotvane.h"
#include "data/csv.h"
#include "platform/forms.h"

namespace plotvane {

// The gestures, as the window's help line shows them.
inline constexpr const char* kViewerHelp =
    "drag: pan   wheel: zoom   Ctrl+drag: zoom window   Backspace, Alt+Left: back   Alt+Right: forward   Home: fit";

// Line colours of the series in file order; later series take them again from the start.
inline constexpr TColor kSeriesColors[] = {0x00B04000, clMaroon, clGreen, 0x000080FF, clPurple, clTeal, clOlive, clRed};

// The layer of each series: the first on layer 1, the second on layer 2 (the diagram's second
// vertical axis), the rest on layer 1 again.
inline int SeriesLayer(std::size_t series) { return series == 1 ? 2 : 1; }

// Draws the series as lines (a gap breaks a line) and fits the ranges to them.
void ShowSeries(TCustomPlotvane& chart, const TCsvData& data);
// The layers the series of a file go to.
std::vector<int> SeriesLayers(const TCsvData& data);
// Fits the layers: one time span for all, each vertical range to its own data. One history entry.
void FitToData(TCustomPlotvane& chart, const std::vector<int>& layers);
// The viewer on a form showing `chart`: the wheel zooms, the keys step through the history,
// a Ctrl+drag draws a zoom window, and the help line and the file's name are shown.
void MakeViewer(TForm& form, TCustomPlotvane& chart, const std::string& fileName, const std::vector<int>& layers);
// True when the key is one of the viewer's (and it was acted on).
bool ViewerKey(TCustomPlotvane& chart, const std::vector<int>& layers, int key, TShiftState shift);

}  // namespace plotvane
