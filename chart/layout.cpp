// Margins, shadow width, bounds and the standard layouts.
#include "chart/plotvane.h"

namespace plotvane {

// Inclusive on both ends; the right and bottom edges stop short of the shadow. With Width 400,
// margins 50 and 20 and a shadow of 5, x passes from 50 to 375.
bool TCustomPlotvane::InChartArea(int x, int y) const {
    return x >= FMarginLeft && x <= Width() - FMarginRight - FShadowWidth && y >= FMarginTop &&
           y <= Height() - FMarginBottom - FShadowWidth;
}

// which: 0 left, 1 right, 2 top, 3 bottom.
void TCustomPlotvane::ApplyMargin(int which) {
    // The bitmap holds exactly the pixels InChartArea accepts: 400 - 50 - 20 - 5 + 1 = 326 columns
    // in that example. The max keeps it from going negative when the margins exceed the control.
    if (which < 2) FChartBitmap.SetWidth(std::max(0, Width() - FMarginLeft - FMarginRight - FShadowWidth + 1));
    else FChartBitmap.SetHeight(std::max(0, Height() - FMarginTop - FMarginBottom - FShadowWidth + 1));
    // Each layer's props, and its isometric fit when FIsometric is set, are applied again before
    // its scale takes the margin.
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        if (FIsometric) ApplyIsometric(n);
        ApplyLayerScaleProps(n);
        switch (which) {
            case 0: FXScales[i]->SetMarginLeft(FMarginLeft); break;
            // Scales see the right and bottom margins widened by the shadow, less one: a right
            // margin of 20 with a shadow of 5 reaches the scale as 24.
            case 1: FXScales[i]->SetMarginRight(FMarginRight + FShadowWidth - 1); break;
            case 2: FYScales[i]->SetMarginTop(FMarginTop); break;
            default: FYScales[i]->SetMarginBottom(FMarginBottom + FShadowWidth - 1); break;
        }
    }
    // Transforms are rebuilt only after every scale has its margin, and then the chart repaints.
    UpdateTransforms();
    Repaint_();
}

// Each setter stores the field first because ApplyMargin reads it; the index passed matches the
// which codes.
void TCustomPlotvane::SetMarginLeft(int v) { FMarginLeft = v; ApplyMargin(0); }
void TCustomPlotvane::SetMarginRight(int v) { FMarginRight = v; ApplyMargin(1); }
void TCustomPlotvane::SetMarginTop(int v) { FMarginTop = v; ApplyMargin(2); }
void TCustomPlotvane::SetMarginBottom(int v) { FMarginBottom = v; ApplyMargin(3); }

void TCustomPlotvane::SetShadowWidth(int v) {
    // The shadow is held to 0..32 pixels. It shrinks both bitmap sides, but only the right and
    // bottom scale margins change, and the isometric fit is not reapplied.
    FShadowWidth = std::clamp(v, 0, 32);
    FChartBitmap.SetHeight(std::max(0, Height() - FMarginTop - FMarginBottom - FShadowWidth + 1));
    FChartBitmap.SetWidth(std::max(0, Width() - FMarginLeft - FMarginRight - FShadowWidth + 1));
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        ApplyLayerScaleProps(n);
        FXScales[i]->SetMarginRight(FMarginRight + FShadowWidth - 1);
        FYScales[i]->SetMarginBottom(FMarginBottom + FShadowWidth - 1);
    }
    UpdateTransforms();
    Repaint_();
}

