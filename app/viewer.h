#pragma once
// The time diagram as a viewer of time series: each column of a CSV file a series, on a left
// and a right axis, with a legend, a grid at the ticks, a value readout under the mouse, a window
// that can be resized, and the view saved as a picture. TViewer wires its parts: the columns
// shown (viewer_columns.h), the layout (viewer_layout.h), the live input (live_input.h), the
// readout and keys (viewer_readout.h), and the files (viewer_files.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/live_input.h"
#include "app/path_prompt.h"
#include "app/viewer_columns.h"
#include "app/viewer_files.h"
#include "app/viewer_layout.h"
#include "app/viewer_panels.h"
#include "app/viewer_readout.h"
#include "chart/plotvane.h"
#include "data/csv.h"
#include "platform/forms.h"

namespace plotvane {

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
    // Writes the chart as a figure at the window's size to NAME-k.png in the current folder (k the first number whose
    // file does not exist), says where in the top line, and returns its path.
    std::string SaveView() { return FFiles.SaveView(); }
    // The panels, series, axes, colours and the view as NAME.layout beside the data file (over an
    // older one); says where, and returns its path. Raises where it cannot be written.
    std::string SaveLayout();
    // What SaveLayout writes.
    TLayoutFile Layout() const;
    // The chart as a PDF page of A4 landscape (raster parts at 300 ppi) to NAME-k.pdf, likewise.
    std::string PrintView() { return FFiles.PrintView(); }
    // The chart as a figure to `path`, as SaveImage writes it (plotvane-render's output).
    void SaveFigure(const std::string& path, const TExportOptions& options) { FFiles.SaveFigure(path, options); }
    static constexpr int kPrintPpi = TViewerFiles::kPrintPpi, kA4LandscapeWidth = TViewerFiles::kA4LandscapeWidth,
                         kA4LandscapeHeight = TViewerFiles::kA4LandscapeHeight;
    // The chart fills the form, margins kept; the form's OnResize calls it.
    void FollowForm();
    // Rows that keep coming: read on each tick of the viewer's feed, their columns appended to
    // the series. The input's first rows must have been shown already (the constructor's data).
    void Follow(std::unique_ptr<TLiveInput> input);
    // The same for the rows of file k of SetFiles (its columns alone grow; the others stay).
    void Follow(std::unique_ptr<TLiveInput> input, std::size_t k);
    // The data came from several files: their names (a path, or "stdin") and where each one's
    // columns start in it. Ctrl+Delete removes any of them, Follow feeds one, a layout names them.
    void SetFiles(const std::vector<std::string>& files, const std::vector<std::size_t>& first);
    // One tick: reads what has come and shows it within a frame (repaints are paced to the
    // display: at most one a frame); false when nothing came.
    bool PollInput();
    // Whether a paint of rows that came waits for its frame.
    bool FramePending() const { return FFrames.Pending(); }

    // The text of the top line: what was read, then the last message.
    const std::string& TopLine() const { return FLayout.TopLine(); }
    void SetMessage(const std::string& message) { FLayout.SetMessage(message); }
    // Notes on standard error's line, for the program to print: the time format chosen, and
    // values left out of a logarithmic axis.
    const std::vector<std::string>& Notes() const { return FNotes; }

