// Data coordinates of a layer to pixels of the control and back, and the isometric correction.
#include <cmath>

#include "chart/plotvane.h"

namespace plotvane {

void TCustomPlotvane::UpdateTransforms() {
    if (Loading()) return;
    std::array<TAxisRange, kLayers + 1> xs{}, ys{};
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        xs[i] = {FXProps[i]->RangeLow(), FXProps[i]->RangeHigh(), FXProps[i]->Logarithmic()};
        ys[i] = {FYProps[i]->RangeLow(), FYProps[i]->RangeHigh(), FYProps[i]->Logarithmic()};
    }
    FTransforms.Update(xs, ys, ChartArea(), Width(), Height());
}

int TAxisMap::Exact(double v) const {
    if (!Logarithmic) return RoundToPixel(double(K * v + D));
    if (v > kLogThreshold) return RoundToPixel(double(std::log((long double)v) * K + D));
    return RoundToPixel(Floor);
}

// A double above the double nearest the logarithm threshold is above the threshold too.
constexpr double kLogLow = double(kLogThreshold);

int TAxisMap::RoundedLog(double v) const { return v > kLogLow ? Rounded(FK * std::log(v) + FD, v) : Exact(v); }

int TAxisMap::ClampedLog(double v) const {
    return v > kLogLow ? Limited(FK * std::log(v) + FD, v) : LimitPixel(Exact(v));
}

TLayerMap TCustomPlotvane::LayerMap(int layer) const {
    const std::size_t L = std::size_t(NearestLayer(layer));
    const TScaleProps& xp = *FXProps[L];
    const TScaleProps& yp = *FYProps[L];
    return FTransforms.Map(layer, xp.Logarithmic(), xp.RangeHigh() >= xp.RangeLow() ? 0 : Width(), yp.Logarithmic(),
                           yp.RangeHigh() >= yp.RangeLow() ? Height() : 0);
}

void TCustomPlotvane::DataToPixel(int layer, double x, double y, int& pixX, int& pixY) const {
    const TLayerMap m = LayerMap(layer);
    pixX = m.X.Exact(x);
    pixY = m.Y.Exact(y);
}

void TCustomPlotvane::PixelToData(int layer, int pixX, int pixY, double& x, double& y) const {
    // Bad layers and axes without extent have no inverse: the outputs stay as they are.
    if (!IsLayer(layer)) return;
    const std::size_t L = std::size_t(layer);
    FTransforms.Inverse(layer, pixX, pixY, FXProps[L]->Logarithmic(), FYProps[L]->Logarithmic(), x, y);
}

void TCustomPlotvane::ApplyIsometric(int layer) {
    const TRect area = ChartArea();
    const long double Wp = area.Width(), Hp = area.Height();
    if (Wp == 0 || FAspect.X == 0) return;  // no shape to keep
    const std::size_t i = std::size_t(layer);
    TScalePropsVert& yp = *FYProps[i];
    auto span = [&] {
        const TScalePropsHoriz& xp = *FXProps[i];
        return ((long double)xp.RangeHigh() - xp.RangeLow()) * Hp / Wp * FAspect.Y / FAspect.X / 2;
    };
    const double c = (yp.RangeHigh() + yp.RangeLow()) / 2;
    yp.SetRangeHigh(double(c + span()));
    // The notification above may have moved joined ranges: measure again.
    yp.SetRangeLow(double(c - span()));
}

void TCustomPlotvane::SetIsometric(bool v) {
    FAspect.Isometric = v;
    if (!v) return;
    for (int n = 1; n <= kLayers; ++n) ApplyIsometric(n);
    PushRangeHistory();
    Repaint_();
}

}  // namespace plotvane
