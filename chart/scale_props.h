/*
 * Declares the settings of one axis: the base class holds caption, label, font, range, logarithmic
 * and visibility settings, each with a getter and a setter that raises OnChange through Changed().
 * Setters with rules are defined out of line; the Direct and Store methods write fields with no
 * rules and no notification. The horizontal and vertical classes add a location whose setter also
 * picks the protected scale type. Loading starts true, so SetLogarithmic takes the flag unchecked
 * until the owner clears it.
 */
#pragma once
// Axis property objects: the settings of one axis of one layer, the single source of its range.
#include <string>

#include "base/dtlabel.h"
#include "base/enums.h"
#include "platform/controls.h"
#include "platform/graphics.h"

namespace plotvane {

// The smallest bound a logarithmic axis accepts, and the exclusive lower limit for MinRange; as a
// long double its comparisons run in extended precision.
inline constexpr long double kLogThreshold = 1e-100L;

class TScaleProps : public TPersistent {
    PLOTVANE_CLASS(TScaleProps)
public:
    TScaleProps();
    ~TScaleProps() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; Changed(); }
    int CaptionPosX() const { return FCaptionPosX; }
    void SetCaptionPosX(int v) { FCaptionPosX = v; Changed(); }
    int CaptionPosY() const { return FCaptionPosY; }
    void SetCaptionPosY(int v) { FCaptionPosY = v; Changed(); }
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment v) { FCaptionAlignment = v; Changed(); }
    TScaleUnitAnchor CaptionAnchor() const { return FCaptionAnchor; }
    void SetCaptionAnchor(TScaleUnitAnchor v) { FCaptionAnchor = v; Changed(); }
    TColor ColorScale() const { return FColorScale; }
    void SetColorScale(TColor v) { FColorScale = v; Changed(); }
    TDTLabel& DateFormat() { return FDateFormat; }
    const TDTLabel& DateFormat() const { return FDateFormat; }
    int DecPlaces() const { return FDecPlaces; }
    void SetDecPlaces(int v);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    // Copies into the existing FFont through Assign, so the OnChange hook the constructor set on
    // it stays in place.
    void SetFont(const TFont& v) { FFont.Assign(v); }
    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool v);
    TFigType LabelType() const { return FLabelType; }
    void SetLabelType(TFigType v);
    int MinTicks() const { return FMinTicks; }
    void SetMinTicks(int v) { FMinTicks = v; Changed(); }
    double MinRange() const { return FMinRange; }
    void SetMinRange(double v);
    double RangeLow() const { return FRangeLow; }
    void SetRangeLow(double v);
    double RangeHigh() const { return FRangeHigh; }
    void SetRangeHigh(double v);
    bool ShortTicks() const { return FShortTicks; }
    void SetShortTicks(bool v) { FShortTicks = v; Changed(); }
    const std::string& ScaleInscript() const { return FScaleInscript; }
    void SetScaleInscript(const std::string& v) { FScaleInscript = v; Changed(); }
    int ScalePos() const { return FScalePos; }
    void SetScalePos(int v) { FScalePos = v; Changed(); }
    const std::string& UserTickText() const { return FUserTickText; }
    void SetUserTickText(const std::string& v) { FUserTickText = v; Changed(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; Changed(); }
    // Called with this object as sender, both by the setters and when the font changes.
    TNotifyEvent OnChange;

    TScaleType ScaleType() const { return FScaleType; }
    // Set by the chart at construction, without notification.
    void SetScaleTypeDirect(TScaleType v) { FScaleType = v; }
    // Only a flag read by SetLogarithmic; setting it raises no notification.
    bool Loading() const { return FLoading; }
    void SetLoading(bool v) { FLoading = v; }
    // The range logic of the chart writes ranges straight in, without the setter rules.
    void StoreRangeLow(double v) { FRangeLow = v; }
    void StoreRangeHigh(double v) { FRangeHigh = v; }

protected:
    // Without a handler a change is silently dropped.
    void Changed() { if (OnChange) OnChange(this); }
    // Protected so the subclasses' SetScaleLocation can set it along with the location.
    TScaleType FScaleType = sctXT;

private:
    std::string FCaption;
    int FCaptionPosX = 0, FCaptionPosY = 0;
    TAlignment FCaptionAlignment = taCenter;
    TScaleUnitAnchor FCaptionAnchor = uaSclTopLft;
    TColor FColorScale = clBlack;
    TDTLabel FDateFormat;
    // Inside the clamp range -3..12 that SetDecPlaces keeps.
    int FDecPlaces = -2;
    bool FLogarithmic = false;
    TFigType FLabelType = ftNum;
    TFont FFont;
    int FMinTicks = 3;
    bool FLoading = true;
    // The default low of 0 is below kLogThreshold, so outside loading this range refuses a
    // logarithmic axis.
    double FRangeLow = 0.0, FRangeHigh = 1.0;
    bool FShortTicks = true;
    std::string FScaleInscript;
    int FScalePos = 0;
    // Above kLogThreshold, as SetMinRange requires of any later value.
    double FMinRange = 1e-10;
    std::string FUserTickText;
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
