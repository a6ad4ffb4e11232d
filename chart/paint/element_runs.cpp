// The long runs of the element pass: a polyline or a scatter is one element per point, and its
// points go from the chart's index straight to the batch or the canvas (a solid line's through
// the column fold of column_fold.cpp, a dashed one's through the dashed run of series_pass.cpp).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/paint/element_pass.h"
#include "chart/shapes/markers.h"

namespace plotvane::detail {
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
    else if (s && C.ClearDashPen()) DashedLine(list, i, end, m, *s);
    else {
        auto fromRecord = [&](const TDataElement& e) { Append(ToCanvas(m, e.X, e.Y)); };
        if (s) ForPoints(list, i, end, m, *s, [&](int x, int y) { Append({x, y}); }, fromRecord);
        else
            for (; i < end; ++i) fromRecord(list[i]);
    }
    return end;
}

const TPointIndex::TStretch* TElementPass::StretchAt(std::size_t i) {
    const auto& all = Index.Stretches();
    while (Cursor < all.size() && all[Cursor].End <= i) ++Cursor;
    return Cursor < all.size() && all[Cursor].Begin <= i ? &all[Cursor] : nullptr;
}

// The batch as element by element fills it: its points up to its next flush one by one, then
// the whole batches that follow through the run driver, then the points of the last batch, which
// later elements of the same pen may go on.
void TElementPass::DashedLine(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                              const TPointIndex::TStretch& s) {
    auto append = [&](std::size_t j) { Append(ToCanvas(m, list[j].X, list[j].Y)); };
    // A batch of at most one point starts the pattern again at the line's last point, point i - 1.
    while (i < end && Batch.Count > 1) append(i++);
    constexpr std::size_t kBatch = TSegmentBatch::kCapacity - 1;  // segments
    if (const std::size_t whole = (end - i) / kBatch * kBatch; whole > 0) {
        const TPointSource source{&list[0].X, &list[0].Y, sizeof(TDataElement)};
        TMonotoneRuns runs(Index, s, source, m.X);
        DashedRun(source, runs, m, i - 1, i + whole, &s);
        i += whole;
        // As the last batch's flush leaves the line: the next batch starts at its last point.
        const TPoint last = ToCanvas(m, list[i - 1].X, list[i - 1].Y);
        Batch.Points[0] = Batch.Current = last;
        Batch.Count = 1;
        C.MoveTo(last.X, last.Y);
    }
    for (; i < end; ++i) append(i);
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

// What Marker() set for the run's first element holds for the rest: only the shapes are drawn.
void TElementPass::Markers(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                           const TPointIndex::TStretch* s) {
    const std::uint8_t type = list[i - 1].SubType;
    auto fromRecord = [&](const TDataElement& e) {
        if (!NeitherNaN(e.X, e.Y)) return;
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
    if (MakeMarkerStamp(C, type, stamp, Chart.FPaintScratch.StampGrounds())) {
        Stamps(list, i, end, m, *s, stamp, fromRecord);
        AfterStamps(stamp, TPointSource{&list[0].X, &list[0].Y, sizeof(TDataElement)}, m, i, end);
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
    StampAll(stamp, end - i, [&](auto&& at) { ForPoints(list, i, end, m, s, at, fromRecord); });
}



}  // namespace plotvane::detail
