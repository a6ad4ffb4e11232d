#pragma once
// The scale control: one axis with base line, ticks, labels and caption.
#include <array>
#include <functional>
#include <string>

#include "base/dtlabel.h"
#include "base/enums.h"
#include "platform/controls.h"
#include "scale/axis_settings.h"
#include "scale/datetime.h"
#include "scale/label_layout.h"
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
// MinTicks is 0 (no minimum) or within these.
inline constexpr int kMinMinTicks = 2, kMaxMinTicks = 10;
// Labels of a vertical scale start (sctYL) or end (sctYR) this many pixels from its base line.
inline constexpr int kVertLabelOffset = 8;

class TScale : public TCustomControl {
    PLOTVANE_CLASS(TScale)
public:
    static constexpr int kDefaultMargin = 20;

    explicit TScale(TComponent* owner);
    ~TScale() override;

    // The axis settings at once, with the rules of their single setters.
    const TAxisSettings& Settings() const { return FSettings; }
    void SetSettings(const TAxisSettings& v);

    const std::string& Caption() const { return FSettings.Caption; }
    void SetCaption(const std::string& v) { FSettings.Caption = v; RequestRepaint(); }
    int CaptionPosX() const { return FSettings.CaptionPosX; }
    void SetCaptionPosX(int v) { FSettings.CaptionPosX = v; RequestRepaint(); }
    int CaptionPosY() const { return FSettings.CaptionPosY; }
    void SetCaptionPosY(int v) { FSettings.CaptionPosY = v; RequestRepaint(); }
    TAlignment CaptionAlignment() const { return FSettings.CaptionAlignment; }
    void SetCaptionAlignment(TAlignment v) { FSettings.CaptionAlignment = v; RequestRepaint(); }
    TScaleUnitAnchor CaptionAnchor() const { return FSettings.CaptionAnchor; }
    void SetCaptionAnchor(TScaleUnitAnchor v) { FSettings.CaptionAnchor = v; RequestRepaint(); }
    TColor ColorBackGnd() const { return FColorBackGnd; }
    void SetColorBackGnd(TColor v);
    TColor ColorScale() const { return FSettings.ColorScale; }
    void SetColorScale(TColor v);
    TColorScheme ColorScheme() const { return FColorScheme; }
    void SetColorScheme(TColorScheme v);
    TDTLabel& DateFormat() { return FDateFormat; }
    const TDTLabel& DateFormat() const { return FDateFormat; }
    void SetDateFormat(const TDTLabel& v);
    // Clamped to kMinDecPlaces..kMaxDecPlaces (-3..12), except kDecPlacesFromStep (-4), which
    // takes the decimals from the tick step (scale/axis_settings.h).
    int DecPlaces() const { return FSettings.DecPlaces; }
    void SetDecPlaces(int v);
    TFrameStyle FrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TFrameStyle v);
    TFigType LabelType() const { return FSettings.LabelType; }
    void SetLabelType(TFigType v);
    bool Logarithmic() const { return FSettings.Logarithmic; }
    void SetLogarithmic(bool v);
    int MarginTop() const { return FMarginTop; }
    void SetMarginTop(int v);
    int MarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(int v);
    int MarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(int v);
    int MarginRight() const { return FMarginRight; }
    void SetMarginRight(int v);
    // The margins as drawn, in device pixels: a chart's own scale is given them so, a scale on a
    // form has them in logical pixels, grown by the device scale as everything it draws.
    TRect DeviceMargins() const;
    int MinTicks() const { return FSettings.MinTicks; }
    void SetMinTicks(int v);
    int NumTicks() const { return FNumTicks; }
    double RangeLow() const { return FSettings.RangeLow; }
    void SetRangeLow(double v);
    double RangeHigh() const { return FSettings.RangeHigh; }
    void SetRangeHigh(double v);
    bool ShortTicks() const { return FSettings.ShortTicks; }
    void SetShortTicks(bool v);
    bool ShowBaseLine() const { return FShowBaseLine; }
    void SetShowBaseLine(bool v) { FShowBaseLine = v; RequestRepaint(); }
    const std::string& ScaleInscript() const { return FSettings.ScaleInscript; }
    void SetScaleInscript(const std::string& v) { FSettings.ScaleInscript = v; RequestRepaint(); }
    TScaleType ScaleType() const { return FSettings.ScaleType; }
    void SetScaleType(TScaleType v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; RequestRepaint(); }
    const std::string& UserTickText() const { return FSettings.UserTickText; }
    void SetUserTickText(const std::string& v) { FSettings.UserTickText = v; RequestRepaint(); }

    TScaleTickDrawnEvent OnScaleTickDrawn;
    // Raised for each label about to be drawn, not for those left out for want of room; a text
    // it lengthens is drawn only where it still fits.
    TBeforeTickLabelEvent OnBeforeTickLabel;
    TScaleRenderedEvent OnBeforeScaleRendered, OnAfterScaleRendered;

    double ScaleFactor() const { return FScaleFactor; }
    double ScaleOffset() const { return FScaleOffset; }
    void UpdateScaleFactors();
    int ValueToPixel(double value) const;
    // Entry index (from 1) of the tick values of the last paint; 0.0 outside 1..NumTicks.
    double TickValue(int index) const;
    bool IsHorizontal() const { return FSettings.ScaleType == sctXB || FSettings.ScaleType == sctXT; }

    void RequestRepaint();
    void SetPaintSuspended(bool v);
    bool PaintSuspended() const { return FPaintSuspended; }
    void PaintNow();
    void SetTargetCanvas(TCanvas* canvas, int offsetX, int offsetY);
    void SetEmbedded(bool v);
    bool Embedded() const { return FEmbedded; }
    // Scales painted into one picture share these (not owned): each keeps its labels off the
    // keep-out rectangle and off the labels drawn before it, and its caption off the keep-out
    // rectangle, and adds the boxes of the labels it draws. Null for a scale on its own.
    void SetNeighbours(TScaleNeighbours* n) { FNeighbours = n; }

    // The width in pixels of the widest tick label the scale would draw at its range and size
    // in `canvas` (which takes the scale's font), with the texts it builds, before any
    // OnBeforeTickLabel; 0 when it draws none. Neither draws nor raises events.
    int LabelWidth(TCanvas& canvas);
    // The power of ten the labels of the last plan or paint leave to one "1eN" (0: none).
    int LabelPower() const { return FLabelPower; }

    void Assign(const TPersistent* source) override;
    void Loaded() override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetDeviceScale(double scale) override;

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
    // Where the base line lies in the control, by the scale type.
    int BaseLine() const;
    TLabelContext LabelContext(TNumberForm form) const;

    TAxisSettings FSettings;
    TColor FColorBackGnd = clBtnFace;
    TColorScheme FColorScheme = csBWG;
    TDTLabel FDateFormat;
    TFrameStyle FFrameStyle = fsLowered;
    int FMarginTop = kDefaultMargin, FMarginBottom = kDefaultMargin, FMarginLeft = kDefaultMargin,
        FMarginRight = kDefaultMargin;
    bool FShowBaseLine = true;
    bool FTransparent = false;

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
    std::vector<TPlannedLabel> FLabels;  // and for the labels of a paint
    std::vector<int> FLabelStack;
    int FLabelPower = 0;
    TScaleNeighbours* FNeighbours = nullptr;
};

}  // namespace plotvane
