#pragma once
// The linear maps from each layer's data coordinates (or their logarithms) to control pixels.
#include <array>

#include "base/layers.h"
#include "chart/model/pixel_map.h"
#include "platform/types.h"

namespace plotvane {

// One axis's range as the map needs it.
struct TAxisRange {
    long double Low = 0, High = 0;
    bool Logarithmic = false;
};

class TLayerTransforms {
public:
    // Each layer's ranges onto the area's first and last pixel columns (x, low to high) and rows
    // (y, low at the bottom). An axis without pixel extent maps everything to the middle of the
    // control (width or height); a range without extent keeps its last map. Raises
    // EZelvoPlotvaneError for a logarithmic range that is not above zero.
    void Update(const std::array<TAxisRange, kLayers + 1>& x, const std::array<TAxisRange, kLayers + 1>& y,
                const TRect& area, int width, int height);
    // A layer's map, with the pixel that values at or below the logarithm threshold take.
    TLayerMap Map(int layer, bool xLogarithmic, double xFloor, bool yLogarithmic, double yFloor) const;
    // The data coordinates of a pixel; an axis without extent leaves its output as it is.
    void Inverse(int layer, int pixX, int pixY, bool xLogarithmic, bool yLogarithmic, double& x, double& y) const;

private:
    std::array<long double, kLayers + 1> FKx{}, FDx{}, FKy{}, FDy{};
};

}  // namespace plotvane
