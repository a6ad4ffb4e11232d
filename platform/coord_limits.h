#pragma once
// Coordinate limits. Pixel arithmetic is done wide (64-bit integers or doubles) and brought back
// to int by one rule, saturation: a value beyond a limit becomes that limit and never wraps, so
// that any value of a property or a data field is safe in pixel arithmetic. Limits differ only
// where their purposes differ, and each is named for its purpose.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plotvane {

// The one saturating conversion: v limited to lo..hi.
constexpr int Saturate(long long v, int lo, int hi) { return int(std::clamp<long long>(v, lo, hi)); }

// The same for a double, rounded half to even once limited. NaN lies beyond neither end, so each
// rule says what it becomes.
inline int SaturateRound(double v, int lo, int hi, int nan) {
    return std::isnan(v) ? nan : int(std::nearbyint(std::clamp(v, double(lo), double(hi))));
}

// Any int: sums and differences of integer properties, which may hold anything.
constexpr int SaturatedInt(long long v) { return Saturate(v, INT32_MIN, INT32_MAX); }

// A number of pixels, such as a bitmap's width: none when the margins leave no room.
constexpr int PixelCount(long long n) { return Saturate(n, 0, INT32_MAX); }

// A pixel coordinate from a double: NaN and anything beyond the 32-bit range limited to
// +-2147483647.
inline int RoundToPixel(double v) { return SaturateRound(v, -INT32_MAX, INT32_MAX, INT32_MAX); }

// Drawn data pixels are kept within +-kPixelLimit, what the canvas's 32-bit arithmetic handles
// with room to spare.
inline constexpr int kPixelLimit = 30000;
constexpr int LimitPixel(long long v) { return Saturate(v, -kPixelLimit, kPixelLimit); }
inline void ClampPixel(int& x, int& y) {
    x = LimitPixel(x);
    y = LimitPixel(y);
}

// A coordinate worked out from a pixel and an offset (element offsets, text label boxes) before
// it reaches the canvas: anything this far off any canvas stays off it once limited, and the
// canvas's own sums with it (a text width, a pen's reach) stay inside int.
inline constexpr int kCoordinateLimit = 1 << 30;
constexpr int LimitCoordinate(long long v) { return Saturate(v, -kCoordinateLimit, kCoordinateLimit); }

// A pixel distance from a double (an element's offset or half size, an arrow head's reach): a
// distance far beyond any canvas is limited first, so that its sums with clamped pixels stay
// inside int; NaN is no distance.
inline constexpr int kDistanceLimit = 1000000;
inline int RoundDistance(double v) { return SaturateRound(v, -kDistanceLimit, kDistanceLimit, 0); }

}  // namespace plotvane
