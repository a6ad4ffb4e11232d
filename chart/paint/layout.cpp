// Margins, shadow width, bounds and the standard layouts.
#include <climits>
#include <cmath>

#include "chart/plotvane.h"

namespace plotvane {

namespace {
// The smallest chart area SetBounds leaves, in pixels.
constexpr int kMinAreaWidth = 81, kMinAreaHeight = 21;
}  // namespace

// The right and bottom edges are the control's size less the right or bottom margin and the
// shadow, plus one. For example, a width of 400, a right margin of 20 and no shadow give a Right
// of 381. The sums are made in long long and saturated, because margins are not clamped and may be
// negative or huge.
TRect TCustomPlotvane::ChartArea() const {
    // Margins are not bounded: wide sums, saturated rather than wrapped.
    const int shadow = Px(FLayout.ShadowWidth);
    return {Px(FLayout.MarginLeft), Px(FLayout.MarginTop), SaturatedInt((long long)Width() - Px(FLayout.MarginRight) - shadow + 1),
            SaturatedInt((long long)Height() - Px(FLayout.MarginBottom) - shadow + 1)};
}

int TCustomPlotvane::Logical(int device) const {
    // Divides by the scale and takes the ceiling. The 1e-9 keeps an exact quotient that lands a
    // hair above an integer from rounding up a whole step. At scale 1.5, device 300 gives 200 and
    // device 301 gives 201. The result is clamped to the int range before the cast.
    return DeviceScale() == 1 ? device : int(std::clamp(std::ceil(device / DeviceScale() - 1e-9), double(INT_MIN), double(INT_MAX)));
}

void TCustomPlotvane::SetDeviceScale(double scale) {
    // Painted when the window asks (TControl::SetDeviceScale invalidates it), not now: a host
    // sets the size next, and an export sets the scale back.
    TPaintBatch batch(*this, beRestoreOnly);
    // The scale is set on the control first, then on all three bitmaps' canvases, then the layout
    // is redone through SetBounds. The append snapshot is marked invalid last, so it is not reused
    // under the new layout.
    TCustomControl::SetDeviceScale(scale);
    for (TBitmap* b : {&FImageBitmap, &FChartBitmap, &FControlBitmap}) b->Canvas().SetDeviceScale(DeviceScale());
    // The layout in device pixels follows: the chart area, the axes' places, the transforms.
    SetBounds(Left(), Top(), Width(), Height());
    FAppendSnapshot.Valid = false;
}

TSize TCustomPlotvane::ChartBitmapSize(int cut) const {
    const TRect area = ChartArea();
    // Both sides of the chart area are reduced by cut before PixelCount. ApplyMargin and
    // SetShadowWidth call it without an argument.
    return {PixelCount(area.Width() - cut), PixelCount(area.Height() - cut)};
}

void TCustomPlotvane::FitScalesToChartArea(int layer) {
    const TRect area = ChartArea();
    TScale& x = *FXScales[std::size_t(layer)];
    x.SetMarginLeft(area.Left);
    // A scale's margins are set so that its inner region is exactly the chart area. With a width
    // of 400 and an area Right of 381, the right margin is 19. The subtraction saturates because
    // area.Right may already be saturated.
    x.SetMarginRight(SaturatedInt((long long)Width() - area.Right));
    TScale& y = *FYScales[std::size_t(layer)];
    y.SetMarginTop(area.Top);
    y.SetMarginBottom(SaturatedInt((long long)Height() - area.Bottom));
}

void TCustomPlotvane::ApplyMargin(TMarginSide side) {
    // Only the bitmap's dimension that this margin moves; a paint sizes both anyway.
    if (side == mgLeft || side == mgRight) FChartBitmap.SetWidth(ChartBitmapSize().cx);
    else FChartBitmap.SetHeight(ChartBitmapSize().cy);
    for (int n = 1; n <= kLayers; ++n) {
        if (FAspect.Isometric) ApplyIsometric(n);
        ApplyLayerScaleProps(n);
        FitScalesToChartArea(n);
    }
    UpdateTransforms();
    Repaint_();
}

// A setter stores the raw value with no clamping; ChartArea's saturation absorbs extreme margins.
void TCustomPlotvane::SetMarginLeft(int v) { FLayout.MarginLeft = v; ApplyMargin(mgLeft); }
void TCustomPlotvane::SetMarginRight(int v) { FLayout.MarginRight = v; ApplyMargin(mgRight); }
void TCustomPlotvane::SetMarginTop(int v) { FLayout.MarginTop = v; ApplyMargin(mgTop); }
void TCustomPlotvane::SetMarginBottom(int v) { FLayout.MarginBottom = v; ApplyMargin(mgBottom); }

void TCustomPlotvane::SetShadowWidth(int v) {
    // Only the shadow width is clamped, to the range 0 to kMaxShadowWidth. Both bitmap sides are
    // resized because the shadow moves both the right and the bottom edge. Unlike ApplyMargin,
    // this path does not reapply isometry.
    FLayout.ShadowWidth = std::clamp(v, 0, kMaxShadowWidth);
    FChartBitmap.SetHeight(ChartBitmapSize().cy);
    FChartBitmap.SetWidth(ChartBitmapSize().cx);
    for (int n = 1; n <= kLayers; ++n) {
        ApplyLayerScaleProps(n);
        FitScalesToChartArea(n);
    }
    UpdateTransforms();
    Repaint_();
}

void TCustomPlotvane::SetBounds(int left, int top, int width, int height) {
    TPaintBatch batch(*this, beRestoreOnly);
    // These minimums keep the chart area at least kMinAreaWidth by kMinAreaHeight. A width of
    // exactly minW gives Right - Left = minW - MarginRight - shadow + 1 - MarginLeft = 81.
    const long long minH = (long long)Px(FLayout.MarginTop) + Px(FLayout.MarginBottom) + Px(FLayout.ShadowWidth) + kMinAreaHeight - 1;
    const long long minW = (long long)Px(FLayout.MarginLeft) + Px(FLayout.MarginRight) + Px(FLayout.ShadowWidth) + kMinAreaWidth - 1;
    if (height < minH) height = SaturatedInt(minH);
    if (width < minW) width = SaturatedInt(minW);
    TCustomControl::SetBounds(left, top, width, height);
    // Until the constructor has made the last layer's Y props, only the control's own bounds are
    // set.
    if (!FYProps[kLayers]) return;  // called while the constructor makes the layers
    // Each scale receives the whole control's size; FitScalesToChartArea then narrows it to the
    // chart area through its margins.
    auto fit = [&](TScale& s, const TScaleProps& p) {
        ApplyScaleProps(s, p);
        s.SetWidth(width);
        s.SetHeight(height);
    };
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        if (FAspect.Isometric) ApplyIsometric(n);
        fit(*FXScales[i], *FXProps[i]);
        fit(*FYScales[i], *FYProps[i]);
        FitScalesToChartArea(n);
    }
    UpdateTransforms();
}

