#pragma once
#include <algorithm>
#include <cstdint>

namespace plotvane {

struct TPoint {
    int X = 0, Y = 0;
    constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0, cy = 0;
    constexpr bool operator==(const TSize&) const = default;
};

// Right and Bottom are exclusive: the rectangle covers Left..Right-1 and Top..Bottom-1.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr long long Width() const { return (long long)Right - Left; }
    constexpr long long Height() const { return (long long)Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr TRect Normalized() const {
        return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
    }
    constexpr TRect Intersect(const TRect& o) const {
        return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
    }
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    constexpr bool operator==(const TRect&) const = default;
};

// A sum or difference of pixel values taken in 64 bits, brought back into the int range: saturated,
// never wrapped, so that any value of an integer property is safe in pixel arithmetic.
constexpr int SaturatedInt(long long v) { return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr TPoint Point(int x, int y) { return {x, y}; }

}  // namespace plotvane
