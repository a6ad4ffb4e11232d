#pragma once
// How many layers, crosshairs and text labels a chart has, and what a bad layer number means.
#include <algorithm>

namespace plotvane {

inline constexpr int kLayers = 16;
inline constexpr int kCrossHairs = 4;
inline constexpr int kTextLabels = 30;

// Layers are numbered 1..kLayers and a number outside that range never indexes per-layer state.
// Whatever would change a layer's state ignores such a number (IsLayer); whatever must answer
// with a layer takes the nearest one (NearestLayer), except the published accessors of the axis
// objects and scales, which answer with layer 1 (FirstLayerUnless).
constexpr bool IsLayer(int n) { return n >= 1 && n <= kLayers; }
constexpr int NearestLayer(int n) { return std::clamp(n, 1, kLayers); }
constexpr int FirstLayerUnless(int n) { return IsLayer(n) ? n : 1; }

}  // namespace plotvane