namespace {

struct AxisPreset {
    // Holds either a horizontal or a vertical location, cast to the right enum in
    // SetStandardLayout.
    int Location;  // TScaleLocationHoriz or TScaleLocationVert
    int PosX, PosY;
    TAlignment Alignment;
    TScaleUnitAnchor Anchor;
    int ScalePos;
    bool Visible;
};

struct LayoutPreset {
    int Margins[4];  // left, right, top, bottom
    int CaptionPosX, CaptionPosY;
    TAlignment CaptionAlignment;
    TCaptionAnchorHoriz AnchorHoriz;
    TCaptionAnchorVert AnchorVert;
    // Entries 0 to 3 describe layers 1 to 4; higher layers are hidden by SetStandardLayout.
    AxisPreset X[4], Y[4];
};

constexpr AxisPreset kXBottom1{slBottom, 0, 22, taCenter, uaSclCenter, 0, true};
constexpr AxisPreset kXHidden{slBottom, 10, 100, taCenter, uaSclCenter, 0, false};
constexpr AxisPreset kYLeft1{slLeft, 0, -16, taLeftJustify, uaSclTopLft, 0, true};
constexpr AxisPreset kYHidden{slLeft, 10, 100, taRightJustify, uaSclTopLft, 0, false};
constexpr AxisPreset YLeft(int pos) { return {slLeft, 0, -23, taRightJustify, uaSclTopLft, pos, true}; }
constexpr AxisPreset kYRight2{slRight, 0, -23, taLeftJustify, uaSclTopLft, 0, true};
constexpr AxisPreset XBottom2(int pos) { return {slBottom, -20, 7, taRightJustify, uaSclTopLft, pos, true}; }

// Indexed directly by the TpvLayout value. SetStandardLayout rejects any value above
// pvl_X2Both_Y2Both before indexing.
constexpr LayoutPreset kLayouts[] = {
    {{50, 20, 20, 40}, 0, -16, taRightJustify, cahChartRight, cavChartTop,
     {kXBottom1, kXHidden, kXHidden, kXHidden}, {kYLeft1, kYHidden, kYHidden, kYHidden}},
    {{100, 20, 24, 40}, 0, -16, taRightJustify, cahChartRight, cavChartTop,
     {kXBottom1, kXHidden, kXHidden, kXHidden}, {YLeft(0), YLeft(50), kYHidden, kYHidden}},
    {{150, 20, 24, 40}, 0, -16, taRightJustify, cahChartRight, cavChartTop,
     {kXBottom1, kXHidden, kXHidden, kXHidden}, {YLeft(0), YLeft(50), YLeft(100), kYHidden}},
    {{200, 20, 24, 40}, 0, -16, taRightJustify, cahChartRight, cavChartTop,
     {kXBottom1, kXHidden, kXHidden, kXHidden}, {YLeft(0), YLeft(50), YLeft(100), YLeft(150)}},
    {{50, 50, 24, 40}, 0, -20, taCenter, cahChartCenter, cavChartTop,
     {kXBottom1, kXHidden, kXHidden, kXHidden}, {YLeft(0), kYRight2, kYHidden, kYHidden}},
    {{100, 20, 24, 70}, 0, -16, taRightJustify, cahChartRight, cavChartTop,
     {XBottom2(0), XBottom2(30), kXHidden, kXHidden}, {YLeft(0), YLeft(50), kYHidden, kYHidden}},
    {{50, 50, 48, 40}, 0, -46, taCenter, cahChartCenter, cavChartTop,
     {XBottom2(0), {slTop, -20, -24, taRightJustify, uaSclTopLft, 0, true}, kXHidden, kXHidden},
     {{slLeft, 0, -40, taRightJustify, uaSclTopLft, 0, true}, {slRight, 0, -40, taLeftJustify, uaSclTopLft, 0, true},
      {slLeft, 0, -23, taRightJustify, uaSclTopLft, 0, false}, {slLeft, 0, -23, taRightJustify, uaSclTopLft, 0, false}}},
};

// The scale location is not set here, because horizontal and vertical props take different
// location types.
void ApplyAxis(TScaleProps& p, const AxisPreset& a) {
    p.SetCaptionPosX(a.PosX);
    p.SetCaptionPosY(a.PosY);
    p.SetCaptionAlignment(a.Alignment);
    p.SetCaptionAnchor(a.Anchor);
    p.SetScalePos(a.ScalePos);
    p.SetVisible(a.Visible);
}

}  // namespace

