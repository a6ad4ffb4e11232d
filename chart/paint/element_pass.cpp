// The element pass of RenderData: the display list drawn in index order. A pen cache skips canvas
// changes that would change nothing, and runs of ekLineTo become polylines of at most 200 points.
#include "chart/paint/element_pass.h"

#include <cmath>
#include <numbers>

#include "base/frame.h"
#include "chart/shapes/markers.h"

namespace plotvane {
namespace detail {
namespace {

// The fill colour that every element gets in black and white (see Draw), in place of its own fill
// colour.
constexpr TColor kSilver = 0xC0C0C0;

// Adds 1 to the greater coordinate of each axis (the first on a tie), so that Rectangle and
// Ellipse, which leave out the right column and the bottom row, cover both corner pixels.
void MakeInclusive(TPoint& p1, TPoint& p2) {
    (p1.X >= p2.X ? p1.X : p2.X) += 1;
    (p1.Y >= p2.Y ? p1.Y : p2.Y) += 1;
}

}  // namespace

// ShiftX and ShiftY carry a control pixel to the target canvas. For example, with the chart area's
// Left at 40 and ox at 0, ShiftX is -40, so control pixel 40 lands on canvas column 0.
TElementPass::TElementPass(TCustomPlotvane& chart, TCanvas& canvas, int ox, int oy, bool bw, const TPointIndex& index)
    : Chart(chart),
      C(canvas),
      ShiftX(ox - chart.ChartArea().Left),
      ShiftY(oy - chart.ChartArea().Top),
      BlackAndWhite(bw),
      Fine(canvas.VectorDevice() != nullptr),
      Index(index) {
    const TColor chartColor = chart.ChartColor();
    // The cache starts as the chart colour for pen, brush and font, and the canvas is set to those
    // same values just below. The setters compare only against the cache, so the two must agree
    // from the start.
    Cache = {chartColor, psSolid, chart.LineWidth(), chartColor, chartColor};
    C.Pen().SetWidth(Cache.PenWidth);
    // The line starts at the origin, both in the batch and on the canvas pen, so a first ekLineTo
    // draws from there.
    Batch.Current = {ox, oy};
    Batch.FineCurrent = {double(ox), double(oy)};
    C.MoveTo(ox, oy);
    C.Pen().SetColor(chartColor);
    C.Pen().SetStyle(psSolid);
    C.Brush().SetColor(chartColor);
    C.Font().SetColor(chartColor);
    // Text computes its own offsets from the text's size, which assumes the top-left corner is the
    // reference point.
    SetTextAlign(C.Handle(), TA_LEFT | TA_TOP);
    // Draw rejects any layer outside 1..kLayers before Maps is indexed, so slot 0 is never read.
    for (int n = 1; n <= kLayers; ++n) Maps[std::size_t(n)] = chart.LayerMap(n);
}

// Every batch reaches the canvas here, as one polyline.
void TElementPass::Flush() {
    if (Batch.Count == 0) return;
    // The end point is read before Count is reset, so the canvas pen and Current can move to it
    // afterwards.
    const TPoint last = Batch.Points[std::size_t(Batch.Count - 1)];
    // With Fine, the batch joins FinePath and the whole path goes out as one fine polyline.
    // FineCurrent keeps the path's last point before the path is cleared.
    if (Fine) {
        TakeFineBatch();
        C.FinePolyline(FinePath);
        Batch.FineCurrent = FinePath.back();
        FinePath.clear();
    } else {
        C.Polyline(std::span<const TPoint>(Batch.Points.data(), std::size_t(Batch.Count)));
    }
    // Leaves the canvas pen at the line's end, where Relative reads it and where a later
    // ekLineTo's segment starts.
    C.MoveTo(last.X, last.Y);
    Batch.Current = last;
    Batch.Count = 0;
}

void TElementPass::PenColor(TColor v) {
    // The assignment inside the call updates the cache only when the value changes, so repeated
    // equal values never touch the canvas.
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

// Line kinds: the brush fills the gaps of styled pens. A line's brush keeps its colour in black
// and white; an arrow's fills the head too, and turns silver like other fills.
void TElementPass::SetLinePen(TColor c, const TDataElement& e, TColor brush) {
    PenColor(c);
    PenStyle(e.PenStyle);
    BrushColor(brush);
}

void TElementPass::Draw(const TDataElement& e) {
    // A series' placeholder: the series draws by its own attributes.
    if (e.Kind == ekSeries) return Series(Chart.FData.SeriesOf(e));
    if (e.Layer < 1 || e.Layer > kLayers) return;  // only hand-made lists get here
    if (!Chart.ClassDrawFlag(e.ClassNumber) || !Chart.LayerDrawFlag(e.Layer)) return;
    // Black and white draws every pen in colour 0 and every fill in silver, whatever the element
    // asks for.
    const TColor c = BlackAndWhite ? TColor(0) : e.Color;
    const TColor f = BlackAndWhite ? kSilver : e.FillColor;
    // Points already batched were meant for the old width. Flushing before SetWidth draws them
    // with it; flushing after would draw them at the new width.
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
    // A gap ends the line: the batch is drawn, and the next valid point starts a new line instead
    // of bridging across the NaN.
    if (!Map(e, e.X, e.Y, q)) {
        Flush();
        Batch.Lifted = true;
        return;
    }
    // The comparison uses e.FillColor, not f, so a line's brush keeps its colour in black and
    // white. Points batched under the old pen are flushed before the canvas changes.
    if (c != Cache.PenColor || e.PenStyle != Cache.PenStyle || e.FillColor != Cache.BrushColor) {
        Flush();
        C.Pen().SetColor(Cache.PenColor = c);
        C.Pen().SetStyle(Cache.PenStyle = e.PenStyle);
        C.Brush().SetColor(Cache.BrushColor = e.FillColor);
    }
    // FineCanvas is computed only with Fine; Append reads f only in that case.
    const TFinePoint f = Fine ? FineCanvas(Maps[std::size_t(e.Layer)], e.X, e.Y) : TFinePoint{};
    // The first point after a gap only moves; it has nothing to connect to.
    if (Batch.Lifted) {
        Batch.Lifted = false;
        Batch.Current = q;
        Batch.FineCurrent = f;
        C.MoveTo(q.X, q.Y);
        return;
    }
    Append(q, f);
}

void TElementPass::MoveTo(const TDataElement& e) {
    TPoint q;
    // The batch is flushed whether or not the target is valid. A NaN target lifts the line, so the
    // next ekLineTo starts at its own point.
    const bool valid = Map(e, e.X, e.Y, q);
    Flush();
    Batch.Lifted = !valid;
    if (!valid) return;
    Batch.Current = q;
    if (Fine) Batch.FineCurrent = FineCanvas(Maps[std::size_t(e.Layer)], e.X, e.Y);
    C.MoveTo(q.X, q.Y);
}

// ekMoveRel and ekLineRel: pixel offsets from the canvas pen.
void TElementPass::Relative(const TDataElement& e, TColor c, bool draw) {
    // Flushing first leaves the canvas pen at the end of the batched line, which PenPos then
    // reads.
    Flush();
    if (!NeitherNaN(e.X, e.Y)) return;
    const TPoint p = C.PenPos();
    // The sum is formed in long long, so a pen near the int range's ends cannot overflow before
    // LimitCoordinate limits it.
    const TPoint q{LimitCoordinate((long long)p.X + RoundDistance(e.X)),
                   LimitCoordinate((long long)p.Y + RoundDistance(e.Y))};
    if (draw) {
        C.Pen().SetColor(Cache.PenColor = c);
        C.Pen().SetStyle(Cache.PenStyle = e.PenStyle);
        C.Brush().SetColor(Cache.BrushColor = e.FillColor);
        C.LineTo(q.X, q.Y);
        // LineTo leaves out its end pixel; setting it makes the segment reach q.
        C.SetPixel(q.X, q.Y, c);
    } else {
        C.MoveTo(q.X, q.Y);
    }
    // The batch follows the canvas pen, so a following ekLineTo continues from q, even after a
    // gap.
    Batch.Current = q;
    Batch.FineCurrent = {double(q.X), double(q.Y)};
    Batch.Lifted = false;
}

void TElementPass::Marker(const TDataElement& e, TColor c) {
    Flush();
    PenColor(c);
    PenStyle(e.PenStyle);
    TPoint q;
    if (!Map(e, e.X, e.Y, q)) return;
    // Subtypes from kGeometricMarkers up are characters, drawn with the font rather than the pen.
    if (e.SubType >= kGeometricMarkers) {
        // A character is drawn in the font colour: give it the element's colour, or it would
        // show in whatever colour the last text had (the chart colour at first: invisible).
        FontColor(c);
        ApplyPrinterFontRule(C, e.Param1);
    }
    DrawMarker(C, e.SubType, q.X, q.Y);
}

bool TElementPass::OnePixelIfEqual(TPoint p1, TPoint p2, TColor c) {
    if (!(p1 == p2)) return false;
    C.SetPixel(p1.X, p1.Y, c);
    return true;
}

bool TElementPass::Segment(const TDataElement& e, TColor c, TPoint& from, TPoint& to) {
    // Equal ends draw one pixel and return false, so Arrow draws no head on a segment that has no
    // direction.
    if (!Map(e, e.X, e.Y, from) || !Map(e, e.X2, e.Y2, to) || OnePixelIfEqual(from, to, c)) return false;
    C.MoveTo(from.X, from.Y);
    C.LineTo(to.X, to.Y);
    return true;
}

void TElementPass::Line(const TDataElement& e, TColor c) {
    Flush();
    SetLinePen(c, e, e.FillColor);
    TPoint from, to;
    Segment(e, c, from, to);
}

// ekRectangle, ekEllipse and ekRectCentred.
void TElementPass::Box(const TDataElement& e, TColor c, TColor f) {
    Flush();
    PenColor(c);
    BrushColor(f);
    PenStyle(e.PenStyle);
    // A hollow element clears the brush, so only the outline is drawn.
    if (e.Hollow) {
        C.Brush().SetStyle(bsClear);
    } else {
        C.Brush().SetStyle(bsSolid);
        C.Brush().SetColor(f);
    }
    TPoint p1, p2;
    // For ekRectCentred, X2 and Y2 are half-sizes in pixels around the centre's control pixel. For
    // example, centre (100, 80) with half-sizes 5 and 3 gives corners (95, 77) and (105, 83)
    // before the shift.
    if (e.Kind == ekRectCentred) {
        int x, y;
        if (!Pixel(e, e.X, e.Y, x, y) || !NeitherNaN(e.X2, e.Y2)) return;
        const int hw = RoundDistance(e.X2), hh = RoundDistance(e.Y2);
        p1 = ToCanvas(LimitCoordinate((long long)x - hw), LimitCoordinate((long long)y - hh));
        p2 = ToCanvas(LimitCoordinate((long long)x + hw), LimitCoordinate((long long)y + hh));
    } else if (e.Kind == ekEllipse) {
        // For ekEllipse, X2 and Y2 are radii in data units, so the box runs from (X−X2, Y+Y2) to
        // (X+X2, Y−Y2).
        if (!Map(e, e.X - e.X2, e.Y + e.Y2, p1) || !Map(e, e.X + e.X2, e.Y - e.Y2, p2)) return;
    } else if (!Map(e, e.X, e.Y, p1) || !Map(e, e.X2, e.Y2, p2)) {
        return;
    }
    if (OnePixelIfEqual(p1, p2, c)) return;
    // For example, p1 (10, 20) and p2 (4, 30) become (11, 20) and (4, 31).
    MakeInclusive(p1, p2);
    if (e.Kind == ekEllipse) C.Ellipse(p1.X, p1.Y, p2.X, p2.Y);
    else C.Rectangle(p1.X, p1.Y, p2.X, p2.Y);
}

void TElementPass::FramedRect(const TDataElement& e, TColor f) {
    Flush();
    PenStyle(e.PenStyle);
    // The frame's face is drawn with the fill colour for its pen as well as its brush.
    PenColor(f);
    // The brush style stays as it is: after a hollow element with this fill colour the
    // rectangle is not filled.
    BrushColor(f);
    TPoint a, b;
    if (!Map(e, e.X, e.Y, a) || !Map(e, e.X2, e.Y2, b) || OnePixelIfEqual(a, b, f)) return;
    const int x1 = std::min(a.X, b.X), x2 = std::max(a.X, b.X);
    // y1 is the larger y, which is the bottom edge on a canvas whose y grows downward.
    const int y1 = std::max(a.Y, b.Y), y2 = std::min(a.Y, b.Y);  // bottom, top
    C.Rectangle(x1, y1, x2, y2);
    const TColor S = e.FrameShadow, H = e.FrameHighlight;
    // The first colour draws the left and top edges, the second the right and bottom edges. So
    // fsLowered puts the shadow at the top left.
    auto outline = [&](TColor first, TColor second) {
        PenColor(first);
        Path({{x1, y1}, {x1, y2}, {x2, y2}});
        PenColor(second);
        C.LineTo(x2, y1);
        C.LineTo(x1, y1);
    };
    // The first colour outlines the rectangle shifted one pixel right and down, the second
    // outlines it shifted one pixel left and up, giving a double line.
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
    // Param1 is an angle in degrees and Param2 a depth in pixels. dy is negated because canvas y
    // grows downward. For example, 45 degrees and depth 10 give dx about 7 and dy about −7.
    const double angle = e.Param1 / 180.0 * std::numbers::pi;
    const int dx = RoundDistance(std::cos(angle) * e.Param2), dy = -RoundDistance(std::sin(angle) * e.Param2);
    // Past 90 degrees dx is negative. Swapping puts x2, the edge that the side face hangs from, on
    // the left.
    if (e.Param1 > 90) std::swap(x1, x2);  // the side face goes to the left
    // The top face: the front's top edge at y1 and its copy shifted by (dx, dy). The next polygon
    // is the side face at x2.
    C.Polygon({{x1, y1}, {x1 + dx, y1 + dy}, {x2 + dx, y1 + dy}, {x2, y1}});
    C.Polygon({{x2 + dx, y1 + dy}, {x2, y1}, {x2, y2}, {x2 + dx, y2 + dy}});
    TPoint p1{x1, y1}, p2{x2, y2};
    MakeInclusive(p1, p2);
    // The front is drawn last, over the edges of both faces.
    C.Rectangle(p1.X, p1.Y, p2.X, p2.Y);
}

void TElementPass::Arrow(const TDataElement& e, TColor c, TColor f) {
    Flush();
    SetLinePen(c, e, f);
    C.Brush().SetStyle(e.Hollow ? bsClear : bsSolid);
    TPoint tail, tip;
    // Param1 is the head length in pixels; zero or less draws the shaft only. After Segment the
    // canvas pen stands at the tip.
    if (!Segment(e, c, tail, tip) || e.Param1 <= 0) return;
    constexpr double pi = std::numbers::pi;
    double a;
    // a is chosen so that (−sin a, cos a) points from the tip back along the shaft. Pointing
    // right, a is π/2.
    if (tail.X == tip.X) a = tip.Y > tail.Y ? pi : 2 * pi;
    else if (tip.X < tail.X) a = std::atan(double(tip.Y - tail.Y) / (tip.X - tail.X)) + 3 * pi / 2;
    else a = std::atan(double(tip.Y - tail.Y) / (tip.X - tail.X)) + pi / 2;
    // The barbs lie π/9 (20 degrees) either side of the shaft. For example, for a head of length
    // 10 pointing right, they end near (tip.X−9.4, tip.Y∓3.4).
    const double L = e.Param1, h = pi / 9;
    const TPoint bPlus{tip.X - RoundDistance(std::sin(a + h) * L), tip.Y + RoundDistance(std::cos(a + h) * L)};
    const TPoint bMinus{tip.X - RoundDistance(std::sin(a - h) * L), tip.Y + RoundDistance(std::cos(a - h) * L)};
    if (e.Hollow) {
        // The hollow head is two strokes from the tip; the filled head is a triangle.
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
    // The control pixel is taken unclamped, so the offset is added before ClampPixel. The shift
    // comes only after the clamp.
    if (!Pixel(e, e.X, e.Y, x, y)) return;
    if (e.Kind == ekTextOffset) {
        if (!NeitherNaN(e.X2, e.Y2)) return;
        x = LimitCoordinate((long long)x + RoundDistance(e.X2));
        y = LimitCoordinate((long long)y + RoundDistance(e.Y2));
    }
    ClampPixel(x, y);
    const std::string_view text = e.TextView();
    const int tw = C.TextWidth(text), th = C.TextHeight(text);
    // The text is centred vertically on y. SubType 1 puts its right end at x, SubType 2 centres it
    // on x, and any other value starts it at x.
    y -= th / 2;
    if (e.SubType == 1) x -= tw;
    else if (e.SubType == 2) x -= tw / 2;
    C.TextOut(x + ShiftX, y + ShiftY, text);
}

void TElementPass::Finish() {
    // Read before the last flush: with nothing pending, the end state is exact whatever the pen.
    // Otherwise only a solid pen at most one pixel wide can be split and drawn in two parts.
    EndResumable = Batch.Count == 0 || (Cache.PenStyle == psSolid && Cache.PenWidth <= 1);
    Flush();
    C.Pen().SetWidth(1);
}

}  // namespace detail

void TCustomPlotvane::RenderElements(TCanvas& canvas, int originX, int originY, bool blackAndWhite) {
    const std::span<const TDataElement> list(FData.Elements());
    detail::TElementPass pass(*this, canvas, originX, originY, blackAndWhite, FData.Index());
    // A paint after appends alone onto the chart bitmap goes on from the picture of the last one.
    TAppendSnapshot& shot = FAppendSnapshot;
    // A resume is tried only for an unshifted, coloured paint onto the chart bitmap itself, with
    // no OnBeforeRenderData handler set.
    const bool live = FAppendSnapshot.Painting && &canvas == &FChartBitmap.Canvas() && originX == 0 && originY == 0 &&
                      !blackAndWhite && !OnBeforeRenderData;
    std::size_t i = 0;
    // The saved picture stands in for elements [0, shot.Drawn); drawing goes on from there with
    // the line state the last pass left.
    if (live && SnapshotFits(list.size())) {
        canvas.Draw(0, 0, shot.Picture);
        pass.Resume({shot.Current, shot.PenPos, shot.Lifted, true});
        i = shot.Drawn;
    }
    // DrawRun returns the index of the first element it did not draw, so each step moves forward.
    for (; i < list.size();) i = pass.DrawRun(list, i);
    pass.Finish();
    // The snapshot is invalid from here on unless this pass stores a new one below.
    shot.Valid = false;
    if (!live) return;
    const detail::TElementPass::TEnd end = pass.End();
    if (!end.Resumable) return;
    shot.Picture.SetSize(FChartBitmap.Width(), FChartBitmap.Height());
    shot.Picture.Canvas().Draw(0, 0, FChartBitmap);
    // The snapshot records what it was drawn from: the list, its length, the area, and every
    // layer's map. SnapshotFits checks each of them.
    shot.List = &FData.Elements();
    shot.Drawn = list.size();
    shot.Area = ChartArea();
    for (int n = 1; n <= kLayers; ++n) shot.Maps[std::size_t(n)] = LayerMap(n);
    shot.Current = end.Current;
    shot.PenPos = end.PenPos;
    shot.Lifted = end.Lifted;
    shot.Valid = true;
}

bool TCustomPlotvane::SnapshotFits(std::size_t listSize) const {
    const TAppendSnapshot& shot = FAppendSnapshot;
    // A different list, a list shorter than Drawn, another chart area or a resized bitmap means
    // the saved picture no longer shows the list's first Drawn elements.
    if (!shot.Valid || shot.List != &FData.Elements() || shot.Drawn > listSize || !(shot.Area == ChartArea()) ||
        shot.Picture.Width() != FChartBitmap.Width() || shot.Picture.Height() != FChartBitmap.Height())
        return false;
    // Any change to a layer's scale, offset, log mode or floor moves points already drawn, so the
    // picture is dropped.
    auto same = [](const TAxisMap& a, const TAxisMap& b) {
        return a.K == b.K && a.D == b.D && a.Logarithmic == b.Logarithmic && a.Floor == b.Floor;
    };
    for (int n = 1; n <= kLayers; ++n) {
        const TLayerMap m = LayerMap(n), &s = shot.Maps[std::size_t(n)];
        if (!same(m.X, s.X) || !same(m.Y, s.Y)) return false;
    }
    return true;
}

}  // namespace plotvane
