#pragma once
// The settings of one axis, shared as a value by the chart's axis objects and the scale control.
#include <string>

#include "base/enums.h"
#include "platform/controls.h"

namespace plotvane {

// Both bounds of a logarithmic axis must be at least this.
inline constexpr long double kLogThreshold = 1e-100L;
// DecPlaces: 0..12 decimals; -1 scientific; -2 automatic from the range; -3 the same, with exponent
// labels on logarithmic axes; kDecPlacesFromStep automatic from the tick step, the fewest decimals
// that show every labelled value exactly (step 0.02: 2, step 0.5: 1, step 5: 0), or a scientific
// form with the digits the step needs when fixed labels would be long (step 2e-7 near zero,
// values of 1e9 and more).
inline constexpr int kDecPlacesFromStep = -4;
// Other values are clamped to this range: kDecPlacesFromStep is the one value below it.
inline constexpr int kMinDecPlaces = -3, kMaxDecPlaces = 12;
// Time labels show four decimal places of a second.
inline constexpr int kTimeDecPlaces = 4;

struct TAxisSettings {
    std::string Caption{};
    int CaptionPosX = 4, CaptionPosY = 4;
    TAlignment CaptionAlignment = taCenter;
    TScaleUnitAnchor CaptionAnchor = uaSclTopLft;
    TColor ColorScale = clBlack;
    int DecPlaces = -2;
    TFigType LabelType = ftNum;
    bool Logarithmic = false;
    int MinTicks = 3;
    double RangeLow = 0.0, RangeHigh = 100.0;
    bool ShortTicks = true;
    std::string ScaleInscript{};
    TScaleType ScaleType = sctXB;
    std::string UserTickText{};

    bool operator==(const TAxisSettings&) const = default;

    // The rules every owner applies when one of these is set.
    void SetDecPlaces(int v);
    // Date/time axes are linear; time labels get their decimal places.
    void SetLabelType(TFigType v);
    // Switching on is refused, leaving the flag as it is, unless both bounds are positive and
    // the labels are not date/time; an owner still being loaded skips the check.
    void SetLogarithmic(bool v, bool loading);
};

}  // namespace plotvane
