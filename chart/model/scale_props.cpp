/*
 * Registers the axis properties by name with their getters and setters, and keeps the rules of an
 * axis's range. Setters write the shared axis settings and then call Changed, which fires
 * OnChange; the font's own change event is routed there too. The range setters ignore non-finite
 * bounds and keep low and high at least MinRange apart. On a logarithmic axis they skip a far
 * bound below kLogThreshold. The location setters turn a side of the chart into the scale type
 * drawn there.
 */
#include "chart/model/scale_props.h"

#include <algorithm>
#include <cmath>

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TScaleProps, TPersistent)
PLOTVANE_DEFINE_CLASS(TScalePropsHoriz, TScaleProps)
PLOTVANE_DEFINE_CLASS(TScalePropsVert, TScaleProps)

void TScaleProps::RegisterPublished(TClassBuilder<TScaleProps>& b) {
    // The setters are registered with each name, so a value set by name passes the same rules and
    // notifies.
    b.String("Caption", &TScaleProps::Caption, &TScaleProps::SetCaption);
    b.Int("CaptionPosX", &TScaleProps::CaptionPosX, &TScaleProps::SetCaptionPosX);
    b.Int("CaptionPosY", &TScaleProps::CaptionPosY, &TScaleProps::SetCaptionPosY);
    b.Enum("CaptionAlignment", TAlignmentInfo(), &TScaleProps::CaptionAlignment, &TScaleProps::SetCaptionAlignment);
    b.Enum("CaptionAnchor", TScaleUnitAnchorInfo(), &TScaleProps::CaptionAnchor, &TScaleProps::SetCaptionAnchor);
    b.Color("ColorScale", &TScaleProps::ColorScale, &TScaleProps::SetColorScale);
    // The cast picks the non-const DateFormat overload, which returns a mutable reference.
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
    // Editing the font counts as a change of the axis.
    FFont.OnChange = [this](TObject*) { Changed(); };
}

// Cleared in the body, before the members are destroyed, so the font holds no callback into this
// object while it goes.
TScaleProps::~TScaleProps() { FFont.OnChange = nullptr; }

void TScaleProps::SetDecPlaces(int v) {
    FSettings.SetDecPlaces(v);
    Changed();
}

void TScaleProps::SetLabelType(TFigType v) {
    FSettings.SetLabelType(v);
    Changed();
}

void TScaleProps::SetLogarithmic(bool v) {
    // The settings apply the Logarithmic rule only when Loading() is false.
    FSettings.SetLogarithmic(v, Loading());
    Changed();
}

// Comparisons and sums in extended precision; the results are stored as doubles.
// A bound that is not a finite number is dropped: the range must stay drawable.
void TScaleProps::SetRangeLow(double v) {
    // The range stays as it was, but OnChange still fires.
    if (!std::isfinite(v)) return Changed();
    const long double x = v, rh = FSettings.RangeHigh, mr = FMinRange;
    // A low within MinRange of the high pushes the high up. For example, with MinRange 0.5, high 1
    // and a new low of 0.8, the result is low 0.8 and high 1.3.
    if (std::fabs(rh - x) < mr) {
        FSettings.RangeLow = v;
        FSettings.RangeHigh = double(x + mr);
    } else if (!FSettings.Logarithmic || x >= kLogThreshold) {
        FSettings.RangeLow = v;
    }
    Changed();
}

void TScaleProps::SetRangeHigh(double v) {
    if (!std::isfinite(v)) return Changed();
    const long double x = v, rl = FSettings.RangeLow, mr = FMinRange;
    // Mirrors SetRangeLow: a close high pulls the low down to high - MinRange.
    if (std::fabs(rl - x) < mr) {
        FSettings.RangeHigh = v;
        FSettings.RangeLow = double(x - mr);
    } else if (!FSettings.Logarithmic || x >= kLogThreshold) {
        FSettings.RangeHigh = v;
    }
    Changed();
}

void TScaleProps::SetMinRange(double m) {
    // A rejected value changes nothing and does not notify.
    if (!(m > kLogThreshold) || !std::isfinite(m)) return;  // NaN would disable every range check
    FMinRange = m;
    const long double rl = FSettings.RangeLow, rh = FSettings.RangeHigh;
    // The range is already wide enough; the new minimum is stored without a notification.
    if (std::fabs(rh - rl) >= m) return;
    // Widens around the centre. For example, low 2 and high 2.2 with m 1 give centre 2.1, low 1.6
    // and high 2.6.
    const long double c = (rh + rl) / 2;
    FSettings.RangeLow = double(c - m / 2.0L);
    FSettings.RangeHigh = double(c + m / 2.0L);
    Changed();
}

void TScalePropsHoriz::SetScaleLocation(TScaleLocationHoriz v) {
    // Any location other than slTop gives sctXT.
    FScaleLocation = v;
    // A scale of type sctXB hangs its ticks below its base line, so it is the one that sits
    // above the chart area; sctXT is the axis below it.
    FSettings.ScaleType = v == slTop ? sctXB : sctXT;
    Changed();
}

void TScalePropsVert::SetScaleLocation(TScaleLocationVert v) {
    FScaleLocation = v;
    // Likewise sctYR carries its labels left of its base line: the axis left of the chart area.
    FSettings.ScaleType = v == slLeft ? sctYR : sctYL;
    Changed();
}

}  // namespace plotvane
