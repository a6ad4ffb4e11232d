// The one run driver of the element pass: a series' points and the display list's long runs of
// line points and markers go through DrawLineRun and DrawMarkerRun. Each picks one strategy per
// stretch of points, the first whose precondition holds (written once below, each with why it
// draws the reference's pixels); the strategies themselves are the column fold (column_fold.h,
// fed a column at a time along an indexed run, FoldColumns in series_pass.cpp), the dash columns
// (DashedRun, series_pass.cpp), the marker stamps and point by point. Element by element
// (element_pass.cpp) stays the reference they are tested against.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/paint/column_fold.h"
#include "chart/paint/element_pass.h"
#include "chart/shapes/markers.h"

namespace plotvane::detail {
namespace {

// The preconditions of the strategies.

// A lone dot: a point with no neighbour of a run whose rule shows it as a dot (a series'), where
// the line alone would draw a pixel or nothing. Only a series' run holds gaps that leave a point
// alone.
bool LoneDotShows(const TPointRun& r, std::size_t i, std::size_t end) { return r.LoneDots && end - i == 1; }

// Dash columns: a pen whose line is the union of its segments' dashes (clear gaps, so that a
// dash drawn in any piece at its step of the pattern sets the pixels the whole polyline sets),
// and an index that tells the runs of x in order, along which a column's points are found by
// search. A run without one is short: point by point costs no more.
bool DashColumnsExact(const TCanvas& c, const TPointRun& r) { return c.ClearDashPen() && r.Indexed(); }

// Column fold: a solid pen of copy mode one pixel wide or wider, whose line is the union of its
// segments' pixels (and a wide pen's of its joins, which the fold keeps at every point it
// appends): the points within one column may be replaced by the few that cover their span.
bool ColumnFoldExact(const TCanvas& c) { return c.SolidCopyPen(); }

// Marker stamps: a shape marker (a character marker sets its font per point) that sets the same
// pixels around every point in one colour (MakeMarkerStamp says whether it does), on a run with
// an index: those are long enough to pay for making the stamp.
bool StampsMayServe(const TPointRun& r, int type) { return type < kGeometricMarkers && r.Indexed(); }

// The visible window: only the markers of the points whose column lies within a stamp's reach of
// the canvas are stamped, found by search along each run of x in order (the stamp clips the rest
// all the same, so either way sets the same pixels). The searches cost some reads per run, a
// stamp some per point: the window pays where the runs are long, as a time series' are. A
// series' index counts its runs; on a stretch of the display list every marker is stamped.
constexpr std::size_t kWindowRun = 16;  // points a run, on average
bool VisibleWindowPays(const TPointRun& r) {
    return r.Series && r.Series->RunCount() * kWindowRun <= r.End - r.Begin;
}

}  // namespace

// A long polyline or scatter is one element per point: after the first, the checks that cannot
// change along the run are made once and the rest go to the run drivers.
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
    TPointRun run;
    run.Source = {&list[0].X, &list[0].Y, sizeof(TDataElement)};
    run.Points = &Index;
    run.Stretch = s;
    if (s) run.Index = Index.Runs(*s);
    if (first.Kind == ekMarker) {
        run.Begin = i, run.End = end;
        DrawMarkerRun(run, m, first.SubType);
    } else {
        // The line stands at the first element's point.
        run.Begin = i - 1, run.End = end;
        run.Continues = true;
        DrawLineRun(run, m);
    }
    return end;
}

const TPointIndex::TStretch* TElementPass::StretchAt(std::size_t i) {
    const auto& all = Index.Stretches();
    while (Cursor < all.size() && all[Cursor].End <= i) ++Cursor;
    return Cursor < all.size() && all[Cursor].Begin <= i ? &all[Cursor] : nullptr;
}

