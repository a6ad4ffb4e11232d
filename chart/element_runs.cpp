// The long runs of the element pass: a polyline or a scatter is one element per point, and its
// points go from the chart's index straight to the batch or the canvas.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "chart/element_pass.h"
#include "chart/markers.h"
#include "platform/pixel_mask.h"

namespace plotvane::detail {
namespace {

// Marker runs from this length on go through the canvas mask.
constexpr std::size_t kMaskedRun = 256;

}  // namespace

// A long polyline or scatter is one element per point: after the first, the checks that cannot
// change along the run are made once and each point goes straight to the batch or the canvas.
std::size_t TElementPass::DrawRun(std::span<const TDataElement> list, std::size_t i) {
    const TDataElement& first = list[i];
    const TPointIndex::TStretch* s = StretchAt(i++);
    Draw(first);
    if (first.Kind != ekLineTo && first.Kind != ekMarker) return i;
    if (!IsLayer(first.Layer) || !Chart.ClassDrawFlag(first.ClassNumber) || !Chart.LayerDrawFlag(first.Layer))
        return s ? s->End : i;  // the rest of a hidden run draws nothing either
    // A character marker sets its font only when its point is drawn; shapes are simpler.
    if (first.Kind == ekMarker && first.SubType >= kGeometricMarkers) return i;
    if (first.Kind == ekLineTo && Batch.Lifted) return i;
    std::size_t end = s ? s->End : i;
    if (!s)
        while (end < list.size() && ExtendsRun(first, list[end])) ++end;
    const TLayerMap& m = Maps[std::size_t(first.Layer)];
    if (first.Kind == ekMarker) Markers(list, i, end, m, s);
    else if (C.SolidCopyPen()) SolidLine(list, i, end, m, s);
    else
        for (; i < end; ++i) Append(ToCanvas(m, list[i].X, list[i].Y));
    return end;
}

const TPointIndex::TStretch* TElementPass::StretchAt(std::size_t i) {
    const auto& all = Index.Stretches;
    while (Cursor < all.size() && all[Cursor].End <= i) ++Cursor;
    return Cursor < all.size() && all[Cursor].Begin <= i ? &all[Cursor] : nullptr;
}

template <class Block>
void TElementPass::ForBlocks(const TPointIndex::TStretch& s, std::size_t i, std::size_t end, Block&& block) const {
    while (i < end) {
        const std::size_t n = (i - s.Begin) / TPointIndex::kBlock;
        const std::size_t blockEnd = std::min<std::size_t>(s.Begin + (n + 1) * TPointIndex::kBlock, end);
        // Offsets of the block's points from i on.
        const std::array<float, 2>* offsets = &Index.Offsets[s.FirstOffset + (i - s.Begin)];
        block(Index.Blocks[s.FirstBlock + n], i, blockEnd, offsets);
        i = blockEnd;
    }
}

// What Marker() set for the run's first element holds for the rest: only the shapes are drawn.
void TElementPass::Markers(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                           const TPointIndex::TStretch* s) {
    const std::uint8_t type = list[i - 1].SubType;
    auto fromRecord = [&](const TDataElement& e) {
        if (!Finite2(e.X, e.Y)) return;
        const TPoint q = ToCanvas(m, e.X, e.Y);
        DrawMarker(C, type, q.X, q.Y);
    };
    if (!s) {
        for (; i < end; ++i) fromRecord(list[i]);
        return;
    }
    // The usual case: every marker of the run sets the same pixels around its point, in one
    // colour.
    TMarkerStamp stamp;
    if (MakeMarkerStamp(C, type, stamp)) {
        Stamps(list, i, end, m, *s, stamp, fromRecord);
        // What DrawMarker leaves behind, done once: the brush, and the pen where the last marker
        // drawn leaves it.
        if (C.Brush().Style() != stamp.BrushAfter) C.Brush().SetStyle(stamp.BrushAfter);
        if (stamp.MovesPen) {
            for (std::size_t j = end; j > i; --j) {
                const TDataElement& e = list[j - 1];
                if (!Finite2(e.X, e.Y)) continue;
                const TPoint q = ToCanvas(m, e.X, e.Y);
                C.MoveTo(q.X + stamp.PenOffset.X, q.Y + stamp.PenOffset.Y);
                break;
            }
        }
        return;
    }
    ForPoints(list, i, end, m, *s, [&](int x, int y) { DrawMarker(C, type, x, y); }, fromRecord);
}

template <class At, class FromRecord>
void TElementPass::ForPoints(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                             const TPointIndex::TStretch& s, At&& at, FromRecord&& fromRecord) const {
    ForBlocks(s, i, end, [&](const TPointIndex::TBlock& b, std::size_t j, std::size_t blockEnd, const auto* off) {
        const TBlockMap map(m, b);
        for (; j < blockEnd; ++j, ++off) {
            int x, y;
            if (map.Pixel(*off, x, y)) at(x + ShiftX, y + ShiftY);
            else fromRecord(list[j]);
        }
    });
}

// Markers of one colour cover the same pixels in any order: a long run of them goes through a
// pixel mask of the canvas.
template <class FromRecord>
void TElementPass::Stamps(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                          const TPointIndex::TStretch& s, const TMarkerStamp& stamp, FromRecord&& fromRecord) {
    const int w = C.SurfaceWidth(), h = C.SurfaceHeight();
    if (w <= 0 || h <= 0 || stamp.Height == 0) {
        // Nothing to set; records the stamp cannot stand for are drawn all the same.
        ForPoints(list, i, end, m, s, [](int, int) {}, fromRecord);
        return;
    }
    // A short run costs less stamped straight onto the canvas than the read of a mask's rows.
    if (end - i < kMaskedRun) {
        ForPoints(list, i, end, m, s, [&](int x, int y) {
            for (int r = 0; r < stamp.Height; ++r)
                for (std::uint32_t b = stamp.Rows[std::size_t(r)]; b;) {
                    const int from = std::countr_zero(b), to = from + std::countr_one(b >> from);  // to < 32
                    C.FillPixels({x + stamp.Left + from, y + stamp.Top + r, x + stamp.Left + to, y + stamp.Top + r + 1}, stamp.Pixel);
                    b &= ~0u << to;
                }
        }, fromRecord);
        return;
    }
    // All clear between uses: the mask clears what it fills.
    static thread_local TPixelMask mask;
    mask.Reset(w, h);
    const std::span<const std::uint32_t> rows(stamp.Rows.data(), std::size_t(stamp.Height));
    // The pixel limit keeps the stamp's corner far from the int range's ends.
    ForPoints(list, i, end, m, s, [&](int x, int y) { mask.Mark(x + stamp.Left, y + stamp.Top, rows, stamp.Width); }, fromRecord);
    mask.Fill(C, stamp.Pixel);
}

// The column of the last point appended, the span its later points cover and the last one's y.
// The vertical segments of a walk over [Lo, Hi] cover all of it but perhaps the pixel where the
// walk ends (LineTo leaves out its end), which is covered only if the walk passed it before.
struct TElementPass::TColumn {
    int X = 0, Y = 0, Lo = 0, Hi = 0;
    bool LastCovered = false;
};

inline void TElementPass::ColumnPoint(TColumn& c, TPoint q) {
    if (q.X != c.X) {
        if (c.Lo != c.Hi) EndColumn(c);
        Append(q);
        c = {q.X, q.Y, q.Y, q.Y, false};
        return;
    }
    // Without branches: a noisy line's next y is a coin toss. A repeated point changes nothing.
    const bool inside = unsigned(q.Y - c.Lo) <= unsigned(c.Hi - c.Lo);
    c.LastCovered = inside & ((q.Y != c.Y) | c.LastCovered);
    c.Lo = std::min(c.Lo, q.Y);
    c.Hi = std::max(c.Hi, q.Y);
    c.Y = q.Y;
}

// Replaces the column's points after the first by at most three that cover the same pixels and
// end at the same point: the span's far end first, then the near end, then the last point.
void TElementPass::EndColumn(TColumn c) {
    if (c.Lo == c.Hi) return;  // every point was the first one
    auto to = [&](int y) {
        if (LastPoint() != TPoint{c.X, y}) Append({c.X, y});
    };
    if (!c.LastCovered) {
        // The walk ends at one end of the span, uncovered: go to the other end and back.
        to(c.Y == c.Hi ? c.Lo : c.Hi);
    } else if (c.Y == c.Hi) {
        to(c.Hi);
        to(c.Lo);
    } else {
        to(c.Lo);
        to(c.Hi);
    }
    to(c.Y);
}

// A time series crosses columns in order: the points of one column are found by bisection, and
// after the first, they add the span between their extremes and end at the last one, read off the
// offsets' bounds without mapping each. Not in the run's last column, where the pixel the line
// ends on must be known exactly, nor where a bound is too close to a rounding boundary.
template <class RecordX, class RecordY>
void TElementPass::SweepBlock(const TBlockMap& map, std::size_t j, std::size_t end, const std::array<float, 2>* off,
                              TColumn& column, int lastColumn, RecordX&& recordX, RecordY&& recordY) {
    const std::size_t first = j;
    auto at = [&](std::size_t k) -> const std::array<float, 2>& { return off[k - first]; };
    auto columnOf = [&](std::size_t k) {
        int x;
        return map.PixelX(at(k)[0], x) ? x + ShiftX : recordX(k);
    };
    auto rowOf = [&](std::size_t k) {
        int y;
        return map.PixelY(at(k)[1], y) ? y + ShiftY : recordY(k);
    };
    while (j < end) {
        const int x = columnOf(j);
        // Exact columns never go back along the block: those equal to x come first.
        std::size_t lo = j + 1, hi = end;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (columnOf(mid) == x) lo = mid + 1;
            else hi = mid;
        }
        ColumnPoint(column, {x, rowOf(j)});
        ++j;
        if (j < lo && x != lastColumn) {
            float low, high;
            YOffsetBounds(&at(j), lo - j, low, high);
            int a, b;
            // Mapping is monotonic, rounding too: the bounds' pixels are the extremes' pixels.
            if (map.PixelY(low, a) && map.PixelY(high, b)) {
                if (a > b) std::swap(a, b);
                column.Lo = std::min(column.Lo, a + ShiftY);
                column.Hi = std::max(column.Hi, b + ShiftY);
                column.Y = rowOf(lo - 1);
                column.LastCovered = column.Lo < column.Y && column.Y < column.Hi;
                j = lo;
            }
        }
        for (; j < lo; ++j) ColumnPoint(column, {x, rowOf(j)});
    }
}

