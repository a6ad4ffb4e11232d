#pragma once
// Axis property objects: the settings of one axis of one layer, the single source of its range.
#include <string>

#include "base/dtlabel.h"
#include "base/enums.h"
#include "platform/controls.h"
#include "platform/graphics.h"
#include "scale/axis_settings.h"

namespace plotvane {

class TScaleProps : public TPersistent {
    PLOTVANE_CLASS(TScaleProps)
public:
    TScaleProps();
    ~TScaleProps() override;

    const std::string& Caption() const { return FSettings.Caption; }
    void SetCaption(const std::string& v) { FSettings.Caption = v; Changed(); }
    int CaptionPosX() const { return FSettings.CaptionPosX; }
    void SetCaptionPosX(int v) { FSettings.CaptionPosX = v; Changed(); }
    int CaptionPosY() const { return FSettings.CaptionPosY; }
    void SetCaptionPosY(int v) { FSettings.CaptionPosY = v; Changed(); }
    TAlignment CaptionAlignment() const { return FSettings.CaptionAlignment; }
    void SetCaptionAlignment(TAlignment v) { FSettings.CaptionAlignment = v; Changed(); }
    TScaleUnitAnchor CaptionAnchor() const { return FSettings.CaptionAnchor; }
    void SetCaptionAnchor(TScaleUnitAnchor v) { FSettings.CaptionAnchor = v; Changed(); }
    TColor ColorScale() const { return FSettings.ColorScale; }
    void SetColorScale(TColor v) { FSettings.ColorScale = v; Changed(); }
    TDTLabel& DateFormat() { return FDateFormat; }
    const TDTLabel& DateFormat() const { return FDateFormat; }
    // Clamped to kMinDecPlaces..kMaxDecPlaces (-3..12), except kDecPlacesFromStep (-4), which
    // takes the decimals from the tick step (scale/axis_settings.h).
    int DecPlaces() const { return FSettings.DecPlaces; }
    void SetDecPlaces(int v);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& v) { FFont.Assign(v); }
    bool Logarithmic() const { return FSettings.Logarithmic; }
    void SetLogarithmic(bool v);
    TFigType LabelType() const { return FSettings.LabelType; }
    void SetLabelType(TFigType v);
    int MinTicks() const { return FSettings.MinTicks; }
    void SetMinTicks(int v) { FSettings.MinTicks = v; Changed(); }
    double MinRange() const { return FMinRange; }
    void SetMinRange(double v);
    double RangeLow() const { return FSettings.RangeLow; }
    void SetRangeLow(double v);
    double RangeHigh() const { return FSettings.RangeHigh; }
    void SetRangeHigh(double v);
    bool ShortTicks() const { return FSettings.ShortTicks; }
    void SetShortTicks(bool v) { FSettings.ShortTicks = v; Changed(); }
    const std::string& ScaleInscript() const { return FSettings.ScaleInscript; }
    void SetScaleInscript(const std::string& v) { FSettings.ScaleInscript = v; Changed(); }
    int ScalePos() const { return FScalePos; }
    void SetScalePos(int v) { FScalePos = v; Changed(); }
    const std::string& UserTickText() const { return FSettings.UserTickText; }
    void SetUserTickText(const std::string& v) { FSettings.UserTickText = v; Changed(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; Changed(); }
    TNotifyEvent OnChange;

    TScaleType ScaleType() const { return FSettings.ScaleType; }
    // Set by the chart at construction, without notification.
    void SetScaleTypeDirect(TScaleType v) { FSettings.ScaleType = v; }
    // The loading flag relaxes the Logarithmic rule while a stream is read. An object of a chart
    // is loading exactly while its chart is: a chart made by code never is.
    bool Loading() const { return FLoadingOf ? FLoadingOf->ComponentState().Contains(csLoading) : FLoading; }
    void SetLoading(bool v) {
        FLoading = v;
        FLoadingOf = nullptr;
    }
    void SetLoadingOf(const TComponent* owner) { FLoadingOf = owner; }
    // The range logic of the chart writes ranges straight in, without the setter rules.
    void StoreRangeLow(double v) { FSettings.RangeLow = v; }
    void StoreRangeHigh(double v) { FSettings.RangeHigh = v; }

    // The settings the internal scale shows.
    const TAxisSettings& Settings() const { return FSettings; }

protected:
    void Changed() { if (OnChange) OnChange(this); }
    // An axis object starts with the range 0..1 and its caption on the anchor; the chart sets
    // the scale type of each at construction.
    TAxisSettings FSettings{.CaptionPosX = 0, .CaptionPosY = 0, .RangeHigh = 1.0, .ScaleType = sctXT};

private:
    TDTLabel FDateFormat;
    TFont FFont;
    bool FLoading = true;
    const TComponent* FLoadingOf = nullptr;
    int FScalePos = 0;
    double FMinRange = 1e-10;
    bool FVisible = false;
};

class TScalePropsHoriz : public TScaleProps {
    PLOTVANE_CLASS(TScalePropsHoriz)
public:
    TScaleLocationHoriz ScaleLocation() const { return FScaleLocation; }
    void SetScaleLocation(TScaleLocationHoriz v);

private:
    TScaleLocationHoriz FScaleLocation = slBottom;
};

class TScalePropsVert : public TScaleProps {
    PLOTVANE_CLASS(TScalePropsVert)
public:
    TScaleLocationVert ScaleLocation() const { return FScaleLocation; }
    void SetScaleLocation(TScaleLocationVert v);

private:
    TScaleLocationVert FScaleLocation = slLeft;
};

}  // namespace plotvane
