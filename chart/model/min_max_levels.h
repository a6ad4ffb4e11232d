#pragma once
// The least and greatest y over blocks of points, and over groups of kFanOut blocks a level up,
// and so on: the bounds of a range of points then cost the points at its ends that no whole block
// covers and a few entries a level, not a read of every point. A series' index keeps one over its
// y column, the display list's point index one over its stretches' points (whose level 0 is the
// bounds of its blocks). Gaps (NaN) stay out of the bounds.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plotvane {

struct TYBounds {
    double Min = std::numeric_limits<double>::infinity(), Max = -std::numeric_limits<double>::infinity();
    // Never a NaN: gaps stay out of the bounds.
    void Add(double v) {
        Min = v < Min ? v : Min;
        Max = v > Max ? v : Max;
    }
    void Add(const TYBounds& b) {
        Min = b.Min < Min ? b.Min : Min;
        Max = b.Max > Max ? b.Max : Max;
    }
    bool Empty() const { return !(Min <= Max); }
    friend bool operator==(const TYBounds&, const TYBounds&) = default;
};

// The bounds of n > 0 values, none NaN. Inline: a paint asks it at both ends of each column.
inline TYBounds BoundsOf(const double* v, std::size_t n) {
    TYBounds r;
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
        r.Add(TYBounds{std::min(l[0], l[1]), std::max(h[0], h[1])});
    }
#endif
    for (; i < n; ++i) r.Add(v[i]);
    return r;
}

// Positions are the points'; level 0 holds an entry per Block of them, each level above an entry
// per kFanOut entries below. Vector is the entries' storage (a vector of TYBounds).
template <std::size_t Block, class Vector = std::vector<TYBounds>>
class TMinMaxLevels {
public:
    static constexpr std::size_t kBlock = Block, kFanOut = 16;

    std::size_t Blocks() const { return FLevels.empty() ? 0 : FLevels[0].size(); }
    const TYBounds& Bounds(std::size_t block) const { return FLevels[0][block]; }

    // Level 0 made n blocks long; blocks added are empty. The levels above wait for Rebuild.
    void Resize(std::size_t n) {
        if (FLevels.empty()) FLevels.emplace_back();
        Grow(FLevels[0], n);
    }
    // Room for n blocks at level 0, exactly.
    void Reserve(std::size_t n) {
        if (FLevels.empty()) FLevels.emplace_back();
        FLevels[0].reserve(n);
    }
    // Point i (of a block already there) has y.
    void Add(std::size_t i, double y) { FLevels[0][i / Block].Add(y); }
    void Set(std::size_t block, const TYBounds& b) { FLevels[0][block] = b; }

    // The levels above again from level 0's blocks [from, to) on.
    void Rebuild(std::size_t from, std::size_t to = std::numeric_limits<std::size_t>::max()) {
        std::size_t level = 1;
        to = std::min(to, Blocks());
        for (; !FLevels.empty() && FLevels[level - 1].size() > 1; ++level) {
            if (FLevels.size() == level) FLevels.emplace_back();
            const Vector& below = FLevels[level - 1];
            Vector& here = FLevels[level];
            Grow(here, (below.size() + kFanOut - 1) / kFanOut);
            from /= kFanOut;
            to = (to + kFanOut - 1) / kFanOut;
            for (std::size_t k = from; k < std::min(to, here.size()); ++k) {
                TYBounds b;
                const std::size_t end = std::min(below.size(), (k + 1) * kFanOut);
                for (std::size_t j = k * kFanOut; j < end; ++j) b.Add(below[j]);
                here[k] = b;
            }
        }
        // Fewer blocks may need fewer levels; a query must not reach a stale one.
        FLevels.resize(std::min(FLevels.size(), level));
    }

    // The first n blocks go; the levels above are made again from the rest.
    void DropFront(std::size_t n) {
        if (FLevels.empty()) return;
        Vector& l0 = FLevels[0];
        l0.erase(l0.begin(), l0.begin() + std::ptrdiff_t(std::min(n, l0.size())));
        Rebuild(0);
        for (Vector& l : FLevels)
            if (l.capacity() > l.size() + l.size() / 2 + 64) l.shrink_to_fit();
    }

    // The bounds of points [a, b): points(from, to) gives those of the points [from, to) that no
    // whole block covers, at the ends.
    template <class Points>
    TYBounds Range(std::size_t a, std::size_t b, Points&& points) const {
        TYBounds r;
        std::size_t unit = 1, next = Block;
        for (std::size_t level = 0;; ++level) {
            const std::size_t ra = std::min(b, (a + next - 1) / next * next), rb = std::max(ra, b / next * next);
            const bool last = level >= FLevels.size() || ra >= rb;
            auto scan = [&](std::size_t from, std::size_t to) {
                if (unit == 1) {
                    if (from < to) r.Add(points(from, to));
                } else {
                    const Vector& l = FLevels[level - 1];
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
            next *= kFanOut;
        }
    }

    // Fetches into the cache the entries of the two lowest levels that a range ending or starting
    // at point i scans: a group of kFanOut entries each. The levels above are small enough to
    // stay in the cache.
    void Prefetch(std::size_t i) const {
        std::size_t at = i / Block;
        for (std::size_t level = 0; level < std::min<std::size_t>(FLevels.size(), 2); ++level, at /= kFanOut) {
            const Vector& l = FLevels[level];
            const std::size_t first = at / kFanOut * kFanOut, last = std::min(l.size(), first + kFanOut);
            for (std::size_t q = first; q < last; q += 64 / sizeof(TYBounds)) __builtin_prefetch(&l[q]);
        }
    }

    std::size_t MemoryBytes() const {
        std::size_t bytes = 0;
        for (const Vector& l : FLevels) bytes += l.capacity() * sizeof(TYBounds);
        return bytes;
    }

private:
    // Grows by an eighth at a time, so that a stream of appends costs no copy per append.
    static void Grow(Vector& v, std::size_t n) {
        if (n > v.capacity()) v.reserve(n + n / 8);
        v.resize(n);
    }

    std::vector<Vector> FLevels;
};

}  // namespace plotvane
