#pragma once
// The column fold of the element pass: the fast path of a long solid line, its points folded
// column by column (column_fold.cpp). The run driver feeds it a block of the display list's index
// at a time, or a series' column at a time.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "chart/paint/element_pass.h"

namespace plotvane::detail {

// A solid line's points pass through the fold on their way to the batch. Consecutive points in
// one pixel column wait as the column: a point (where the walk is), a span (the rows its vertical
// segments cover) and the end (whether the pixel it stands on was passed before: LineTo leaves
// out its end). Only what they cover is appended when the line leaves the column. The segments
// between points beyond the same side edge of the canvas draw nothing (a wide pen's edges are a
// pen width further out): of such a stretch only the last point is held, and the others' y is
// never worked out.
//
// The rule that keeps the fast path exact: in the column where the line ends, the pixel it ends
// on must be known exactly, and a span taken at once does not tell it. So that column is drawn
// point by point; Span() alone enforces it.
//
// Each block strategy states what it needs of a block first, and returns false without a change
// when the block does not meet it; Block() tries them in turn.
class TElementPass::TColumnFold {
public:
    using TOffset = std::array<float, 2>;

    TColumnFold(TElementPass& pass, TPointSource source, const TLayerMap& m, std::size_t end)
        : P(pass), Source(source), M(m) {
        const std::int64_t margin = Reach(P.C);
        Left = -margin;
        Width = P.C.SurfaceWidth() + 2 * margin;
        const TPoint start = P.LastPoint();
        LastSide = Side(start.X);
        Column = {start.X, start.Y, start.Y, start.Y, false};
        LastColumn = RecordX(end - 1);
    }

    // How far beyond the canvas's side edges a point may stand and still draw: a wide pen's
    // edges are a pen width further out (in 64 bits: a pen may be as wide as an int goes).
    static std::int64_t Reach(const TCanvas& c) {
        const std::int64_t pen = c.PenWidth();
        return pen > 1 ? pen : 0;
    }
    // Inlined: the block strategies call them per point, and a call costs more than the map.
    [[gnu::always_inline]] int RecordX(std::size_t j) const { return M.X.Clamped(Source.XAt(j)) + P.ShiftX; }
    [[gnu::always_inline]] int RecordY(std::size_t j) const { return M.Y.Clamped(Source.YAt(j)) + P.ShiftY; }
    bool Inside(int x) const { return std::uint64_t(x - Left) < std::uint64_t(Width); }
    // The canvas columns a point may stand in and still draw, a wide pen's reach included.
    std::int64_t LeftEdge() const { return Left; }
    std::int64_t RightEnd() const { return Left + Width; }

    // Point j at canvas x; y() is worked out only when the point is appended.
    template <class Y>
    void Point(std::size_t j, int x, Y&& y) {
        if (Inside(x) && LastSide == 0) {  // the common case, inside after inside
            Step(Column, {x, y()});
            return;
        }
        const int side = Side(x);
        if (side != 0 && side == LastSide) {
            Held = j;
            HeldX = x;
            return;
        }
        LastSide = side;
        ReleaseHeld();
        Step(Column, {x, y()});
    }
    void Point(std::size_t j) {
        Point(j, RecordX(j), [&] { return RecordY(j); });
    }

    // Points [j, end) of block b, whose y lie within yb and whose offsets begin at off: the first
    // strategy that takes them.
    void Block(const TPointIndex::TBlock& b, const TYBounds& yb, std::size_t j, std::size_t end, const TOffset* off) {
        // The columns of the block's first and last point, from its bounds.
        const int x0 = M.X.Clamped(b.MinX) + P.ShiftX, x1 = M.X.Clamped(b.MaxX) + P.ShiftX;
        if (BeyondEdge(x0, x1, j, end)) return;
        if (OneColumn(b, yb, x0, x1, j, end, off)) return;
        const TBlockMap map(M, b);
        if (Sweep(b, x0, x1, map, j, end, off)) return;
        PointByPoint(map, j, end, off);
    }

