#include <algorithm>

#include "chart/model/series_data.h"

namespace plotvane {

void TSeriesIndex::Update(std::span<const double> x, std::span<const double> y, std::size_t origin) {
    const std::size_t n = x.size();
    if (n < FCovered) *this = TSeriesIndex();  // cleared: start afresh
    FOrigin = origin;
    if (n == FCovered) return;
    // Level 0 from the new points.
    TMinMaxLevels<kBlock, TLargeVector<TYBounds>>& levels = FRuns.Y();
    levels.Resize((n + kBlock - 1) / kBlock);
    for (std::size_t i = FCovered; i < n; ++i) {
        const double xi = x[i], yi = y[i];
        // A gap's x counts too: a paint's search reads the column of every point of a run. The
        // first point starts no run: FLastX is NaN there, and i is 0.
        if (StartsRun(FLastX, xi) && i > 0) FRuns.AddRunStart(i);
        FLastX = xi;
        if (IsSeriesGap(xi, yi)) {
            FRuns.AddGap(i);
            continue;
        }
        if (xi > FNewestX && std::isfinite(xi) && std::isfinite(yi)) FNewestX = xi;
        levels.Add(i, yi);
    }
    const std::size_t from = FCovered / kBlock;
    FCovered = n;
    levels.Rebuild(from);
}

void TSeriesIndex::DropFront(std::size_t n) {
    if (n == 0) return;
    if (n > FCovered) {
        // The index had not reached the points kept: it is built afresh from them.
        *this = TSeriesIndex();
        return;
    }
    // Whole blocks go, so the blocks left keep their points; the levels above are made again
    // from them, at a sixteenth of the cost of reading the points.
    FRuns.DropFront(n);
    FCovered -= n;
    FOrigin -= std::min(FOrigin, n);
}

void TSeriesIndex::Prefetch(std::span<const double> y, std::size_t i) const {
    const std::size_t block = (i + FOrigin) / kBlock * kBlock;
    for (std::size_t q = std::max(block, FOrigin) - FOrigin; q <= i; q += 8) __builtin_prefetch(&y[q]);
    FRuns.Y().Prefetch(i + FOrigin);
}

TSeriesIndex::TBounds TSeriesIndex::YBounds(std::span<const double> y, std::size_t a, std::size_t b) const {
    // Blocks are of stored positions; y holds the retained points.
    return FRuns.Y().Range(a + FOrigin, b + FOrigin,
                           [&](std::size_t from, std::size_t to) { return BoundsOf(&y[from - FOrigin], to - from); });
}

}  // namespace plotvane
