#pragma once
// What a series holds: its attributes, its points and their index. One object for the chart that
// owns the series and every chart that shows its data.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "chart/series.h"

namespace plotvane {

// A hierarchy of min/max blocks over a series' y values, the positions of its gaps, and whether
// its x values never decrease. With sorted x, the points of one pixel column are consecutive:
// a zoomed-out paint finds them by bisection and their extreme rows from a few blocks, so that
// its cost grows with the columns shown, not with the points. Brought up to date lazily, at the
// cost of the points appended since; about a byte a point besides the gaps. Small blocks keep
// the points a column's bounds read at its ends few: for a long series they lie beyond the cache.
class TSeriesIndex {
public:
    static constexpr std::size_t kBlock = 16;  // points of a level-0 block; each level up: kBlock times more
    struct TBounds {
        double Min = std::numeric_limits<double>::infinity(), Max = -std::numeric_limits<double>::infinity();
        // Never a NaN: gaps stay out of the bounds.
        void Add(double v) {
            Min = v < Min ? v : Min;
            Max = v > Max ? v : Max;
        }
        void Add(const TBounds& b) {
            Min = b.Min < Min ? b.Min : Min;
            Max = b.Max > Max ? b.Max : Max;
        }
        bool Empty() const { return !(Min <= Max); }
    };

    // Brings the index up to date with the points (which may only have grown since, or been
    // cleared).
    void Update(std::span<const double> x, std::span<const double> y);
    std::size_t Covered() const { return FCovered; }
    // The non-gap points' x never decrease, and no x is NaN.
    bool Sorted() const { return FSorted; }
    // The greatest finite x of a point whose y is finite too (the points a fit counts); -inf
    // when there is none. Kept as the points come, so that it costs nothing to ask.
    double NewestX() const { return FNewestX; }
    // The first gap (a NaN x or y) at or after i, or Covered() when none.
    std::size_t NextGap(std::size_t i) const;
    bool IsGap(std::size_t i) const;
    // The least and the greatest y of points [a, b), which hold no gap.
    TBounds YBounds(std::span<const double> y, std::size_t a, std::size_t b) const;
    std::size_t MemoryBytes() const;

private:
    std::vector<std::vector<TBounds>> FLevels;
    std::vector<std::size_t> FGaps;  // ascending
    std::size_t FCovered = 0;
    bool FSorted = true;
    double FLastX = -std::numeric_limits<double>::infinity();
    double FNewestX = -std::numeric_limits<double>::infinity();
};

struct TSeriesData {
    int Id = 0;  // the element's Param1
    int Layer = 1;
    std::string Name;
    TColor Color = 0;
    TPenStyle PenStyle = psSolid;
    int LineWidth = 1;
    int Marker = -1;
    TSeriesDraw Draw = sdLine;
    std::uint8_t ClassNumber = 0;
    bool Visible = true;
    std::vector<double> X, Y;
    // Brought up to date by the paint and the queries that use it.
    mutable TSeriesIndex Index;
    const TSeriesIndex& UpdatedIndex() const {
        Index.Update(X, Y);
        return Index;
    }
};

inline bool IsSeriesGap(double x, double y) { return std::isnan(x) || std::isnan(y); }

}  // namespace plotvane