void TCustomPlotvane::SetStandardLayout(TpvLayout v) {
    // Out-of-range layouts leave everything unchanged. The TPaintBatch is held across all the
    // setters below. Each margin setter still refits every layer on its own.
    if (v > pvl_X2Both_Y2Both) return;
    const LayoutPreset& L = kLayouts[v];
    TPaintBatch batch(*this);
    SetMarginLeft(L.Margins[0]);
    SetMarginRight(L.Margins[1]);
    SetMarginTop(L.Margins[2]);
    SetMarginBottom(L.Margins[3]);
    SetCaptionPosX(L.CaptionPosX);
    SetCaptionPosY(L.CaptionPosY);
    SetCaptionAlignment(L.CaptionAlignment);
    SetCaptionAnchorHoriz(L.AnchorHoriz);
    SetCaptionAnchorVert(L.AnchorVert);
    for (int a = 0; a < 4; ++a) {
        TScalePropsHoriz& xp = *FXProps[std::size_t(a + 1)];
        xp.SetScaleLocation(TScaleLocationHoriz(L.X[a].Location));
        ApplyAxis(xp, L.X[a]);
        TScalePropsVert& yp = *FYProps[std::size_t(a + 1)];
        yp.SetScaleLocation(TScaleLocationVert(L.Y[a].Location));
        ApplyAxis(yp, L.Y[a]);
    }
    // Layers above 4 have no preset, so both of their scales are made invisible. Every layer's
    // scale props are then reapplied, including the hidden ones.
    for (int n = 5; n <= kLayers; ++n) {
        FXProps[std::size_t(n)]->SetVisible(false);
        FYProps[std::size_t(n)]->SetVisible(false);
    }
    for (int n = 1; n <= kLayers; ++n) ApplyLayerScaleProps(n);
}

}  // namespace plotvane
