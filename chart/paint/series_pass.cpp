// A series in the element pass: its pen set up for its line, then for its markers, each drawn by
// the run driver (element_runs.cpp) with the pixels of the equivalent elements; and two line
// strategies the driver picks, for series and display-list lines alike. The column fold fed a
// column at a time along each run of x in order: the points of a pixel column found by search,
// their extreme rows from the run index's min/max blocks, so that a paint costs what the columns
// and the runs cost, not what the points do. The dash columns (DashedRun): every point's row
// counts there, for the pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/frame.h"
#include "chart/paint/column_fold.h"
#include "chart/paint/point_run.h"
#include "platform/cpu.h"
#include "scale/axis_settings.h"

namespace plotvane::detail {
namespace {

// Columns with more points than this take their rows from the blocks.
constexpr std::size_t kColumnAtOnce = 8;

// TBlockMap::PixelY's arithmetic for the y offsets off[k][1], k < n, plus shift into out[k], without
// a branch per point; a row it would not trust is left 0 (the caller maps it again). Returns
// whether it trusted them all.
[[gnu::always_inline]] inline bool OffsetRowsNarrow(const TBlockAxis& axis, const std::array<float, 2>* off, std::size_t n,
                                                   int shift, int* out) {
    bool trusted = true;
    for (std::size_t k = 0; k < n; ++k) {
        const double v = std::min(std::max(axis.Base + axis.K * off[k][1], -kPixelLimit - 1.0), kPixelLimit + 1.0);
        const double r = (v + 0x1.8p52) - 0x1.8p52;
        const bool exact = std::fabs(v - r) < axis.Trust;
        trusted = trusted & exact;
        out[k] = exact ? int(std::min(std::max(r, -double(kPixelLimit)), double(kPixelLimit))) + shift : 0;
    }
    return trusted;
}

#if defined(__x86_64__)
const bool kWideRows = Avx2Available();

// OffsetRowsNarrow four at a time with AVX2: the same product and sum (no fused one), so the same
// rows where trusted; a row it would not trust is left as it comes. Without the limit before the
// rounding: a value beyond it rounds to one beyond it too, which the limit after takes to the
// same row, or to an untrusted one (and a NaN stays NaN, untrusted).
__attribute__((target("avx2"))) bool OffsetRowsWide(const TBlockAxis& axis, const std::array<float, 2>* off,
                                                    std::size_t n, int shift, int* out) {
    const __m256d k = _mm256_set1_pd(axis.K), base = _mm256_set1_pd(axis.Base), trust = _mm256_set1_pd(axis.Trust);
    const __m256d limitLow = _mm256_set1_pd(-kPixelLimit), limitHigh = _mm256_set1_pd(kPixelLimit);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256i odd = _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6);
    const __m128i offset = _mm_set1_epi32(shift);
    __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256 pairs = _mm256_loadu_ps(off[i].data());
        const __m256d o = _mm256_cvtps_pd(_mm256_castps256_ps128(_mm256_permutevar8x32_ps(pairs, odd)));
        const __m256d v = _mm256_add_pd(base, _mm256_mul_pd(k, o));
        // Half to even, as lrint rounds.
        const __m256d r = _mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        all = _mm256_and_pd(all, _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(v, r)), trust, _CMP_LT_OQ));
        const __m128i row = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(r, limitLow), limitHigh));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(row, offset));
    }
    // The last few here, inlined: a call out of this function would run with the wide registers
    // still in use.
    const bool trusted = _mm256_movemask_pd(all) == 0xF;
    return OffsetRowsNarrow(axis, off + i, n - i, shift, out + i) && trusted;
}

const bool kWiderRows = Avx512Available();

