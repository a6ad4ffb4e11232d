// Data coordinates of a layer to pixels of the control and back, and the isometric correction.
#include <cmath>

#include "chart/plotvane.h"

namespace plotvane {

void TCustomPlotvane::UpdateTransforms() {
    if (Loading()) return;
    // The range's ends map to the chart area's first and last pixel columns and rows.
    const TRect area = ChartArea();
    const long double left = area.Left, right = area.LastColumn();
    const long double top = area.Top, bottom = area.LastRow();
    const long double W = right - left, H = bottom - top;
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        for (int axis = 0; axis < 2; ++axis) {
            const TScaleProps& p = axis == 0 ? static_cast<const TScaleProps&>(*FXProps[i]) : *FYProps[i];
            long double& k = axis == 0 ? FKx[i] : FKy[i];
            long double& d = axis == 0 ? FDx[i] : FDy[i];
            const long double rl = p.RangeLow(), rh = p.RangeHigh();
            const long double extent = axis == 0 ? W : H;
            if (extent <= 0) {
                k = 0;
                d = (axis == 0 ? Width() : Height()) / 2.0L;
                continue;
            }
            if (p.Logarithmic()) {
                if (!(rh > 0 && rl > 0)) throw EZelvoPlotvaneError("Logarithmic axis must not be negative.");
                const long double a = std::log(rh), b = std::log(rl);
                if (a == b) continue;  // no extent to map: keep the last coefficients
                if (axis == 0) {
                    k = W / (a - b);
                    d = (a * left - b * right) / (a - b);
                } else {
                    k = -H / (a - b);
                    d = (a * bottom - b * top) / (a - b);
                }
            } else {
                if (rh == rl) continue;
                if (axis == 0) {
                    k = (1 / (rh - rl)) * W;
                    d = (left * rh - right * rl) / (rh - rl);
                } else {
                    k = -H / (rh - rl);
                    d = (bottom * rh - top * rl) / (rh - rl);
                }
            }
        }
    }
}

int TAxisMap::Exact(double v) const {
    if (!Logarithmic) return RoundToPixel(double(K * v + D));
    if (v > kLogThreshold) return RoundToPixel(double(std::log((long double)v) * K + D));
    return RoundToPixel(Floor);
}

TLayerMap TCustomPlotvane::LayerMap(int layer) const {
    const std::size_t L = std::size_t(NearestLayer(layer));
    const TScaleProps& xp = *FXProps[L];
    const TScaleProps& yp = *FYProps[L];
    return {TAxisMap(FKx[L], FDx[L], xp.Logarithmic(), xp.RangeHigh() >= xp.RangeLow() ? 0 : Width()),
            TAxisMap(FKy[L], FDy[L], yp.Logarithmic(), yp.RangeHigh() >= yp.RangeLow() ? Height() : 0)};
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
    if (FKx[L] != 0) {
        const long double u = (pixX - FDx[L]) / FKx[L];
        x = double(FXProps[L]->Logarithmic() ? std::exp(u) : u);
    }
    if (FKy[L] != 0) {
        const long double u = (pixY - FDy[L]) / FKy[L];
        y = double(FYProps[L]->Logarithmic() ? std::exp(u) : u);
    }
}

void TCustomPlotvane::ApplyIsometric(int layer) {
    const TRect area = ChartArea();
    const long double Wp = area.Width(), Hp = area.Height();
    if (Wp == 0 || FAspectX == 0) return;  // no shape to keep
    const std::size_t i = std::size_t(layer);
    TScalePropsVert& yp = *FYProps[i];
    auto span = [&] {
        const TScalePropsHoriz& xp = *FXProps[i];
        return ((long double)xp.RangeHigh() - xp.RangeLow()) * Hp / Wp * FAspectY / FAspectX / 2;
    };
    const double c = (yp.RangeHigh() + yp.RangeLow()) / 2;
    yp.SetRangeHigh(double(c + span()));
    // The notification above may have moved joined ranges: measure again.
    yp.SetRangeLow(double(c - span()));
}

void TCustomPlotvane::SetIsometric(bool v) {
    FIsometric = v;
    if (!v) return;
    for (int n = 1; n <= kLayers; ++n) ApplyIsometric(n);
    PushRangeHistory();
    Repaint_();
}

}  // namespace plotvane