void TElementPass::DrawLineRun(const TPointRun& r, const TLayerMap& m) {
    auto at = [&](std::size_t j) { return ToCanvas(m, r.Source.XAt(j), r.Source.YAt(j)); };
    std::optional<TMonotoneRuns> runs = r.Runs(m.X);
    const TColumnOrder order(m.X);
    auto ahead = [&](std::size_t j) { return order.Ahead(m.X.Clamped(r.Source.XAt(j)) + ShiftX); };
    // The columns a point may stand in and still draw: a wide pen's reach included, as the fold
    // has them, and the reach of a dot too.
    const std::int64_t reach = std::max(TColumnFold::Reach(C), r.LoneDots ? LoneDotReach(C) : 0);
    const TColumnOrder::TRange inside = order.Range(-reach, std::int64_t(C.SurfaceWidth()) + reach);
    for (std::size_t i = r.Begin; i < r.End;) {
        const std::size_t end = r.NextGap(i);
        if (end == i) {
            ++i;
            continue;
        }
        if (r.HoldsGaps() && (ahead(i) < inside.Lo || ahead(i) >= inside.Hi)) {
            // Whatever lies before the last gap among the points beyond the same side as i draws
            // nothing: lines wholly beyond, and dots beyond by more than their reach.
            const std::size_t e = runs->End(i);
            const std::size_t k = ahead(i) < inside.Lo ? FirstBeyond(i + 1, e, [&](std::size_t q) { return ahead(q) >= inside.Lo; }) : e;
            const std::size_t g = r.PreviousGap(k);
            if (g != TRunRange::kNoGap && g > i) {
                i = g + 1;
                continue;
            }
        }
        if (LoneDotShows(r, i, end)) {
            LoneDot(at(i), r.DotColor);
        } else if (Fine) {
            if (!r.Continues || i != r.Begin) StartLine(at(i), FineCanvas(m, r.Source.XAt(i), r.Source.YAt(i)));
            FineLineThrough(r, m, i + 1, end);
        } else {
            if (!r.Continues || i != r.Begin) StartLine(at(i));
            LineThrough(r, runs, m, i + 1, end);
        }
        i = end;
    }
}

void TElementPass::LineThrough(const TPointRun& r, std::optional<TMonotoneRuns>& runs, const TLayerMap& m,
                               std::size_t from, std::size_t end) {
    if (from >= end) return;
    if (DashColumnsExact(C, r)) {
        DashColumns(r, *runs, m, from, end);
        return;
    }
    if (ColumnFoldExact(C)) {
        if (r.Indexed()) {
            FoldColumns(r, *runs, m, from - 1, end);
            return;
        }
        // A short run: point by point through the fold.
        TColumnFold fold(*this, r.Source, m, end);
        for (std::size_t j = from; j < end; ++j) fold.Point(j);
        fold.Finish();
        return;
    }
    // Point by point: the reference's own batches.
    auto fromRecord = [&](std::size_t j) { Append(ToCanvas(m, r.Source.XAt(j), r.Source.YAt(j))); };
    if (r.Stretch) ForPoints(*r.Stretch, from, end, m, [&](int x, int y) { Append({x, y}); }, fromRecord);
    else
        for (std::size_t j = from; j < end; ++j) fromRecord(j);
}

