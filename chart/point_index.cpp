#include "chart/point_index.h"

#include <algorithm>
#include <limits>

#include "chart/markers.h"
#include "chart/plotvane.h"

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

void TPointIndex::Build(std::span<const TDataElement> list) {
    // Fresh vectors: a cleared or shortened list gives its memory back.
    std::vector<TStretch> stretches;
    std::size_t points = 0, blocks = 0;
    for (std::size_t i = 0; i < list.size();) {
        const TDataElement& first = list[i];
        std::size_t j = i + 1;
        // A line's first point may be a gap, which its run does not extend over; a stretch holds
        // the points after it only.
        if (Indexable(first))
            while (j < list.size() && ExtendsRun(first, list[j])) ++j;
        const std::size_t begin = first.Kind == ekLineTo && (std::isnan(first.X) || std::isnan(first.Y)) ? i + 1 : i;
        if (j - begin >= kShortest && j <= std::numeric_limits<std::uint32_t>::max()) {
            stretches.push_back({std::uint32_t(begin), std::uint32_t(j), std::uint32_t(points), std::uint32_t(blocks)});
            points += j - begin;
            blocks += (j - begin + kBlock - 1) / kBlock;
        }
        i = j;
    }
    std::vector<TBlock> blockList;
    std::vector<std::array<float, 2>> offsets;
    blockList.reserve(blocks);
    offsets.reserve(points);
    for (const TStretch& s : stretches) {
        for (std::size_t b = s.Begin; b < s.End; b += kBlock) {
            const std::size_t e = std::min<std::size_t>(b + kBlock, s.End);
            TBlock k;
            // The base is the block's first finite point, so that offsets stay small.
            const auto first = list.begin() + std::ptrdiff_t(b), last = list.begin() + std::ptrdiff_t(e);
            const auto base = std::find_if(first, last, Finite);
            if (base != last) {
                k.BaseX = k.MinX = k.MaxX = base->X;
                k.BaseY = k.MinY = k.MaxY = base->Y;
            }
            double extX = 0, extY = 0;
            bool sweeps = true;
            for (auto p = first; p != last; ++p) {
                sweeps = sweeps && Finite(*p) && (p == first || p[-1].X <= p->X);
                // The bounds serve to draw blocks at once: they must cover every point that is not a gap.
                if (!std::isnan(p->X)) {
                    k.MinX = std::min(k.MinX, p->X);
                    k.MaxX = std::max(k.MaxX, p->X);
                }
                if (!std::isnan(p->Y)) {
                    k.MinY = std::min(k.MinY, p->Y);
                    k.MaxY = std::max(k.MaxY, p->Y);
                }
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
            k.Sweeps = sweeps && fits;
            for (auto p = first; p != last; ++p) {
                // A gap or an infinite value is mapped from its record.
                if (!fits || !Finite(*p)) {
                    offsets.push_back({kNaN, kNaN});
                    continue;
                }
                offsets.push_back({float(std::ldexp(p->X - k.BaseX, -k.ScaleX)), float(std::ldexp(p->Y - k.BaseY, -k.ScaleY))});
            }
            blockList.push_back(k);
        }
    }
    Stretches = std::move(stretches);
    Blocks = std::move(blockList);
    Offsets = std::move(offsets);
}

// The fast result a = Base + K' * offset, K' = K * 2^scale, differs from the exact pixel (extended
// precision, then stored as a double) by the float offset's rounding, at most 2^-23 for an offset
// below 2 (2^-149 more where it is subnormal), plus the rounding of K and D to double, of the
// base's product and sum, of the product and sum per point, and of the exact path itself, each at
// most 2^-52 of a magnitude bounded below. Results closer to a half-integer than that sum are not
// trusted.
TBlockAxis::TBlockAxis(const TAxisMap& m, double base, int scale) {
    if (m.Logarithmic) return;  // a logarithm is not a multiply-add: always the record's way
    const double k = double(m.K), d = double(m.D);
    K = std::ldexp(k, scale);
    Base = k * base + d;
    const double size = std::fabs(k * base) + 2 * std::fabs(K) + std::fabs(d) + std::fabs(Base) + 1;
    const double error = std::fabs(K) * 0x1p-22 + 4 * size * 0x1p-52;
    Trust = 0.5 - error;
    if (!std::isfinite(K) || !std::isfinite(Base) || !std::isfinite(Trust)) Trust = -1;
}

}  // namespace plotvane
