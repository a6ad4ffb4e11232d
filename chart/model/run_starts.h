#pragma once
// Where the runs of x in order begin: ascending positions of points whose x is below the one
// before it, or is NaN, or follows a NaN. A series' index and the display list's point index keep
// them as their points come, so that a paint finds where a run ends without reading the points.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace plotvane {

// Whether a point with x `next` after one with x `last` starts a run of its own.
inline bool StartsRun(double last, double next) { return !(last <= next); }

// The first of `starts` above p, or none (starts.size()). `at` (0 at first) keeps where the last
// answer was found: asked for positions that never decrease, the answers cost what they pass
// over, galloping on from there and then bisecting.
template <class T>
std::size_t NextRunStart(const std::vector<T>& starts, std::size_t p, std::size_t& at) {
    const std::size_t n = starts.size();
    std::size_t lo = std::min(at, n), hi = lo;
    for (std::size_t step = 1; hi < n && starts[hi] <= p; step *= 2) {
        lo = hi + 1;
        hi = std::min(n, hi + step);
    }
    at = std::size_t(std::upper_bound(starts.begin() + std::ptrdiff_t(lo), starts.begin() + std::ptrdiff_t(hi), p) -
                     starts.begin());
    return at;
}

}  // namespace plotvane
