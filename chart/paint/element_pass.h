#pragma once
// The element pass of RenderData, shared by the files that build it: element_pass.cpp draws
// element by element (the reference), element_runs.cpp the one run driver that a series and the
// display list's long runs of line points and markers go through, column_fold.cpp and
// series_pass.cpp the line strategies it picks among (and a series' set-up); point_run.h holds
// the run and the walk along it.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "chart/shapes/markers.h"
#include "chart/model/paint_scratch.h"
#include "chart/plotvane.h"
#include "chart/model/point_index.h"
#include "chart/model/series_data.h"
#include "chart/paint/point_run.h"

namespace plotvane::detail {

// Canvas pen, brush and font values as the pass last set them.
struct TPenCache {
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    int PenWidth = 1;
    TColor BrushColor = 0;
    TColor FontColor = 0;
};

// ekLineTo points not drawn yet, and where the next segment starts.
struct TSegmentBatch {
    static constexpr int kCapacity = 200;
    std::array<TPoint, kCapacity> Points;
    int Count = 0;
    TPoint Current;
    // On a device that keeps fractions, the same points as the data has them (TElementPass::Fine).
    std::array<TFinePoint, kCapacity> FinePoints;
    TFinePoint FineCurrent;
    // After a gap (a NaN point) the next ekLineTo starts a new line at its own point.
    bool Lifted = false;
};

// A NaN coordinate is a gap; infinities are far-away points and pass.
inline bool NeitherNaN(double a, double b) { return !std::isnan(a) && !std::isnan(b); }

// One paint's walk over the display list, in index order.
class TElementPass {
public:
    // On a device that keeps fractions a solid line folds in columns this many times finer than
    // the output's pixel (FineLineThrough).
    static constexpr int kFineColumnsPerPixel = 16;
    TElementPass(TCustomPlotvane& chart, TCanvas& canvas, int originX, int originY, bool blackAndWhite,
                 const TPointIndex& index);
    void Draw(const TDataElement& e);
    // A series on the layer of map m, in colour c: its line, then its markers.
    void DrawSeries(const TSeriesData& s, const TLayerMap& m, TColor c);
    // Draws list[i] and, when it is a line point or a shape marker, the elements after it of the
    // same kind, pen, layer and class; returns the index of the first element not drawn.
    std::size_t DrawRun(std::span<const TDataElement> list, std::size_t i);
    // The last flush; the pen width goes back to 1.
    void Finish();
    // Where a pass that drew the list up to here left the line and the canvas pen, to go on from
    // there in a later pass over elements appended since. A line of a solid pen one pixel wide
    // is the union of its segments' pixels, so it may be drawn in two parts; a styled pen's
    // pattern or a wide pen's joins would change at the split: such a pass cannot be resumed.
    struct TEnd {
        TPoint Current, PenPos;
        bool Lifted = false;
        bool Resumable = false;
    };
    // After Finish.
    TEnd End() const { return {Batch.Current, C.PenPos(), Batch.Lifted, EndResumable}; }
    void Resume(const TEnd& end) {
        Batch.Current = end.Current;
        Batch.FineCurrent = {double(end.Current.X), double(end.Current.Y)};
        Batch.Lifted = end.Lifted;
        C.MoveTo(end.PenPos.X, end.PenPos.Y);
    }

private:
    // Every data point of the pass is mapped here: the layer's pixel, or false for a gap.
    bool Pixel(const TDataElement& e, double a, double b, int& x, int& y) const {
        if (!NeitherNaN(a, b)) return false;
        const TLayerMap& m = Maps[std::size_t(e.Layer)];
        x = m.X(a);
        y = m.Y(b);
        return true;
    }
    // A control pixel, clamped, as a point of the target canvas.
    TPoint ToCanvas(int x, int y) const {
        ClampPixel(x, y);
        return {x + ShiftX, y + ShiftY};
    }
    bool Map(const TDataElement& e, double a, double b, TPoint& q) const {
        if (!NeitherNaN(a, b)) return false;
        q = ToCanvas(Maps[std::size_t(e.Layer)], a, b);
        return true;
    }
    TPoint ToCanvas(const TLayerMap& m, double a, double b) const {
        return {m.X.Clamped(a) + ShiftX, m.Y.Clamped(b) + ShiftY};
    }
    // The same unrounded, for a device that keeps fractions.
    TFinePoint FineCanvas(const TLayerMap& m, double a, double b) const {
        return {m.X.Fine(a) + ShiftX, m.Y.Fine(b) + ShiftY};
    }
    void Flush();
    // On a device that keeps fractions a path is not cut where a batch is full (its joins there
    // would become ends): the batch's points join the path so far.
    void TakeFineBatch() {
        const std::size_t from = FinePath.empty() ? 0 : 1;  // the batch starts where the path stands
        FinePath.insert(FinePath.end(), Batch.FinePoints.begin() + from, Batch.FinePoints.begin() + Batch.Count);
    }
    void Append(TPoint q) { Append(q, {double(q.X), double(q.Y)}); }
    // q, and where the data has it on a device that keeps fractions.
    void Append(TPoint q, TFinePoint f);
    // The index stretch that holds element i, or null; i grows from call to call.
    const TPointIndex::TStretch* StretchAt(std::size_t i);
    // Calls block(k, first, end, offsets) for each block's share of [i, end) of stretch s, k the
    // block's number in the index.
    template <class Block>
    void ForBlocks(const TPointIndex::TStretch& s, std::size_t i, std::size_t end, Block&& block) const {
        while (i < end) {
            const std::size_t n = (i - s.Begin) / TPointIndex::kBlock;
            const std::size_t blockEnd = std::min<std::size_t>(s.Begin + (n + 1) * TPointIndex::kBlock, end);
            // Offsets of the block's points from i on.
            const std::array<float, 2>* offsets = &Index.Offsets()[s.FirstOffset + (i - s.Begin)];
            block(s.FirstBlock + n, i, blockEnd, offsets);
            i = blockEnd;
        }
    }
    // The one line driver: the segments of run r on the layer of map m, each stretch between its
    // gaps by the one strategy whose precondition it meets (element_runs.cpp).
    void DrawLineRun(const TPointRun& r, const TLayerMap& m);
    // The one marker driver: the shape or character `type` at each point of run r that is not a
    // gap, with the pen (and font) as set.
    void DrawMarkerRun(const TPointRun& r, const TLayerMap& m, int type);
    // The segments from point from - 1, where the line stands, through the points [from, end) of
    // run r, which hold no gap; runs: the run's runs of x in order, if it has an index.
    void LineThrough(const TPointRun& r, std::optional<TMonotoneRuns>& runs, const TLayerMap& m, std::size_t from,
                     std::size_t end);
    // The same on a device that keeps fractions: the points as the data has them, a solid line's
    // folded in columns of a sixteenth of the output's pixel (element_runs.cpp).
    void FineLineThrough(const TPointRun& r, const TLayerMap& m, std::size_t from, std::size_t end);
    // Calls at(x, y) with the canvas pixel of each point of [i, end) of stretch s mapped from the
    // index, and fromRecord(j) for the points j that must be mapped from their record.
    template <class At, class FromRecord>
    void ForPoints(const TPointIndex::TStretch& s, std::size_t i, std::size_t end, const TLayerMap& m, At&& at,
                   FromRecord&& fromRecord) const;
    // Calls at(x, y) with the canvas pixel of each point of [i, end) of run r that is not a gap.
    template <class At>
    void ForRunPoints(const TPointRun& r, std::size_t i, std::size_t end, const TLayerMap& m, At&& at) const;
    // After markers [i, end) of a run drawn as one stamp, the canvas as DrawMarker for each would
    // leave it (element_runs.cpp).
    void AfterStamps(const TMarkerStamp& stamp, TPointSource source, const TLayerMap& m, std::size_t i, std::size_t end);
    // Stamps `count` markers, those forEach(at) passes to at(x, y) as canvas points.
    template <class ForEach>
    void StampAll(const TMarkerStamp& stamp, std::size_t count, ForEach&& forEach);
    // A series, as an element of its class and layer would go (series_pass.cpp).
    void Series(const TSeriesData& s);
    // The column fold fed a column at a time: points [i, end) of an indexed run, the line at
    // point i, the points of each column found by search along the runs of x in order and their
    // extreme rows from the run index's min/max blocks (series_pass.cpp).
    void FoldColumns(const TPointRun& r, TMonotoneRuns& runs, const TLayerMap& m, std::size_t i, std::size_t end);
    // The dot of a line's point with no neighbour, at q (series_pass.cpp).
    void LoneDot(TPoint q, TColor c);
    // The segments between points [i, end) of a run, which hold no gap, with a pen whose line is
    // the union of its segments' dashes, in batches of the segment batch's capacity from i on,
    // each starting the pattern again (series_pass.cpp); stretch: the index stretch of the points,
    // if any.
    void DashedRun(TPointSource source, TMonotoneRuns& runs, const TLayerMap& m, std::size_t i, std::size_t end,
                   const TPointIndex::TStretch* stretch = nullptr);
    // The segments from point from - 1 through points [from, end) of an indexed run with a pen
    // whose line is the union of its segments' dashes: the batch as element by element fills it
    // (element_runs.cpp).
    void DashColumns(const TPointRun& r, TMonotoneRuns& runs, const TLayerMap& m, std::size_t from, std::size_t end);
    // A new line from q, as a move does.
    void StartLine(TPoint q) { StartLine(q, {double(q.X), double(q.Y)}); }
    void StartLine(TPoint q, TFinePoint f) {
        Flush();
        Batch.Current = q;
        Batch.FineCurrent = f;
        Batch.Lifted = false;
        C.MoveTo(q.X, q.Y);
    }
    class TColumnFold;
    // Where the line drawn so far ends.
    TPoint LastPoint() const { return Batch.Count > 0 ? Batch.Points[std::size_t(Batch.Count - 1)] : Batch.Current; }
    void Path(std::initializer_list<TPoint> pts) {
        auto p = pts.begin();
        C.MoveTo(p->X, p->Y);
        for (++p; p != pts.end(); ++p) C.LineTo(p->X, p->Y);
    }
    void PenColor(TColor v);
    void PenStyle(TPenStyle v);
    void BrushColor(TColor v);
    void FontColor(TColor v);
    void SetLinePen(TColor c, const TDataElement& e, TColor brush);

