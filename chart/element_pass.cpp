// The element pass of RenderData: the display list drawn in index order. A pen cache skips canvas
// changes that would change nothing, and runs of ekLineTo become polylines of at most 200 points.
#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "base/frame.h"
#include "chart/markers.h"
#include "chart/plotvane.h"
#include "chart/point_index.h"
#include "platform/screen.h"

namespace plotvane {
namespace {

constexpr TColor kSilver = 0xC0C0C0;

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
    // After a gap (a NaN point) the next ekLineTo starts a new line at its own point.
    bool Lifted = false;
};

// Round half to even; a pixel distance far beyond any canvas is limited first, so that sums with
// clamped pixel coordinates stay inside int.
int RoundDistance(double v) { return std::isnan(v) ? 0 : int(std::nearbyint(std::clamp(v, -1e6, 1e6))); }

int ClampSum(long long v) { return int(std::clamp<long long>(v, -(1 << 30), 1 << 30)); }

bool Finite2(double a, double b) { return !std::isnan(a) && !std::isnan(b); }

// Adds 1 to the greater coordinate of each axis (the first on a tie), so that Rectangle and
// Ellipse, which leave out the right column and the bottom row, cover both corner pixels.
void MakeInclusive(TPoint& p1, TPoint& p2) {
    (p1.X >= p2.X ? p1.X : p2.X) += 1;
    (p1.Y >= p2.Y ? p1.Y : p2.Y) += 1;
}

class TElementPass {
public:
    TElementPass(TCustomPlotvane& chart, TCanvas& canvas, int originX, int originY, bool blackAndWhite,
                 const TPointIndex& index);
    void Draw(const TDataElement& e);
    // Draws list[i] and, when it is a line point or a shape marker, the elements after it of the
    // same kind, pen, layer and class; returns the index of the first element not drawn.
    std::size_t DrawRun(std::span<const TDataElement> list, std::size_t i);
    // The last flush; the pen width goes back to 1.
    void Finish();

private:
    // Every data point of the pass is mapped here: the layer's pixel, or false for a gap.
    bool Pixel(const TDataElement& e, double a, double b, int& x, int& y) const {
        if (!Finite2(a, b)) return false;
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
        if (!Finite2(a, b)) return false;
        q = ToCanvas(Maps[std::size_t(e.Layer)], a, b);
        return true;
    }
    TPoint ToCanvas(const TLayerMap& m, double a, double b) const {
        return {m.X.Clamped(a) + ShiftX, m.Y.Clamped(b) + ShiftY};
    }
    void Flush();
    void Append(TPoint q);
    // The index stretch that holds element i, or null; i grows from call to call.
    const TPointIndex::TStretch* StretchAt(std::size_t i);
    // Calls block(block, first, end, offsets) for each block's share of [i, end) of stretch s.
    template <class Block>
    void ForBlocks(const TPointIndex::TStretch& s, std::size_t i, std::size_t end, Block&& block) const;
    // The rest [i, end) of a run, s its index stretch or null.
    void Markers(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                 const TPointIndex::TStretch* s);
    // Calls at(x, y) with the canvas pixel of each point of [i, end) of stretch s mapped from the
    // index, and fromRecord(element) for those that must be mapped from their record.
    template <class At, class FromRecord>
    void ForPoints(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                   const TPointIndex::TStretch& s, At&& at, FromRecord&& fromRecord) const;
    // Markers that are solid squares of half side k, the rest [i, end) of a run.
    template <class FromRecord>
    void SolidSquares(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                      const TPointIndex::TStretch& s, int k, FromRecord&& fromRecord);
    void ThinLine(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                  const TPointIndex::TStretch* s);
    // A thin solid line's points pass through here: consecutive points in one pixel column wait
    // in `column`, and only what their vertical segments cover reaches the batch.
    struct TColumn;
    void ColumnPoint(TColumn& column, TPoint q);
    void EndColumn(TColumn column);
    // Points [j, end) of a block that sweeps and lies inside the canvas, off their offsets.
    template <class RecordX, class RecordY>
    void SweepBlock(const TBlockMap& map, std::size_t j, std::size_t end, const std::array<float, 2>* off, TColumn& column,
                    int lastColumn, RecordX&& recordX, RecordY&& recordY);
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
    void SetLinePen(TColor c, const TDataElement& e);

