/*
 * Checks TLayerTransforms: Update takes every layer's x and y ranges with the chart area and
 * control size, Map then gives one layer's pixel maps, and Inverse turns a pixel back into values.
 * A layer's range ends on the area's first and last pixels, including reversed and logarithmic
 * axes; the tests also cover ranges without extent and a negative logarithmic range.
 */
#include "chart/model/layer_transforms.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace plotvane {
namespace {

using TRanges = std::array<TAxisRange, kLayers + 1>;

// Gives every layer, index 0 included, the same range, so each test changes only the layers it
// checks.
TRanges All(TAxisRange r) {
    TRanges a;
    a.fill(r);
    return a;
}

TEST(LayerTransforms, RangesEndOnTheAreasFirstAndLastPixels) {
    TLayerTransforms t;
    const TRect area{100, 20, 862, 410};  // columns 100..861, rows 20..409
    TRanges x = All({0, 0.2, false}), y = All({0, 10, false});
    x[2] = {1, 1000, true};
    y[3] = {10, 0, false};  // upside down
    t.Update(x, y, area, 881, 449);
    struct Case { int layer; bool xLog; double xv, yv; int px, py; };
    // Worked cases: on layer 1, x 0.1 lands at 100 + 761 × 0.5 = 480.5, shown as 480; on layer 2's
    // logarithmic axis, 10 is a third of the way from 1 to 1000, so 100 + 761 / 3 ≈ 353.7 gives
    // 354.
    const Case cases[] = {
        {1, false, 0, 0, 100, 409},   {1, false, 0.2, 10, 861, 20}, {1, false, 0.1, 5, 480, 214},
        {2, true, 1, 0, 100, 409},    {2, true, 1000, 10, 861, 20}, {2, true, 10, 0, 354, 409},
        {3, false, 0, 0, 100, 20},    {3, false, 0.2, 10, 861, 409},
    };
    for (const Case& k : cases) {
        const TLayerMap m = t.Map(k.layer, k.xLog, 0, false, 449);
        EXPECT_EQ(m.X.Exact(k.xv), k.px) << k.layer << ": " << k.xv;
        EXPECT_EQ(m.Y.Exact(k.yv), k.py) << k.layer << ": " << k.yv;
        double bx = -1, by = -1;
        t.Inverse(k.layer, k.px, k.py, k.xLog, false, bx, by);
        // Pixels are rounded, so the inverse is only near: the tolerance scales with the value on
        // a logarithmic axis and is absolute otherwise.
        EXPECT_NEAR(bx, k.xv, k.xLog ? k.xv * 1e-2 : 1e-3) << k.layer;
        EXPECT_NEAR(by, k.yv, 2e-2) << k.layer;
    }
}

TEST(LayerTransforms, WithoutExtent) {
    TLayerTransforms t;
    const TRanges x = All({0, 1, false}), y = All({0, 1, false});
    t.Update(x, y, {10, 10, 11, 200}, 60, 300);  // one column: no horizontal extent
    // With no horizontal extent, every x maps to half the control's width: 60 / 2 = 30.
    EXPECT_EQ(t.Map(1, false, 0, false, 0).X.Exact(0.7), 30);  // the control's middle
    double bx = 5, by = 5;
    t.Inverse(1, 40, 40, false, false, bx, by);
    EXPECT_EQ(bx, 5);  // no inverse: left as it was
    EXPECT_NE(by, 5);
    t.Inverse(0, 40, 40, false, false, bx, by);  // no such layer
    EXPECT_EQ(bx, 5);

    t.Update(x, y, {0, 0, 101, 101}, 101, 101);
    const int before = t.Map(4, false, 0, false, 0).Y.Exact(0.25);
    TRanges flat = y;
    flat[4] = {3, 3, false};  // a range without extent keeps the last map
    t.Update(x, flat, {0, 0, 101, 101}, 101, 101);
    EXPECT_EQ(t.Map(4, false, 0, false, 0).Y.Exact(0.25), before);

    TRanges negative = x;
    negative[7] = {-1, 10, true};
    try {
        t.Update(negative, y, {0, 0, 101, 101}, 101, 101);
        ADD_FAILURE() << "no error";
    } catch (const EZelvoPlotvaneError& e) {
        EXPECT_EQ(e.Message(), "Logarithmic axis must not be negative.");
    }
}

}  // namespace
}  // namespace plotvane
