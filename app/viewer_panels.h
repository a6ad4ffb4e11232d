#pragma once
// Several charts stacked in the viewer's window, one time axis for all: each panel shows its own
// columns on its own value axes with its own legend; the panels pan, zoom and step through the
// history together (a TAxisLink), share their chart area's columns, and only the lowest labels
// the time axis. The border between two panels is dragged to share the height otherwise.
#include <memory>
#include <string>
#include <vector>

#include "app/viewer_columns.h"
#include "app/viewer_layout.h"
#include "app/viewer_readout.h"
#include "chart/linked_axes.h"
#include "chart/plotvane.h"
#include "platform/forms.h"

namespace plotvane {

// One panel's parts.
struct TViewerPane {
    TCustomPlotvane* Chart;
    TViewerLayout* Layout;
    TShownColumns* Columns;
    TViewerReadout* Readout;
};

// The options of panel k (from 0) of `--panel` (all of them when there are none): its columns,
// and of --right, --ylabel and --ylabel2 what concerns it.
TViewerOptions PanelOptions(const TViewerOptions& options, std::size_t k);
// The options with the panels of options.Layout, of the columns `data` has to draw; the names it
// lacks go to `missing`. The options themselves without a layout.
TViewerOptions LaidOut(const TViewerOptions& options, const TCsvData& data, std::vector<std::string>& missing);

class TViewerPanels {
public:
    // Rows between two panels: the border that is dragged.
    static constexpr int kBorder = 6;
    // A panel's chart area is never dragged lower than this.
    static constexpr int kMinPanelHeight = 40;
    // A chart area lower than this labels its value axes at a coarser step.
    static constexpr int kLowPanelRows = 150;

    // Adds a chart below `first` for each panel after the first of options.Panels, set up as
    // `pristine` (the first chart's stream before the viewer touched it), with its columns of
    // `data`. The form and the first pane's parts must outlive it.
    TViewerPanels(TForm& form, const TViewerPane& first, const std::string& pristine, const TCsvData& data,
                  const TViewerOptions& options);
    ~TViewerPanels();
    TViewerPanels(const TViewerPanels&) = delete;
    TViewerPanels& operator=(const TViewerPanels&) = delete;

    // A panel at the bottom with the columns of `data` that `options` choose (none of an empty
    // `data`), and its share of the height; Arrange shows it.
    const TViewerPane& Add(const TCsvData& data, const TViewerOptions& options);
    // Panel k (not the first, the form's chart) leaves, its chart with it; the rest fill its rows.
    void Remove(std::size_t k);
    // Top to bottom, the first included.
    const std::vector<TViewerPane>& Panes() const { return FPanes; }
    TAxisLink& Link() { return FLink; }

    // The panels fill the form below the first one's top, each its share of the height.
    void Arrange();
    // Every panel's chart area spans the same columns: the widest side margins of them all.
    void AlignMargins();

    // The border (k: between panel k and k + 1) at the form's row y, or -1.
    int BorderAt(int y) const;
    // A press on a border starts dragging it, a move with the button moves it, a release ends it.
    void FormMouseDown(int x, int y);
    void FormMouseMove(int y);
    void FormMouseUp();
    // The shares of the height, top to bottom (summing to 1); shares given are scaled to sum to 1
    // (none of them 0 or less), else left as they are.
    const std::vector<double>& Shares() const { return FShares; }
    void SetShares(std::vector<double> shares);

private:
    struct TOwned {
        std::unique_ptr<TPlotvane> Chart;
        std::unique_ptr<TViewerLayout> Layout;
        std::unique_ptr<TShownColumns> Columns;
        std::unique_ptr<TViewerReadout> Readout;
    };
    // The rows panel k takes beyond the narrowest margins; the rows the shares divide.
    int Frame(std::size_t k) const;
    int LeastMargins() const;
    int SharedRows() const;
    TForm& FForm;
    std::string FPristine;  // the chart stream a panel starts from
    std::vector<TOwned> FOwned;  // the panels below the first
    std::vector<TViewerPane> FPanes;
    TAxisLink FLink;
    std::vector<double> FShares;
    int FTop = 0;  // of the first panel
    int FDragged = -1, FDragFrom = 0;
    std::vector<double> FDragShares;
};

}  // namespace plotvane
