#pragma once
// A compact index over the long point runs of a display list: the stretches of line points and
// shape markers that the element pass draws as one run, each a range of one run index
// (run_index.h: where the runs of x in order begin, the y bounds of each block and of groups of
// them), and, since a record is far larger than its coordinates, those as float offsets from a
// base per block. A paint then reads 8 bytes per point where the record is 88 (the points it
// maps one by one, a line's rows at the ends of its pixel columns), takes the rows of a column's
// whole blocks from their bounds, and finds a run's end without reading its points. A line's stretch holds no gap (a gap ends its run) and a scatter's gaps are its NaN
// offsets, so the run index keeps none. Rebuilt after a change of the list, extended after
// appends; about 8 bytes per indexed point, so that a long line stays within a tenth of its size
// (and 8 more for each x out of order).
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/model/pixel_map.h"
#include "chart/model/run_index.h"

namespace plotvane {

struct TDataElement;

// Whether e, following the line point or shape marker `first`, is drawn in first's run: the
// same kind, layer, class and pen; line points also the same fill colour and no gap; markers the
// same shape and size.
bool ExtendsRun(const TDataElement& first, const TDataElement& e);

class TPointIndex {
public:
    static constexpr std::uint32_t kBlock = 128;
    // Shorter runs are drawn from the records: the index would not pay for itself.
    static constexpr std::uint32_t kShortest = 32;

    // Elements [Begin, End) are one run by ExtendsRun. Their offsets start at Offsets[FirstOffset],
    // their blocks at Blocks[FirstBlock]; element j stands at slot FirstBlock * kBlock + j - Begin
    // of the run index.
    struct TStretch {
        std::uint32_t Begin = 0, End = 0;
        std::uint32_t FirstOffset = 0, FirstBlock = 0;
    };
    // kBlock consecutive points of a stretch (the last block may hold fewer). A point's offsets
    // are (X - BaseX) * 2^-ScaleX and (Y - BaseY) * 2^-ScaleY, at most 2 in size: a float keeps
    // them to 2^-24 of the block's extent, however large or small its values. The bounds of y
    // of the points that are not gaps: YBounds.
    struct TBlock {
        double BaseX = 0, BaseY = 0;
        std::int16_t ScaleX = 0, ScaleY = 0;
    };

    const std::vector<TStretch>& Stretches() const { return FStretches; }
    const std::vector<TBlock>& Blocks() const { return FBlocks; }
    const std::vector<std::array<float, 2>>& Offsets() const { return FOffsets; }
    // The least and greatest y of block k's points that are not gaps; the levels above bound
    // groups of blocks. Point p of block k stands at slot k * kBlock + p there.
    const TMinMaxLevels<kBlock>& YLevels() const { return FRuns.Y(); }
    const TYBounds& YBounds(std::size_t k) const { return FRuns.Y().Bounds(k); }
    // Ascending slots, inside a stretch after its first element, where a run of x in order begins
    // (run_starts.h).
    const std::vector<std::size_t>& RunStarts() const { return FRuns.RunStarts(); }
    // Stretch s as a range of the run index, its points named by their place in the list.
    TRunRange Runs(const TStretch& s) const {
        const std::size_t first = std::size_t(s.FirstBlock) * kBlock;
        return FRuns.Range(first, first + (s.End - s.Begin), first - s.Begin);
    }
    // The end of the run of x in order in stretch s that holds element j; `at` as NextRunStart's.
    std::size_t RunEnd(const TStretch& s, std::size_t j, std::size_t& at) const { return Runs(s).RunEnd(j, at); }
    // The list's length when the index was last brought up to date.
    std::size_t Covered() const { return FCovered; }

    // The index of the whole list.
    void Build(std::span<const TDataElement> list);
    // Brings the index up to date with a list that has only grown at its end since: the same
    // index as Build's, at the cost of the new elements and the last block before them.
    void Extend(std::span<const TDataElement> list);
    // After element i changed from `before`: the same index as Build's, at the cost of one block,
    // when the change leaves every run as it was; false (and nothing changed) when it does not.
    bool Update(std::span<const TDataElement> list, std::size_t i, const TDataElement& before);

private:
    void Append(std::span<const TDataElement> list);
    void AddBlocks(std::span<const TDataElement> list, std::size_t begin, std::size_t end);
    // The run starts among elements [begin, end) of stretch s, which holds element begin - 1.
    void AddRunStarts(std::span<const TDataElement> list, const TStretch& s, std::size_t begin, std::size_t end);
    // The block of points [b, e), their offsets written to out.
    static TBlock MakeBlock(std::span<const TDataElement> list, std::size_t b, std::size_t e, std::array<float, 2>* out,
                            TYBounds& y);

