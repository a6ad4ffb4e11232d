// A series element in the element pass: its line with the pixels of the equivalent run of line
// elements (and a dot for a point with no neighbour), then its markers with those of the
// equivalent markers. A solid line with x in order goes column by column: the points of a pixel
// column found by search, their extreme rows from the series' min/max blocks, so that a paint
// costs what the columns cost, not what the points do. A dashed line one pixel wide with x in
// order goes column by column too (DashedRun): every point's row counts there, for the pattern.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/frame.h"
#include "chart/column_fold.h"
#include "scale/axis_settings.h"

namespace plotvane::detail {
namespace {

// Columns with more points than this take their rows from the blocks.
constexpr std::size_t kColumnAtOnce = 8;

// The first index in [lo, hi) that passes `beyond`, which holds from some index on; hi when
// none. The search gallops out from lo + guess (0: from lo), then bisects: with the last
// column's count of points as the guess, a time series spaced evenly has its answer there or
// next to it, found in a few reads close together rather than a search across the column's
// points; without one, the next point is most often in the next column.
template <class Beyond>
std::size_t FirstBeyond(std::size_t lo, std::size_t hi, Beyond&& beyond, std::size_t guess = 0) {
    std::size_t p = guess < hi - lo ? lo + guess : lo;
    if (p < hi && beyond(p)) {
        // Down from p, which passes: the answer is in [lo, p].
        for (std::size_t step = 1; p > lo; step *= 2) {
            const std::size_t q = p - std::min(p - lo, step);
            if (!beyond(q)) {
                lo = q + 1;
                break;
            }
            p = q;
        }
        hi = p;
    } else if (p < hi) {
        // Up from p, which does not: the answer is in (p, hi].
        lo = p + 1;
        for (std::size_t step = 1; lo < hi; step *= 2) {
            const std::size_t q = lo + std::min(hi - lo, step) - 1;
            if (beyond(q)) {
                hi = q;
                break;
            }
            lo = q + 1;
        }
    }
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (beyond(mid)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

}  // namespace

void TElementPass::Series(const TDataElement& e, TColor c) {
    const TSeriesData* s = Chart.FData.SeriesById(e.Param1);
    if (!s || !s->Visible || s->Count() == 0) return;
    const TLayerMap& m = Maps[std::size_t(e.Layer)];
    if (s->Draw != sdMarkers) SeriesLine(*s, m, c);
    if (s->Draw != sdLine && s->Marker >= 0) SeriesMarkers(*s, m, c);
}

void TElementPass::SeriesLine(const TSeriesData& s, const TLayerMap& m, TColor c) {
    const std::span<const double> xs = s.X(), ys = s.Y();
    const std::size_t n = xs.size();
    const TSeriesIndex& index = s.UpdatedIndex();
    Flush();
    PenColor(c);
    PenStyle(s.PenStyle);
    // The gaps of a styled pen show what lies beneath; the brush's style is put back after.
    const TBrushStyle brushStyle = C.Brush().Style();
    C.Brush().SetStyle(bsClear);
    auto at = [&](std::size_t j) { return ToCanvas(m, xs[j], ys[j]); };
    auto column = [&](std::size_t j) { return m.X.Clamped(xs[j]) + ShiftX; };
    auto row = [&](std::size_t j) { return m.Y.Clamped(ys[j]) + ShiftY; };
    const bool solid = C.SolidCopyPen();
    const bool sweep = solid && index.Sorted();
    // Needs: x in order, pixel columns that never decrease as x grows, and a pen whose line is
    // the union of its segments' dashes.
    const bool dashSweep = index.Sorted() && m.X.K >= 0 && C.ClearDashPen();
    // With x in order, the points beyond a side edge draw nothing but the last one before the
    // canvas and the first one after it: the segments between them lie wholly beyond.
    std::size_t from = 0, to = n;
    const int pen = C.Pen().Width();
    const std::int64_t left = -TColumnFold::Reach(C), right = C.SurfaceWidth() + TColumnFold::Reach(C);
    if (sweep) {
        const std::size_t a = FirstBeyond(0, n, [&](std::size_t j) { return column(j) >= left; });
        const std::size_t b = FirstBeyond(a, n, [&](std::size_t j) { return column(j) >= right; });
        from = a > 0 ? a - 1 : 0;
        to = std::min(n, b + 1);
    }
    const TPointSource source{xs.data(), ys.data()};
    for (std::size_t i = from; i < to;) {
        const std::size_t end = std::min(index.NextGap(i), to);
        if (end == i) {
            ++i;
            continue;
        }
        if (end - i == 1) {
            // A point with no neighbour in the whole series is a dot; one cut off by the edges
            // has neighbours beyond them, where its segments draw nothing.
            if ((i == 0 || index.IsGap(i - 1)) && (i + 1 == n || index.IsGap(i + 1))) {
                const TPoint q = at(i);
                Flush();
                if (pen > 1) {
                    C.MoveTo(q.X, q.Y);
                    C.LineTo(q.X, q.Y);
                } else if (s.PenStyle != psClear) {
                    C.SetPixel(q.X, q.Y, c);
                }
            }
            i = end;
            continue;
        }
        if (dashSweep) {
            DashedRun(s, m, i, end);
            i = end;
            continue;
        }
        StartLine(at(i));
        if (!solid) {
            for (std::size_t j = i + 1; j < end; ++j) Append(at(j));
        } else {
            TColumnFold fold(*this, source, m, end);
            std::size_t last = 0;  // points in the last column
            for (std::size_t j = i + 1; j < end;) {
                const int x = sweep ? column(j) : 0;
                if (!sweep || !fold.Inside(x)) {
                    fold.Point(j++);
                    continue;
                }
                const std::size_t k = FirstBeyond(j + 1, end, [&](std::size_t q) { return column(q) > x; },
                                                  last > 1 ? last - 1 : 0);
                last = k - j;
                // The next column's end, likely as far on: its x and the y its bounds scan,
                // fetched while this column is drawn (a long series lies far beyond the cache).
                if (const std::size_t next = k + last; next < end) {
                    __builtin_prefetch(&xs[next]);
                    index.Prefetch(ys, next);
                }
                // In the column where the run ends, the points on the last point's row at the end
                // are taken one by one after the rest.
                const bool final = x == fold.EndColumn() && k == end;
                std::size_t spanEnd = k;
                if (final) {
                    const int r = row(k - 1);
                    while (spanEnd > j + 1 && row(spanEnd - 1) == r) --spanEnd;
                }
                const TSeriesIndex::TBounds b =
                    spanEnd - j > kColumnAtOnce ? index.YBounds(ys, j + 1, spanEnd) : TSeriesIndex::TBounds{};
                // Mapping is monotonic, so the extremes' rows bound the column's rows; not so at
                // and below a logarithmic axis's threshold, or for infinities.
                const bool bounded = !b.Empty() && std::isfinite(b.Min) && std::isfinite(b.Max) &&
                                     (!m.Y.Logarithmic || b.Min > double(kLogThreshold));
                if (bounded) {
                    int lo = m.Y.Clamped(b.Min) + ShiftY, hi = m.Y.Clamped(b.Max) + ShiftY;
                    if (lo > hi) std::swap(lo, hi);
                    if (final) {
                        fold.ColumnRunBeforeEnd(j, spanEnd, x, lo, hi, row(spanEnd - 1));
                        for (j = spanEnd; j < k; ++j) fold.Point(j);
                    } else {
                        fold.ColumnRun(j, k, x, lo, hi, row(k - 1));
                    }
                } else {
                    for (; j < k; ++j) fold.Point(j);
                }
                j = k;
            }
            fold.Finish();
        }
        i = end;
    }
    Flush();
    C.Brush().SetStyle(brushStyle);
    // Like the equivalent elements, the series leaves the line at its last point, lifted if
    // that is a gap.
    Batch.Lifted = IsSeriesGap(xs[n - 1], ys[n - 1]);
    if (!Batch.Lifted) {
        Batch.Current = at(n - 1);
        C.MoveTo(Batch.Current.X, Batch.Current.Y);
    }
}

// The line through points [i, end), which hold no gap, as the reference draws it: polylines of
// the batch's capacity, each starting a new dash pattern. With the preconditions of dashSweep its
// pixels are the union of the segments' dashes, so they may be drawn in any pieces, each at its
// step of the pattern: the vertical segments of a column at once, the rest one by one. The
// points of a column take its x from the search that finds where it ends, and only their rows
// are mapped; the segments wholly beyond a side edge draw nothing and are skipped, the line
// starting at the batch that holds the first to draw, where the pattern starts at 0.
void TElementPass::DashedRun(const TSeriesData& s, const TLayerMap& m, std::size_t i, std::size_t end) {
    const double* const xs = s.X().data();
    const double* const ys = s.Y().data();
    auto column = [&](std::size_t j) { return m.X.Clamped(xs[j]) + ShiftX; };
    auto row = [&](std::size_t j) { return m.Y.Clamped(ys[j]) + ShiftY; };
    constexpr std::size_t kBatch = TSegmentBatch::kCapacity - 1;  // segments
    // The first point in a column of the canvas, and the first beyond its right edge: the
    // segments before the one to the former, and after the one to the latter, lie beyond.
    const std::size_t a = FirstBeyond(i, end, [&](std::size_t j) { return column(j) >= 0; });
    if (a == end) return;
    const std::size_t last = std::min(FirstBeyond(a, end, [&](std::size_t j) { return column(j) >= C.SurfaceWidth(); }), end - 1);
    std::size_t j = i + ((a > i ? a - 1 : i) - i) / kBatch * kBatch;
    std::size_t reset = j;  // where the next batch starts
    int phase = 0;
    auto segment = [&] {  // segment j is next
        if (j == reset) phase = 0, reset += kBatch;
    };
    int x = column(j);
    std::array<int, 256> rows;  // rows[0]: point j's
    rows[0] = row(j);
    std::size_t guess = 0;
    while (j < last) {
        // Points j..k-1 lie in column x: x in order, columns that never decrease.
        const std::size_t k = FirstBeyond(j + 1, last + 1, [&](std::size_t q) { return column(q) > x; }, guess);
        guess = k - j > 1 ? k - j - 1 : 0;
        while (j + 1 < k) {
            // Up to a batch's start or as many as the rows hold.
            segment();
            const std::size_t e = std::min({k - 1, reset, j + rows.size() - 1});
            if (m.Y.Logarithmic)
                for (std::size_t q = j + 1; q <= e; ++q) rows[q - j] = row(q);
            else
                m.Y.ClampedLinear(ys + j + 1, rows.data() + 1, e - j, ShiftY);
            phase = C.DashColumn(x, std::span<const int>(rows.data(), e - j + 1), phase);
            rows[0] = rows[e - j];
            j = e;
        }
        if (k > last) break;
        segment();
        const int x1 = column(k), y1 = row(k);
        phase = C.DashSegment(x, rows[0], x1, y1, phase);
        x = x1, rows[0] = y1, j = k;
    }
}

void TElementPass::SeriesMarkers(const TSeriesData& s, const TLayerMap& m, TColor c) {
    const std::span<const double> xs = s.X(), ys = s.Y();
    const std::size_t n = xs.size();
    const TSeriesIndex& index = s.UpdatedIndex();
    Flush();
    PenColor(c);
    PenStyle(psSolid);
    const int type = s.Marker;
    if (type >= kGeometricMarkers) {
        FontColor(c);
        if (OnPrinter) ApplyPrinterFontRule(C, Chart.Font().Size());
    }
    TMarkerStamp stamp;
    if (type >= kGeometricMarkers || !MakeMarkerStamp(C, type, stamp, Chart.FPaintScratch.StampGrounds())) {
        for (std::size_t j = 0; j < n; ++j)
            if (!IsSeriesGap(xs[j], ys[j])) {
                const TPoint q = ToCanvas(m, xs[j], ys[j]);
                DrawMarker(C, type, q.X, q.Y);
            }
        return;
    }
    // With x in order, only the markers that reach the canvas.
    std::size_t from = 0, to = n;
    if (index.Sorted()) {
        auto column = [&](std::size_t j) { return std::int64_t(m.X.Clamped(xs[j])) + ShiftX; };
        from = FirstBeyond(0, n, [&](std::size_t j) { return column(j) >= -TMarkerStamp::kReach; });
        to = FirstBeyond(from, n, [&](std::size_t j) { return column(j) > C.SurfaceWidth() + TMarkerStamp::kReach; });
    }
    StampAll(stamp, to - from, [&](auto&& point) {
        for (std::size_t j = from; j < to; ++j)
            if (!IsSeriesGap(xs[j], ys[j])) {
                const TPoint q = ToCanvas(m, xs[j], ys[j]);
                point(q.X, q.Y);
            }
    });
    // What DrawMarker leaves behind, done once: the brush, and the pen where the last marker
    // leaves it.
    if (C.Brush().Style() != stamp.BrushAfter) C.Brush().SetStyle(stamp.BrushAfter);
    if (!stamp.MovesPen) return;
    for (std::size_t j = n; j > 0; --j)
        if (!IsSeriesGap(xs[j - 1], ys[j - 1])) {
            const TPoint q = ToCanvas(m, xs[j - 1], ys[j - 1]);
            C.MoveTo(q.X + stamp.PenOffset.X, q.Y + stamp.PenOffset.Y);
            break;
        }
}

}  // namespace plotvane::detail