// Exact at every zoom of the page up to 16 times: within a column a sixteenth of the output's
// pixel wide, the points after the first are replaced by the lowest and the highest in the order
// they came and the last, which cover the same rows there and leave it at the same point. Of a
// stretch of points beyond the same side edge of the canvas (a wide pen's reach further out) only
// the last is kept: the segments between them draw nothing. A styled pen's pattern runs along the
// whole path, so its points are all kept.
void TElementPass::FineLineThrough(const TPointRun& r, const TLayerMap& m, std::size_t from, std::size_t end) {
    const bool fold = C.SolidCopyPen();
    const double perPixel = kFineColumnsPerPixel * C.VectorDevice()->Resolution();
    const double reach = double(TColumnFold::Reach(C)) + 1, left = -reach, right = C.SurfaceWidth() + reach;
    auto side = [&](double x) { return x < left ? -1 : x > right ? 1 : 0; };
    auto append = [&](TFinePoint f) { Append({RoundToPixel(f.X), RoundToPixel(f.Y)}, f); };
    struct TColumn {
        double Index = 0;
        TFinePoint Low, High, Last;
        std::size_t LowAt = 0, HighAt = 0;
        bool More = false;  // points after the first
    };
    TColumn c;
    c.Index = std::floor(Batch.FineCurrent.X * perPixel);
    c.Low = c.High = c.Last = Batch.FineCurrent;
    auto endColumn = [&] {
        if (!c.More) return;
        TFinePoint out[3] = {c.Low, c.High, c.Last};
        if (c.HighAt < c.LowAt) std::swap(out[0], out[1]);
        TFinePoint at = Batch.Count > 0 ? Batch.FinePoints[std::size_t(Batch.Count - 1)] : Batch.FineCurrent;
        for (const TFinePoint& p : out)
            if (p.X != at.X || p.Y != at.Y) append(at = p);
        c.More = false;
    };
    std::size_t seq = 0;
    // Inlined: it runs for every point of a long line.
    auto take = [&](TFinePoint f) __attribute__((always_inline)) {
        ++seq;
        const double index = std::floor(f.X * perPixel);
        if (!fold || index != c.Index) {
            endColumn();
            append(f);
            c = {index, f, f, f, seq, seq, false};
            return;
        }
        if (f.Y < c.Low.Y) c.Low = f, c.LowAt = seq;
        if (f.Y > c.High.Y) c.High = f, c.HighAt = seq;
        c.Last = f;
        c.More = true;
    };
    int lastSide = side(Batch.FineCurrent.X);
    TFinePoint held;
    bool holds = false;
    for (std::size_t j = from; j < end; ++j) {
        const TFinePoint f = FineCanvas(m, r.Source.XAt(j), r.Source.YAt(j));
        const int s = side(f.X);
        if (s != 0 && s == lastSide) {
            held = f, holds = true;
            continue;
        }
        if (holds) take(held), holds = false;
        take(f);
        lastSide = s;
    }
    if (holds) take(held);
    endColumn();
}

// The batch as element by element fills it: its points up to its next flush one by one, then
// the whole batches that follow through the dashed run, then the points of the last batch, which
// later elements of the same pen may go on.
void TElementPass::DashColumns(const TPointRun& r, TMonotoneRuns& runs, const TLayerMap& m, std::size_t i,
                               std::size_t end) {
    auto append = [&](std::size_t j) { Append(ToCanvas(m, r.Source.XAt(j), r.Source.YAt(j))); };
    // A batch of at most one point starts the pattern again at the line's last point, point i - 1.
    while (i < end && Batch.Count > 1) append(i++);
    constexpr std::size_t kBatch = TSegmentBatch::kCapacity - 1;  // segments
    if (const std::size_t whole = (end - i) / kBatch * kBatch; whole > 0) {
        DashedRun(r.Source, runs, m, i - 1, i + whole, r.Stretch);
        i += whole;
        // As the last batch's flush leaves the line: the next batch starts at its last point.
        const TPoint last = ToCanvas(m, r.Source.XAt(i - 1), r.Source.YAt(i - 1));
        Batch.Points[0] = Batch.Current = last;
        Batch.FinePoints[0] = Batch.FineCurrent = {double(last.X), double(last.Y)};
        Batch.Count = 1;
        C.MoveTo(last.X, last.Y);
    }
    for (; i < end; ++i) append(i);
}