void TCustomPlotvane::SetBounds(int left, int top, int width, int height) {
    // Painting is held off while the size and scales change, and the caller's setting is restored
    // at the end.
    const bool saved = FPaintSuspended;
    FPaintSuspended = true;
    // The chart area keeps at least 81 x 21 pixels with the current margins.
    const long long minH = (long long)FMarginTop + FMarginBottom + FShadowWidth + 20;
    // The sums run in long long so that large margins cannot overflow int. With margins 50, 20, 20
    // and 40 and a shadow of 5, the minimum is 155 by 85. Requests below the minimum are raised to
    // it.
    const long long minW = (long long)FMarginLeft + FMarginRight + FShadowWidth + 80;
    if (height < minH) height = int(std::clamp<long long>(minH, INT32_MIN, INT32_MAX));
    if (width < minW) width = int(std::clamp<long long>(minW, INT32_MIN, INT32_MAX));
    TCustomControl::SetBounds(left, top, width, height);
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        if (FIsometric && FXProps[i]) ApplyIsometric(n);
        // A layer's scales may not exist yet, so each is checked. Each scale spans the whole
        // control, and its margins mark out the chart area.
        if (TScale* s = FXScales[i]) {
            ApplyScaleProps(*s, *FXProps[i]);
            s->SetWidth(width);
            s->SetHeight(height);
            s->SetMarginLeft(FMarginLeft);
            s->SetMarginRight(FMarginRight + FShadowWidth - 1);
        }
        if (TScale* s = FYScales[i]) {
            ApplyScaleProps(*s, *FYProps[i]);
            s->SetWidth(width);
            s->SetHeight(height);
            s->SetMarginTop(FMarginTop);
            s->SetMarginBottom(FMarginBottom + FShadowWidth - 1);
        }
    }
    // Transforms are rebuilt only once layer 1 has its x props.
    if (FXProps[1]) UpdateTransforms();
    FPaintSuspended = saved;
}

namespace {

// One axis of a layout preset: its caption's place, alignment and anchor, the scale's position and
// whether it shows.
struct AxisPreset {
    int Location;  // TScaleLocationHoriz or TScaleLocationVert
    int PosX, PosY;
    TAlignment Alignment;
    TScaleUnitAnchor Anchor;
    int ScalePos;
    bool Visible;
};

// A whole standard layout: chart margins, the chart caption, and axis presets for the x and y axes
// of layers 1 to 4.
struct LayoutPreset {
    int Margins[4];  // left, right, top, bottom
    int CaptionPosX, CaptionPosY;
    TAlignment CaptionAlignment;
    TCaptionAnchorHoriz AnchorHoriz;
    TCaptionAnchorVert AnchorVert;
    AxisPreset X[4], Y[4];
};

constexpr AxisPreset kXBottom1{slBottom, 0, 22, taCenter, uaSclCenter, 0, true};
constexpr AxisPreset kXHidden{slBottom, 10, 100, taCenter, uaSclCenter, 0, false};
constexpr AxisPreset kYLeft1{slLeft, 0, -16, taLeftJustify, uaSclTopLft, 0, true};
constexpr AxisPreset kYHidden{slLeft, 10, 100, taRightJustify, uaSclTopLft, 0, false};
constexpr AxisPreset YLeft(int pos) { return {slLeft, 0, -23, taRightJustify, uaSclTopLft, pos, true}; }
constexpr AxisPreset kYRight2{slRight, 0, -23, taLeftJustify, uaSclTopLft, 0, true};
constexpr AxisPreset XBottom2(int pos) { return {slBottom, -20, 7, taRightJustify, uaSclTopLft, pos, true}; }

// Indexed by TpvLayout, in this order: one axis each; two, three and four left y axes at ScalePos
// 0, 50, 100 and 150, the left margin growing by 50 each time; y axes at left and right; two
// bottom x axes at 0 and 30; x axes at bottom and top with y axes at left and right.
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

// Sets every preset field except Location, which the caller casts to the axis's own location type.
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
    // Values past the last preset are ignored.
    if (v > pvl_X2Both_Y2Both) return;
    const LayoutPreset& L = kLayouts[v];
    const bool saved = FPaintSuspended;
    FPaintSuspended = true;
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
    // Layers beyond the fourth are hidden on both axes, whatever they showed before.
    for (int n = 5; n <= kLayers; ++n) {
        FXProps[std::size_t(n)]->SetVisible(false);
        FYProps[std::size_t(n)]->SetVisible(false);
    }
    // Props reach every layer's scales once all of them are set.
    for (int n = 1; n <= kLayers; ++n) {
        ApplyLayerScaleProps(n);
    }
    // Restores the caller's state through the setter, where SetBounds writes the field directly.
    SetPaintSuspended(saved);
}

}  // namespace plotvane
