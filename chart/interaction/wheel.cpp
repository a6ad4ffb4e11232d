// Zooming with the mouse wheel about the pointer.
#include <cmath>
#include <cstdlib>

#include "chart/linked_axes.h"
#include "chart/plotvane.h"

namespace plotvane {

namespace {

// One notch (a delta of 120) shows this share of the range; finer wheels zoom in proportion.
constexpr double kNotchFactor = 0.8;
// A pointer that moved further than this between two wheel steps starts a new burst.
constexpr int kBurstSlack = 4;

// The range scaled by f about the value at the pointer, in the axis's own geometry.
void ZoomAbout(double& lo, double& hi, double at, double f, bool logarithmic) {
    if (logarithmic) {
        if (!(lo > 0 && hi > 0 && at > 0)) return;
        const long double a = std::log(at);
        lo = double(std::exp(a + (std::log((long double)lo) - a) * f));
        hi = double(std::exp(a + (std::log((long double)hi) - a) * f));
    } else {
        lo = at + (lo - at) * f;
        hi = at + (hi - at) * f;
    }
}

}  // namespace

bool TCustomPlotvane::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint pos) {
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, pos)) return true;
    if (!FMouse.WheelZoom || wheelDelta == 0 || !InChartArea(pos.X, pos.Y)) return false;
    const double f = std::pow(kNotchFactor, wheelDelta / 120.0);
    const bool zoomX = !shift.Contains(ssCtrl), zoomY = !shift.Contains(ssShift);
    {
        TPaintBatch batch(*this);
        TUserXMove userMove(*this);
        // Later steps of a burst rewrite the burst's entry instead of adding one; the first
        // records the view it starts from, which may have been set without history.
        const bool sameBurst =
            FPointer.WheelBurst.Active && std::abs(pos.X - FPointer.WheelBurst.X) + std::abs(pos.Y - FPointer.WheelBurst.Y) <= Px(kBurstSlack);
        if (!sameBurst) RecordShownView();
        for (int L = 1; L <= kLayers; ++L) {
            if (!MouseAffectsLayer(L)) continue;
            double px, py;
            PixelToData(L, pos.X, pos.Y, px, py);
            const TScaleProps& xa = XAxisProps(L);
            const TScaleProps& ya = YAxisProps(L);
            double xl = xa.RangeLow(), xh = xa.RangeHigh(), yl = ya.RangeLow(), yh = ya.RangeHigh();
            if (zoomX) ZoomAbout(xl, xh, px, f, xa.Logarithmic());
            if (zoomY) ZoomAbout(yl, yh, py, f, ya.Logarithmic());
            SetLayerRanges(L, false, xl, yl, xh, yh, true);
        }
        if (sameBurst) {
            FHistory.ReplaceNewest(ShownView());
            if (TAxisLink* link = LinkToTell()) link->ReplacedNewest(*this);
        } else {
            PushRangeHistory();
        }
        FPointer.WheelBurst = {true, pos.X, pos.Y};
    }
    if (OnZoomPan) OnZoomPan(this);
    return true;
}

}  // namespace plotvane
