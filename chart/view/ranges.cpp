// Range setting with joins and limits, and the range history.
#include <cmath>
#include <optional>

#include "chart/linked_axes.h"
#include "chart/plotvane.h"

namespace plotvane {

// Stores the request, then copies it to every other layer joined to this one, then tells the link
// if the time axis moved. The order matters: joined layers read their controller's ranges only
// after they were stored.
void TCustomPlotvane::SetLayerRanges(int layer, bool recordHistory, long double xLow, long double yLow,
                                     long double xHigh, long double yHigh, bool applyLimits) {
    if (!IsLayer(layer)) return;
    TPaintBatch batch(*this);
    // A linked chart records its view once the other members moved too: one entry of each, alike.
    std::optional<THistoryHold> hold;
    if (recordHistory && LinkToTell()) hold.emplace(*this);
    const std::size_t L = std::size_t(layer);
    // Taken before anything is stored, so the link is told only when the time axis really changed
    // and not on every call.
    const double xBefore[2] = {FXProps[L]->RangeLow(), FXProps[L]->RangeHigh()};
    // A joined axis follows its controller and ignores the request.
    if (FJointLayers->XControlledBy(layer) != layer) {
        xLow = FXProps[L]->RangeLow();
        xHigh = FXProps[L]->RangeHigh();
    }
    if (FJointLayers->YControlledBy(layer) != layer) {
        yLow = FYProps[L]->RangeLow();
        yHigh = FYProps[L]->RangeHigh();
    }
    StoreLayerRanges(layer, recordHistory, xLow, yLow, xHigh, yHigh, applyLimits);
    // A layer whose other axis is not joined gets its controller index back as itself, so that
    // axis keeps its own range here.
    for (int i = 1; i <= kLayers; ++i) {
        if (i == layer) continue;
        const int xc = FJointLayers->XControlledBy(i), yc = FJointLayers->YControlledBy(i);
        if (xc != layer && yc != layer) continue;
        const TScaleProps& xp = *FXProps[std::size_t(xc)];
        const TScaleProps& yp = *FYProps[std::size_t(yc)];
        // A joined layer records only when the caller does: each step of a drag would
        // otherwise push an entry and flush the views recorded before the drag out of the ring.
        StoreLayerRanges(i, recordHistory, xp.RangeLow(), yp.RangeLow(), xp.RangeHigh(), yp.RangeHigh(), false);
    }
    // The time axis moved: so do the linked charts'.
    TAxisLink* link = LinkToTell();
    const TScaleProps& x = *FXProps[L];
    // Only the time layer moves the linked charts. LinkToTell is null while the link is busy, so
    // moves the link makes itself end here and do not loop.
    if (link && layer == TAxisLink::TimeLayer(*this) &&
        (xBefore[0] != x.RangeLow() || xBefore[1] != x.RangeHigh()))
        link->TimeMoved(*this, x.RangeLow(), x.RangeHigh());
}

void TCustomPlotvane::ApplyJoin(bool horizontal, int layer, int controller) {
    const TScaleProps& xSrc = XAxisProps(horizontal ? controller : layer);
    const TScaleProps& ySrc = YAxisProps(horizontal ? layer : controller);
    StoreLayerRanges(layer, false, xSrc.RangeLow(), ySrc.RangeLow(), xSrc.RangeHigh(), ySrc.RangeHigh(), false);
}

void TCustomPlotvane::StoreLayerRanges(int layer, bool recordHistory, long double xLow, long double yLow,
                                       long double xHigh, long double yHigh, bool applyLimits) {
    if (!IsLayer(layer)) return;
    const std::size_t L = std::size_t(layer);
    // All four limits at zero means no limits. While panning, the span is kept by moving the other
    // end; otherwise only the end that crossed is clamped. Example: limits 0 to 100 and a pan to
    // −10…40 gives 0…50, where a zoom would give 0…40.
    if (applyLimits && (FLimits.XMin != 0 || FLimits.YMin != 0 || FLimits.XMax != 0 || FLimits.YMax != 0)) {
        const double dX = double(xHigh - xLow), dY = double(yHigh - yLow);
        const bool panX = FMouse.Action == maPan || FMouse.Action == maPanHoriz;
        const bool panY = FMouse.Action == maPan || FMouse.Action == maPanVert;
        auto limit = [](long double& lo, long double& hi, double d, long double mn, long double mx, bool pan) {
            if (lo < mn) { lo = mn; if (pan) hi = lo + d; }
            if (lo > mx) { lo = mx; if (pan) hi = lo + d; }
            if (hi < mn) { hi = mn; if (pan) lo = hi - d; }
            if (hi > mx) { hi = mx; if (pan) lo = hi - d; }
        };
        limit(xLow, xHigh, dX, FLimits.XMin, FLimits.XMax, panX);
        limit(yLow, yHigh, dY, FLimits.YMin, FLimits.YMax, panY);
    }
    bool wrote = false;
    // Straight into the axis object, without its setter rules; bounds that are not finite
    // doubles are dropped so that every range stays drawable.
    auto store = [&](TScaleProps& p, long double lo, long double hi) {
        const double dlo = double(lo), dhi = double(hi);
        // A span below the axis's minimum, or a NaN difference, leaves this axis unchanged as a
        // whole.
        if (!(std::fabs(lo - hi) >= p.MinRange())) return;
        // On a log axis each bound is written on its own, so one end may change while the other
        // stays. A linear axis takes both ends or neither.
        if (p.Logarithmic()) {
            if (lo >= kLogThreshold && std::isfinite(dlo)) { p.StoreRangeLow(dlo); wrote = true; }
            if (hi >= kLogThreshold && std::isfinite(dhi)) { p.StoreRangeHigh(dhi); wrote = true; }
        } else if (std::isfinite(dlo) && std::isfinite(dhi)) {
            p.StoreRangeHigh(dhi);
            p.StoreRangeLow(dlo);
            wrote = true;
        }
    };
    store(*FXProps[L], xLow, xHigh);
    store(*FYProps[L], yLow, yHigh);
    ApplyLayerScaleProps(layer);
    // An entry is pushed only when some bound was written: a request that was refused records
    // nothing.
    if (recordHistory && wrote) PushRangeHistory();
    if (!FTransformsDeferred) UpdateTransforms();
}

TRangeView TCustomPlotvane::ShownView() const {
    TRangeView v;
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        // Entries hold left, top, right and bottom: x low, y high, x high and y low. RestoreView
        // reads them back in that order.
        v[i] = {FXProps[i]->RangeLow(), FYProps[i]->RangeHigh(), FXProps[i]->RangeHigh(), FYProps[i]->RangeLow()};
    }
    return v;
}