// The segments of a solid line between points beyond the same side edge of the canvas draw
// nothing (a wide pen's edges are a pen width further out): of such a stretch only the last
// point is kept, and the others' y is never worked out. A panned or zoomed view leaves much of a
// long series beyond its edges; with the index, whole blocks of it are passed over.
void TElementPass::SolidLine(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                             const TPointIndex::TStretch* s) {
    // In 64 bits: a pen may be as wide as an int goes.
    const std::int64_t pen = C.Pen().Width(), margin = pen > 1 ? pen : 0;
    const std::int64_t left = -margin, span = C.SurfaceWidth() + 2 * margin;
    auto inside = [left, span](int x) { return std::uint64_t(x - left) < std::uint64_t(span); };
    auto side = [&](int x) { return inside(x) ? 0 : x < left ? -1 : 1; };
    auto recordX = [&](std::size_t j) { return m.X.Clamped(list[j].X) + ShiftX; };
    auto recordY = [&](std::size_t j) { return m.Y.Clamped(list[j].Y) + ShiftY; };
    const TPoint start = LastPoint();
    int lastSide = side(start.X);
    TColumn column{start.X, start.Y, start.Y, start.Y, false};
    constexpr std::size_t kNone = ~std::size_t(0);
    std::size_t held = kNone;  // beyond the edge, not appended yet
    int heldX = 0;
    // One point at canvas x; y is worked out only when the point is appended.
    auto point = [&](std::size_t j, int x, auto&& y) {
        if (inside(x) && lastSide == 0) {  // the common case, inside after inside
            ColumnPoint(column, {x, y()});
            return;
        }
        const int sd = side(x);
        if (sd != 0 && sd == lastSide) {
            held = j;
            heldX = x;
            return;
        }
        lastSide = sd;
        if (held != kNone) {
            ColumnPoint(column, {heldX, recordY(held)});
            held = kNone;
        }
        ColumnPoint(column, {x, y()});
    };
    if (!s) {
        for (; i < end; ++i) point(i, recordX(i), [&] { return recordY(i); });
    } else {
        // The column of the run's last point: there the pixel where the line ends must be known
        // exactly, so no block is taken at once.
        const int lastColumn = recordX(end - 1);
        ForBlocks(*s, i, end, [&](const TPointIndex::TBlock& b, std::size_t j, std::size_t blockEnd, const auto* off) {
            const int x0 = m.X.Clamped(b.MinX) + ShiftX, x1 = m.X.Clamped(b.MaxX) + ShiftX;
            const int s0 = side(x0);
            if (s0 != 0 && s0 == side(x1)) {
                // All beyond one edge: after the first point, which may change the side, only the
                // last one counts.
                if (lastSide != s0) {
                    point(j, recordX(j), [&] { return recordY(j); });
                    ++j;
                }
                if (j < blockEnd) {
                    held = blockEnd - 1;
                    heldX = recordX(held);
                }
                return;
            }
            if (x0 == x1 && s0 == 0 && lastSide == 0 && x0 != lastColumn && blockEnd - j == TPointIndex::kBlock) {
                // All in one column inside the canvas: once the line is in that column, the
                // block's points add the span between their extremes, and end at the last one.
                if (column.X != x0) {
                    point(j, x0, [&] { return recordY(j); });
                    ++j;
                }
                int lo = m.Y.Clamped(b.MinY) + ShiftY, hi = m.Y.Clamped(b.MaxY) + ShiftY;
                if (lo > hi) std::swap(lo, hi);
                column.Lo = std::min(column.Lo, lo);
                column.Hi = std::max(column.Hi, hi);
                column.Y = recordY(blockEnd - 1);
                // Strictly between the extremes, the walk passed it before; at an extreme it
                // may not have, but only the column where the line ends needs to know.
                column.LastCovered = column.Lo < column.Y && column.Y < column.Hi;
                return;
            }
            const TBlockMap map(m, b);
            if (b.Sweeps && s0 == 0 && side(x1) == 0 && lastSide == 0 && map.Linear()) {
                SweepBlock(map, j, blockEnd, off, column, lastColumn, recordX, recordY);
                return;
            }
            for (; j < blockEnd; ++j, ++off) {
                int x, y;
                if (lastSide == 0) {
                    // Inside after inside, mapped from the offsets: the common case, in a loop of
                    // its own that keeps the column in registers.
                    TColumn c = column;
                    for (; j < blockEnd; ++j, ++off) {
                        if (!map.Pixel(*off, x, y) || !inside(x + ShiftX)) break;
                        ColumnPoint(c, {x + ShiftX, y + ShiftY});
                    }
                    column = c;
                    if (j == blockEnd) break;
                }
                if (map.Pixel(*off, x, y)) {
                    point(j, x + ShiftX, [&] { return y + ShiftY; });
                    continue;
                }
                point(j, recordX(j), [&] { return recordY(j); });
            }
        });
    }
    if (held != kNone) ColumnPoint(column, {heldX, recordY(held)});
    EndColumn(column);
}

}  // namespace plotvane::detail
