/*
 * Checks the helpers that squeeze wide integers and doubles into bounded pixel, coordinate and
 * distance values. Input out of range stops at the nearest bound instead of wrapping. NaN takes a
 * fallback that differs from helper to helper.
 */
#include "platform/coord_limits.h"

#include <gtest/gtest.h>

#include <limits>

namespace plotvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CoordLimits, SaturatesNeverWraps) {
    EXPECT_EQ(Saturate(5, -10, 10), 5);
    EXPECT_EQ(Saturate(-11, -10, 10), -10);
    EXPECT_EQ(Saturate(1LL << 40, -10, 10), 10);
    EXPECT_EQ(Saturate(-(1LL << 40), INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(SaturateRound(2.5, -10, 10, 7), 2);  // half to even
    EXPECT_EQ(SaturateRound(-3.5, -10, 10, 7), -4);
    EXPECT_EQ(SaturateRound(1e300, -10, 10, 7), 10);
    EXPECT_EQ(SaturateRound(-kInf, -10, 10, 7), -10);
    // The fourth argument is what NaN becomes; infinities clamp like huge finite values.
    EXPECT_EQ(SaturateRound(kNaN, -10, 10, 7), 7);
}

TEST(CoordLimits, EachLimitItsOwnRule) {
    EXPECT_EQ(SaturatedInt((long long)INT32_MAX + 1), INT32_MAX);
    EXPECT_EQ(SaturatedInt((long long)INT32_MIN - 1), INT32_MIN);
    EXPECT_EQ(PixelCount(-1), 0);
    EXPECT_EQ(PixelCount(1LL << 32), INT32_MAX);
    // NaN rounds to INT32_MAX here but to zero in RoundDistance, and the low bound is -INT32_MAX
    // rather than INT32_MIN.
    EXPECT_EQ(RoundToPixel(kNaN), INT32_MAX);
    EXPECT_EQ(RoundToPixel(-1e10), -INT32_MAX);
    EXPECT_EQ(LimitPixel(-kPixelLimit - 1), -kPixelLimit);
    EXPECT_EQ(LimitCoordinate(3LL << 30), kCoordinateLimit);
    EXPECT_EQ(RoundDistance(kNaN), 0);
    EXPECT_EQ(RoundDistance(-kInf), -kDistanceLimit);
    EXPECT_EQ(RoundDistance(0.5), 0);
}

}  // namespace
}  // namespace plotvane