    void LineTo(const TDataElement& e, TColor c);
    void MoveTo(const TDataElement& e);
    void Relative(const TDataElement& e, TColor c, bool draw);
    void Marker(const TDataElement& e, TColor c);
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
    const bool OnPrinter;
    TPenCache Cache;
    TSegmentBatch Batch;
    // The layer transforms, read once per pass (index 0 unused).
    std::array<TLayerMap, kLayers + 1> Maps;
    const TPointIndex& Index;
    std::size_t Cursor = 0;  // of StretchAt
};

TElementPass::TElementPass(TCustomPlotvane& chart, TCanvas& canvas, int ox, int oy, bool bw, const TPointIndex& index)
    : Chart(chart),
      C(canvas),
      ShiftX(ox - chart.ChartArea().Left),
      ShiftY(oy - chart.ChartArea().Top),
      BlackAndWhite(bw),
      OnPrinter(&canvas == &Printer().Canvas()),
      Index(index) {
    const TColor chartColor = chart.ChartColor();
    Cache = {chartColor, psSolid, chart.LineWidth(), chartColor, chartColor};
    C.Pen().SetWidth(Cache.PenWidth);
    Batch.Current = {ox, oy};
    C.MoveTo(ox, oy);
    C.Pen().SetColor(chartColor);
    C.Pen().SetStyle(psSolid);
    C.Brush().SetColor(chartColor);
    C.Font().SetColor(chartColor);
    SetTextAlign(C.Handle(), TA_LEFT | TA_TOP);
    for (int n = 1; n <= kLayers; ++n) Maps[std::size_t(n)] = chart.LayerMap(n);
}

// Every batch reaches the canvas here, as one polyline.
void TElementPass::Flush() {
    if (Batch.Count == 0) return;
    const TPoint last = Batch.Points[std::size_t(Batch.Count - 1)];
    C.Polyline(std::span<const TPoint>(Batch.Points.data(), std::size_t(Batch.Count)));
    C.MoveTo(last.X, last.Y);
    Batch.Current = last;
    Batch.Count = 0;
}

void TElementPass::Append(TPoint q) {
    if (Batch.Count == 0) Batch.Points[Batch.Count++] = Batch.Current;
    Batch.Points[std::size_t(Batch.Count++)] = q;
    if (Batch.Count == TSegmentBatch::kCapacity) {
        Flush();
        // The last point of a full batch starts the next one, so the line has no gap.
        Batch.Points[0] = q;
        Batch.Count = 1;
    }
}

void TElementPass::PenColor(TColor v) {
    if (v != Cache.PenColor) C.Pen().SetColor(Cache.PenColor = v);
}
void TElementPass::PenStyle(TPenStyle v) {
    if (v != Cache.PenStyle) C.Pen().SetStyle(Cache.PenStyle = v);
}
void TElementPass::BrushColor(TColor v) {
    if (v != Cache.BrushColor) C.Brush().SetColor(Cache.BrushColor = v);
}
void TElementPass::FontColor(TColor v) {
    if (v != Cache.FontColor) C.Font().SetColor(Cache.FontColor = v);
}

// Line kinds: the brush fills the gaps of styled pens, and keeps its colour in black and white.
void TElementPass::SetLinePen(TColor c, const TDataElement& e) {
    PenColor(c);
    PenStyle(e.PenStyle);
    BrushColor(e.FillColor);
}

void TElementPass::Draw(const TDataElement& e) {
    if (e.Layer < 1 || e.Layer > kLayers) return;  // only hand-made lists get here
    if (!Chart.ClassDrawFlag(e.ClassNumber) || !Chart.LayerDrawFlag(e.Layer)) return;
    const TColor c = BlackAndWhite ? TColor(0) : e.Color;
    const TColor f = BlackAndWhite ? kSilver : e.FillColor;
    if (e.LineWidth != Cache.PenWidth) {
        Flush();
        C.Pen().SetWidth(Cache.PenWidth = e.LineWidth);
    }
    switch (e.Kind) {
        case ekLineTo: LineTo(e, c); break;
        case ekMoveTo: MoveTo(e); break;
        case ekMarker: Marker(e, c); break;
        case ekLine: Line(e, c); break;
        case ekMoveRel: Relative(e, c, false); break;
        case ekLineRel: Relative(e, c, true); break;
        case ekRectangle:
        case ekEllipse:
        case ekRectCentred: Box(e, c, f); break;
        case ekFramedRect: FramedRect(e, f); break;
        case ekBar3D: Bar3D(e, c, f); break;
        case ekArrow: Arrow(e, c, f); break;
        case ekText:
        case ekTextOffset: Text(e, c); break;
        default: break;
    }
}

void TElementPass::LineTo(const TDataElement& e, TColor c) {
    TPoint q;
    if (!Map(e, e.X, e.Y, q)) {
        Flush();
        Batch.Lifted = true;
        return;
    }
    if (c != Cache.PenColor || e.PenStyle != Cache.PenStyle || e.FillColor != Cache.BrushColor) {
        Flush();
        C.Pen().SetColor(Cache.PenColor = c);
        C.Pen().SetStyle(Cache.PenStyle = e.PenStyle);
        C.Brush().SetColor(Cache.BrushColor = e.FillColor);
    }
    if (Batch.Lifted) {
        Batch.Lifted = false;
        Batch.Current = q;
        C.MoveTo(q.X, q.Y);
        return;
    }
    Append(q);
}

void TElementPass::MoveTo(const TDataElement& e) {
    TPoint q;
    const bool valid = Map(e, e.X, e.Y, q);
    Flush();
    Batch.Lifted = !valid;
    if (!valid) return;
    Batch.Current = q;
    C.MoveTo(q.X, q.Y);
}

// ekMoveRel and ekLineRel: pixel offsets from the canvas pen.
void TElementPass::Relative(const TDataElement& e, TColor c, bool draw) {
    Flush();
    if (!Finite2(e.X, e.Y)) return;
    const TPoint p = C.PenPos();
    const TPoint q{ClampSum((long long)p.X + RoundDistance(e.X)), ClampSum((long long)p.Y + RoundDistance(e.Y))};
    if (draw) {
        C.Pen().SetColor(Cache.PenColor = c);
        C.Pen().SetStyle(Cache.PenStyle = e.PenStyle);
        C.Brush().SetColor(Cache.BrushColor = e.FillColor);
        C.LineTo(q.X, q.Y);
        C.SetPixel(q.X, q.Y, c);
    } else {
        C.MoveTo(q.X, q.Y);
    }
    Batch.Current = q;
    Batch.Lifted = false;
}

void TElementPass::Marker(const TDataElement& e, TColor c) {
    Flush();
    PenColor(c);
    PenStyle(e.PenStyle);
    TPoint q;
    if (!Map(e, e.X, e.Y, q)) return;
    if (e.SubType >= kGeometricMarkers) {
        // A character is drawn in the font colour: give it the element's colour, or it would
        // show in whatever colour the last text had (the chart colour at first: invisible).
        FontColor(c);
        if (OnPrinter) ApplyPrinterFontRule(C, e.Param1);
    }
    DrawMarker(C, e.SubType, q.X, q.Y);
}

void TElementPass::Line(const TDataElement& e, TColor c) {
    Flush();
    SetLinePen(c, e);
    TPoint p1, p2;
    if (!Map(e, e.X, e.Y, p1) || !Map(e, e.X2, e.Y2, p2)) return;
    if (p1 == p2) {
        C.SetPixel(p1.X, p1.Y, c);
        return;
    }
    C.MoveTo(p1.X, p1.Y);
    C.LineTo(p2.X, p2.Y);
}

// ekRectangle, ekEllipse and ekRectCentred.
void TElementPass::Box(const TDataElement& e, TColor c, TColor f) {
    Flush();
    PenColor(c);
    BrushColor(f);
    PenStyle(e.PenStyle);
    if (e.Hollow) {
        C.Brush().SetStyle(bsClear);
    } else {
        C.Brush().SetStyle(bsSolid);
        C.Brush().SetColor(f);
    }
    TPoint p1, p2;
    if (e.Kind == ekRectCentred) {
        int x, y;
        if (!Pixel(e, e.X, e.Y, x, y) || !Finite2(e.X2, e.Y2)) return;
        const int hw = RoundDistance(e.X2), hh = RoundDistance(e.Y2);
        p1 = ToCanvas(ClampSum((long long)x - hw), ClampSum((long long)y - hh));
        p2 = ToCanvas(ClampSum((long long)x + hw), ClampSum((long long)y + hh));
    } else if (e.Kind == ekEllipse) {
        if (!Map(e, e.X - e.X2, e.Y + e.Y2, p1) || !Map(e, e.X + e.X2, e.Y - e.Y2, p2)) return;
    } else if (!Map(e, e.X, e.Y, p1) || !Map(e, e.X2, e.Y2, p2)) {
        return;
    }
    if (p1 == p2) {
        C.SetPixel(p1.X, p1.Y, c);
        return;
    }
    MakeInclusive(p1, p2);
    if (e.Kind == ekEllipse) C.Ellipse(p1.X, p1.Y, p2.X, p2.Y);
    else C.Rectangle(p1.X, p1.Y, p2.X, p2.Y);
}

void TElementPass::FramedRect(const TDataElement& e, TColor f) {
    Flush();
    PenStyle(e.PenStyle);
    PenColor(f);
    // The brush style stays as it is: after a hollow element with this fill colour the
    // rectangle is not filled.
    BrushColor(f);
    TPoint a, b;
    if (!Map(e, e.X, e.Y, a) || !Map(e, e.X2, e.Y2, b)) return;
    const int x1 = std::min(a.X, b.X), x2 = std::max(a.X, b.X);
    const int y1 = std::max(a.Y, b.Y), y2 = std::min(a.Y, b.Y);  // bottom, top
    if (a == b) {
        C.SetPixel(a.X, a.Y, f);
        return;
    }
    C.Rectangle(x1, y1, x2, y2);
    const TColor S = e.FrameShadow, H = e.FrameHighlight;
    auto outline = [&](TColor first, TColor second) {
        PenColor(first);
        Path({{x1, y1}, {x1, y2}, {x2, y2}});
        PenColor(second);
        C.LineTo(x2, y1);
        C.LineTo(x1, y1);
    };
    auto twoOutlines = [&](TColor first, TColor second) {
        PenColor(first);
        Path({{x1 + 1, y1}, {x1 + 1, y2 + 1}, {x2, y2 + 1}, {x2, y1}, {x1 + 1, y1}});
        PenColor(second);
        Path({{x1, y1 - 1}, {x1, y2}, {x2 - 1, y2}, {x2 - 1, y1 - 1}, {x1, y1 - 1}});
    };
    switch (e.FrameStyle) {
        case fsLowered: outline(S, H); break;
        case fsRaised: outline(H, S); break;
        case fsEmbossed: twoOutlines(S, H); break;
        case fsEngraved: twoOutlines(H, S); break;
        default: break;
    }
}

void TElementPass::Bar3D(const TDataElement& e, TColor c, TColor f) {
    Flush();
    PenColor(c);
    BrushColor(f);
    PenStyle(e.PenStyle);
    TPoint a, b;
    if (!Map(e, e.X, e.Y, a) || !Map(e, e.X2, e.Y2, b)) return;
    int x1 = std::min(a.X, b.X), x2 = std::max(a.X, b.X);
    const int y1 = std::min(a.Y, b.Y), y2 = std::max(a.Y, b.Y);
    const double angle = e.Param1 / 180.0 * std::numbers::pi;
    const int dx = RoundDistance(std::cos(angle) * e.Param2), dy = -RoundDistance(std::sin(angle) * e.Param2);
    if (e.Param1 > 90) std::swap(x1, x2);  // the side face goes to the left
    C.Polygon({{x1, y1}, {x1 + dx, y1 + dy}, {x2 + dx, y1 + dy}, {x2, y1}});
    C.Polygon({{x2 + dx, y1 + dy}, {x2, y1}, {x2, y2}, {x2 + dx, y2 + dy}});
    TPoint p1{x1, y1}, p2{x2, y2};
    MakeInclusive(p1, p2);
    C.Rectangle(p1.X, p1.Y, p2.X, p2.Y);
}

void TElementPass::Arrow(const TDataElement& e, TColor c, TColor f) {
    Flush();
    PenColor(c);
    BrushColor(f);
    PenStyle(e.PenStyle);
    C.Brush().SetStyle(e.Hollow ? bsClear : bsSolid);
    TPoint tail, tip;
    if (!Map(e, e.X, e.Y, tail) || !Map(e, e.X2, e.Y2, tip)) return;
    if (tail == tip) {
        C.SetPixel(tip.X, tip.Y, c);
        return;
    }
    C.MoveTo(tail.X, tail.Y);
    C.LineTo(tip.X, tip.Y);
    if (e.Param1 <= 0) return;
    constexpr double pi = std::numbers::pi;
    double a;
    if (tail.X == tip.X) a = tip.Y > tail.Y ? pi : 2 * pi;
    else if (tip.X < tail.X) a = std::atan(double(tip.Y - tail.Y) / (tip.X - tail.X)) + 3 * pi / 2;
    else a = std::atan(double(tip.Y - tail.Y) / (tip.X - tail.X)) + pi / 2;
    const double L = e.Param1, h = pi / 9;
    const TPoint bPlus{tip.X - RoundDistance(std::sin(a + h) * L), tip.Y + RoundDistance(std::cos(a + h) * L)};
    const TPoint bMinus{tip.X - RoundDistance(std::sin(a - h) * L), tip.Y + RoundDistance(std::cos(a - h) * L)};
    if (e.Hollow) {
        C.LineTo(bPlus.X, bPlus.Y);
        C.MoveTo(tip.X, tip.Y);
        C.LineTo(bMinus.X, bMinus.Y);
    } else {
        C.Polygon({tip, bPlus, bMinus});
    }
}

// ekText and ekTextOffset.
void TElementPass::Text(const TDataElement& e, TColor c) {
    Flush();
    FontColor(c);
    TFont& font = C.Font();
    font.SetStyle(Chart.TextFontStyle());
    font.SetSize(e.Param1);
    ApplyPrinterFontRule(C, e.Param1);
    BrushColor(Chart.TextBkColor());
    C.Brush().SetStyle(Chart.TextBkStyle() == tbClear ? bsClear : bsSolid);
    int x, y;
    if (!Pixel(e, e.X, e.Y, x, y)) return;
    if (e.Kind == ekTextOffset) {
        if (!Finite2(e.X2, e.Y2)) return;
        x = ClampSum((long long)x + RoundDistance(e.X2));
        y = ClampSum((long long)y + RoundDistance(e.Y2));
    }
    ClampPixel(x, y);
    const std::string_view text = e.TextView();
    const int tw = C.TextWidth(text), th = C.TextHeight(text);
    y -= th / 2;
    if (e.SubType == 1) x -= tw;
    else if (e.SubType == 2) x -= tw / 2;
    C.TextOut(x + ShiftX, y + ShiftY, text);
}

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
    else if (C.ThinSolidPen()) ThinLine(list, i, end, m, s);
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
    // A solid square is the scatter plot's usual marker: its rows go straight to the canvas.
    if (const int k = SolidSquareMarker(C, type)) {
        SolidSquares(list, i, end, m, *s, k, fromRecord);
        // What DrawMarker leaves behind, done once.
        if (C.Brush().Style() != bsSolid) C.Brush().SetStyle(bsSolid);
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

// Solid squares of one colour cover the same pixels in any order: a long run of them is first
// marked in a bit mask of the canvas, one bit per pixel, small enough to stay in the cache, and
// then each row's runs of marked pixels are filled once. Rows are written in order, and a pixel
// covered by many squares is written once.
template <class FromRecord>
void TElementPass::SolidSquares(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                                const TPointIndex::TStretch& s, int k, FromRecord&& fromRecord) {
    const int w = C.SurfaceWidth(), h = C.SurfaceHeight();
    if (w <= 0 || h <= 0) return;
    const std::size_t words = (std::size_t(w) + 63) / 64;
    // All zero between uses: the rows marked are cleared as they are filled.
    static thread_local std::vector<std::uint64_t> mask;
    if (mask.size() < words * std::size_t(h)) mask.resize(words * std::size_t(h));
    const std::uint32_t pixel = ColorToPixel(C.Pen().Color());
    int top = h, bottom = -1;
    ForPoints(list, i, end, m, s, [&](int x, int y) {
        // The square's columns and rows on the canvas (the pixel limit keeps these sums small).
        const int x0 = std::max(x - k, 0), x1 = std::min(x + k, w - 1);
        const int y0 = std::max(y - k, 0), y1 = std::min(y + k, h - 1);
        if (x0 > x1 || y0 > y1) return;
        const unsigned bit = unsigned(x0) & 63;
        const std::uint64_t bits = (std::uint64_t(2) << (x1 - x0)) - 1;  // at most 2k + 1 < 64 of them
        const std::uint64_t low = bits << bit, high = bit ? bits >> (64 - bit) : 0;
        std::uint64_t* row = mask.data() + std::size_t(y0) * words + (std::size_t(x0) >> 6);
        for (int r = y0; r <= y1; ++r, row += words) {
            row[0] |= low;
            if (high) row[1] |= high;
        }
        top = std::min(top, y0);
        bottom = std::max(bottom, y1);
    }, fromRecord);
    for (int r = top; r <= bottom; ++r) {
        std::uint64_t* row = mask.data() + std::size_t(r) * words;
        int from = -1;  // where the run being read began, or -1
        for (std::size_t q = 0; q < words; ++q) {
            const std::uint64_t v = row[q];
            row[q] = 0;
            const int base = int(q * 64);
            // Within a run, its end is the next unmarked bit; outside, a start the next marked one.
            // Bits past the canvas's width are never marked.
            std::uint64_t look = from < 0 ? v : ~v;
            while (look) {
                const int at = std::countr_zero(look);
                const std::uint64_t rest = ~std::uint64_t(0) << at;
                if (from < 0) {
                    from = base + at;
                    look = ~v & rest;
                } else {
                    C.FillPixels({from, r, base + at, r + 1}, pixel);
                    from = -1;
                    look = v & rest;
                }
            }
        }
        if (from >= 0) C.FillPixels({from, r, w, r + 1}, pixel);
    }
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

// The segments of a thin line between points beyond the same side edge of the canvas draw
// nothing: of such a stretch only the last point is kept, and the others' y is never worked out.
// A panned or zoomed view leaves much of a long series beyond its edges; with the index, whole
// blocks of it are passed over.
void TElementPass::ThinLine(std::span<const TDataElement> list, std::size_t i, std::size_t end, const TLayerMap& m,
                            const TPointIndex::TStretch* s) {
    const int width = C.SurfaceWidth();
    auto side = [width](int x) { return x < 0 ? -1 : x >= width ? 1 : 0; };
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
        if (unsigned(x) < unsigned(width) && lastSide == 0) {  // the common case, inside after inside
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
                        if (!map.Pixel(*off, x, y) || unsigned(x + ShiftX) >= unsigned(width)) break;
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

void TElementPass::Finish() {
    Flush();
    C.Pen().SetWidth(1);
}

}  // namespace

void TCustomPlotvane::RenderElements(TCanvas& canvas, int originX, int originY, bool blackAndWhite) {
    const std::span<const TDataElement> list(*FDisplayList);
    if (FPointIndexStale) {
        FPointIndex->Build(list);
        FPointIndexStale = false;
    }
    TElementPass pass(*this, canvas, originX, originY, blackAndWhite, *FPointIndex);
    for (std::size_t i = 0; i < list.size();) i = pass.DrawRun(list, i);
    pass.Finish();
}

}  // namespace plotvane
