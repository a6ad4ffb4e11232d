#pragma once
// What a series holds: its attributes, its points and their index, and what it answers as one of
// a chart's plot items. One object for the chart that owns the series and every chart that shows
// its data.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "chart/model/data_element.h"
#include "chart/model/large_vector.h"
#include "chart/model/run_index.h"
#include "chart/model/series_style.h"
#include "platform/graphics.h"

namespace plotvane {

// Appends v to `to`, written once by memcpy.
inline void AppendTo(TLargeVector<double>& to, std::span<const double> v) {
    if (v.empty()) return;
    const std::size_t old = to.size();
    to.resize(old + v.size());
    std::memcpy(to.data() + old, v.data(), v.size_bytes());
}

// A series' run index (run_index.h) over its columns: a hierarchy of min/max blocks over its y
// values, the positions of its gaps, and where its runs of x in order begin. Along a run the
// points of one pixel column are consecutive: a zoomed-out paint finds them by bisection and
// their extreme rows from a few blocks, so that its cost grows with the columns shown, not with
// the points; an x out of order costs a run more, not a walk of the series. Brought up to date
// lazily, at the cost of the points appended since; about a byte a point besides the gaps and the
// runs' starts. Small blocks keep the points a column's bounds read at its ends few: for a long
// series they lie beyond the cache.
//
// The index covers the series' stored columns, whose first `origin` points retention has dropped
// (they stay until a compaction moves the rest down). Its queries take and give positions among
// the retained points; a block that holds dropped points is read only as a whole, and so never
// for a range of retained points.
class TSeriesIndex {
public:
    static constexpr std::size_t kBlock = 16;  // points of a level-0 block; each level up: 16 times more
    using TBounds = TYBounds;

    // Brings the index up to date with the stored columns (which may only have grown since, or
    // been cleared), of which the points from `origin` on are retained.
    void Update(std::span<const double> x, std::span<const double> y, std::size_t origin);
    // The first n stored points left the columns (a compaction); n is a multiple of kBlock.
    void DropFront(std::size_t n);
    // The retained points covered.
    std::size_t Covered() const { return FCovered - FOrigin; }
    // The runs and gaps of the retained points, as a paint walks them (TRunRange's queries).
    TRunRange Runs() const { return FRuns.Range(FOrigin, FCovered, FOrigin); }
    // The end of the run of x in order that holds point i; Covered() when the run goes to the
    // end. `at` (0 at first) keeps where the last answer was found: asked for positions that
    // never decrease, the answers cost what they pass over.
    std::size_t RunEnd(std::size_t i, std::size_t& at) const { return Runs().RunEnd(i, at); }
    // How many runs of x in order the retained points make.
    std::size_t RunCount() const { return Runs().RunCount(); }
    // The greatest finite x of a point whose y is finite too (the points a fit counts); -inf
    // when there is none. Kept as the points come, so that it costs nothing to ask; a point
    // retention dropped since may still count (with x in order it is never newer).
    double NewestX() const { return FNewestX; }
    // The first gap (a NaN x or y) at or after i, or Covered() when none.
    std::size_t NextGap(std::size_t i) const { return Runs().NextGap(i); }
    // The last gap before i, or kNoGap when none.
    static constexpr std::size_t kNoGap = TRunRange::kNoGap;
    std::size_t PreviousGap(std::size_t i) const { return Runs().PreviousGap(i); }
    bool IsGap(std::size_t i) const { return Runs().IsGap(i); }
    // Fetches into the cache what YBounds reads for a range that ends or starts at i: the points
    // of i's block up to i, and the entries of the lowest levels around it.
    void Prefetch(std::span<const double> y, std::size_t i) const;
    // The least and the greatest y of points [a, b) of the retained y, which hold no gap.
    TBounds YBounds(std::span<const double> y, std::size_t a, std::size_t b) const;
    std::size_t MemoryBytes() const { return FRuns.MemoryBytes(); }

private:
    TRunIndex<kBlock, TLargeVector<TYBounds>> FRuns;
    std::size_t FCovered = 0;  // stored points
    std::size_t FOrigin = 0;   // stored points dropped
    double FLastX = std::numeric_limits<double>::quiet_NaN();  // the last stored point's; NaN: none
    double FNewestX = -std::numeric_limits<double>::infinity();
};

// A series' data. Its points lie in two columns from a start on: retention drops points from the
// front by moving the start, and the dropped ones are moved out in chunks (a compaction) once
// they are a fifth of the retained ones, so that a dropped point costs a few moves, not a move of
// every point after it.
struct TLegendEntry;

// The least and greatest x and y of the points a fit counts; empty when there is none.
struct TSeriesExtent {
    double XLow = std::numeric_limits<double>::infinity(), XHigh = -std::numeric_limits<double>::infinity();
    double YLow = std::numeric_limits<double>::infinity(), YHigh = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(XLow <= XHigh); }
};