    void LineTo(const TDataElement& e, TColor c);
    void MoveTo(const TDataElement& e);
    void Relative(const TDataElement& e, TColor c, bool draw);
    void Marker(const TDataElement& e, TColor c);
    // Two equal points draw one pixel, where a line or a box between them would draw none.
    // True when they did.
    bool OnePixelIfEqual(TPoint p1, TPoint p2, TColor c);
    // The line of ekLine and ekArrow from (X, Y) to (X2, Y2) with the pen as set; false when
    // an end is a gap or the ends are one pixel.
    bool Segment(const TDataElement& e, TColor c, TPoint& from, TPoint& to);
    void Line(const TDataElement& e, TColor c);
    void Box(const TDataElement& e, TColor c, TColor f);
    void FramedRect(const TDataElement& e, TColor f);
    void Bar3D(const TDataElement& e, TColor c, TColor f);
    void Arrow(const TDataElement& e, TColor c, TColor f);
    void Text(const TDataElement& e, TColor c);

    TCustomPlotvane& Chart;
    TCanvas& C;
    // From control pixels to the target canvas: the chart area's corner lands on the origin.
    const int ShiftX, ShiftY;
    const bool BlackAndWhite;
    // The canvas draws on a device that keeps a path's points as fractions of its pixels (a PDF or
    // SVG page, a picture at another resolution): lines keep the data's own coordinates there.
    const bool Fine;
    std::vector<TFinePoint> FinePath;  // with Fine: the path before the batch's points
    TPenCache Cache;
    TSegmentBatch Batch;
    // The layer transforms, read once per pass (index 0 unused).
    std::array<TLayerMap, kLayers + 1> Maps;
    const TPointIndex& Index;
    std::size_t Cursor = 0;  // of StretchAt
    bool EndResumable = false;
};

inline void TElementPass::Append(TPoint q, TFinePoint f) {
    if (Batch.Count == 0) {
        Batch.Points[0] = Batch.Current;
        if (Fine) Batch.FinePoints[0] = Batch.FineCurrent;
        Batch.Count = 1;
    }
    if (Fine) Batch.FinePoints[std::size_t(Batch.Count)] = f;
    Batch.Points[std::size_t(Batch.Count++)] = q;
    if (Batch.Count == TSegmentBatch::kCapacity) {
        if (Fine) TakeFineBatch();
        else Flush();
        // The last point of a full batch starts the next one, so the line has no gap.
        Batch.Points[0] = q;
        Batch.FinePoints[0] = f;
        Batch.Count = 1;
    }
}

// A line's point with no neighbour shows as a filled circle a little wider than the line (5
// pixels across for a line 1 pixel wide); the reach is how far beyond the canvas its point may
// stand and still draw.
inline int LoneDotSize(int penWidth) { return std::clamp(penWidth, 1, 1 << 20) + 4; }
inline std::int64_t LoneDotReach(const TCanvas& c) { return c.Px(LoneDotSize(c.Pen().Width())) / 2 + 1; }

// Marker runs from this length on go through the canvas mask.
inline constexpr std::size_t kMaskedRun = 256;

template <class ForEach>
inline void TElementPass::StampAll(const TMarkerStamp& stamp, std::size_t count, ForEach&& forEach) {
    const int w = C.SurfaceWidth(), h = C.SurfaceHeight();
    if (w <= 0 || h <= 0 || stamp.Height == 0) {
        // Nothing to set; points the stamp cannot stand for are drawn all the same.
        forEach([](int, int) {});
        return;
    }
    // A short run costs less stamped straight onto the canvas than the read of a mask's rows.
    if (count < kMaskedRun) {
        forEach([&](int x, int y) {
            for (int r = 0; r < stamp.Height; ++r)
                for (std::uint32_t b = stamp.Rows[std::size_t(r)]; b;) {
                    const int from = std::countr_zero(b), to = from + std::countr_one(b >> from);  // to < 32
                    C.FillPixels({x + stamp.Left + from, y + stamp.Top + r, x + stamp.Left + to, y + stamp.Top + r + 1}, stamp.Pixel);
                    b &= ~0u << to;
                }
        });
        return;
    }
    // The chart's mask, left clear by the use however it ends.
    const TPaintScratch::TMaskUse mask(Chart.FPaintScratch, w, h);
    const std::span<const std::uint32_t> rows(stamp.Rows.data(), std::size_t(stamp.Height));
    // The pixel limit keeps the stamp's corner far from the int range's ends.
    forEach([&](int x, int y) { mask->Mark(x + stamp.Left, y + stamp.Top, rows, stamp.Width); });
    mask->Fill(C, stamp.Pixel);
}

}  // namespace plotvane::detail
