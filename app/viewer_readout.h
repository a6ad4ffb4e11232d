#pragma once
// The viewer's keys and what it draws over the data at the user's request: the readout of each
// series' value under the hovering pointer, and the help with the gestures.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/viewer_columns.h"
#include "chart/plotvane.h"

namespace plotvane {

// The gestures, as the help box shows them.
inline constexpr const char* kViewerHelp[] = {
    "drag: pan",
    "wheel: zoom about the pointer",
    "Ctrl+drag: zoom to a window",
    "Backspace, Alt+Left: back",
    "Alt+Right: forward",
    "Home: fit to the data",
    "End: follow the newest rows (with --follow)",
    "Ctrl+Down, Ctrl+Up: the series at the pointer to the panel below (a new one) or above",
    "Delete: the series at the pointer leaves the window",
    "Ctrl+O: add a file (Tab completes its name) in a panel below",
    "Ctrl+Delete: the file of the series at the pointer leaves (one added)",
    "Ctrl+S: save the view as a PNG",
    "Ctrl+P: save the chart as an A4 PDF",
    "Ctrl+L: save the panels and the view as NAME.layout",
    "F1, ?: this help (Esc closes it)",
};

// What a key asks of the viewer.
enum class TViewerAction {
    None, CloseHelp, Back, Forward, Fit, FollowNewest, Save, Print, Help, SeriesDown, SeriesUp, SeriesRemove, SaveLayout, AddFile, RemoveFile
};
// The key map: with the help shown, Esc and F1 close it; '?' comes as F1.
TViewerAction ViewerKeyAction(int key, TShiftState shift, bool helpShown);

// The readout (a line at the pointer, a ring on each series' sample nearest in time, a box of
// their values) while the pointer hovers over the chart area with no button down, and the help.
class TViewerReadout {
public:
    // The chart and the columns must outlive it.
    TViewerReadout(TCustomPlotvane& chart, const TShownColumns& columns) : FChart(chart), FColumns(columns) {}

    // The pointer moved to (x, y) in the chart's pixels; `inside` the chart area.
    void Hover(bool inside, TShiftState shift, int x, int y);
    void Hide();
    bool Shown() const { return FHover; }
    // The visible series whose value at the pointer's time lies nearest the pointer; null while
    // the readout is hidden or no series has a value.
    const TSeries* Nearest() const;
    // The readout's lines as shown: the time, then "name: value" for each visible series; where
    // the chart area holds fewer lines, those of the values nearest the pointer and "+ N more".
    std::vector<std::string> Lines() const;

    void SetHelpShown(bool shown);
    // What was read, in full: the help box lists it below the gestures.
    void SetNotes(std::vector<std::string> notes) { FNotes = std::move(notes); }
    // The help box's lines as shown.
    std::vector<std::string> HelpLines() const;
    bool HelpShown() const { return FHelp; }

    // Both, over the data; (top, left) is the chart area's corner in the chart's pixels.
    void Draw(TCanvas& c, int top, int left) const;

    // Where set, the sample (time, value) the readout shows of the k-th shown series at time t,
    // when it knows it (a source of the rows asks them of a database); else the series' own
    // point nearest in time.
    std::function<std::optional<std::pair<double, double>>(std::size_t k, double t)> ExactNearest;

private:
    double HoverTime() const;
    // The sample of the k-th shown series the readout shows at t; none for a series without one.
    std::optional<std::pair<double, double>> Sample(std::size_t k, const TSeries& s, double t) const;
    // How many rows the k-th shown series' sample nearest in time t lies from the pointer
    // (infinite without one), and its value (NaN without one).
    double Distance(std::size_t k, const TSeries& s, double t, double& value) const;
    // The lines and their colours, measured in c's font.
    std::vector<std::pair<std::string, TColor>> Rows(TCanvas& c) const;
    void DrawReadout(TCanvas& c, int top, int left) const;
    void DrawHelp(TCanvas& c) const;

    TCustomPlotvane& FChart;
    const TShownColumns& FColumns;
    std::vector<std::string> FNotes;
    bool FHover = false, FHelp = false;
    int FHoverX = 0, FHoverY = 0;
};

}  // namespace plotvane
