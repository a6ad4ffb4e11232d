#pragma once
// The scale control: one axis with base line, ticks, labels and caption.
#include <array>
#include <functional>
#include <string>

#include "base/dtlabel.h"
#include "base/enums.h"
#include "platform/controls.h"
#include "scale/datetime.h"
#include "scale/labels.h"
#include "scale/ticks.h"

namespace plotvane {

class TScale;
using TScaleTickDrawnEvent = std::function<void(TObject* Sender, TCanvas* Canvas, TScaleType ScaleType,
                                                double CurrentTickPos, int ChartX, int ChartY)>;
using TBeforeTickLabelEvent =
    std::function<void(TObject* Sender, TScaleType ScaleType, double CurrentTickPos, std::string& TickLabel)>;
using TScaleRenderedEvent = std::function<void(TObject* Sender, TCanvas* Canvas)>;

inline constexpr int kTickListCapacity = 250;

class TScale : public TCustomControl {
    PLOTVANE_CLASS(TScale)
public:
    explicit TScale(TComponent* owner);
    ~TScale() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; RequestRepaint(); }
    int CaptionPosX() const { return FCaptionPosX; }
    void SetCaptionPosX(int v) { FCaptionPosX = v; RequestRepaint(); }
    int CaptionPosY() const { return FCaptionPosY; }
    void SetCaptionPosY(int v) { FCaptionPosY = v; RequestRepaint(); }
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment v) { FCaptionAlignment = v; RequestRepaint(); }
    TScaleUnitAnchor CaptionAnchor() const { return FCaptionAnchor; }
    void SetCaptionAnchor(TScaleUnitAnchor v) { FCaptionAnchor = v; RequestRepaint(); }
    TColor ColorBackGnd() const { return FColorBackGnd; }
    void SetColorBackGnd(TColor v);
    TColor ColorScale() const { return FColorScale; }
    void SetColorScale(TColor v);
    TColorScheme ColorScheme() const { return FColorScheme; }
    void SetColorScheme(TColorScheme v);
    TDTLabel& DateFormat() { return FDateFormat; }
    const TDTLabel& DateFormat() const { return FDateFormat; }
    void SetDateFormat(const TDTLabel& v);
    int DecPlaces() const { return FDecPlaces; }
    void SetDecPlaces(int v);
    TFrameStyle FrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TFrameStyle v);
    TFigType LabelType() const { return FLabelType; }
    void SetLabelType(TFigType v);
    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool v);
    int MarginTop() const { return FMarginTop; }
    void SetMarginTop(int v);
    int MarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(int v);
    int MarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(int v);
    int MarginRight() const { return FMarginRight; }
    void SetMarginRight(int v);
    int MinTicks() const { return FMinTicks; }
    void SetMinTicks(int v);
    int NumTicks() const { return FNumTicks; }
    double RangeLow() const { return FRangeLow; }
    void SetRangeLow(double v);
    double RangeHigh() const { return FRangeHigh; }
    void SetRangeHigh(double v);
    bool ShortTicks() const { return FShortTicks; }
    void SetShortTicks(bool v);
    bool ShowBaseLine() const { return FShowBaseLine; }
    void SetShowBaseLine(bool v) { FShowBaseLine = v; RequestRepaint(); }
    const std::string& ScaleInscript() const { return FScaleInscript; }
    void SetScaleInscript(const std::string& v) { FScaleInscript = v; RequestRepaint(); }
    TScaleType ScaleType() const { return FScaleType; }
    void SetScaleType(TScaleType v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; RequestRepaint(); }
    const std::string& UserTickText() const { return FUserTickText; }
    void SetUserTickText(const std::string& v) { FUserTickText = v; RequestRepaint(); }

    TScaleTickDrawnEvent OnScaleTickDrawn;
    TBeforeTickLabelEvent OnBeforeTickLabel;
    TScaleRenderedEvent OnBeforeScaleRendered, OnAfterScaleRendered;

    double ScaleFactor() const { return FScaleFactor; }
    double ScaleOffset() const { return FScaleOffset; }
    void UpdateScaleFactors();
    int ValueToPixel(double value) const;
    // Entry index (from 1) of the tick values of the last paint; 0.0 outside 1..NumTicks.
    double TickValue(int index) const;
    bool IsHorizontal() const { return FScaleType == sctXB || FScaleType == sctXT; }

    void RequestRepaint();
    void SetPaintSuspended(bool v);
    bool PaintSuspended() const { return FPaintSuspended; }
    void PaintNow();
    void SetTargetCanvas(TCanvas* canvas, int offsetX, int offsetY);
    void SetEmbedded(bool v);
    bool Embedded() const { return FEmbedded; }

    void Assign(const TPersistent* source) override;
    void Loaded() override;
    void SetBounds(int left, int top, int width, int height) override;

    // The drawing of ticks, labels and caption along the base line (not the line itself).
    void DrawHorizontalScale(TCanvas& canvas, int baseY);
    void DrawVerticalScale(TCanvas& canvas, int baseX);

protected:
    void AssignTo(TPersistent& dest) const override;
    void CreateWnd() override;
    void Paint() override;

private:
    friend struct ScaleDrawing;
    void ResetTicks() { FNumTicks = 0; }
    void StoreTick(double v) {
        if (FNumTicks < kTickListCapacity) FTickValues[std::size_t(FNumTicks++)] = v;
    }
    void DrawTicksAndCaption(TCanvas& canvas, int base);
    void DrawBaseLine(TCanvas& canvas, int base);
    TLabelContext LabelContext(int decimals) const;

    std::string FCaption;
    int FCaptionPosX = 4, FCaptionPosY = 4;
    TAlignment FCaptionAlignment = taCenter;
    TScaleUnitAnchor FCaptionAnchor = uaSclTopLft;
    TColor FColorBackGnd = clBtnFace;
    TColor FColorScale = clBlack;
    TColorScheme FColorScheme = csBWG;
    TDTLabel FDateFormat;
    int FDecPlaces = -2;
    TFrameStyle FFrameStyle = fsLowered;
    TFigType FLabelType = ftNum;
    bool FLogarithmic = false;
    int FMarginTop = 20, FMarginBottom = 20, FMarginLeft = 20, FMarginRight = 20;
    int FMinTicks = 3;
    double FRangeLow = 0.0, FRangeHigh = 100.0;
    bool FShortTicks = true;
    bool FShowBaseLine = true;
    std::string FScaleInscript;
    TScaleType FScaleType = sctXB;
    bool FTransparent = false;
    std::string FUserTickText;

    double FScaleFactor = 1.0, FScaleOffset = 0.0;
    std::array<double, kTickListCapacity> FTickValues{};
    int FNumTicks = 0;
    bool FLoading = true;
    bool FPaintSuspended = true;
    bool FEmbedded = false;
    TCanvas* FTargetCanvas = nullptr;
    int FTargetX = 0, FTargetY = 0;
    TColor FFrameLineColor = clBlack;
    TColor FFrameDarkColor = 0x808080;
    TColor FFrameLightColor = 0xFFFFFF;
    TBitmap FOpaqueBitmap;  // kept between paints so an opaque paint allocates nothing
    TDateTimeTicks FTimeTicks;  // likewise for the ticks of a time or date/time paint
};

}  // namespace plotvane