// GCC 12 takes the AVX-512 intrinsics' own undefined operands for uninitialised variables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// OffsetRowsWide eight at a time with AVX-512, where it runs: the same arithmetic.
__attribute__((target("avx2,avx512f,avx512vl,avx512dq,avx512bw"))) bool OffsetRowsWider(
    const TBlockAxis& axis, const std::array<float, 2>* off, std::size_t n, int shift, int* out) {
    const __m512d k = _mm512_set1_pd(axis.K), base = _mm512_set1_pd(axis.Base), trust = _mm512_set1_pd(axis.Trust);
    const __m512d limitLow = _mm512_set1_pd(-kPixelLimit), limitHigh = _mm512_set1_pd(kPixelLimit);
    const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14);
    const __m256i offset = _mm256_set1_epi32(shift);
    __mmask8 all = 0xFF;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512 pairs = _mm512_loadu_ps(off[i].data());
        const __m512d o = _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_permutexvar_ps(odd, pairs)));
        const __m512d v = _mm512_add_pd(base, _mm512_mul_pd(k, o));
        // Half to even, as lrint rounds.
        const __m512d r = _mm512_roundscale_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        all &= _mm512_cmp_pd_mask(_mm512_abs_pd(_mm512_sub_pd(v, r)), trust, _CMP_LT_OQ);
        const __m256i row = _mm512_cvttpd_epi32(_mm512_min_pd(_mm512_max_pd(r, limitLow), limitHigh));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_add_epi32(row, offset));
    }
    return OffsetRowsNarrow(axis, off + i, n - i, shift, out + i) && all == 0xFF;
}
#pragma GCC diagnostic pop
#endif

bool OffsetRows(const TBlockAxis& axis, const std::array<float, 2>* off, std::size_t n, int shift, int* out) {
#if defined(__x86_64__)
    if (kWiderRows) return OffsetRowsWider(axis, off, n, shift, out);
    if (kWideRows) return OffsetRowsWide(axis, off, n, shift, out);
#endif
    return OffsetRowsNarrow(axis, off, n, shift, out);
}

}  // namespace

void TElementPass::Series(const TSeriesData& s) {
    // As an element of its class, layer and pen width would go.
    if (!Chart.ClassDrawFlag(s.ClassNumber) || !Chart.LayerDrawFlag(s.Layer)) return;
    DrawSeries(s, Maps[std::size_t(s.Layer)], BlackAndWhite ? TColor(0) : s.Color);
}

void TElementPass::DrawSeries(const TSeriesData& s, const TLayerMap& m, TColor c) {
    if (s.LineWidth != Cache.PenWidth) {
        Flush();
        C.Pen().SetWidth(Cache.PenWidth = s.LineWidth);
    }
    if (!s.Visible || s.Count() == 0) return;
    const std::span<const double> xs = s.X(), ys = s.Y();
    const std::size_t n = xs.size();
    TPointRun run;
    run.Source = {xs.data(), ys.data()};
    run.End = n;
    run.Series = &s.UpdatedIndex();
    run.Index = run.Series->Runs();
    if (s.Draw != sdMarkers) {
        Flush();
        PenColor(c);
        PenStyle(s.PenStyle);
        // The gaps of a styled pen show what lies beneath; the brush's style is put back after.
        const TBrushStyle brushStyle = C.Brush().Style();
        C.Brush().SetStyle(bsClear);
        run.LoneDots = s.PenStyle != psClear;
        run.DotColor = c;
        DrawLineRun(run, m);
        Flush();
        C.Brush().SetStyle(brushStyle);
        // Like the equivalent elements, the series leaves the line at its last point, lifted if
        // that is a gap.
        Batch.Lifted = IsSeriesGap(xs[n - 1], ys[n - 1]);
        if (!Batch.Lifted) {
            Batch.Current = ToCanvas(m, xs[n - 1], ys[n - 1]);
            Batch.FineCurrent = FineCanvas(m, xs[n - 1], ys[n - 1]);
            C.MoveTo(Batch.Current.X, Batch.Current.Y);
        }
    }
    if (s.Draw != sdLine && s.Marker >= 0) {
        Flush();
        PenColor(c);
        PenStyle(psSolid);
        if (s.Marker >= kGeometricMarkers) {
            FontColor(c);
            ApplyPrinterFontRule(C, Chart.Font().Size());
        }
        DrawMarkerRun(run, m, s.Marker);
    }
}

