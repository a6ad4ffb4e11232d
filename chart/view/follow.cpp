// Following the newest data: the x axes scroll with appends, as a strip chart does.
#include <cmath>

#include "chart/plotvane.h"
#include "chart/model/series_data.h"

namespace plotvane {

namespace {

// The range moved along its axis so that its end with the larger value lies at `newest`, its
// span (on a logarithmic axis, its ratio) kept. False when the axis cannot show the result.
bool Followed(long double& lo, long double& hi, double newest, bool logarithmic) {
    long double& top = lo <= hi ? hi : lo;
    long double& bottom = lo <= hi ? lo : hi;
    bottom = logarithmic ? newest * (bottom / top) : newest - (top - bottom);
    top = newest;
    // StoreLayerRanges would drop a bound it cannot show, and so change the span; the bottom of
    // a logarithmic range lies below its top.
    return std::isfinite(double(bottom)) && (!logarithmic || bottom >= kLogThreshold);
}

}  // namespace

void TCustomPlotvane::SetFollowNewest(bool v) {
    FFollow.On = v;
    // A range change paints at once, as SetLayerRanges does.
    if (v && FollowNewestStep() && !FPaintSuspended) Paint();
}

bool TCustomPlotvane::FollowNewestStep() {
    // Each layer's newest x, gathered on the layer that controls its x axis.
    std::array<double, kLayers + 1> newest;
    newest.fill(-INFINITY);
    for (const auto& s : FData.SeriesTable()) {
        if (!SeriesShown(*s)) continue;
        double& n = newest[std::size_t(FJointLayers->XControlledBy(s->Layer))];
        n = std::fmax(n, s->NewestX());
    }
    // The layers a pan moves together share one time axis: the newest of them all leads.
    double flagged = -INFINITY;
    for (int n = 1; n <= kLayers; ++n)
        if (MouseAffectsLayer(n)) flagged = std::fmax(flagged, newest[std::size_t(n)]);
    bool moved = false;
    TPaintBatch batch(*this, beRestoreOnly);
    for (int n = 1; n <= kLayers; ++n) {
        if (FJointLayers->XControlledBy(n) != n) continue;  // SetLayerRanges moves it with its controller
        const double to = MouseAffectsLayer(n) ? flagged : newest[std::size_t(n)];
        if (!std::isfinite(to)) continue;
        const TScaleProps& xp = *FXProps[std::size_t(n)];
        const TScaleProps& yp = *FYProps[std::size_t(n)];
        long double lo = xp.RangeLow(), hi = xp.RangeHigh();
        if (!Followed(lo, hi, to, xp.Logarithmic())) continue;
        if (double(lo) == xp.RangeLow() && double(hi) == xp.RangeHigh()) continue;
        SetLayerRanges(n, false, lo, yp.RangeLow(), hi, yp.RangeHigh(), false);
        moved = true;
    }
    if (moved) {
        FFollow.Unrecorded = true;
        // A wheel burst's entry holds a view the scroll left: the next wheel step starts anew.
        FPointer.WheelBurst.Active = false;
    }
    return moved;
}

TCustomPlotvane::TUserXMove::TUserXMove(TCustomPlotvane& chart) : Chart(chart) {
    for (int n = 1; n <= kLayers; ++n) {
        const TScaleProps& xp = *Chart.FXProps[std::size_t(n)];
        Before[std::size_t(n)] = {xp.RangeLow(), xp.RangeHigh()};
    }
}

TCustomPlotvane::TUserXMove::~TUserXMove() {
    for (int n = 1; n <= kLayers; ++n) {
        const TScaleProps& xp = *Chart.FXProps[std::size_t(n)];
        if (Before[std::size_t(n)] != std::pair(xp.RangeLow(), xp.RangeHigh())) Chart.FFollow.On = false;
    }
}

}  // namespace plotvane
