/*
 * Computes, for each layer and axis, a scale k and offset d so that pixel = k·value + d, where
 * value is the data coordinate or its natural logarithm. Update fills these coefficients from the
 * ranges and the chart area, and they persist between calls. Map hands one layer's pair to
 * TAxisMap, and Inverse solves the same line back from a pixel.
 */
#include "chart/model/layer_transforms.h"

#include <cmath>

#include "base/errors.h"

namespace plotvane {

void TLayerTransforms::Update(const std::array<TAxisRange, kLayers + 1>& xs, const std::array<TAxisRange, kLayers + 1>& ys,
                              const TRect& area, int width, int height) {
    // The range's ends map to the chart area's first and last pixel columns and rows.
    const long double left = area.Left, right = area.LastColumn();
    const long double top = area.Top, bottom = area.LastRow();
    // These count from the first to the last column or row, so an area one pixel wide gives 0 and
    // falls into the middle-of-control branch below.
    const long double W = right - left, H = bottom - top;
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        for (int axis = 0; axis < 2; ++axis) {
            const TAxisRange& p = axis == 0 ? xs[i] : ys[i];
            long double& k = axis == 0 ? FKx[i] : FKy[i];
            long double& d = axis == 0 ? FDx[i] : FDy[i];
            const long double rl = p.Low, rh = p.High;
            const long double extent = axis == 0 ? W : H;
            // With k = 0 every value lands on d; Inverse tests k against 0, so this axis then
            // leaves its output unchanged.
            if (extent <= 0) {
                k = 0;
                d = (axis == 0 ? width : height) / 2.0L;
                continue;
            }
            if (p.Logarithmic) {
                // The negated form also raises when either end is NaN.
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
                    // Example: left 0, right 100, range 0..10 gives k = 10, d = 0, so value 10
                    // maps to pixel 100.
                    k = (1 / (rh - rl)) * W;
                    d = (left * rh - right * rl) / (rh - rl);
                } else {
                    // k is negative because rows grow downward: rl maps to bottom and rh to top.
                    k = -H / (rh - rl);
                    d = (bottom * rh - top * rl) / (rh - rl);
                }
            }
        }
    }
}

TLayerMap TLayerTransforms::Map(int layer, bool xLogarithmic, double xFloor, bool yLogarithmic, double yFloor) const {
    const std::size_t L = std::size_t(NearestLayer(layer));
    return {TAxisMap(FKx[L], FDx[L], xLogarithmic, xFloor), TAxisMap(FKy[L], FDy[L], yLogarithmic, yFloor)};
}

void TLayerTransforms::Inverse(int layer, int pixX, int pixY, bool xLogarithmic, bool yLogarithmic, double& x,
                               double& y) const {
    if (!IsLayer(layer)) return;
    const std::size_t L = std::size_t(layer);
    if (FKx[L] != 0) {
        // Solves pixel = k·u + d for u; exp undoes the natural logarithm that Update took.
        const long double u = (pixX - FDx[L]) / FKx[L];
        x = double(xLogarithmic ? std::exp(u) : u);
    }
    if (FKy[L] != 0) {
        const long double u = (pixY - FDy[L]) / FKy[L];
        y = double(yLogarithmic ? std::exp(u) : u);
    }
}

}  // namespace plotvane
