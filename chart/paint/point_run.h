#pragma once
// A run of points on its way to the canvas, whether it comes from a series' columns or from a
// stretch of the display list: where its coordinates are read, where its runs of x in order end,
// and the searches along them that find the points a canvas shows. The element pass's line and
// marker drivers walk every run through these, so that a rule of the walk is written once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "chart/model/pixel_map.h"
#include "chart/model/point_index.h"
#include "chart/model/series_data.h"
#include "scale/axis_settings.h"

namespace plotvane::detail {

// Where the coordinates of point j are read: a series' columns, or the records of the display
// list, as doubles Stride bytes apart.
struct TPointSource {
    const double* X = nullptr;
    const double* Y = nullptr;
    std::size_t Stride = sizeof(double);
    double XAt(std::size_t j) const { return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(X) + j * Stride); }
    double YAt(std::size_t j) const { return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(Y) + j * Stride); }
    bool Columns() const { return Stride == sizeof(double); }
};

// Calls fn(xAt, yAt) with readers of the source's coordinates and returns what it returns: plain
// indexing for columns, which keeps a loop over them as tight as over an array, else the stride.
template <class Fn>
decltype(auto) WithReaders(const TPointSource& s, Fn&& fn) {
    if (s.Columns()) return fn([x = s.X](std::size_t j) { return x[j]; }, [y = s.Y](std::size_t j) { return y[j]; });
    return fn([s](std::size_t j) { return s.XAt(j); }, [s](std::size_t j) { return s.YAt(j); });
}

// The first index in [lo, hi) that passes `beyond`, which holds from some index on; hi when
// none. The search gallops out from lo + guess (0: from lo), then bisects: with the last
// column's count of points as the guess, a time series spaced evenly has its answer there or
// next to it, found in a few reads close together rather than a search across the column's
// points; without one, the next point is most often in the next column.
template <class Beyond>
std::size_t FirstBeyond(std::size_t lo, std::size_t hi, Beyond&& beyond, std::size_t guess = 0) {
    std::size_t p = guess < hi - lo ? lo + guess : lo;
    if (p < hi && beyond(p)) {
        // Down from p, which passes: the answer is in [lo, p].
        for (std::size_t step = 1; p > lo; step *= 2) {
            const std::size_t q = p - std::min(p - lo, step);
            if (!beyond(q)) {
                lo = q + 1;
                break;
            }
            p = q;
        }
        hi = p;
    } else if (p < hi) {
        // Up from p, which does not: the answer is in (p, hi].
        lo = p + 1;
        for (std::size_t step = 1; lo < hi; step *= 2) {
            const std::size_t q = lo + std::min(hi - lo, step) - 1;
            if (beyond(q)) {
                hi = q;
                break;
            }
            lo = q + 1;
        }
    }
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (beyond(mid)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// Along a run of x in order the pixel columns never decrease on an axis that grows to the right
// and never increase on a reversed one: Ahead = Dir * column never decreases either way, so that
// one search serves both directions.
struct TColumnOrder {
    explicit TColumnOrder(const TAxisMap& x) : Dir(x.K < 0 ? -1 : 1) {}
    std::int64_t Ahead(int column) const { return std::int64_t(Dir) * column; }
    // The columns [left, right) as a range [Lo, Hi) of Ahead.
    struct TRange {
        std::int64_t Lo, Hi;
    };
    TRange Range(std::int64_t left, std::int64_t right) const {
        return Dir > 0 ? TRange{left, right} : TRange{1 - right, 1 - left};
    }
    int Dir;
};

// The runs along which the columns go one way: runs of x in order (from the run index of a
// series or of the display list's stretch), and on a logarithmic axis only from the first x above
// the threshold on (the points at or below it stand at the axis's floor column, each a run of its
// own). Asked with positions that never decrease.
class TMonotoneRuns {
public:
    TMonotoneRuns(const TRunRange& range, TPointSource source, const TAxisMap& m)
        : Range(range), Source(source), Logarithmic(m.Logarithmic) {}
    // The end of the run that holds point j.
    std::size_t End(std::size_t j) {
        if (j >= FEnd) FEnd = Range.RunEnd(j, FAt);
        return Logarithmic && !(Source.XAt(j) > double(kLogThreshold)) ? j + 1 : FEnd;
    }

private:
    TRunRange Range;
    TPointSource Source;
    bool Logarithmic;
    std::size_t FEnd = 0, FAt = 0;
};

// A run of points as the element pass's one line driver and one marker driver take it: points
// [Begin, End) of a series' columns, or of the display list's records, with the range of the run
// index that holds them, or without (a run too short for the index, read from its records). What
// the drivers ask of a run goes through here, so that they never ask which it is.
struct TPointRun {
    TPointSource Source;
    std::size_t Begin = 0, End = 0;
    // Its runs of x in order and its gaps; Starts is null without an index.
    TRunRange Index;
    // A series' run: its y bounds (the fold of its columns).
    const TSeriesIndex* Series = nullptr;
    // A display-list run: the stretch whose offsets map its points.
    const TPointIndex* Points = nullptr;
    const TPointIndex::TStretch* Stretch = nullptr;
    // The line already stands at point Begin (a display-list run after its first element, which
    // was drawn as an element); else each stretch between gaps starts a line of its own.
    bool Continues = false;
    // A point with no neighbour shows as a dot of this colour (a series' rule; an element draws as
    // the reference draws it).
    bool LoneDots = false;
    TColor DotColor = 0;

    // Whether an index tells where the runs of x in order end.
    bool Indexed() const { return Index.Starts != nullptr; }
    bool HoldsGaps() const { return Indexed() && Index.HoldsGaps(); }
    // The first gap at or after i, or End.
    std::size_t NextGap(std::size_t i) const { return Indexed() ? std::min(Index.NextGap(i), End) : End; }
    // The last gap before i, or kNoGap.
    std::size_t PreviousGap(std::size_t i) const { return Indexed() ? Index.PreviousGap(i) : TRunRange::kNoGap; }
    // The runs of x in order along it; none without an index.
    std::optional<TMonotoneRuns> Runs(const TAxisMap& x) const {
        if (Indexed()) return TMonotoneRuns(Index, Source, x);
        return std::nullopt;
    }
};

}  // namespace plotvane::detail