void TElementPass::FoldColumns(const TPointRun& run, TMonotoneRuns& runs, const TLayerMap& m, std::size_t i,
                               std::size_t end) {
    const TPointSource source = run.Source;
    const TSeriesIndex* series = run.Series;
    const std::span<const double> ys(source.Y, series ? run.End : 0);
    const std::size_t shift = run.Index.Shift;
    // Mapping is monotonic, so the extremes' rows bound the rows of the points between; not so
    // at and below a logarithmic axis's threshold, or for infinities.
    auto addRows = [&](const TYBounds& b, int& lo, int& hi) {
        if (b.Empty()) return true;
        if (!std::isfinite(b.Min) || !std::isfinite(b.Max) || (m.Y.Logarithmic && !(b.Min > double(kLogThreshold))))
            return false;
        const int r0 = m.Y.Clamped(b.Min) + ShiftY, r1 = m.Y.Clamped(b.Max) + ShiftY;
        lo = std::min({lo, r0, r1});
        hi = std::max({hi, r0, r1});
        return true;
    };
    // The rows of a stretch's points at slots [from, to), within one block, from their offsets
    // (8 bytes a point, not a record's 88) where those tell them exactly, else from the records;
    // the last block's y axis kept, since a column's ends lie in one block or the next.
    const TPointIndex::TStretch* stretch = run.Stretch;
    std::size_t axisBlock = SIZE_MAX;
    TBlockAxis axis(m.Y, 0, 0);
    auto looseRows = [&](std::size_t from, std::size_t to, int& lo, int& hi) {
        if (from >= to) return true;
        if (const std::size_t k = from / TPointIndex::kBlock; k != axisBlock) {
            const TPointIndex::TBlock& block = Index.Blocks()[k];
            axisBlock = k, axis = TBlockAxis(m.Y, block.BaseY, block.ScaleY);
        }
        const std::size_t j = from - shift;
        float low, high;
        int r0, r1;
        if (YOffsetBounds(&Index.Offsets()[stretch->FirstOffset + (j - stretch->Begin)], to - from, low, high) &&
            axis.Pixel(low, r0) && axis.Pixel(high, r1)) {
            lo = std::min({lo, r0 + ShiftY, r1 + ShiftY});
            hi = std::max({hi, r0 + ShiftY, r1 + ShiftY});
            return true;
        }
        TYBounds b;
        for (std::size_t q = j; q < j + (to - from); ++q) b.Add(source.YAt(q));
        return addRows(b, lo, hi);
    };
    // The least and greatest row of points [a, b), which hold no gap, from the run's index: a
    // series' bounds over its y column; a stretch's bounds of its whole blocks, and the rows of
    // the points at the ends. False when the rows cannot be bounded so.
    auto rows = [&](std::size_t a, std::size_t b, int& lo, int& hi) {
        lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
        if (series) return addRows(series->YBounds(ys, a, b), lo, hi) && lo <= hi;
        constexpr std::size_t kBlock = TPointIndex::kBlock;
        const std::size_t sa = a + shift, sb = b + shift;
        const std::size_t wa = std::min(sb, (sa + kBlock - 1) / kBlock * kBlock), wb = std::max(wa, sb / kBlock * kBlock);
        const TYBounds whole =
            wa < wb ? Index.YLevels().Range(wa, wb, [](std::size_t, std::size_t) { return TYBounds{}; }) : TYBounds{};
        return addRows(whole, lo, hi) && looseRows(sa, wa, lo, hi) && looseRows(wb, sb, lo, hi) && lo <= hi;
    };
    auto column = [&](std::size_t j) { return m.X.Clamped(source.XAt(j)) + ShiftX; };
    auto row = [&](std::size_t j) { return m.Y.Clamped(source.YAt(j)) + ShiftY; };
    const TColumnOrder order(m.X);
    auto ahead = [&](std::size_t j) { return order.Ahead(column(j)); };
    const TColumnOrder::TRange inside = order.Range(-TColumnFold::Reach(C), std::int64_t(C.SurfaceWidth()) + TColumnFold::Reach(C));
    // The end of the points from j on, along a run that ends at e, beyond the same side edge as
    // j: the segments between them lie wholly beyond it.
    auto sameSide = [&](std::size_t j, std::size_t e) {
        return ahead(j) < inside.Lo ? FirstBeyond(j + 1, e, [&](std::size_t q) { return ahead(q) >= inside.Lo; }) : e;
    };
    TColumnFold fold(*this, source, m, end);
    std::size_t last = 0;  // points in the last column
    for (std::size_t j = i + 1; j < end;) {
        const std::size_t e = std::min(runs.End(j), end);
        const int x = column(j);
        if (!fold.Inside(x)) {
            // Of points beyond the same side, the fold keeps the last alone.
            const std::size_t k = sameSide(j, e);
            fold.Point(j);
            if (k - 1 > j) fold.Point(k - 1);
            j = k;
            continue;
        }
        // A run that ends in this column (points out of order in it) is taken whole at once.
        const std::int64_t here = order.Ahead(x);
        const std::size_t k = ahead(e - 1) <= here ? e
                                                   : FirstBeyond(j + 1, e, [&](std::size_t q) { return ahead(q) > here; },
                                                                 last > 1 ? last - 1 : 0);
        last = k - j;
        // The next column's end, likely as far on: its x and the y its bounds scan,
        // fetched while this column is drawn (a long series lies far beyond the cache).
        if (const std::size_t next = k + last; next < e) {
            __builtin_prefetch(reinterpret_cast<const char*>(source.X) + next * source.Stride);
            if (series) series->Prefetch(ys, next);
            else Index.YLevels().Prefetch(next + shift);
        }
        // In the column where the line ends, the points on the last point's row at the
        // end are taken one by one after the rest.
        const bool final = x == fold.EndColumn() && k == end;
        std::size_t spanEnd = k;
        if (final) {
            const int r = row(k - 1);
            while (spanEnd > j + 1 && row(spanEnd - 1) == r) --spanEnd;
        }
        int lo, hi;
        if (spanEnd - j > kColumnAtOnce && rows(j + 1, spanEnd, lo, hi)) {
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

// A filled circle in the line's colour, a little wider than the line: 5 pixels across for a line
// 1 pixel wide, as the shape marker of a filled circle. The pen (in colour c already) is made
// thin and solid for it, and put back after.
void TElementPass::LoneDot(TPoint q, TColor c) {
    Flush();
    const int d = C.Px(LoneDotSize(Cache.PenWidth)), r = d / 2;
    const TBrushStyle brushStyle = C.Brush().Style();
    C.Pen().SetWidth(1);
    C.Pen().SetStyle(psSolid);
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(c);
    const long long x0 = (long long)q.X - r, y0 = (long long)q.Y - r;
    C.Ellipse(LimitCoordinate(x0), LimitCoordinate(y0), LimitCoordinate(x0 + d), LimitCoordinate(y0 + d));
    C.Brush().SetColor(Cache.BrushColor);
    C.Brush().SetStyle(brushStyle);
    C.Pen().SetStyle(Cache.PenStyle);
    C.Pen().SetWidth(Cache.PenWidth);
}

// The line through points [i, end), which hold no gap, as the reference draws it: polylines of
// the batch's capacity from i on, each starting a new dash pattern. With a pen whose line is the
// union of its segments' dashes, its pixels may be drawn in any pieces, each at its step of the
// pattern: along a run whose columns go one way, the vertical segments of a column at once, the
// rest one by one. The points of a column take its x from the search that finds where it ends,
// and only their rows are mapped. The segments between points beyond the same side edge draw
// nothing: they are skipped up to the batch that holds the next that may draw, where the pattern
// starts at 0, and walked from there for its step.
void TElementPass::DashedRun(TPointSource source, TMonotoneRuns& runs, const TLayerMap& m, std::size_t i,
                             std::size_t end, const TPointIndex::TStretch* stretch) {
    auto column = [&](std::size_t j) { return m.X.Clamped(source.XAt(j)) + ShiftX; };
    auto row = [&](std::size_t j) { return m.Y.Clamped(source.YAt(j)) + ShiftY; };
    const TColumnOrder order(m.X);
    auto ahead = [&](std::size_t j) { return order.Ahead(column(j)); };
    // Columns of doubles on a linear axis map many rows at once; a stretch's rows come from its
    // offsets (8 bytes a point, not a record's 88), each from its record where they cannot be
    // trusted.
    const bool rowsAtOnce = source.Columns() && !m.Y.Logarithmic;
    const bool rowsFromOffsets = stretch && !m.Y.Logarithmic;
    // The last block's y axis, kept: a column's rows come a few at a time from the same blocks.
    std::size_t axisBlock = SIZE_MAX;
    TBlockAxis axis(m.Y, 0, 0);
    auto mapRows = [&](std::size_t from, std::size_t last, int* out) {  // rows of points [from, last]
        if (rowsAtOnce) {
            m.Y.ClampedLinear(source.Y + from, out, last - from + 1, ShiftY);
            return;
        }
        if (!rowsFromOffsets) {
            for (std::size_t q = from; q <= last; ++q) *out++ = row(q);
            return;
        }
        for (std::size_t q = from; q <= last;) {
            const std::size_t n = (q - stretch->Begin) / TPointIndex::kBlock;
            const std::size_t stop = std::min<std::size_t>(last + 1, stretch->Begin + (n + 1) * TPointIndex::kBlock);
            const TPointIndex::TBlock& b = Index.Blocks()[stretch->FirstBlock + n];
            if (axisBlock != stretch->FirstBlock + n) axisBlock = stretch->FirstBlock + n, axis = TBlockAxis(m.Y, b.BaseY, b.ScaleY);
            const std::array<float, 2>* off = &Index.Offsets()[stretch->FirstOffset + (q - stretch->Begin)];
            int* const first = out;
            // A row it cannot trust (or a NaN offset) is mapped again from its record after.
            if (!OffsetRows(axis, off, stop - q, ShiftY, out)) {
                const TBlockMap map(m, b);
                for (std::size_t k = 0; k < stop - q; ++k) {
                    int y;
                    if (!map.PixelY(off[k][1], y)) out[k] = row(q + k);
                }
            }
            out = first + (stop - q);
            q = stop;
        }
    };
    constexpr std::size_t kBatch = TSegmentBatch::kCapacity - 1;  // segments
    const TColumnOrder::TRange canvas = order.Range(0, C.SurfaceWidth());
    std::size_t j = i;
    std::size_t reset = i;  // where the next batch starts
    int phase = 0;
    auto segment = [&] {  // segment j is next
        if (j == reset) phase = 0, reset += kBatch;
    };
    int x = column(j);
    std::array<int, 256> rows;  // rows[0]: point j's
    rows[0] = row(j);
    // On to the start of the batch that holds the segment from point t, where the pattern starts
    // again, when that lies ahead.
    auto skipTo = [&](std::size_t t) {
        const std::size_t start = i + (t - i) / kBatch * kBatch;
        if (start <= j) return;
        j = reset = start;
        x = column(j);
        rows[0] = row(j);
    };
    std::size_t guess = 0;
    // The segments from j to point last, along a run.
    auto walk = [&](std::size_t last) {
        while (j < last) {
            // Points j..k-1 lie in column x: along the run its columns go one way.
            const std::int64_t here = order.Ahead(x);
            const std::size_t k = FirstBeyond(j + 1, last + 1, [&](std::size_t q) { return ahead(q) > here; }, guess);
            guess = k - j > 1 ? k - j - 1 : 0;
            // The next column's search reads about as far on: its first probes fetched while
            // this column is drawn (a record lies far beyond the cache, a column's x close by).
            if (!source.Columns() && k + guess + 1 < last)
                for (std::size_t q = k + guess - 1; q <= k + guess + 1; ++q)
                    __builtin_prefetch(reinterpret_cast<const char*>(source.X) + q * source.Stride);
            while (j + 1 < k) {
                // Up to a batch's start or as many as the rows hold.
                segment();
                const std::size_t e = std::min({k - 1, reset, j + rows.size() - 1});
                mapRows(j + 1, e, rows.data() + 1);
                phase = C.DashColumn(x, std::span<const int>(rows.data(), e - j + 1), phase);
                rows[0] = rows[e - j];
                j = e;
            }
            if (k > last) return;
            segment();
            const int x1 = column(k), y1 = row(k);
            phase = C.DashSegment(x, rows[0], x1, y1, phase);
            x = x1, rows[0] = y1, j = k;
        }
    };
    while (j + 1 < end) {
        const std::size_t e = std::min(runs.End(j), end);  // the run from j
        // The run's first point in a column of the canvas, and the first beyond it on the far
        // side: the segments before the one to the former, and after the one to the latter, lie
        // beyond.
        const std::size_t a = FirstBeyond(j, e, [&](std::size_t q) { return ahead(q) >= canvas.Lo; });
        if (a == end) return;
        if (a > j + 1) skipTo(a - 1);
        walk(std::min(FirstBeyond(a, e, [&](std::size_t q) { return ahead(q) >= canvas.Hi; }), e - 1));
        if (e == end) return;
        // The rest of the run, beyond, for the step of the segment into the next one.
        skipTo(e - 1);
        walk(e - 1);
        segment();
        const int x1 = column(e), y1 = row(e);
        phase = C.DashSegment(x, rows[0], x1, y1, phase);
        x = x1, rows[0] = y1, j = e;
    }
}

}  // namespace plotvane::detail
