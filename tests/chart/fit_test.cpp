/*
 * Tests how a chart measures the data one layer draws and fits that layer's axis ranges to it. A
 * small subclass adds elements, reads extents and reads axis ranges. The tests check which
 * elements count toward an extent and the margin a fit adds on linear and logarithmic axes. They
 * also check that a fit is one history step that can be undone and redone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "chart/plotvane.h"

namespace plotvane {
namespace {

class TFitChart : public TPlotvane {
public:
    TFitChart() : TPlotvane(nullptr) {}
    void Add(int layer, TElementKind kind, double x, double y, double x2 = 0, double y2 = 0) {
        TDataElement e;
        e.Kind = kind;
        e.Layer = layer;
        e.X = x;
        e.Y = y;
        e.X2 = x2;
        e.Y2 = y2;
        AddElement(e);
    }
    // Returns the extent as x low, y low, x high, y high; if DataExtent fails, the test fails and
    // the result stays all -1.
    std::array<double, 4> Extent(int layer) {
        std::array<double, 4> r{-1, -1, -1, -1};
        EXPECT_TRUE(DataExtent(layer, r[0], r[1], r[2], r[3]));
        return r;
    }
    // Reads the layer's axis ranges in the same order as Extent, so the two can be compared
    // directly.
    std::array<double, 4> Ranges(int layer) {
        return {XAxisProps(layer).RangeLow(), YAxisProps(layer).RangeLow(), XAxisProps(layer).RangeHigh(),
                YAxisProps(layer).RangeHigh()};
    }
};

using R = std::array<double, 4>;  // x low, y low, x high, y high

TEST(Fit, ExtentOfWhatALayerDraws) {
    TFitChart c;
    double a, b, d, e;
    EXPECT_FALSE(c.DataExtent(1, a, b, d, e));
    c.Add(1, ekMoveTo, 100, 100);  // moved away from before the line starts: not drawn
    c.Add(1, ekMoveTo, 0, 1);
    c.Add(1, ekLineTo, 2, NAN);  // a gap
    c.Add(1, ekLineTo, 10, 2.5);
    c.Add(2, ekMarker, -50, 70);
    c.Add(1, ekMoveRel, 1000, 1000);  // pixels
    // The y extent comes only from 1 and 2.5: the NaN point and the move before the line starts
    // add nothing.
    EXPECT_EQ(c.Extent(1), (R{0, 1, 10, 2.5}));
    EXPECT_EQ(c.Extent(2), (R{-50, 70, -50, 70}));
    c.Add(2, ekEllipse, 0, 0, 3, -4);  // radii in data units
    c.Add(2, ekRectangle, 5, 6, 7, 8);
    // The ellipse at 0,0 with radii 3,4 reaches y -4; the rectangle reaches x 7; the marker still
    // sets x low -50 and y high 70.
    EXPECT_EQ(c.Extent(2), (R{-50, -4, 7, 70}));
    c.SetLayerDrawFlag(2, false);  // not drawn, so no extent
    EXPECT_FALSE(c.DataExtent(2, a, b, d, e));
    EXPECT_FALSE(c.DataExtent(3, a, b, d, e));
    EXPECT_FALSE(c.DataExtent(17, a, b, d, e));
}

TEST(Fit, LinearAndLogarithmicAxes) {
    struct Case {
        const char* name;
        bool logY;
        std::vector<std::pair<double, double>> points;
        R fitted;
    };
    const Case cases[] = {
        // A pad of 3% of the span on each side, not rounded out to a tick.
        {"a small margin", false, {{0, 1}, {10, 2.7}}, {0, 0.949, 10, 2.751}},
        {"from zero: the pad, not a whole tick below it", false, {{0, 0}, {1, 2000}}, {0, -60, 1, 2060}},
        {"negative values", false, {{-3, -140}, {4, -20}}, {-3, -143.6, 4, -16.4}},
        {"a constant is widened", false, {{1, 5}, {2, 5}}, {1, 4.735, 2, 5.265}},
        {"logarithmic: 3% of the ratio", true, {{0, 3}, {1, 400}}, {0, 2.590437346, 1, 463.242240487}},
        {"logarithmic: data from a power of ten keep a margin below it", true, {{0, 1}, {1, 3}, {2, 100}},
         {0, 0.870963589956, 2, 114.81536215}},
        {"logarithmic: values that are not positive are left out", true, {{0, -1}, {1, 0}, {2, 0.03}, {3, 0.2}},
         {2, 0.0283402705874, 3, 0.211712869201}},
        {"a single point", false, {{7, 0}}, {6.65, -1.06, 7.35, 1.06}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TFitChart c;
        c.Scale1Y().SetRangeLow(1);
        c.Scale1Y().SetLogarithmic(k.logY);
        for (const auto& [x, y] : k.points) c.Add(1, ekMarker, x, y);
        c.FitLayerToData(1);
        const R got = c.Ranges(1);
        // The tolerance is relative, so the large logarithmic ends are compared to about nine
        // significant digits.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], k.fitted[i], 1e-9 * (1 + std::fabs(k.fitted[i]))) << i;
    }
}

TEST(Fit, GoesThroughTheHistory) {
    TFitChart c;
    c.Loaded();
    c.Add(1, ekMarker, 2, 3);
    c.Add(1, ekMarker, 4, 9);
    const R before = c.Ranges(1);
    const int count = c.History().Count();
    c.FitLayerToData(1);
    EXPECT_EQ(c.History().Count(), count + 1);
    const R fitted = c.Ranges(1);
    // The y span is 6, and 3% of it is 0.18, giving 2.82 and 9.18; x stays 2..4.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(fitted[i], (R{2, 2.82, 4, 9.18})[i], 1e-12) << i;
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Ranges(1), before);
    // Because this records nothing, the forward step below still reaches the fitted view.
    c.FitLayerToData(3);  // nothing to fit: nothing recorded
    EXPECT_TRUE(c.HistoryForward());
    EXPECT_EQ(c.Ranges(1), fitted);
}

}  // namespace
}  // namespace plotvane