    std::vector<TStretch> FStretches;
    std::vector<TBlock> FBlocks;
    std::vector<std::array<float, 2>> FOffsets;
    TRunIndex<kBlock> FRuns;
    // The list's length when the index was last brought up to date, and where its last run began.
    std::size_t FCovered = 0, FTailBegin = 0;
};

// The least and the greatest y offset of n > 0 points with offsets; false when one of them has
// none (NaN: a point mapped from its record).
inline bool YOffsetBounds(const std::array<float, 2>* offsets, std::size_t n, float& lo, float& hi) {
    const float* f = offsets[0].data();
    std::size_t i = 0;
    bool none = false;
#if defined(__SSE2__)
    // Two points at a time; lanes 1 and 3 hold their y. A NaN is noted apart: min and max may
    // drop it.
    __m128 a = _mm_set1_ps(f[1]), b = a, nan = _mm_setzero_ps();
    for (; i + 2 <= n; i += 2) {
        const __m128 v = _mm_loadu_ps(f + 2 * i);
        a = _mm_min_ps(a, v);
        b = _mm_max_ps(b, v);
        nan = _mm_or_ps(nan, _mm_cmpunord_ps(v, v));
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, a);
    _mm_store_ps(h, b);
    lo = std::min(l[1], l[3]);
    hi = std::max(h[1], h[3]);
    none = (_mm_movemask_ps(nan) & 0xA) != 0;
#else
    lo = hi = f[1];
#endif
    for (; i < n; ++i) {
        none = none || std::isnan(f[2 * i + 1]);
        lo = std::min(lo, f[2 * i + 1]);
        hi = std::max(hi, f[2 * i + 1]);
    }
    return !none;
}

// One axis of a block's offsets mapped to pixels: exactly the pixel of TAxisMap::Clamped, or
// nothing when the float offset leaves the result too close to a rounding boundary to be sure
// (then the caller maps the record's value).
struct TBlockAxis {
    // The terms of the bound on a result's error, and the factor it is trusted by (point_index.cpp
    // derives them).
    static constexpr double kOffsetError = 0x1p-23, kRoundingError = 0x1p-52, kSafety = 2;
    TBlockAxis(const TAxisMap& m, double base, int scale);
    // The pixel of an offset, or false when it is not to be trusted.
    bool Pixel(float offset, int& px) const {
        const double a = std::min(std::max(Base + K * offset, -kPixelLimit - 1.0), kPixelLimit + 1.0);
        const double r = (a + 0x1.8p52) - 0x1.8p52;
        if (!(std::fabs(a - r) < Trust)) return false;
        px = int(std::min(std::max(r, -double(kPixelLimit)), double(kPixelLimit)));
        return true;
    }
    double K = 0, Base = 0;
    double Error = 0;   // how far a result may lie from the exact pixel value
    double Trust = -1;  // results closer than this to an integer are exact
};

// Both axes of a block, mapped together.
class TBlockMap {
public:
    TBlockMap(const TLayerMap& m, const TPointIndex::TBlock& b)
        : FX(m.X, b.BaseX, b.ScaleX), FY(m.Y, b.BaseY, b.ScaleY) {}
    bool Pixel(const std::array<float, 2>& offset, int& x, int& y) const {
#if defined(__SSE2__)
        const __m128d o = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(offset.data()))));
        // The limit first, NaN kept as NaN (the operand order of max and min matters for it).
        const __m128d a = _mm_min_pd(_mm_set1_pd(kPixelLimit + 1.0),
                                     _mm_max_pd(_mm_set1_pd(-kPixelLimit - 1.0), _mm_add_pd(_mm_mul_pd(FK, o), FBase)));
        // Adding and taking away 1.5 * 2^52 rounds half to even, as lrint does.
        const __m128d magic = _mm_set1_pd(0x1.8p52);
        const __m128d r = _mm_sub_pd(_mm_add_pd(a, magic), magic);
        const __m128d distance = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(a, r));
        if (_mm_movemask_pd(_mm_cmplt_pd(distance, FTrust)) != 3) return false;  // NaN fails too
        const __m128d limit = _mm_set1_pd(kPixelLimit);
        const __m128i p = _mm_cvttpd_epi32(_mm_min_pd(limit, _mm_max_pd(_mm_sub_pd(_mm_setzero_pd(), limit), r)));
        x = _mm_cvtsi128_si32(p);
        y = _mm_cvtsi128_si32(_mm_shuffle_epi32(p, 1));
        return true;
#else
        return FX.Pixel(offset[0], x) && FY.Pixel(offset[1], y);
#endif
    }
    // The y axis alone; false for a logarithmic axis.
    bool PixelY(float offset, int& y) const { return FY.Pixel(offset, y); }

private:
    TBlockAxis FX, FY;
#if defined(__SSE2__)
    const __m128d FK = _mm_set_pd(FY.K, FX.K), FBase = _mm_set_pd(FY.Base, FX.Base), FTrust = _mm_set_pd(FY.Trust, FX.Trust);
#endif
};

}  // namespace plotvane
