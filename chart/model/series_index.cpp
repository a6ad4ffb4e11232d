#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/model/series_data.h"

namespace plotvane {

namespace {

// The index grows by an eighth at a time and gives back what a drop leaves idle, so that with
// retention it stays about as large as its points need.
template <class V>
void Resize(V& v, std::size_t n) {
    if (n > v.capacity()) v.reserve(n + n / 8);
    v.resize(n);
}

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
    if (FLevels.empty()) FLevels.emplace_back();
    TLargeVector<TBounds>& l0 = FLevels[0];
    Resize(l0, (n + kBlock - 1) / kBlock);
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
        l0[i / kBlock].Add(yi);
    }
    const std::size_t from = FCovered / kBlock;
    FCovered = n;
    BuildLevels(from);
}

void TSeriesIndex::BuildLevels(std::size_t from) {
    // Each level above from the entries below that changed: those from the first block touched.
    std::size_t level = 1;
    for (; FLevels[level - 1].size() > 1; ++level) {
        if (FLevels.size() == level) FLevels.emplace_back();
        const TLargeVector<TBounds>& below = FLevels[level - 1];
        TLargeVector<TBounds>& here = FLevels[level];
        Resize(here, (below.size() + kBlock - 1) / kBlock);
        from /= kBlock;
        for (std::size_t k = from; k < here.size(); ++k) {
            TBounds b;
            const std::size_t end = std::min(below.size(), (k + 1) * kBlock);
            for (std::size_t j = k * kBlock; j < end; ++j) b.Add(below[j]);
            here[k] = b;
        }
    }
    // A drop can leave fewer levels; a query must not reach a stale one.
    FLevels.resize(level);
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
    TLargeVector<TBounds>& l0 = FLevels[0];
    l0.erase(l0.begin(), l0.begin() + std::ptrdiff_t(n / kBlock));
    for (std::vector<std::size_t>* v : {&FGaps, &FRunStarts}) {
        v->erase(v->begin(), std::lower_bound(v->begin(), v->end(), n));
        for (std::size_t& p : *v) p -= n;
        Trim(*v);
    }
    FCovered -= n;
    FOrigin -= std::min(FOrigin, n);
    BuildLevels(0);
    for (TLargeVector<TBounds>& l : FLevels) Trim(l);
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
    // The entries of the two lowest levels that a range ending or starting at i scans, on either
    // side of it: a group of kBlock entries, four cache lines. The levels above are small enough
    // to stay in the cache.
    std::size_t at = i + FOrigin;
    for (std::size_t level = 0; level < std::min<std::size_t>(FLevels.size(), 2); ++level) {
        at /= kBlock;
        const TLargeVector<TBounds>& l = FLevels[level];
        const std::size_t first = at / kBlock * kBlock, last = std::min(l.size(), first + kBlock);
        for (std::size_t q = first; q < last; q += 64 / sizeof(TBounds)) __builtin_prefetch(&l[q]);
    }
}

namespace {

// The bounds of n > 0 values, none NaN.
TSeriesIndex::TBounds Bounds(const double* v, std::size_t n) {
    TSeriesIndex::TBounds r;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 4) {
        __m128d lo = _mm_loadu_pd(v), hi = lo, lo2 = lo, hi2 = lo;
        for (; i + 4 <= n; i += 4) {
            const __m128d a = _mm_loadu_pd(v + i), b = _mm_loadu_pd(v + i + 2);
            lo = _mm_min_pd(lo, a);
            hi = _mm_max_pd(hi, a);
            lo2 = _mm_min_pd(lo2, b);
            hi2 = _mm_max_pd(hi2, b);
        }
        alignas(16) double l[2], h[2];
        _mm_store_pd(l, _mm_min_pd(lo, lo2));
        _mm_store_pd(h, _mm_max_pd(hi, hi2));
        r.Add(TSeriesIndex::TBounds{std::min(l[0], l[1]), std::max(h[0], h[1])});
    }
#endif
    for (; i < n; ++i) r.Add(v[i]);
    return r;
}

}  // namespace

TSeriesIndex::TBounds TSeriesIndex::YBounds(std::span<const double> y, std::size_t a, std::size_t b) const {
    TBounds r;
    // Blocks are of stored positions; y holds the retained points.
    a += FOrigin;
    b += FOrigin;
    // The points at the ends that no whole block covers, then the blocks of each level up.
    std::size_t unit = 1;
    for (std::size_t level = 0;; ++level) {
        const std::size_t next = unit * kBlock;
        const std::size_t ra = std::min(b, (a + next - 1) / next * next), rb = std::max(ra, b / next * next);
        const bool last = level >= FLevels.size() || ra >= rb;
        auto scan = [&](std::size_t from, std::size_t to) {
            if (unit == 1) {
                if (from < to) r.Add(Bounds(&y[from - FOrigin], to - from));
            } else {
                const TLargeVector<TBounds>& l = FLevels[level - 1];
                for (std::size_t k = from / unit; k < to / unit; ++k) r.Add(l[k]);
            }
        };
        if (last) {
            scan(a, b);
            return r;
        }
        scan(a, ra);
        scan(rb, b);
        a = ra;
        b = rb;
        unit = next;
    }
}

std::size_t TSeriesIndex::MemoryBytes() const {
    std::size_t bytes = (FGaps.capacity() + FRunStarts.capacity()) * sizeof(std::size_t);
    for (const auto& l : FLevels) bytes += l.capacity() * sizeof(TBounds);
    return bytes;
}

}  // namespace plotvane
