#include "chart/model/point_index.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "chart/shapes/markers.h"
#include "chart/model/data_element.h"

namespace plotvane {
namespace {

bool Indexable(const TDataElement& e) {
    return e.Kind == ekLineTo || (e.Kind == ekMarker && e.SubType < kGeometricMarkers);
}

bool Finite(const TDataElement& e) { return std::isfinite(e.X) && std::isfinite(e.Y); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

bool ExtendsRun(const TDataElement& first, const TDataElement& e) {
    if (e.Kind != first.Kind || e.Layer != first.Layer || e.ClassNumber != first.ClassNumber || e.Color != first.Color ||
        e.PenStyle != first.PenStyle || e.LineWidth != first.LineWidth)
        return false;
    if (e.Kind == ekMarker) return e.SubType == first.SubType && e.Param1 == first.Param1;
    return e.FillColor == first.FillColor && !std::isnan(e.X) && !std::isnan(e.Y);
}

namespace {

// The end of the run that begins with list[i].
std::size_t ElementRunEnd(std::span<const TDataElement> list, std::size_t i) {
    const TDataElement& first = list[i];
    std::size_t j = i + 1;
    if (Indexable(first))
        while (j < list.size() && ExtendsRun(first, list[j])) ++j;
    return j;
}

// Where the stretch of the run beginning with list[i] would begin: a line's first point may be a
// gap, which its run does not extend over.
std::size_t StretchBegin(std::span<const TDataElement> list, std::size_t i) {
    const TDataElement& first = list[i];
    return first.Kind == ekLineTo && (std::isnan(first.X) || std::isnan(first.Y)) ? i + 1 : i;
}

bool Indexed(std::size_t begin, std::size_t end) {
    return end - begin >= TPointIndex::kShortest && end <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

void TPointIndex::Build(std::span<const TDataElement> list) {
    // Fresh vectors of the exact size: a cleared or shortened list gives its memory back.
    std::size_t stretches = 0, points = 0, blocks = 0;
    for (std::size_t i = 0; i < list.size();) {
        const std::size_t j = ElementRunEnd(list, i), begin = StretchBegin(list, i);
        if (Indexed(begin, j)) {
            ++stretches;
            points += j - begin;
            blocks += (j - begin + kBlock - 1) / kBlock;
        }
        i = j;
    }
    *this = TPointIndex();
    FStretches.reserve(stretches);
    FBlocks.reserve(blocks);
    FRuns.Y().Reserve(blocks);
    FOffsets.reserve(points);
    Append(list);
}

void TPointIndex::Extend(std::span<const TDataElement> list) {
    // A list that more than doubled costs no more to index afresh, and its vectors keep their
    // exact size.
    if (list.size() - FCovered > FCovered) Build(list);
    else Append(list);
}

namespace {

// Everything of a record but its coordinates, and whether they are gaps: what decides which run
// it belongs to and how the run draws.
bool SameRunShape(const TDataElement& a, const TDataElement& b) {
    return a.Color == b.Color && a.FillColor == b.FillColor && a.FrameShadow == b.FrameShadow &&
           a.FrameHighlight == b.FrameHighlight && a.LineWidth == b.LineWidth && a.Layer == b.Layer &&
           a.Param1 == b.Param1 && a.Param2 == b.Param2 && std::memcmp(a.Text, b.Text, sizeof a.Text) == 0 &&
           a.PenStyle == b.PenStyle && a.ClassNumber == b.ClassNumber && a.Kind == b.Kind && a.Hollow == b.Hollow &&
           a.FrameStyle == b.FrameStyle && a.SubType == b.SubType && std::isnan(a.X) == std::isnan(b.X) &&
           std::isnan(a.Y) == std::isnan(b.Y);
}

}  // namespace

bool TPointIndex::Update(std::span<const TDataElement> list, std::size_t i, const TDataElement& before) {
    if (i >= FCovered) return true;  // not indexed yet
    if (!SameRunShape(before, list[i])) return false;
    // The runs stay as they were: only the block holding the element, if any, changes.
    const auto s = std::upper_bound(FStretches.begin(), FStretches.end(), i,
                                    [](std::size_t v, const TStretch& t) { return v < t.Begin; });
    if (s == FStretches.begin() || i >= s[-1].End) return true;
    const TStretch& t = s[-1];
    const std::size_t n = (i - t.Begin) / kBlock, b = t.Begin + n * kBlock;
    const std::size_t e = std::min<std::size_t>(b + kBlock, t.End);
    TYBounds y;
    FBlocks[t.FirstBlock + n] = MakeBlock(list, b, e, &FOffsets[t.FirstOffset + (b - t.Begin)], y);
    FRuns.Y().Set(t.FirstBlock + n, y);
    FRuns.Y().Rebuild(t.FirstBlock + n, t.FirstBlock + n + 1);
    // Its x moved: whether a run starts at it and after it, again.
    const std::size_t from = std::max<std::size_t>(i, t.Begin + 1), to = std::min<std::size_t>(i + 2, t.End);
    const std::size_t shift = Runs(t).Shift;
    std::size_t starts[2];
    std::size_t count = 0;
    for (std::size_t k = from; k < to; ++k)
        if (StartsRun(list[k - 1].X, list[k].X)) starts[count++] = k + shift;
    FRuns.SetRunStarts(from + shift, to + shift, std::span<const std::size_t>(starts, count));
    return true;
}

void TPointIndex::Append(std::span<const TDataElement> list) {
    // The runs before the last one stay as they are; appended elements may lengthen the last.
    std::size_t i = FTailBegin;
    const std::size_t firstNew = FBlocks.empty() ? 0 : FBlocks.size() - 1;
    if (!FStretches.empty() && FStretches.back().End == FCovered) {
        TStretch& s = FStretches.back();
        std::size_t j = s.End;
        while (j < list.size() && ExtendsRun(list[s.Begin], list[j])) ++j;
        if (j > s.End && j <= std::numeric_limits<std::uint32_t>::max()) {
            // A last block that was not full is made again with its new points.
            const std::size_t whole = (s.End - s.Begin) / kBlock * kBlock;
            if (s.Begin + whole < s.End) {
                FBlocks.pop_back();
                FOffsets.resize(s.FirstOffset + whole);
                FRuns.Y().Resize(FBlocks.size());
            }
            AddBlocks(list, s.Begin + whole, j);
            AddRunStarts(list, s, s.End, j);
            s.End = std::uint32_t(j);
        }
        i = s.End;
    }
    for (; i < list.size();) {
        FTailBegin = i;
        const std::size_t j = ElementRunEnd(list, i), begin = StretchBegin(list, i);
        if (Indexed(begin, j)) {
            FStretches.push_back({std::uint32_t(begin), std::uint32_t(j), std::uint32_t(FOffsets.size()), std::uint32_t(FBlocks.size())});
            AddBlocks(list, begin, j);
            AddRunStarts(list, FStretches.back(), begin + 1, j);
        }
        i = j;
    }
    FRuns.Y().Rebuild(firstNew);
    FCovered = list.size();
}

void TPointIndex::AddBlocks(std::span<const TDataElement> list, std::size_t begin, std::size_t end) {
    for (std::size_t b = begin; b < end; b += kBlock) {
        const std::size_t e = std::min<std::size_t>(b + kBlock, end);
        const std::size_t at = FOffsets.size();
        FOffsets.resize(at + (e - b));
        TYBounds y;
        FBlocks.push_back(MakeBlock(list, b, e, &FOffsets[at], y));
        FRuns.Y().Resize(FBlocks.size());
        FRuns.Y().Set(FBlocks.size() - 1, y);
    }
}

void TPointIndex::AddRunStarts(std::span<const TDataElement> list, const TStretch& s, std::size_t begin,
                               std::size_t end) {
    const std::size_t shift = Runs(s).Shift;
    for (std::size_t k = begin; k < end; ++k)
        if (StartsRun(list[k - 1].X, list[k].X)) FRuns.AddRunStart(k + shift);
}

TPointIndex::TBlock TPointIndex::MakeBlock(std::span<const TDataElement> list, std::size_t b, std::size_t e,
                                           std::array<float, 2>* out, TYBounds& y) {
    TBlock k;
    // The base is the block's first finite point, so that offsets stay small.
    const auto first = list.begin() + std::ptrdiff_t(b), last = list.begin() + std::ptrdiff_t(e);
    const auto base = std::find_if(first, last, Finite);
    if (base != last) {
        k.BaseX = base->X;
        k.BaseY = base->Y;
    }
    double extX = 0, extY = 0;
    for (auto p = first; p != last; ++p) {
        // The bounds serve to draw columns at once: they must cover every point that is not a gap.
        if (!std::isnan(p->Y)) y.Add(p->Y);
        if (!Finite(*p)) continue;
        extX = std::max(extX, std::fabs(p->X - k.BaseX));
        extY = std::max(extY, std::fabs(p->Y - k.BaseY));
    }
    // An extent beyond the double range (offsets of opposite huge values) leaves the block
    // to the records.
    const bool fits = std::isfinite(extX) && std::isfinite(extY);
    // A finite double's exponent fits in 16 bits.
    k.ScaleX = std::int16_t(extX > 0 && fits ? std::ilogb(extX) : 0);
    k.ScaleY = std::int16_t(extY > 0 && fits ? std::ilogb(extY) : 0);
    for (auto p = first; p != last; ++p) {
        // A gap or an infinite value is mapped from its record.
        if (!fits || !Finite(*p)) {
            *out++ = {kNaN, kNaN};
            continue;
        }
        *out++ = {float(std::ldexp(p->X - k.BaseX, -k.ScaleX)), float(std::ldexp(p->Y - k.BaseY, -k.ScaleY))};
    }
    return k;
}

// The fast result a = Base + K' * o, with K' = k * 2^scale and Base = k * base + d (k and d are K
// and D as doubles), differs from the exact path's pixel value e by two terms:
// - the offset's, |K'| * kOffsetError: the offset o is rounded to a float, by at most half a
//   float ulp, 2^-24 for |o| < 2 (2^-150 where it is subnormal), after the double subtraction
//   that made it, 2^-53 of |o|: below 2^-23 together. |o| < 2 whatever the block size; a larger
//   block spans more, and its scale, so K', grows with it.
// - the roundings', 2 * size * kRoundingError: seven roundings of half a double ulp, 2^-53 of
//   their magnitude: K to double (|K v| below |k base| + 2 |K'|), D to double (|d|), the base's
//   product (|k base|) and sum (|Base|), the point's product (2 |K'|) and sum (|a|, below
//   |Base| + 2 |K'|), and the exact path's store as a double (|e|, below |Base| + 2 |K'| + 1 for
//   a result trusted within half a pixel). They sum to 2^-53 (2 |k base| + 8 |K'| + |d| +
//   3 |Base| + 1), within 2^-53 * 4 * size for size = |k base| + 2 |K'| + |d| + |Base| + 1, which
//   leaves room for the exact path's long double roundings (2^-64 each).
// Results closer to a half-integer than kSafety times the sum are not trusted.
TBlockAxis::TBlockAxis(const TAxisMap& m, double base, int scale) {
    if (m.Logarithmic) return;  // a logarithm is not a multiply-add: always the record's way
    const double k = double(m.K), d = double(m.D);
    K = std::ldexp(k, scale);
    Base = k * base + d;
    const double size = std::fabs(k * base) + 2 * std::fabs(K) + std::fabs(d) + std::fabs(Base) + 1;
    Error = std::fabs(K) * kOffsetError + 2 * size * kRoundingError;
    Trust = 0.5 - kSafety * Error;
    if (!std::isfinite(K) || !std::isfinite(Base) || !std::isfinite(Trust)) Trust = -1;
}

}  // namespace plotvane