    // Points [j, k), all in canvas column x inside the canvas after a point inside; the ones after
    // the first cover rows [lo, hi] and end on row `last` (the extremes' rows: mapping is
    // monotonic). Taken at once where Span allows it, else point by point.
    void ColumnRun(std::size_t j, std::size_t k, int x, int lo, int hi, int last) {
        Point(j, x, [&] { return RecordY(j); });
        if (k - j > 1 && (LastSide != 0 || !Span(lo, hi, last)))
            for (++j; j < k; ++j) Point(j);
    }
    // The same in the column where the line ends, for points after which only points on another
    // row than `last` follow: the next step then tells exactly whether the end pixel was passed
    // (every row of the span but the one it ends on was), so the span may be taken here too.
    void ColumnRunBeforeEnd(std::size_t j, std::size_t k, int x, int lo, int hi, int last) {
        Point(j, x, [&] { return RecordY(j); });
        if (k - j > 1 && (LastSide != 0 || !Span(lo, hi, last, true)))
            for (++j; j < k; ++j) Point(j);
    }
    int EndColumn() const { return LastColumn; }
    int LastSideTaken() const { return LastSide; }

    // The line's last point: the held one appended, the column's points after the first.
    void Finish() {
        ReleaseHeld();
        EndColumn(Column);
    }

private:
    // The column of the last point appended.
    struct TColumn {
        int X = 0, Y = 0, Lo = 0, Hi = 0;
        bool EndCovered = false;
    };

    int Side(int x) const { return Inside(x) ? 0 : x < Left ? -1 : 1; }

    // Needs: every point of the block beyond one side edge. After the first point, which may
    // change the side, only the last one counts.
    bool BeyondEdge(int x0, int x1, std::size_t j, std::size_t end) {
        const int side = Side(x0);
        if (side == 0 || side != Side(x1)) return false;
        if (LastSide != side) Point(j++);
        if (j < end) {
            Held = end - 1;
            HeldX = RecordX(Held);
        }
        return true;
    }

    // Needs: the whole block (its bounds are those of these points) in one column inside the
    // canvas, after a point inside. Once the line is in that column, the block's points add the
    // span between their extremes and end at the last one.
    bool OneColumn(const TPointIndex::TBlock& b, const TYBounds& yb, int x, int x1, std::size_t j, std::size_t end,
                   const TOffset* off) {
        if (x != x1 || !Inside(x) || LastSide != 0 || end - j != TPointIndex::kBlock) return false;
        // The last point's record first: the read that costs, started early.
        const int last = RecordY(end - 1);
        const std::size_t first = j;
        if (Column.X != x) Point(j++, x, [&] { return RecordY(first); });
        int lo = M.Y.Clamped(yb.Min) + P.ShiftY, hi = M.Y.Clamped(yb.Max) + P.ShiftY;
        if (lo > hi) std::swap(lo, hi);
        if (!Span(lo, hi, last)) PointByPoint(TBlockMap(M, b), j, end, off + (j - first));
        return true;
    }

    // Needs: a block that sweeps (x never decreases, every point with offsets), inside the canvas
    // after a point inside, on linear axes. A time series crosses columns in order: the points of
    // one column are found by bisection, and after the first, they add the span between their
    // extremes and end at the last one, read off the offsets' bounds without mapping each, unless
    // a bound is too close to a rounding boundary.
    bool Sweep(const TPointIndex::TBlock& b, int x0, int x1, const TBlockMap& map, std::size_t j, std::size_t end,
               const TOffset* off) {
        if (!b.Sweeps || !Inside(x0) || !Inside(x1) || LastSide != 0 || !map.Linear()) return false;
        const std::size_t first = j;
        auto at = [&](std::size_t k) -> const TOffset& { return off[k - first]; };
        auto columnOf = [&](std::size_t k) {
            int x;
            return map.PixelX(at(k)[0], x) ? x + P.ShiftX : RecordX(k);
        };
        auto rowOf = [&](std::size_t k) {
            int y;
            return map.PixelY(at(k)[1], y) ? y + P.ShiftY : RecordY(k);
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
            Step(Column, {x, rowOf(j)});
            ++j;
            if (j < lo) {
                float low, high;
                YOffsetBounds(&at(j), lo - j, low, high);
                int a, c;
                // Mapping is monotonic, rounding too: the bounds' pixels are the extremes' pixels.
                if (map.PixelY(low, a) && map.PixelY(high, c)) {
                    if (a > c) std::swap(a, c);
                    if (Span(a + P.ShiftY, c + P.ShiftY, rowOf(lo - 1))) j = lo;
                }
            }
            for (; j < lo; ++j) Step(Column, {x, rowOf(j)});
        }
        return true;
    }

