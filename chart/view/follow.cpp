// Following the newest data: the x axes scroll with appends, as a strip chart does, and the
// vertical axes fit what is in view.
#include <algorithm>
#include <cmath>

#include "chart/linked_axes.h"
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

// An end of a vertical range comes in only when the data leave more than this share of the
// range beyond it: a noisy signal's extremes come and go, and the axis would follow each.
constexpr double kShrinkRoom = 0.2;

}  // namespace

void TCustomPlotvane::SetFollowNewest(bool v) {
    FFollow.On = v;
    if (TAxisLink* link = LinkToTell()) link->FollowSet(*this, v);
    if (v) ResumeFollowFit();
    // A range change paints at once, as SetLayerRanges does.
    if (v && FollowNewestStep() && !FPaintSuspended) Paint();
}

void TCustomPlotvane::SetFollowAutoScale(bool v) {
    FFollow.FitY = v;
    if (!v) return;
    ResumeFollowFit();
    if (FFollow.On && FollowNewestStep() && !FPaintSuspended) Paint();
}

// A new delay counts from now: room seen under the old delay does not count towards it.
void TCustomPlotvane::SetFollowShrinkDelay(int ms) {
    FFollow.ShrinkDelayMs = std::clamp(ms, 0, 86400000);
    for (auto& axis : FFollow.Axes) axis.Room[0] = axis.Room[1] = std::nullopt;
}

bool TCustomPlotvane::FollowAutoScaling(int layer) const {
    return IsLayer(layer) && FFollow.On && FFollow.FitY &&
           !FFollow.Axes[std::size_t(FJointLayers->YControlledBy(layer))].Stopped;
}

void TCustomPlotvane::ResumeFollowFit() {
    for (TFollowState::TAxisFit& a : FFollow.Axes) a = {false, true, {}};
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
    // The layers a pan moves together share one time axis: the newest of them all leads, and of
    // linked charts the newest of all their time axes.
    const double flagged = FLink ? FLink->Newest() : FlaggedNewestX();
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
    moved |= FollowFitStep();
    if (moved) {
        FFollow.Unrecorded = true;
        // A wheel burst's entry holds a view the scroll left: the next wheel step starts anew.
        FPointer.WheelBurst.Active = false;
    }
    return moved;
}

bool TCustomPlotvane::FollowFitStep() {
    if (!FFollow.FitY) return false;
    // The points in view of each axis, gathered on the layer that controls it.
    std::array<TSeriesExtent, kLayers + 1> inView;
    for (const auto& s : FData.SeriesTable()) {
        if (!SeriesShown(*s)) continue;
        const std::size_t n = std::size_t(FJointLayers->YControlledBy(s->Layer));
        if (FFollow.Axes[n].Stopped) continue;
        const TScaleProps& xp = *FXProps[std::size_t(s->Layer)];
        const TSeriesExtent e = s->ExtentIn(std::fmin(xp.RangeLow(), xp.RangeHigh()),
                                            std::fmax(xp.RangeLow(), xp.RangeHigh()), FYProps[n]->Logarithmic());
        if (e.Empty()) continue;
        TSeriesExtent& in = inView[n];
        in.YLow = std::fmin(in.YLow, e.YLow);
        in.YHigh = std::fmax(in.YHigh, e.YHigh);
        in.XLow = std::fmin(in.XLow, e.XLow);
        in.XHigh = std::fmax(in.XHigh, e.XHigh);
    }
    const auto now = std::chrono::steady_clock::now();
    const auto delay = std::chrono::milliseconds(FFollow.ShrinkDelayMs);
    bool moved = false;
    TPaintBatch batch(*this, beRestoreOnly);
    for (int n = 1; n <= kLayers; ++n) {
        TFollowState::TAxisFit& axis = FFollow.Axes[std::size_t(n)];
        const TSeriesExtent& in = inView[std::size_t(n)];
        double fitLow = 0, fitHigh = 0;
        if (FJointLayers->YControlledBy(n) != n || axis.Stopped || in.Empty() ||
            !FittedYRange(n, in.YLow, in.YHigh, fitLow, fitHigh)) {
            axis.Room[0] = axis.Room[1] = std::nullopt;
            continue;
        }
        const TScaleProps& xp = *FXProps[std::size_t(n)];
        const TScaleProps& yp = *FYProps[std::size_t(n)];
        const bool reversed = yp.RangeLow() > yp.RangeHigh(), log = yp.Logarithmic();
        double ends[2] = {std::fmin(yp.RangeLow(), yp.RangeHigh()), std::fmax(yp.RangeLow(), yp.RangeHigh())};
        const double fit[2] = {fitLow, fitHigh};
        // Room is measured as the axis draws it: on a logarithmic axis, in decades.
        auto at = [&](double v) { return log ? std::log10(v) : v; };
        const double room = kShrinkRoom * (at(ends[1]) - at(ends[0]));
        for (int k = 0; k < 2; ++k) {
            const double outwards = k ? 1 : -1;  // the direction in which end k grows
            std::optional<std::chrono::steady_clock::time_point>& since = axis.Room[k];
            if (axis.Snap || (fit[k] - ends[k]) * outwards > 0) {
                ends[k] = fit[k];
                since.reset();
            } else if ((at(ends[k]) - at(fit[k])) * outwards > room) {
                if (!since) since = now;
                if (now - *since >= delay) {
                    ends[k] = fit[k];
                    since.reset();
                }
            } else {
                since.reset();
            }
        }
        axis.Snap = false;
        if (reversed) std::swap(ends[0], ends[1]);
        if (ends[0] == yp.RangeLow() && ends[1] == yp.RangeHigh()) continue;
        SetLayerRanges(n, false, xp.RangeLow(), ends[0], xp.RangeHigh(), ends[1], false);
        moved = true;
    }
    return moved;
}

double TCustomPlotvane::FlaggedNewestX() const {
    double newest = -INFINITY;
    for (const auto& s : FData.SeriesTable())
        if (SeriesShown(*s) && MouseAffectsLayer(FJointLayers->XControlledBy(s->Layer)))
            newest = std::fmax(newest, s->NewestX());
    return newest;
}

TCustomPlotvane::TUserXMove::TUserXMove(TCustomPlotvane& chart) : Chart(chart) {
    ++Chart.FUserMoves;
    for (int n = 1; n <= kLayers; ++n) {
        const TScaleProps& xp = *Chart.FXProps[std::size_t(n)];
        const TScaleProps& yp = *Chart.FYProps[std::size_t(n)];
        Before[std::size_t(n)] = {xp.RangeLow(), xp.RangeHigh()};
        BeforeY[std::size_t(n)] = {yp.RangeLow(), yp.RangeHigh()};
    }
}

TCustomPlotvane::TUserXMove::~TUserXMove() {
    --Chart.FUserMoves;
    for (int n = 1; n <= kLayers; ++n) {
        const TScaleProps& xp = *Chart.FXProps[std::size_t(n)];
        const TScaleProps& yp = *Chart.FYProps[std::size_t(n)];
        if (Before[std::size_t(n)] != std::pair(xp.RangeLow(), xp.RangeHigh())) Chart.FFollow.On = false;
        if (BeforeY[std::size_t(n)] != std::pair(yp.RangeLow(), yp.RangeHigh()))
            Chart.FFollow.Axes[std::size_t(Chart.FJointLayers->YControlledBy(n))].Stopped = true;
    }
}

}  // namespace plotvane
