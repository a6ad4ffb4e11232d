#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/chart/mouse_chart.h"

namespace plotvane {
namespace {

class TWheelChart : public test::TMouseChart {
public:
    TWheelChart() {
        Loaded();
        PushRangeHistory();  // the view the tests start from
    }
    std::pair<double, double> DataAt(int layer, int x, int y) {
        double dx, dy;
        PixelToData(layer, x, y, dx, dy);
        return {dx, dy};
    }
};

TEST(Wheel, OffUntilTheHostSwitchesItOn) {
    TWheelChart c;
    const auto before = c.Ranges(1);
    EXPECT_FALSE(c.Wheel(120, 300, 200));
    EXPECT_EQ(c.Ranges(1), before);
    EXPECT_FALSE(c.WheelZoom());
}

TEST(Wheel, ZoomsAboutThePointer) {
    struct Case { const char* name; int delta; unsigned keys; double fx, fy; };
    const Case cases[] = {
        {"a notch up zooms in", 120, 0, 0.8, 0.8},
        {"a notch down zooms out", -120, 0, 1.25, 1.25},
        {"a fine wheel zooms in proportion", 60, 0, std::sqrt(0.8), std::sqrt(0.8)},
        {"Shift: horizontal only", 120, MK_SHIFT, 0.8, 1},
        {"Ctrl: vertical only", 120, MK_CONTROL, 1, 0.8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TWheelChart c;
        c.SetWheelZoom(true);
        int zoomPans = 0;
        c.OnZoomPan = [&](TObject*) { ++zoomPans; };
        const auto at1 = c.DataAt(1, 300, 200), at2 = c.DataAt(2, 300, 200);
        EXPECT_TRUE(c.Wheel(k.delta, 300, 200, k.keys));
        EXPECT_EQ(zoomPans, 1);
        for (int layer : {1, 2}) {
            const auto r = c.Ranges(layer);
            const auto at = layer == 1 ? at1 : at2;
            EXPECT_NEAR(r[1] - r[0], (layer == 1 ? 0.2 : 1.0) * k.fx, 1e-12);
            EXPECT_NEAR(r[3] - r[2], (layer == 1 ? 10 : 50) * k.fy, 1e-12);
            // The value under the pointer stays under it.
            EXPECT_NEAR(c.DataAt(layer, 300, 200).first, at.first, 2e-3 * (r[1] - r[0]));
            EXPECT_NEAR(c.DataAt(layer, 300, 200).second, at.second, 3e-3 * (r[3] - r[2]));
        }
        EXPECT_EQ(c.Ranges(3), (std::array<double, 4>{0, 1, 0, 1}));  // not under the mouse
    }
}

TEST(Wheel, LogarithmicAxisAndOutsideTheChartArea) {
    TWheelChart c;
    c.SetWheelZoom(true);
    c.Scale1X().SetRangeLow(1);
    c.Scale1X().SetRangeHigh(1000);
    c.Scale1X().SetLogarithmic(true);
    c.Wheel(120, 100 + 761 / 3, 200);  // a third across: 10
    EXPECT_NEAR(std::log10(c.Scale1X().RangeLow()), 1 - 0.8, 1e-3);
    EXPECT_NEAR(std::log10(c.Scale1X().RangeHigh()), 1 + 2 * 0.8, 1e-3);
    const auto before = c.Ranges(1);
    EXPECT_FALSE(c.Wheel(120, 50, 200));  // over the margin
    EXPECT_EQ(c.Ranges(1), before);
}

TEST(Wheel, ABurstOfStepsIsOneHistoryEntry) {
    TWheelChart c;
    c.SetWheelZoom(true);
    const auto start = c.Ranges(1);
    const int count = c.History().Count();
    for (int i = 0; i < 3; ++i) c.Wheel(120, 300 + i, 200);
    EXPECT_EQ(c.History().Count(), count + 1);
    const auto burst1 = c.Ranges(1);
    c.Wheel(120, 500, 300);  // another place: another burst
    c.Wheel(120, 500, 300);
    EXPECT_EQ(c.History().Count(), count + 2);
    const auto burst2 = c.Ranges(1);
    c.Move(500, 300, MK_LBUTTON);  // a pan in between ends a burst too
    c.Move(520, 300, MK_LBUTTON);
    c.Up(520, 300);
    c.Wheel(-120, 520, 300);
    EXPECT_EQ(c.History().Count(), count + 4);

    ASSERT_TRUE(c.HistoryBack());  // the pan
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Ranges(1), burst2);
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Ranges(1), burst1);
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Ranges(1), start);
    // At the place of the last burst, but after stepping back: a new entry, in place of the
    // views ahead of the one shown.
    c.Wheel(120, 520, 300);
    EXPECT_EQ(c.History().Count(), count + 1);
    EXPECT_NE(c.Ranges(1), start);
    EXPECT_FALSE(c.HistoryForward());
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Ranges(1), start);
}

// One step back after any gesture returns to the view before it, also when that view was set
// without history; after stepping back, a gesture drops the views ahead, so that a step back
// returns to the view the user left.
TEST(Wheel, EveryGestureStepsBackToTheViewBeforeIt) {
    struct Case { const char* name; std::function<void(TWheelChart&)> gesture; };
    auto drag = [](TWheelChart& c, TMouseActMode mode) {
        c.SetMouseAction(mode);
        c.Down(300, 200);
        for (int step = 1; step <= 5; ++step) c.Move(300 + 20 * step, 200 + 10 * step);
        c.Up(400, 250);
    };
    const Case cases[] = {
        {"wheel burst", [](TWheelChart& c) { c.Wheel(120, 300, 200), c.Wheel(120, 301, 200); }},
        {"pan", [&](TWheelChart& c) { drag(c, maPan); }},
        {"zoom drag", [&](TWheelChart& c) { drag(c, maZoomDrag); }},
        {"zoom window", [&](TWheelChart& c) { drag(c, maZoomWindPos); }},
        {"fit", [](TWheelChart& c) {
             c.MoveTo(1, 0.03, 2);
             c.DrawTo(1, 0.07, 3);
             c.FitLayerToData(1);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TWheelChart c;
        c.SetWheelZoom(true);
        c.SetLayerRanges(1, false, 0.05, 1, 0.15, 6, false);  // not recorded
        const auto unrecorded = c.Ranges(1);
        k.gesture(c);
        ASSERT_NE(c.Ranges(1), unrecorded);
        ASSERT_TRUE(c.HistoryBack());
        EXPECT_EQ(c.Ranges(1), unrecorded);

        // Back twice, then a new view: the views ahead are gone.
        c.Wheel(-120, 500, 300);
        c.SetMouseAction(maPan);
        c.Down(300, 200), c.Move(310, 200), c.Move(330, 210), c.Up(330, 210);
        ASSERT_TRUE(c.HistoryBack());
        ASSERT_TRUE(c.HistoryBack());
        const auto left = c.Ranges(1);
        k.gesture(c);
        EXPECT_FALSE(c.HistoryForward());
        ASSERT_TRUE(c.HistoryBack());
        EXPECT_EQ(c.Ranges(1), left);
    }
}

}  // namespace
}  // namespace plotvane