    // Needs nothing: each point mapped from its offsets, or from its record where they cannot
    // be trusted.
    void PointByPoint(const TBlockMap& map, std::size_t j, std::size_t end, const TOffset* off) {
        if (!map.Linear()) {  // no offset maps (a logarithmic axis): each point from its record
            for (; j < end; ++j) Point(j);
            return;
        }
        for (; j < end; ++j, ++off) {
            int x, y;
            if (LastSide == 0) {
                // Inside after inside, mapped from the offsets: the common case, in a loop of its
                // own that keeps the column in registers.
                TColumn c = Column;
                for (; j < end; ++j, ++off) {
                    if (!map.Pixel(*off, x, y) || !Inside(x + P.ShiftX)) break;
                    Step(c, {x + P.ShiftX, y + P.ShiftY});
                }
                Column = c;
                if (j == end) break;
            }
            if (map.Pixel(*off, x, y)) Point(j, x + P.ShiftX, [&] { return y + P.ShiftY; });
            else Point(j);
        }
    }

    // The column's points after the current one, taken at once: they cover rows [lo, hi] and end
    // on row y. Refused, with nothing changed, in the column where the line ends.
    bool Span(int lo, int hi, int y, bool beforeEnd = false) {
        if (Column.X == LastColumn && !beforeEnd) return false;
        Column.Lo = std::min(Column.Lo, lo);
        Column.Hi = std::max(Column.Hi, hi);
        Column.Y = y;
        // Strictly between the extremes, the walk passed it before; at an extreme it may not
        // have, which only the column where the line ends would need to know.
        Column.EndCovered = Column.Lo < Column.Y && Column.Y < Column.Hi;
        return true;
    }

    // One point after the last, exactly.
    void Step(TColumn& c, TPoint q) {
        if (q.X != c.X) {
            if (c.Lo != c.Hi) EndColumn(c);
            P.Append(q);
            c = {q.X, q.Y, q.Y, q.Y, false};
            return;
        }
        // Without branches: a noisy line's next y is a coin toss. A repeated point changes nothing.
        const bool inside = unsigned(q.Y - c.Lo) <= unsigned(c.Hi - c.Lo);
        c.EndCovered = inside & ((q.Y != c.Y) | c.EndCovered);
        c.Lo = std::min(c.Lo, q.Y);
        c.Hi = std::max(c.Hi, q.Y);
        c.Y = q.Y;
    }

    // Replaces the column's points after the first by at most three that cover the same pixels
    // and end at the same point (out of line: once per column, off the per-point loops).
    void EndColumn(const TColumn& c);

    void ReleaseHeld() {
        if (Held == kNone) return;
        Step(Column, {HeldX, RecordY(Held)});
        Held = kNone;
    }

    static constexpr std::size_t kNone = ~std::size_t(0);

    TElementPass& P;
    const TPointSource Source;
    const TLayerMap& M;
    std::int64_t Left = 0, Width = 0;  // of the canvas, widened by a wide pen's reach
    int LastColumn = 0;                // where the line ends
    TColumn Column;
    int LastSide = 0;  // of the last point taken: -1 beyond the left edge, 1 the right, 0 inside
    std::size_t Held = kNone;  // beyond the edge, not appended yet
    int HeldX = 0;
};


}  // namespace plotvane::detail
