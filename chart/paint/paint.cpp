// The paint pipeline: scales and decorations into the control bitmap, the chart area into its
// own bitmap, both composed, crosshairs on top, and one copy to the window.
#include "base/frame.h"
#include "chart/plotvane.h"
#include "platform/window_system.h"

namespace plotvane {

void TCustomPlotvane::Paint() {
    if (!FAppendSnapshot.Painting) FAppendSnapshot.Valid = false;
    const bool designing = ComponentState().Contains(csDesigning);
    if ((!Visible() && !designing) || Loading() || FPaintSuspended) return;
    try {
        RenderScales(FControlBitmap.Canvas());
        RenderBackground(FChartBitmap.Canvas(), 0, 0);
        RenderData(FChartBitmap.Canvas(), 0, 0);
    } catch (...) {
        // A paint that raises (a handler) leaves what its steps drew on the window's colour, as
        // a whole fill would have: never a part of the last picture, which would pass for new.
        TCanvas& c = FControlBitmap.Canvas();
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(FLook.WindColor);
        c.FillRect(FUnfilled);
        throw;
    }
    const TRect area = ChartArea();
    FControlBitmap.Canvas().Draw(area.Left, area.Top, FChartBitmap);
    RenderCrossHairs(0, 0, FControlBitmap);
    // The one copy of this paint to the screen: onto the control's canvas, or, for a host that
    // uploads the picture where it lies, that upload.
    ShowPicture(FControlBitmap);
    if (HandleAllocated()) WindowHandle()->Present();
    // The new picture covers any XOR outline: nothing is left to erase.
    FPointer.Rectangles.Shown.clear();
}

// The window shows what Paint copied to it; a paint request renders again.
void TCustomPlotvane::WMPaint(TMessage&) { Paint(); }

void TCustomPlotvane::RenderScales(TCanvas& c) {
    ApplyAutoLayout();
    const int W = Width(), H = Height(), SW = Px(FLayout.ShadowWidth);
    FControlBitmap.SetSize(W, H);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetMode(pmCopy);
    c.Brush().SetColor(FLook.WindColor);
    c.Pen().SetColor(FLook.WindColor);
    FUnfilled = {};
    // A paint that will raise at the transforms (a logarithmic axis over a range that is not
    // positive) leaves its first steps' picture: the whole ground filled, as the rule has it.
    bool transformsHold = true;
    try {
        UpdateTransforms();
    } catch (const EZelvoPlotvaneError&) {
        transformsHold = false;
    }
    if (c.Caps().Vector || c.Brush().Style() != bsSolid || !transformsHold) {
        c.Rectangle(0, 0, W, H);
    } else {
        // The chart's bitmap is copied over the chart area after: only what lies around it is
        // filled, a quarter of the pixels in a usual layout. (A brush left hatched by a handler
        // keeps the whole rectangle, as before.)
        const TRect area = ChartArea();
        const TSize chart = ChartBitmapSize(0);
        const TRect covered = TRect{area.Left, area.Top, SaturatedInt((long long)area.Left + chart.cx),
                                    SaturatedInt((long long)area.Top + chart.cy)}
                                  .Intersect({0, 0, W, H});
        if (covered.IsEmpty()) {
            c.FillRect({0, 0, W, H});
        } else {
            c.FillRect({0, 0, W, covered.Top});
            c.FillRect({0, covered.Bottom, W, H});
            c.FillRect({0, covered.Top, covered.Left, covered.Bottom});
            c.FillRect({covered.Right, covered.Top, W, covered.Bottom});
            if (&c == &FControlBitmap.Canvas()) FUnfilled = covered;
        }
    }
    if (SW > 0) {
        c.Brush().SetColor(FLook.ShadowBakColor);
        c.Pen().SetColor(FLook.ShadowBakColor);
        c.Rectangle(W - SW, 0, W, SW);
        c.Rectangle(0, H - SW, SW, H);
        c.Brush().SetColor(FLook.ShadowColor);
        const bool flying = FLook.ShadowStyle == ssFlying;
        c.Pen().SetColor(flying ? FLook.ShadowColor : TColor(0));
        const int e = flying ? SW - 1 : 0;
        c.Polygon({{e, H - SW}, {SW - 1, H - 1}, {W - 1, H - 1}, {W - SW, H - SW}});
        c.Polygon({{W - SW, H - SW}, {W - 1, H - 1}, {W - 1, SW - 1}, {W - SW, e}});
        c.Pen().SetColor(0);
        c.Pen().SetStyle(psSolid);
        c.MoveTo(0, 0);
        c.LineTo(W - SW, 0);
        c.LineTo(W - SW, H - SW);
        c.LineTo(0, H - SW);
        c.LineTo(0, 0);
    }
    c.Pen().SetColor(FLook.ChartFrameColor);
    c.Brush().SetStyle(bsClear);
    c.Font().Assign(Font());
    ApplyPrinterFontRule(c, Font().Size());
    const int tw = c.TextWidth(FLook.Caption);
    const TRect area = ChartArea();
    const long long lastX = area.LastColumn(), lastY = area.LastRow();
    // Positions are any int: the anchor is added in 64 bits and the result saturated.
    long long x = c.Px(FLook.CaptionPosX), y = c.Px(FLook.CaptionPosY);
    switch (FLook.CaptionAnchorHoriz) {
        case cahControlLeft: break;
        case cahChartLeft: x += area.Left; break;
        case cahChartCenter: x += area.Left + (lastX - area.Left) / 2; break;
        case cahChartRight: x += lastX; break;
        case cahControlRight: x += W; break;
    }
    switch (FLook.CaptionAnchorVert) {
        case cavControlTop: break;
        case cavChartTop: y += area.Top; break;
        case cavChartCenter: y += area.Top + (lastY - area.Top) / 2; break;
        // Counted from the bottom margin alone: the shadow is not taken off here.
        case cavChartBottom: y += (long long)H - Px(FLayout.MarginBottom); break;
        case cavControlBottom: y += H; break;
    }
    SetTextAlign(c.Handle(), TA_LEFT | TA_TOP);
    if (FLook.CaptionAlignment == taRightJustify) x -= tw;
    else if (FLook.CaptionAlignment == taCenter) x -= tw / 2;
    if (!FLook.Caption.empty()) c.TextOut(SaturatedInt(x), SaturatedInt(y), FLook.Caption);
    UpdateTransforms();
    // Labels keep off the chart area, which is drawn over them, and off those of earlier axes.
    FScaleNeighbours.KeepOut = area;
    FScaleNeighbours.Labels.clear();
    for (int n = 1; n <= kLayers; ++n) FXScales[std::size_t(n)]->PaintNow();
    for (int n = 1; n <= kLayers; ++n) FYScales[std::size_t(n)]->PaintNow();
    if (FLegend->Position() == lpOutsideRight) FLegend->Paint(c, area, false);
    if (OnScalesRendered) OnScalesRendered(this, &c, 0, 0);
}

void TCustomPlotvane::RenderData(TCanvas& c, int ox, int oy, TRenderOptions options) {
    const TColor brush = c.Brush().Color(), pen = c.Pen().Color();
    const TRect area = ChartArea();
    if (OnBeforeRenderData) OnBeforeRenderData(this, &c, area.Top - oy, area.Left - ox);
    c.Brush().SetColor(brush);
    c.Pen().SetColor(pen);
    if (FLook.GridStyle != gsNone && !options.OmitGrid) RenderGrid(c, ox, oy);
    RenderElements(c, ox, oy, options.BlackAndWhite);
    RenderTextLabels(c, ox, oy);
    if (OnDataRendered) OnDataRendered(this, &c, area.Top - oy, area.Left - ox);
    // Over everything in the area, the host's drawing included.
    if (FLegend->Position() != lpOutsideRight)
        FLegend->Paint(c, {ox, oy, SaturatedInt(ox + area.Width()), SaturatedInt(oy + area.Height())}, options.BlackAndWhite);
    c.Pen().SetColor(FLook.ChartFrameColor);
    c.Pen().SetStyle(psSolid);
    // The frame covers the first and last columns and rows of the area.
    const int right = SaturatedInt(ox + (area.LastColumn() - area.Left)),
              bottom = SaturatedInt(oy + (area.LastRow() - area.Top));
    if (c.Px(1) > 1) {
        // A frame of a wider pen lies wholly inside the area, as the 1-pixel one does.
        const TBrushStyle brush = c.Brush().Style();
        c.Pen().SetStyle(psInsideFrame);
        c.Brush().SetStyle(bsClear);
        c.Rectangle(ox, oy, SaturatedInt((long long)right + 1), SaturatedInt((long long)bottom + 1));
        c.Pen().SetStyle(psSolid);
        c.Brush().SetStyle(brush);
        return;
    }
    c.MoveTo(ox, oy);
    c.LineTo(right, oy);
    c.LineTo(right, bottom);
    c.LineTo(ox, bottom);
    c.LineTo(ox, oy);
}

void TCustomPlotvane::RenderCrossHairsAndCopy(int dx, int dy, TBitmap& bitmap, TCanvas& target) {
    RenderCrossHairs(dx, dy, bitmap);
    target.Draw(dx, dy, bitmap);
    // The one copy of this paint reaches the screen.
    if (&target == &Canvas() && HandleAllocated()) WindowHandle()->Present();
}

void TCustomPlotvane::RenderCrossHairs(int dx, int dy, TBitmap& bitmap) {
    TCanvas& c = bitmap.Canvas();
    bool any = false;
    for (int k = 1; k <= kCrossHairs; ++k) any = any || FCrossHairs[std::size_t(k)]->Mode() != chOff;
    if (any) {
        const TColor savedColor = c.Pen().Color();
        const int savedWidth = c.Pen().Width();
        const TPenStyle savedStyle = c.Pen().Style();
        const TRect area = ChartArea();
        const long long lastX = area.LastColumn(), lastY = area.LastRow();
        for (int k = 1; k <= kCrossHairs; ++k) {
            const TCrossHair& ch = *FCrossHairs[std::size_t(k)];
            if (ch.Mode() == chOff) continue;
            int X, Y;
            DataToPixel(ch.Layer(), ch.PosX(), ch.PosY(), X, Y);
            c.Pen().SetColor(ch.Color());
            c.Pen().SetWidth(ch.LineWid());
            c.Pen().SetStyle(ch.LineType());
            c.Brush().SetColor(FLook.ChartColor);
            const int hw = c.Px(ch.LineWid()) / 2, arm = c.Px(10), box = c.Px(2);
            const TCrossHMode m = ch.Mode();
            // Crosshair lines stay off the frame, however wide the pen.
            if ((m == chHoriz || m == chBoth) && area.Top + hw < Y && Y < lastY - hw) {
                c.MoveTo(area.Left + hw + 1 - dx, Y - dy);
                c.LineTo(lastX - hw - dx, Y - dy);
            }
            if ((m == chVert || m == chBoth) && area.Left + hw < X && X < lastX - hw) {
                c.MoveTo(X - dx, area.Top + hw + 1 - dy);
                c.LineTo(X - dx, lastY - hw - dy);
            }
            if (m == chBox) {
                c.MoveTo(X - arm - dx, Y - dy);
                c.LineTo(X + arm - dx, Y - dy);
                c.MoveTo(X - dx, Y - arm - dy);
                c.LineTo(X - dx, Y + arm - dy);
                c.Rectangle(X - box - dx, Y - box - dy, X + box + 1 - dx, Y + box + 1 - dy);
            }
        }
        c.Pen().SetColor(savedColor);
        c.Pen().SetWidth(savedWidth);
        c.Pen().SetStyle(savedStyle);
    }
}

}  // namespace plotvane
