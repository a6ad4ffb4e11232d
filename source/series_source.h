#pragma once
// Series whose points live elsewhere (a database) and come per view: for the pixel columns a view
// shows, a source gives the points that draw exactly the pixels all its rows would, the first,
// last, lowest and highest of each column (and the rows just outside, for the edges).
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "chart/model/pixel_map.h"

namespace plotvane {

// What a view needs: the x map of the series' layer (TCustomPlotvane::LayerMap(layer).X), the
// pixel columns [FirstColumn, EndColumn) whose points it draws, a margin beyond the chart area
// included for wide pens, and the y map of each series' layer: a line that ends (at a gap or its
// last row) leaves its last point's pixel out unless a row before drew it, which only the rows'
// pixels tell.
struct TSourceView {
    TAxisMap X;
    int FirstColumn = 0, EndColumn = 0;
    std::vector<TAxisMap> Y;
};

// The values [Low, High] that an axis map puts on one pixel; none (Low > High) where none does.
struct TValueBand {
    double Low = 1, High = 0;
};
TValueBand ValueBand(const TAxisMap& map, int pixel);

struct TSourcePoints {
    std::vector<double> X, Y;  // a NaN y is a gap
    // The view met more gaps than it carries back: between a column's first and last gap the
    // rows are drawn as one stretch, not exactly as all of them would draw.
    bool Approximate = false;
};

// The span of the data, for a fit: x, and y of each series (NaN where a series has no number).
struct TSourceExtent {
    double XMin = 0, XMax = 0;
    std::vector<double> YMin, YMax;
    std::size_t Rows = 0;
};

class TSeriesSource {
public:
    virtual ~TSeriesSource() = default;
    virtual std::vector<std::string> SeriesNames() const = 0;
    // Whether x counts days (dates and times) or plain numbers.
    virtual bool TimeIsDate() const = 0;
    // These may run on a worker thread; `cancel` set from another thread ends them early with an
    // error. Errors are exceptions derived from plotvane::Exception, with a message fit for the
    // top line.
    virtual TSourceExtent Extent(const std::atomic<bool>* cancel = nullptr) = 0;
    // One TSourcePoints per series, in SeriesNames order, x in order.
    virtual std::vector<TSourcePoints> Fetch(const TSourceView& view, const std::atomic<bool>* cancel = nullptr) = 0;
    // The row of a series nearest to x (of two as near, the later), for a readout; none where the
    // series has no number.
    struct TNearest {
        double X, Y;
    };
    virtual std::optional<TNearest> Nearest(std::size_t series, double x, const std::atomic<bool>* cancel = nullptr) = 0;
    // Stops what runs on another thread now (the cancel flag stops the transfer; this also asks
    // the server to stop).
    virtual void Abort() {}
};

// The pixel-column boundaries of a view in a source's own raw time values: Bounds[k] is the
// smallest raw value whose x falls in the k-th column of the view or a later one (in the
// direction of growing raw values), found with the chart's own map, so that a query that only
// compares raw values with them puts each row in exactly the column the chart draws it in.
// Raw values are whole numbers (Integral) or any doubles; ToX maps raw to x, non-decreasing.
struct TColumnBounds {
    std::vector<double> Bounds;  // Columns() + 1 values; +inf where no raw value reaches a column
    // An approximate column of a raw value r: floor((r - Origin) * Scale + Offset), within one
    // column of the exact one, for a query to start from before it compares.
    double Origin = 0, Scale = 0, Offset = 0;
    std::size_t Columns() const { return Bounds.empty() ? 0 : Bounds.size() - 1; }
};
// ToX: raw -> x. Raises EConvertError for a logarithmic x axis (times are linear).
TColumnBounds ColumnBounds(const TSourceView& view, bool integral, double (*toX)(double));

}  // namespace plotvane