void TElementPass::DrawMarkerRun(const TPointRun& r, const TLayerMap& m, int type) {
    TMarkerStamp stamp;
    if (!StampsMayServe(r, type) || !MakeMarkerStamp(C, type, stamp, Chart.FPaintScratch.StampGrounds())) {
        ForRunPoints(r, r.Begin, r.End, m, [&](int x, int y) { DrawMarker(C, type, x, y); });
        return;
    }
    if (!VisibleWindowPays(r)) {
        StampAll(stamp, r.End - r.Begin, [&](auto&& at) { ForRunPoints(r, r.Begin, r.End, m, at); });
    } else {
        // Along each run, only the markers that reach the canvas: two passes over the runs, the
        // first to count them.
        WithReaders(r.Source, [&](auto xAt, auto yAt) {
            const TColumnOrder order(m.X);
            auto ahead = [&](std::size_t j) { return order.Ahead(m.X.Clamped(xAt(j)) + ShiftX); };
            const TColumnOrder::TRange reach =
                order.Range(-TMarkerStamp::kReach, std::int64_t(C.SurfaceWidth()) + TMarkerStamp::kReach + 1);
            auto visible = [&](auto&& take) {
                std::optional<TMonotoneRuns> runs = r.Runs(m.X);
                for (std::size_t j = r.Begin; j < r.End;) {
                    const std::size_t e = std::min(runs->End(j), r.End);
                    const std::size_t from = FirstBeyond(j, e, [&](std::size_t q) { return ahead(q) >= reach.Lo; });
                    take(from, FirstBeyond(from, e, [&](std::size_t q) { return ahead(q) >= reach.Hi; }));
                    j = e;
                }
            };
            std::size_t count = 0;
            visible([&](std::size_t from, std::size_t to) { count += to - from; });
            StampAll(stamp, count, [&](auto&& at) {
                visible([&](std::size_t from, std::size_t to) {
                    if (r.Stretch) {
                        ForRunPoints(r, from, to, m, at);
                        return;
                    }
                    for (std::size_t j = from; j < to; ++j)
                        if (const double x = xAt(j), y = yAt(j); NeitherNaN(x, y)) {
                            const TPoint q = ToCanvas(m, x, y);
                            at(q.X, q.Y);
                        }
                });
            });
        });
    }
    AfterStamps(stamp, r.Source, m, r.Begin, r.End);
}

// What DrawMarker leaves behind, done once: the brush, and the pen where the last marker drawn
// leaves it.
void TElementPass::AfterStamps(const TMarkerStamp& stamp, TPointSource source, const TLayerMap& m, std::size_t i,
                               std::size_t end) {
    if (C.Brush().Style() != stamp.BrushAfter) C.Brush().SetStyle(stamp.BrushAfter);
    if (!stamp.MovesPen) return;
    for (std::size_t j = end; j > i; --j) {
        const double x = source.XAt(j - 1), y = source.YAt(j - 1);
        if (!NeitherNaN(x, y)) continue;
        const TPoint q = ToCanvas(m, x, y);
        C.MoveTo(q.X + stamp.PenOffset.X, q.Y + stamp.PenOffset.Y);
        return;
    }
}

template <class At, class FromRecord>
void TElementPass::ForPoints(const TPointIndex::TStretch& s, std::size_t i, std::size_t end, const TLayerMap& m,
                             At&& at, FromRecord&& fromRecord) const {
    ForBlocks(s, i, end, [&](std::size_t k, std::size_t j, std::size_t blockEnd, const auto* off) {
        const TBlockMap map(m, Index.Blocks()[k]);
        for (; j < blockEnd; ++j, ++off) {
            int x, y;
            if (map.Pixel(*off, x, y)) at(x + ShiftX, y + ShiftY);
            else fromRecord(j);
        }
    });
}

template <class At>
void TElementPass::ForRunPoints(const TPointRun& r, std::size_t i, std::size_t end, const TLayerMap& m, At&& at) const {
    auto fromRecord = [&](std::size_t j) {
        const double x = r.Source.XAt(j), y = r.Source.YAt(j);
        if (!NeitherNaN(x, y)) return;
        const TPoint q = ToCanvas(m, x, y);
        at(q.X, q.Y);
    };
    if (r.Stretch) ForPoints(*r.Stretch, i, end, m, at, fromRecord);
    else
        for (std::size_t j = i; j < end; ++j) fromRecord(j);
}

}  // namespace plotvane::detail
