#pragma once
// The index of one source of points, as a paint walks them: where their runs of x in order begin
// and where their gaps stand (ascending positions), and the least and greatest y over blocks of
// them (min_max_levels.h). A series' index keeps one over its columns, whose positions are its
// stored points; the display list's point index one over all its stretches, each a range of
// positions that starts at a block (a stretch's points stand at block slots, its last block's
// unused slots are never named). A query names the range it walks, so that one index serves them
// all alike.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "chart/model/min_max_levels.h"
#include "chart/model/run_starts.h"

namespace plotvane {

// A range [First, Last) of an index's positions, whose point j stands at position j + Shift (a
// shift below zero wraps, and unwraps when taken away again).
struct TRunRange {
    const std::vector<std::size_t>* Starts = nullptr;
    const std::vector<std::size_t>* Gaps = nullptr;
    std::size_t Shift = 0, First = 0, Last = 0;

    static constexpr std::size_t kNoGap = std::size_t(-1);

    // The end of the run of x in order that holds point j: the points from j up to it, gaps with
    // an x among them, have x that never decrease and are not NaN (a NaN x is a run of its own).
    // `at` as NextRunStart's.
    std::size_t RunEnd(std::size_t j, std::size_t& at) const {
        at = NextRunStart(*Starts, j + Shift, at);
        return (at < Starts->size() && (*Starts)[at] < Last ? (*Starts)[at] : Last) - Shift;
    }
    // How many runs of x in order the range's points make.
    std::size_t RunCount() const {
        if (First >= Last) return 0;
        const auto from = std::upper_bound(Starts->begin(), Starts->end(), First);
        return 1 + std::size_t(std::lower_bound(from, Starts->end(), Last) - from);
    }
    // The first gap (a NaN x or y) at or after point j, or the range's end.
    std::size_t NextGap(std::size_t j) const {
        const auto it = std::lower_bound(Gaps->begin(), Gaps->end(), j + Shift);
        return (it == Gaps->end() ? Last : std::min(*it, Last)) - Shift;
    }
    // The last gap before point j, or kNoGap.
    std::size_t PreviousGap(std::size_t j) const {
        const auto it = std::lower_bound(Gaps->begin(), Gaps->end(), j + Shift);
        return it == Gaps->begin() || it[-1] < First ? kNoGap : it[-1] - Shift;
    }
    bool IsGap(std::size_t j) const { return std::binary_search(Gaps->begin(), Gaps->end(), j + Shift); }
    // Whether any of its points is a gap.
    bool HoldsGaps() const { return NextGap(First - Shift) != Last - Shift; }
};

// Level 0 of the y bounds holds an entry per Block positions; Vector is their storage.
template <std::size_t Block, class Vector = std::vector<TYBounds>>
class TRunIndex {
public:
    static constexpr std::size_t kBlock = Block;

    TRunRange Range(std::size_t first, std::size_t last, std::size_t shift) const {
        return {&FStarts, &FGaps, shift, first, last};
    }
    // Ascending positions where a run of x in order begins (run_starts.h): never the first
    // position of a range.
    const std::vector<std::size_t>& RunStarts() const { return FStarts; }
    TMinMaxLevels<Block, Vector>& Y() { return FY; }
    const TMinMaxLevels<Block, Vector>& Y() const { return FY; }

    void AddRunStart(std::size_t p) { FStarts.push_back(p); }
    void AddGap(std::size_t p) { FGaps.push_back(p); }
    // The run starts in [from, to) are those of `starts` (ascending, within it).
    void SetRunStarts(std::size_t from, std::size_t to, std::span<const std::size_t> starts) {
        const auto first = std::lower_bound(FStarts.begin(), FStarts.end(), from);
        const auto last = std::lower_bound(first, FStarts.end(), to);
        FStarts.insert(FStarts.erase(first, last), starts.begin(), starts.end());
    }

    // The first n positions go (a multiple of Block, so that the blocks left keep their points):
    // the rest move down by n.
    void DropFront(std::size_t n) {
        FY.DropFront(n / Block);
        for (std::vector<std::size_t>* v : {&FStarts, &FGaps}) {
            v->erase(v->begin(), std::lower_bound(v->begin(), v->end(), n));
            for (std::size_t& p : *v) p -= n;
            // Given back when mostly idle, so that with retention the index stays about as large as
            // its points need.
            if (v->capacity() > v->size() + v->size() / 2 + 64) v->shrink_to_fit();
        }
    }

    std::size_t MemoryBytes() const { return (FStarts.capacity() + FGaps.capacity()) * sizeof(std::size_t) + FY.MemoryBytes(); }

private:
    TMinMaxLevels<Block, Vector> FY;
    std::vector<std::size_t> FStarts, FGaps;
};

}  // namespace plotvane
