/*
 * Implements the axis property objects: each published property is bound by name to its getter and
 * setter, and the setters with rules live here. Most setters end in Changed(), which fires
 * OnChange, and edits to the nested font are routed to Changed() as well. The range setters keep
 * RangeLow and RangeHigh at least MinRange apart by moving the other bound, and a logarithmic axis
 * refuses bounds below kLogThreshold. The logarithmic flag is taken unchecked while Loading is
 * true; otherwise it needs both bounds at or above the threshold and labels that are not
 * date-time.
 */
#include "chart/scale_props.h"

#include <algorithm>
#include <cmath>

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TScaleProps, TPersistent)
PLOTVANE_DEFINE_CLASS(TScalePropsHoriz, TScaleProps)
PLOTVANE_DEFINE_CLASS(TScalePropsVert, TScaleProps)

void TScaleProps::RegisterPublished(TClassBuilder<TScaleProps>& b) {
    b.String("Caption", &TScaleProps::Caption, &TScaleProps::SetCaption);
    b.Int("CaptionPosX", &TScaleProps::CaptionPosX, &TScaleProps::SetCaptionPosX);
    b.Int("CaptionPosY", &TScaleProps::CaptionPosY, &TScaleProps::SetCaptionPosY);
    b.Enum("CaptionAlignment", TAlignmentInfo(), &TScaleProps::CaptionAlignment, &TScaleProps::SetCaptionAlignment);
    b.Enum("CaptionAnchor", TScaleUnitAnchorInfo(), &TScaleProps::CaptionAnchor, &TScaleProps::SetCaptionAnchor);
    b.Color("ColorScale", &TScaleProps::ColorScale, &TScaleProps::SetColorScale);
    // The cast picks the non-const overload of DateFormat, so the builder gets a reference it can
    // edit in place; Font below is chosen the same way.
    b.Object("DateFormat", static_cast<TDTLabel& (TScaleProps::*)()>(&TScaleProps::DateFormat));
    b.Int("DecPlaces", &TScaleProps::DecPlaces, &TScaleProps::SetDecPlaces);
    b.Object("Font", static_cast<TFont& (TScaleProps::*)()>(&TScaleProps::Font));
    b.Bool("Logarithmic", &TScaleProps::Logarithmic, &TScaleProps::SetLogarithmic);
    b.Enum("LabelType", TFigTypeInfo(), &TScaleProps::LabelType, &TScaleProps::SetLabelType);
    b.Int("MinTicks", &TScaleProps::MinTicks, &TScaleProps::SetMinTicks);
    b.Float("MinRange", &TScaleProps::MinRange, &TScaleProps::SetMinRange);
    b.Float("RangeLow", &TScaleProps::RangeLow, &TScaleProps::SetRangeLow);
    b.Float("RangeHigh", &TScaleProps::RangeHigh, &TScaleProps::SetRangeHigh);
    b.Bool("ShortTicks", &TScaleProps::ShortTicks, &TScaleProps::SetShortTicks);
    b.String("ScaleInscript", &TScaleProps::ScaleInscript, &TScaleProps::SetScaleInscript);
    b.Int("ScalePos", &TScaleProps::ScalePos, &TScaleProps::SetScalePos);
    b.String("UserTickText", &TScaleProps::UserTickText, &TScaleProps::SetUserTickText);
    b.Bool("Visible", &TScaleProps::Visible, &TScaleProps::SetVisible);
    b.Event("OnChange", &TScaleProps::OnChange);
}

void TScalePropsHoriz::RegisterPublished(TClassBuilder<TScalePropsHoriz>& b) {
    b.Enum("ScaleLocation", TScaleLocationHorizInfo(), &TScalePropsHoriz::ScaleLocation, &TScalePropsHoriz::SetScaleLocation);
}

void TScalePropsVert::RegisterPublished(TClassBuilder<TScalePropsVert>& b) {
    b.Enum("ScaleLocation", TScaleLocationVertInfo(), &TScalePropsVert::ScaleLocation, &TScalePropsVert::SetScaleLocation);
}

TScaleProps::TScaleProps() {
    FDateFormat.SetDefaults();
    // Font edits notify through this object's OnChange; the lambda holds this, which is why the
    // destructor clears the hook.
    FFont.OnChange = [this](TObject*) { Changed(); };
}

TScaleProps::~TScaleProps() { FFont.OnChange = nullptr; }

void TScaleProps::SetDecPlaces(int v) {
    // Out-of-range values are clamped, not rejected: 20 becomes 12 and -5 becomes -3.
    FDecPlaces = std::clamp(v, -3, 12);
    Changed();
}

void TScaleProps::SetLabelType(TFigType v) {
    FLabelType = v;
    // Date-time labels clear the flag directly, without going through SetLogarithmic; time labels
    // always force 4 decimal places.
    if (v == ftDateTime) FLogarithmic = false;
    if (v == ftTime) FDecPlaces = 4;
    Changed();
}

void TScaleProps::SetLogarithmic(bool v) {
    // A refused request leaves the flag unchanged, but Changed still fires.
    if (!v) FLogarithmic = false;
    else if (FLoading || (FRangeLow >= kLogThreshold && FRangeHigh >= kLogThreshold && FLabelType != ftDateTime))
        FLogarithmic = true;
    Changed();
}

// Comparisons and sums in extended precision; the results are stored as doubles.
// A bound that is not a finite number is dropped: the range must stay drawable.
void TScaleProps::SetRangeLow(double v) {
    if (!std::isfinite(v)) return Changed();
    const long double x = v, rh = FRangeHigh, mr = FMinRange;
    // A new low within MinRange of the high, on either side, pushes the high to low + MinRange:
    // high 1, MinRange 1e-10, low set to 1 gives high 1 + 1e-10.
    if (std::fabs(rh - x) < mr) {
        FRangeLow = v;
        FRangeHigh = double(x + mr);
    } else if (!FLogarithmic || x >= kLogThreshold) {
        FRangeLow = v;
    }
    Changed();
}

void TScaleProps::SetRangeHigh(double v) {
    if (!std::isfinite(v)) return Changed();
    const long double x = v, rl = FRangeLow, mr = FMinRange;
    // Mirror of SetRangeLow: a close high pulls the low down to high - MinRange.
    if (std::fabs(rl - x) < mr) {
        FRangeHigh = v;
        FRangeLow = double(x - mr);
    } else if (!FLogarithmic || x >= kLogThreshold) {
        FRangeHigh = v;
    }
    Changed();
}

void TScaleProps::SetMinRange(double m) {
    // Refused values return without Changed, and so do accepted ones that need no widening.
    if (!(m > kLogThreshold) || !std::isfinite(m)) return;  // NaN would disable every range check
    FMinRange = m;
    const long double rl = FRangeLow, rh = FRangeHigh;
    if (std::fabs(rh - rl) >= m) return;
    // The range is widened about its centre: low 0, high 1e-12, m 1e-10 gives centre 5e-13, bounds
    // 5e-13 ∓ 5e-11.
    const long double c = (rh + rl) / 2;
    FRangeLow = double(c - m / 2.0L);
    FRangeHigh = double(c + m / 2.0L);
    Changed();
}

void TScalePropsHoriz::SetScaleLocation(TScaleLocationHoriz v) {
    FScaleLocation = v;
    FScaleType = v == slTop ? sctXB : sctXT;
    Changed();
}

void TScalePropsVert::SetScaleLocation(TScaleLocationVert v) {
    FScaleLocation = v;
    FScaleType = v == slLeft ? sctYR : sctYL;
    Changed();
}

}  // namespace plotvane
