#pragma once
// The time diagram as a viewer of time series: each column of a CSV file a series, on a left
// and a right axis, with a legend, a grid at the ticks, a value readout under the mouse, a window
// that can be resized, and the view saved as a picture.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/live_input.h"
#include "chart/plotvane.h"
#include "data/csv.h"
#include "platform/descriptor_watch.h"
#include "platform/forms.h"
#include "platform/timer.h"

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
    "Ctrl+S: save the view as a PNG",
    "Ctrl+P: save the chart as an A4 PDF",
    "F1, ?: this help (Esc closes it)",
};

// What the command line asks of the viewer besides the file.
struct TViewerOptions {
    std::string Time;                  // the time column's format; empty: detected
    std::vector<std::string> Columns;  // the columns shown, in this order; empty: all
    std::string Right;                 // the column on the right axis; empty: chosen by magnitude
    bool LogLeft = false, LogRight = false;
    bool Follow = false;  // the file is read on as it grows; "-" as the file is standard input, followed
};

// A command line the viewer cannot take; the message says why.
class EViewerUsage : public Exception { using Exception::Exception; };

// Takes the viewer's options out of args (from the program's first argument on) and returns the
// rest, the file names; raises EViewerUsage for an option it does not know or one without value.
std::vector<std::string> TakeViewerOptions(const std::vector<std::string>& args, TViewerOptions& options);
// The options' part of a usage text.
extern const char* const kViewerOptionsUsage;
// The usage line of --follow, an option of the window alone.
extern const char* const kViewerFollowUsage;

// The side of each shown column: the data columns in the order shown, each with its axis.
struct TViewerColumn {
    std::size_t Column = 0;  // index into TCsvData::Series
    bool Right = false;
};
// The columns shown and their axes: the chosen ones (or all), and on the right the one asked for,
// else the columns whose magnitude is far from the first's. Raises EViewerUsage for a name the
// file does not have.
std::vector<TViewerColumn> ChooseColumns(const TCsvData& data, const TViewerOptions& options);

// The viewer on a form showing `chart`. It holds the form's and the chart's events while it
// lives; the form and the chart must outlive it.
class TViewer {
public:
    TViewer(TForm& form, TCustomPlotvane& chart, const TCsvData& data, const std::string& fileName,
            const TViewerOptions& options = {});
    ~TViewer();
    TViewer(const TViewer&) = delete;
    TViewer& operator=(const TViewer&) = delete;

    // One time span for all series, each axis fitted to its own; one history entry. Places the
    // legend in the corner the data crosses least.
    void Fit();
    // True when the key is one of the viewer's (and it was acted on).
    bool Key(int key, TShiftState shift);
    // Writes the window's picture to NAME-k.png in the current folder (k the first number whose
    // file does not exist), says where in the top line, and returns its path.
    std::string SaveView();
    // The chart as a PDF page of A4 landscape (raster parts at 300 ppi) to NAME-k.pdf, likewise.
    std::string PrintView();
    static constexpr int kPrintPpi = 300, kA4LandscapeWidth = 3508, kA4LandscapeHeight = 2480;
    // The chart fills the form, margins kept; the form's OnResize calls it.
    void FollowForm();
    // Rows that keep coming: read on each tick of the viewer's timer, their columns appended to
    // the series. The input's first rows must have been shown already (the constructor's data).
    void Follow(std::unique_ptr<TLiveInput> input);
    // One tick: reads what has come and shows it; false when nothing came.
    bool PollInput();

    // The text of the top line: what was read, then the last message.
    const std::string& TopLine() const { return FTopLine; }
    void SetMessage(const std::string& message);
    // Notes on standard error's line, for the program to print: the time format chosen, and
    // values left out of a logarithmic axis.
    const std::vector<std::string>& Notes() const { return FNotes; }

    // The readout: shown while the mouse hovers over the chart area with no button down.
    bool ReadoutShown() const { return FHover; }
    // Its lines as shown: the time, then "name: value" for each visible series.
    std::vector<std::string> ReadoutLines() const;
    bool HelpShown() const { return FHelp; }
    int RightLayer() const { return FRightLayer; }
    const std::vector<TSeries*>& Series() const { return FSeries; }

private:
    void ShowColumns(const TCsvData& data, const std::vector<TViewerColumn>& columns, const TViewerOptions& options);
    // Appends the rows' columns to the series; the count of values left out of a log axis per side.
    void AppendRows(const TCsvData& rows, std::size_t leftOut[2]);
    void Hover(bool inside, TShiftState shift, int x, int y);
    void HideReadout();
    void DrawOverlays(TCanvas& canvas, int top, int left);
    void DrawReadout(TCanvas& canvas, int top, int left);
    void DrawHelp(TCanvas& canvas, int top, int left);
    void PlaceLegend();
    void FitMargins(bool exact);
    // The axes' captions cut to the room each has in their row, from the whole ones.
    void FitCaptions();
    double HoverTime() const;
    static std::size_t NearestSample(const TSeries& s, double t, bool inOrder);
    // Dots for the lone values of the rows added since the last call, or all again.
    void UpdateDots(bool all);
    void UpdateTopLine();
    // A poll of the followed input, from its tick or its wakeup; the tick slows while nothing comes.
    void InputTick();
    // Watches the input's wakeup descriptor while it has one.
    void WatchInput();
    std::string SaveAs(const std::string& ext, const std::function<void(const std::string&)>& write);
    TRect LegendBox(TCanvas& canvas) const;

    TForm& FForm;
    TCustomPlotvane& FChart;
    std::string FFileName;
    std::vector<TSeries*> FSeries;
    std::vector<TViewerColumn> FColumns;  // of each series
    std::string FCaptions[2];             // the left and right axes' whole captions
    bool FLogLeft = false, FLogRight = false;
    std::unique_ptr<TLiveInput> FInput;
    std::unique_ptr<TTimer> FTimer;
    std::unique_ptr<TDescriptorWatch> FWatch;  // while the input can wake the loop
    std::string FInputProblem;
    bool FInOrder = true;              // the series' times ascend
    std::vector<std::size_t> FDotted;  // of each series: the values looked at for dots
    std::vector<int> FLayers;
    int FRightLayer = 0;  // 0: no right axis
    bool FDateTimes = false;
    std::string FTopLine, FRead, FMessage;
    std::vector<std::string> FNotes;
    bool FHover = false, FHelp = false;
    int FHoverX = 0, FHoverY = 0;
    int FLeftMargin = 0;  // the form's: the least the left axis gets
    int FGapRight = 0, FGapBottom = 0;  // between the chart and the form's right and bottom edges
};

}  // namespace plotvane
