#pragma once
// The column fold of the element pass: the fast path of a long solid line, its points folded
// column by column (column_fold.cpp). The run driver feeds it a pixel column of an indexed run at
// a time (FoldColumns, series_pass.cpp), or a short run's points one by one.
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
class TElementPass::TColumnFold {
public:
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
    // Inlined: the fold calls them per point, and a call costs more than the map.
    [[gnu::always_inline]] int RecordX(std::size_t j) const { return M.X.Clamped(Source.XAt(j)) + P.ShiftX; }
    [[gnu::always_inline]] int RecordY(std::size_t j) const { return M.Y.Clamped(Source.YAt(j)) + P.ShiftY; }
    bool Inside(int x) const { return std::uint64_t(x - Left) < std::uint64_t(Width); }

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
