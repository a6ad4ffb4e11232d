#include <algorithm>

#include "chart/model/series_data.h"

namespace plotvane {

namespace {

// A drop gives back what it leaves idle, so that with retention the index stays about as large
// as its points need.
template <class V>
void Trim(V& v) {
    if (v.capacity() > v.size() + v.size() / 2 + 64) v.shrink_to_fit();
}

}  // namespace

void TSeriesIndex::Update(std::span<const double> x, std::span<const double> y, std::size_t origin) {
    const std::size_t n = x.size();
    if (n < FCovered) *this = TSeriesIndex();  // cleared: start afresh
    FOrigin = origin;
    if (n == FCovered) return;
    // Level 0 from the new points.
    FY.Resize((n + kBlock - 1) / kBlock);
    for (std::size_t i = FCovered; i < n; ++i) {
        const double xi = x[i], yi = y[i];
        // A gap's x counts too: a paint's search reads the column of every point of a run. The
        // first point starts no run: FLastX is NaN there, and i is 0.
        if (StartsRun(FLastX, xi) && i > 0) FRunStarts.push_back(i);
        FLastX = xi;
        if (IsSeriesGap(xi, yi)) {
            FGaps.push_back(i);
            continue;
        }
        if (xi > FNewestX && std::isfinite(xi) && std::isfinite(yi)) FNewestX = xi;
        FY.Add(i, yi);
    }
    const std::size_t from = FCovered / kBlock;
    FCovered = n;
    FY.Rebuild(from);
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
    FY.DropFront(n / kBlock);
    for (std::vector<std::size_t>* v : {&FGaps, &FRunStarts}) {
        v->erase(v->begin(), std::lower_bound(v->begin(), v->end(), n));
        for (std::size_t& p : *v) p -= n;
        Trim(*v);
    }
    FCovered -= n;
    FOrigin -= std::min(FOrigin, n);
}

std::size_t TSeriesIndex::RunCount() const {
    if (Covered() == 0) return 0;
    return 1 + std::size_t(FRunStarts.end() - std::upper_bound(FRunStarts.begin(), FRunStarts.end(), FOrigin));
}

std::size_t TSeriesIndex::NextGap(std::size_t i) const {
    const auto it = std::lower_bound(FGaps.begin(), FGaps.end(), i + FOrigin);
    return (it == FGaps.end() ? FCovered : *it) - FOrigin;
}

std::size_t TSeriesIndex::PreviousGap(std::size_t i) const {
    const auto it = std::lower_bound(FGaps.begin(), FGaps.end(), i + FOrigin);
    return it == FGaps.begin() || *(it - 1) < FOrigin ? kNoGap : *(it - 1) - FOrigin;
}

std::size_t TSeriesIndex::RunEnd(std::size_t i, std::size_t& at) const {
    at = NextRunStart(FRunStarts, i + FOrigin, at);
    return (at == FRunStarts.size() ? FCovered : FRunStarts[at]) - FOrigin;
}

bool TSeriesIndex::IsGap(std::size_t i) const { return std::binary_search(FGaps.begin(), FGaps.end(), i + FOrigin); }

void TSeriesIndex::Prefetch(std::span<const double> y, std::size_t i) const {
    const std::size_t block = (i + FOrigin) / kBlock * kBlock;
    for (std::size_t q = std::max(block, FOrigin) - FOrigin; q <= i; q += 8) __builtin_prefetch(&y[q]);
    FY.Prefetch(i + FOrigin);
}

TSeriesIndex::TBounds TSeriesIndex::YBounds(std::span<const double> y, std::size_t a, std::size_t b) const {
    // Blocks are of stored positions; y holds the retained points.
    return FY.Range(a + FOrigin, b + FOrigin,
                    [&](std::size_t from, std::size_t to) { return BoundsOf(&y[from - FOrigin], to - from); });
}

std::size_t TSeriesIndex::MemoryBytes() const {
    return (FGaps.capacity() + FRunStarts.capacity()) * sizeof(std::size_t) + FY.MemoryBytes();
}

}  // namespace plotvane