    // The readout: shown while the mouse hovers over the chart area with no button down.
    bool ReadoutShown() const { return FReadout.Shown(); }
    // Its lines as shown: the time, then "name: value" for each visible series.
    std::vector<std::string> ReadoutLines() const { return FReadout.Lines(); }
    bool HelpShown() const { return FReadout.HelpShown(); }
    // The readout, for a host that knows the samples better than the series' points.
    TViewerReadout& Readout() { return FReadout; }
    // The prompt for a file to add (Ctrl+O) and what it holds.
    const TPathPrompt& Prompt() const { return FPrompt; }
    std::vector<std::string> HelpLines() const { return FReadout.HelpLines(); }
    int RightLayer() const { return FColumns.RightLayer(); }
    const std::vector<TSeries*>& Series() const { return FColumns.Series(); }
    // The panels, top to bottom: the form's chart first, then those of further --panel options.
    const std::vector<TViewerPane>& Panes() const { return FPanes; }
    // The panels' layout, the border drags included; null with a single panel.
    TViewerPanels* Panels() { return FPanelSet.get(); }

private:
    TForm& FForm;
    TCustomPlotvane& FChart;
    // The chart's settings before the viewer's parts touched them: further panels start from them.
    std::string FPristine;
    // The options as shown: a layout's panels of the columns the data has, and the names it lacks.
    std::vector<std::string> FMissing;
    TViewerOptions FOpened;
    std::optional<TPaintBatch> FSetUp;  // the parts' set-up is one paint
    TViewerLayout FLayout;
    TShownColumns FColumns;
    TViewerReadout FReadout;
    TViewerFiles FFiles;
    std::unique_ptr<TViewerPanels> FPanelSet;
    std::vector<TViewerPane> FPanes;
    // The pointer over a panel: the readout line at its time in every panel.
    void Hover(TCustomPlotvane& chart, TShiftState shift, int x, int y);
    void HideReadouts();
    TCustomPlotvane* FPointerPanel = nullptr;  // the chart whose chart area the pointer is over
    // A panel's events: keys, the mouse, the readout; the borders' on the form.
    void Wire(const TViewerPane& pane);
    void WireBorders();
    TMouseActMode FPlainAction = maPan;
    // The series at the pointer to the panel below (step 1; a new one below the lowest), above
    // (-1), or out of the window (0); a panel it leaves empty goes, but the first. False, with a
    // message, when there is none.
    bool MoveSeries(int step);
    void FitValues(const TViewerPane& pane);
    // A batch of changes of every panel, each painted once at its end as `end` says.
    std::vector<std::unique_ptr<TPaintBatch>> BatchAll(TBatchEnd end) const;
    TViewerOptions FOptions;  // of a new panel
    std::string FDataFile;
    // Adds the file's columns in a panel of their own below the others (FILE:COLUMN where a name
    // is shown already); removes the series of the file the series at the pointer comes from. False,
    // with a message in the top line, where it cannot.
    bool AddFile(const std::string& path);
    bool RemoveFile();
    TPathPrompt FPrompt;
    // The files of the window, those opened with it first, then those added (a column's Source);
    // a removed one stays in its place, without a name.
    std::vector<std::string> FShownFiles;
    std::vector<std::size_t> FFirstColumns;  // of each file opened with the window, in its data
    // Each file's columns as the file names them (a layout names them as its files give them).
    std::vector<std::vector<std::string>> FFileColumns;
    // Every panel but the first that holds no series goes.
    void DropEmptyPanels();
    // The series' name as the layout's files, read together, would name its column.
    std::string LaidOutName(const TSeries& series, int source) const;
    // A layout's colours, shares, ranges and view, once the panels stand.
    void ApplyLayout(const TLayoutFile& layout);
    // An input followed: the feed that polls it, its file, and what the top line said of it.
    struct TFollowed {
        std::unique_ptr<TLiveFeed> Feed;
        int Source = 0;
        bool ReadWithFrame = false;
        std::string Problem;
    };
    std::vector<std::unique_ptr<TFollowed>> FFollowed;
    // Reads what has come and adds it to the series, without painting; false when nothing came.
    bool ReadInput(TFollowed& followed);
    // The feed's poll: rows that come while a frame waits are read with it, the input unwatched
    // till then, so that a thousand rows a second cost about two reads a frame.
    bool InputReady(TFollowed& followed);
    // Shows what came: the side margins for labels the vertical fit may have widened, one paint.
    void ShowFrame();
    TFramePacer FFrames{[this] { ShowFrame(); }};
    // What the top line says of the rows kept: the --keep options, else their memory past 1 GB.
    void SayKept();
    std::string FKeep;
    double FKeepSpan = 0;  // --keep in the time axis's units
    // The span of a followed fit grows with the rows (Home starts it, the user's time move or End
    // ends it); `coming` is the newest time about to be appended.
    void Grow(double coming);
    bool FGrowing = false;
    double FGrowSpan = 0;  // the span it holds; 0 till it knows
    std::vector<std::string> FNotes;
};

}  // namespace plotvane
