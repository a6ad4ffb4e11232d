#pragma once
// The viewer's chart laid out on its form: the top line in a row of its own, side margins that
// hold the vertical axes' labels, the axes' captions cut to their room, the legend where it covers
// no data, and the chart following the form as it is resized.
#include <string>
#include <utility>
#include <vector>

#include "app/viewer_columns.h"
#include "chart/plotvane.h"
#include "platform/forms.h"

namespace plotvane {

class TViewerLayout {
public:
    // The row the top line takes above the axes' captions; a figure without title gives it back.
    static constexpr int kTopLineRow = 16;

    // Gives the chart the viewer's look and a row for the top line above the axes' captions. The
    // form and the chart must outlive it.
    TViewerLayout(TForm& form, TCustomPlotvane& chart);

    // The axes of the shown columns: each caption the names of its columns, the right one mirrored
    // in the left one's row; ticks and grid; the legend, outside on the right for many series.
    void ShowAxes(const TShownColumns& columns);
    // The side margins hold the vertical axes' labels whole (and a legend outside): exactly when
    // `exact` (after a fit), else they only grow.
    void FitMargins(bool exact);
    // The legend goes where it covers no data in the current view (the chart's PlaceLegend),
    // else outside on the right, and the margins follow.
    void PlaceLegend();
    // The chart fills the form, its distances to the form's right and bottom edges kept.
    void FollowForm();
    // The chart spans the form's width (its distances to the sides kept) from row `top`, `height`
    // rows tall: one panel of several.
    void Place(int top, int height);
    // The rows below the chart that the form keeps free.
    int GapBottom() const { return FGapBottom; }
    // A panel above others shows no top line and gives its row back; one above the lowest shows the
    // time axis's ticks without labels or caption and keeps only a narrow margin below.
    void SetTopLineShown(bool shown);
    void SetTimeLabelsShown(bool shown);
    // Side margins set from outside (panels share their chart area's columns), captions fitted.
    void SetSideMargins(int left, int right);

    // The top line: what was read, then the last message, then the hint of the help; shortened
    // from its start to the chart's width, the hint always whole. TopLine() is all of it.
    void SetRead(const std::string& read);
    void SetMessage(const std::string& message);
    // What is kept of the rows, said after what was read.
    void SetKept(const std::string& kept);
    const std::string& TopLine() const { return FTopLine; }

private:
    // The axes' captions cut to the room each has in their row, from the whole ones.
    void FitCaptions();
    void UpdateTopLine();

    TCustomPlotvane& FChart;
    TForm& FForm;
    std::string FCaptions[2];  // the left and right axes' whole captions
    std::vector<std::pair<int, std::string>> FOuterCaptions;  // beyond the right axis: layer, whole caption
    int FRightLayer = 0;
    std::vector<int> FLayers{1};  // of the value axes
    std::string FTopLine, FRead, FMessage, FKept;
    int FLeftMargin = 0;                // the form's: the least the left axis gets
    int FGapRight = 0, FGapBottom = 0;  // between the chart and the form's right and bottom edges
    bool FTopLineShown = true;
    int FMarginBottom = 0;  // the chart's own, while it labels the time axis
    std::string FTimeCaption;
};

// The legend's box in the chart area's pixels in c's font; empty when it is hidden or outside.
TRect LegendBox(TCustomPlotvane& chart, TCanvas& c);

}  // namespace plotvane