void TCustomPlotvane::PushRangeHistory() {
    if (Loading()) return;
    // While the history is held, the push is only deferred, so a linked chart records once all
    // members have moved.
    if (FHistory.Held()) {
        FHistory.DeferPush();
        return;
    }
    FHistory.Push(ShownView());
    FFollow.Unrecorded = false;
    FPointer.WheelBurst.Active = false;  // the wheel starts its burst again after its own push
    // The other members push their views too, which keeps one entry of each in step.
    if (TAxisLink* link = LinkToTell()) link->Pushed(*this);
}

void TCustomPlotvane::RecordShownView() {
    // With a link, the link records for every member at once. When held, or without a link, only
    // this chart's history records the view.
    if (TAxisLink* link = LinkToTell(); link && !FHistory.Held()) {
        link->RecordShown(*this);
        return;
    }
    FHistory.RecordShown(ShownView());
    if (!FHistory.Held()) FFollow.Unrecorded = false;  // recorded now, or the newest already
}

void TCustomPlotvane::ResetRangeHistory() {
    FHistory.Clear();
    if (TAxisLink* link = LinkToTell()) link->Cleared(*this);
    PushRangeHistory();
}

// Each layer is stored directly, without history, limits or join propagation, since the view
// already holds every layer's ranges.
void TCustomPlotvane::RestoreView(const TRangeView& view) {
    TPaintBatch batch(*this);
    TUserXMove userMove(*this);
    for (int n = 1; n <= kLayers; ++n) {
        const TRangeEntry& e = view[std::size_t(n)];
        StoreLayerRanges(n, false, e.Left, e.Bottom, e.Right, e.Top, false);
    }
    FFollow.Unrecorded = false;
    FPointer.WheelBurst.Active = false;
}

bool TCustomPlotvane::HistoryBack() {
    if (TAxisLink* link = LinkToTell()) return link->Step(*this, true);
    // A view that following scrolled to is recorded first, so that stepping back returns to it.
    if (FFollow.Unrecorded) RecordShownView();
    const TRangeView* v = FHistory.Back();
    if (v) RestoreView(*v);
    return v != nullptr;
}

bool TCustomPlotvane::HistoryForward() {
    if (TAxisLink* link = LinkToTell()) return link->Step(*this, false);
    if (FFollow.Unrecorded) RecordShownView();
    const TRangeView* v = FHistory.Forward();
    if (v) RestoreView(*v);
    return v != nullptr;
}

// Only stored here; the limits apply on later stores that ask for them, and four zeros turn them
// off.
void TCustomPlotvane::SetRangeLimits(long double xMin, long double yMin, long double xMax, long double yMax) {
    FLimits.XMin = xMin;
    FLimits.YMin = yMin;
    FLimits.XMax = xMax;
    FLimits.YMax = yMax;
}

}  // namespace plotvane
