/*
 * Applies the rules the owners of one axis's settings share: decimal places are clamped to their
 * range, the label type adjusts the log flag and decimals, and switching on the log scale is
 * checked against the range.
 */
#include "scale/axis_settings.h"

#include <algorithm>

namespace plotvane {

void TAxisSettings::SetDecPlaces(int v) {
    // For example, 15 becomes 12 and -7 becomes -3, while -4, kDecPlacesFromStep, passes
    // unchanged.
    DecPlaces = v == kDecPlacesFromStep ? v : std::clamp(v, kMinDecPlaces, kMaxDecPlaces);
}

void TAxisSettings::SetLabelType(TFigType v) {
    LabelType = v;
    if (v == ftDateTime) Logarithmic = false;
    if (v == ftTime) DecPlaces = kTimeDecPlaces;
}

// With the defaults, RangeLow 0 and RangeHigh 100, switching on outside loading is refused,
// because 0 is below kLogThreshold.
void TAxisSettings::SetLogarithmic(bool v, bool loading) {
    if (!v) Logarithmic = false;
    else if (loading || (RangeLow >= kLogThreshold && RangeHigh >= kLogThreshold && LabelType != ftDateTime))
        Logarithmic = true;
}

}  // namespace plotvane
