#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/coord_limits.h"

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
    // The last column and row covered, before Left and Top when the rectangle is empty; in 64 bits
    // like Width(), so that an edge at the int minimum has one too.
    constexpr long long LastColumn() const { return (long long)Right - 1; }
    constexpr long long LastRow() const { return (long long)Bottom - 1; }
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

constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr TPoint Point(int x, int y) { return {x, y}; }

}  // namespace plotvane
