// A series' points: appending, retention, and the compaction that keeps their columns within
// reach of the points retained.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "base/errors.h"
#include "chart/model/reserve.h"
#include "chart/model/series_data.h"

namespace plotvane {

void CheckSpans(std::span<const double> x, std::span<const double> y) {
    if (x.size() != y.size())
        throw EZelvoPlotvaneError("Plotvane: x and y have different sizes (" + std::to_string(x.size()) + " and " +
                                  std::to_string(y.size()) + ")");
}

namespace {

constexpr std::size_t kBlock = TSeriesIndex::kBlock;
// The dropped points are moved out once they are this part of those kept: each dropped point
// costs at most five moves, and the columns hold at most a fifth more than the points kept.
constexpr std::size_t kDeadShare = 5;
constexpr std::size_t kPagePoints = kLargePage / sizeof(double);
static_assert(kPagePoints % kBlock == 0, "a cut by pages keeps the index's blocks whole");

// A point at the front that the span drops: one before the cut, or one without an x, which would
// otherwise hold back every later point.
bool BeforeCut(double x, double cut) { return std::isnan(x) || x < cut; }

// What the columns need with retention: the retained points, those dropped before a compaction,
// and a block.
std::size_t RetainedRoom(std::size_t retained) {
    // A retention beyond any memory is no bound: kept from wrapping.
    retained = std::min(retained, SIZE_MAX / 4);
    return retained + retained / kDeadShare + kBlock;
}

}  // namespace

std::size_t TSeriesData::DropCount(std::span<const double> x, double newest) const {
    const std::size_t retained = Count(), total = retained + x.size();
    std::size_t n = FRetention > 0 && total > FRetention ? total - FRetention : 0;
    if (FRetentionSpan > 0 && !std::isnan(newest)) {
        // By position: the front goes while it lies before the cut. The newest x itself never
        // does, so a point stays.
        const double cut = newest - FRetentionSpan;
        auto at = [&](std::size_t i) { return i < retained ? FX[FStart + i] : x[i - retained]; };
        while (n < total && BeforeCut(at(n), cut)) ++n;
    }
    return n;
}

void TSeriesData::Compact(std::size_t start, std::size_t k) {
    // With nothing kept, nothing is moved; else the dropped points of start's block stay, so that
    // the index's blocks keep their points.
    const bool all = start == FX.size();
    std::size_t shift = all ? start : start / kBlock * kBlock;
    // A long series' columns are mapped whole large pages: its dropped points leave by whole
    // pages, whose moving costs the system their tables, not a move of every point kept. What
    // is left of a page is within the dropped share the columns hold anyway.
    if (!all && FX.size() - start >= kDeadShare * kPagePoints) shift = start / kPagePoints * kPagePoints;
    const std::size_t size = FX.size() - shift;
    // The columns keep their place: growing moves their pages, not their points (the room comes
    // first, where it may fail with nothing changed), and the points kept move down within them.
    std::size_t capacity = 0;  // set where the room is made: the kept points' afterwards
    ReserveRoom(k, size, Capacity(), 2 * sizeof(double), std::min(FX.max_size(), FY.max_size()), "points",
                [&](std::size_t c) {
                    // Growing, a count retention makes the storage what its steady state needs
                    // once the points reach it, and never more.
                    if (FRetention > 0) {
                        const std::size_t steady = RetainedRoom(FRetention);
                        c = size + k >= FRetention ? std::max(size + k, steady) : std::min(c, steady);
                    }
                    FX.reserve(shift + c);
                    FY.reserve(shift + c);
                    capacity = c;
                });
    FX.erase(FX.begin(), FX.begin() + std::ptrdiff_t(shift));
    FY.erase(FY.begin(), FY.begin() + std::ptrdiff_t(shift));
    // Storage well beyond what the retained points need (grown before the retention was set or
    // lowered, or for a burst) goes back.
    const std::size_t need = RetainedRoom(FX.size() - (start - shift) + k);
    if (capacity == 0 && (FRetention > 0 || FRetentionSpan > 0) && Capacity() > need + need / 16) capacity = need;
    if (capacity > 0) {
        try {
            FX.ShrinkTo(capacity);
            FY.ShrinkTo(capacity);
        } catch (const std::bad_alloc&) {
        }
    }
    FStart = start - shift;
    if (all) FIndex = TSeriesIndex();
    else FIndex.DropFront(shift);
}

void TSeriesData::DropBefore(std::size_t start, std::size_t k) {
    // The dropped points are moved out once they are a fifth of those that stay, or to make room.
    const std::size_t kept = FX.size() - start;
    if ((start >= kBlock && start >= kept / kDeadShare + k / kDeadShare) || k > Capacity() - FX.size())
        Compact(start, k);
    else FStart = start;
}

void TSeriesData::Append(std::span<const double> x, std::span<const double> y) {
    double newest = FNewestX;
    for (std::size_t i = x.size(); i-- > 0;)
        if (!std::isnan(x[i])) {
            newest = x[i];
            break;
        }
    const std::size_t retained = Count(), drop = DropCount(x, newest);
    // New points the retention drops at once are never stored.
    if (drop > retained) {
        x = x.subspan(drop - retained);
        y = y.subspan(drop - retained);
    }
    DropBefore(FStart + std::min(drop, retained), x.size());
    AppendTo(FX, x);
    AppendTo(FY, y);
    FNewestX = newest;
}

void TSeriesData::Clear() {
    // The memory goes back too.
    TLargeVector<double>().swap(FX);
    TLargeVector<double>().swap(FY);
    FStart = 0;
    FIndex = TSeriesIndex();
    FNewestX = std::numeric_limits<double>::quiet_NaN();
}

void TSeriesData::Reserve(std::size_t n) { DropBefore(FStart, n); }

bool TSeriesData::SetRetention(std::size_t maxPoints, double span) {
    FRetention = maxPoints;
    FRetentionSpan = span;
    const std::size_t drop = DropCount({}, FNewestX);
    if (drop == 0) return false;
    DropBefore(FStart + drop, 0);
    return true;
}

std::size_t TSeriesData::MemoryBytes() const {
    return (FX.capacity() + FY.capacity()) * sizeof(double) + FIndex.MemoryBytes();
}

}  // namespace plotvane
