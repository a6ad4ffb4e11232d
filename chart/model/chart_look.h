#pragma once
// How a chart looks apart from its data: the colours of its areas, the grid, the shadow, the
// caption and the text elements' appearance. The chart's setters keep their rules and repaint.
#include <string>

#include "base/enums.h"
#include "platform/color.h"
#include "platform/controls.h"
#include "platform/graphics.h"

namespace plotvane {

struct TChartLook {
    static constexpr TColor kDefaultChartColor = 0xFFFFFF, kDefaultWindColor = clBtnFace;

    TColor WindColor = kDefaultWindColor;
    TColor ChartColor = kDefaultChartColor;
    TColor ChartFrameColor = clBlack;

    GridStyleType GridStyle = gsNone;
    TColor GridColor = clBlack;
    double GridDx = 0, GridDy = 0;

    TShadowStyle ShadowStyle = ssFlying;
    TColor ShadowColor = clGrayText, ShadowBakColor = clBtnFace;

    std::string Caption;
    int CaptionPosX = 0, CaptionPosY = -15;
    TAlignment CaptionAlignment = taRightJustify;
    TCaptionAnchorHoriz CaptionAnchorHoriz = cahChartRight;
    TCaptionAnchorVert CaptionAnchorVert = cavChartTop;

    TFontStyles TextFontStyle;
    TTextBkg TextBkStyle = tbClear;
    TColor TextBkColor = clWhite;
    TAlignment TextAlignment = taCenter;
};

}  // namespace plotvane
