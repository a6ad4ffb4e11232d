/*
 * Checks that a rect's last column and row lie one inside its end-exclusive right and bottom
 * edges, e.g. right 5 gives column 4.
 */
#include "platform/types.h"

#include <gtest/gtest.h>

namespace plotvane {
namespace {

TEST(Rect, LastColumnAndRowAreInsideTheEndExclusiveEdge) {
    EXPECT_EQ(Rect(2, 3, 5, 4).LastColumn(), 4);
    EXPECT_EQ(Rect(2, 3, 5, 4).LastRow(), 3);
    EXPECT_TRUE(Rect(2, 3, 5, 4).Contains(4, 3));
    EXPECT_FALSE(Rect(2, 3, 5, 4).Contains(5, 4));
    // A right edge of INT32_MIN must give INT32_MIN - 1 without wrapping, so LastColumn's result
    // needs more than 32 bits.
    EXPECT_EQ(Rect(0, 0, INT32_MIN, INT32_MIN).LastColumn(), INT32_MIN - 1LL);
}

}  // namespace
}  // namespace plotvane