struct TSeriesData {
    // Its place among the chart's series, which is their drawing order; its placeholder in the
    // display list names it by this (Param1). Kept by the chart's data.
    std::size_t Slot = 0;
    // The attributes: the series draws by these alone.
    int Layer = 1;
    std::string Name;
    TColor Color = 0;
    TPenStyle PenStyle = psSolid;
    int LineWidth = 1;
    int Marker = -1;
    TSeriesDraw Draw = sdLine;
    std::uint8_t ClassNumber = 0;
    bool Visible = true;
    // Hidden by a click on its legend entry, which stays to show it again.
    bool LegendHidden = false;

    // ---- As a plot item (series_item.cpp) ----
    // Of the points with both coordinates finite, positive where asked.
    TSeriesExtent Extent(bool xPositive, bool yPositive) const;
    // The same of the points with x from xLow to xHigh: a bisection of each run of x in order
    // and the index's bounds, not a walk of the points.
    TSeriesExtent ExtentIn(double xLow, double xHigh, bool yPositive) const;
    // What following scrolls to (TSeriesIndex::NewestX).
    double NewestX() const { return UpdatedIndex().NewestX(); }
    TLegendEntry LegendEntry() const;
    // For the bands of x between ascending edges (band k from edges[k] up to edges[k + 1]), the
    // least and greatest y that its line or markers reach there, into bands[k] (edges.size() - 1
    // of them): the points in the band and the segments that cross its edges. A coarse picture
    // of where the series draws, at the cost of the bands and the runs of x in order, not of the
    // points (a series with very many runs is sampled).
    void BandBounds(std::span<const double> edges, std::span<TSeriesIndex::TBounds> bands) const;
    // The readout's hit: the point whose x is nearest to x (of two as near, the one at or after
    // it), found by bisecting each run of x in order; Count() when no point has a number x.
    std::size_t Nearest(double x) const;
    // What an element read of its placeholder shows: the series as an element (its layer, colour,
    // pen, width, class, marker as SubType with Hollow for none, draw mode as Param2, slot as
    // Param1, name cut to the element's 17 characters). Written at each read; valid while the
    // series lives.
    const TDataElement& AsElement() const;

    // The retained points.
    std::span<const double> X() const { return std::span<const double>(FX).subspan(FStart); }
    std::span<const double> Y() const { return std::span<const double>(FY).subspan(FStart); }
    std::size_t Count() const { return FX.size() - FStart; }

    // Appends x and y (equal sizes, not inside the columns), then drops what retention does not
    // keep; raises EZelvoPlotvaneError, changing nothing, where the memory cannot hold them.
    void Append(std::span<const double> x, std::span<const double> y);
    void Clear();
    // Room for n more points beside the retained ones.
    void Reserve(std::size_t n);
    // 0: every point. The points dropped by a smaller setting go at once; so does their memory.
    std::size_t Retention() const { return FRetention; }
    double RetentionSpan() const { return FRetentionSpan; }
    // Whether any point was dropped.
    bool SetRetention(std::size_t maxPoints, double span);
    // The columns' and the index's bytes.
    std::size_t MemoryBytes() const;

    // Brought up to date by the paint and the queries that use it.
    const TSeriesIndex& UpdatedIndex() const {
        FIndex.Update(FX, FY, FStart);
        return FIndex;
    }

private:
    // How many of the retained points and then of k more (x) retention drops from the front.
    std::size_t DropCount(std::span<const double> x, double newest) const;
    // Drops the points stored before `start` and makes room for k more.
    void DropBefore(std::size_t start, std::size_t k);
    // Drops the points stored before `start` and moves the rest to the front of the columns, with
    // room for k more: in place where they fit, else in new columns (raising, with nothing
    // changed, where the memory cannot hold them). The dropped points of start's block stay, so
    // that the index's blocks keep their points.
    void Compact(std::size_t start, std::size_t k);
    std::size_t Capacity() const { return std::min(FX.capacity(), FY.capacity()); }

    TLargeVector<double> FX, FY;
    std::size_t FStart = 0;  // the first retained point
    std::size_t FRetention = 0;
    double FRetentionSpan = 0;
    // The x of the last point appended whose x is a number; the span is measured from it.
    double FNewestX = std::numeric_limits<double>::quiet_NaN();
    mutable TSeriesIndex FIndex;
    mutable TDataElement FView;  // of AsElement
};

inline bool IsSeriesGap(double x, double y) { return std::isnan(x) || std::isnan(y); }

// Spans of x and y for points must be of one size.
void CheckSpans(std::span<const double> x, std::span<const double> y);

}  // namespace plotvane
