// Following the newest data: appends scroll the x axes, the user's moves of x end it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "chart/model/series_data.h"
#include "tests/chart/mouse_chart.h"

namespace plotvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
using TX = std::pair<double, double>;
using TValues = std::vector<double>;

// A time diagram: layers 1 and 2 on one time axis 0..10, moved together by the mouse, a series
// on each, the newest point at x 8; painting on every change, and two views in the history.
class TFollowChart : public test::TMouseChart {
public:
    TFollowChart() {
        Loaded();
        SetAutoRedraw(true);
        SetWheelZoom(true);
        for (int layer : {1, 2}) SetLayerRanges(layer, true, 0, 0, 10, 100, false);
        A = &AddSeries(1, "a");
        B = &AddSeries(2, "b");
        for (int x = 0; x <= 8; ++x) A->Append(x, 50);
        B->Append(4, 50);
    }
    TX X(int layer) { return {XAxisProps(layer).RangeLow(), XAxisProps(layer).RangeHigh()}; }
    TX Y(int layer) { return {YAxisProps(layer).RangeLow(), YAxisProps(layer).RangeHigh()}; }
    // Press, a move that starts the drag, a move by (dx, dy), release.
    void Drag(TMouseActMode mode, int dx, int dy) {
        SetMouseAction(mode);
        Down(300, 200);
        Move(300, 200);
        Move(300 + dx, 200 + dy);
        Up(300 + dx, 200 + dy);
    }
    TSeries* A;
    TSeries* B;
};

TEST(Follow, AppendsKeepTheSpanAndPutTheRightEdgeAtTheNewestX) {
    struct Case { const char* name; std::function<void(TFollowChart&)> change; int paints; double right; };
    const Case cases[] = {
        {"a point beyond", [](TFollowChart& c) { c.A->Append(12, 50); }, 1, 12},
        {"several points in one call", [](TFollowChart& c) { c.A->Append(TValues{11.0, 14, 13}, TValues{1.0, 2, 3}); }, 1, 14},
        {"on the other layer the mouse moves", [](TFollowChart& c) { c.B->Append(15, 50); }, 1, 15},
        {"an older point", [](TFollowChart& c) { c.A->Append(3, 50); }, 1, 8},
        {"NaN or infinite x or y",
         [](TFollowChart& c) { c.A->Append(TValues{kNaN, kInf, -kInf, 20, 21}, TValues{1.0, 1, 1, kNaN, kInf}); }, 1, 8},
        {"x out of order", [](TFollowChart& c) { c.A->Append(TValues{30.0, 25}, TValues{1.0, 2}); }, 1, 30},
        {"a hidden series counts no more",
         [](TFollowChart& c) {
             c.A->SetVisible(false);
             c.B->Append(6, 50);
         }, 2, 6},
        {"a series cleared and begun again",
         [](TFollowChart& c) {
             c.A->Clear();
             c.A->Append(2, 50);
         }, 2, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TFollowChart c;
        c.SetFollowNewest(true);
        ASSERT_EQ(c.X(1), TX(-2, 8));
        const int history = c.History().Count(), paints = c.Paints;
        k.change(c);
        for (int layer : {1, 2}) {
            EXPECT_EQ(c.X(layer), TX(k.right - 10, k.right));
            EXPECT_EQ(c.Y(layer), TX(0, 100));
        }
        EXPECT_EQ(c.History().Count(), history);
        EXPECT_EQ(c.Paints, paints + k.paints);
        EXPECT_TRUE(c.FollowNewest());
    }
}

TEST(Follow, OffAppendsLeaveTheViewAlone) {
    TFollowChart c;
    EXPECT_FALSE(c.FollowNewest());
    const int paints = c.Paints;
    c.A->Append(30, 50);
    c.B->Append(TValues{40.0, 50}, TValues{1.0, 2});
    EXPECT_EQ(c.X(1), TX(0, 10));
    EXPECT_EQ(c.X(2), TX(0, 10));
    EXPECT_EQ(c.Paints, paints + 2);
}

// The axis's own rule: the larger end at the newest x, the span (on a logarithmic axis the
// ratio) kept; what the axis cannot show leaves the range as it is.
TEST(Follow, TheRangeMovesAlongItsAxis) {
    struct Case { const char* name; bool log; TX range; std::vector<double> x, y; TX expected; };
    const Case cases[] = {
        {"forwards", false, {0, 10}, {3, 25}, {1, 1}, {15, 25}},
        {"backwards", false, {0, 10}, {1, 4}, {1, 1}, {-6, 4}},
        {"an axis running backwards", false, {10, 0}, {25}, {1}, {25, 15}},
        {"logarithmic", true, {1, 100}, {1000}, {1}, {10, 1000}},
        {"logarithmic, newest not positive", true, {1, 100}, {-5, 0}, {1, 1}, {1, 100}},
        {"beyond the doubles", false, {0, 1e308}, {-1.7e308}, {1}, {0, 1e308}},
        {"no point with a finite x and y", false, {0, 10}, {kNaN, kInf, 5}, {1, 1, kNaN}, {0, 10}},
        {"an empty series", false, {0, 10}, {}, {}, {0, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TLiveChart c(200, 150);
        c.SetLayerRanges(1, false, k.range.first, 1, k.range.second, 10, false);
        c.XAxisProps(1).SetLogarithmic(k.log);
        c.AddSeries(1, "s").Append(k.x, k.y);
        const int paints = c.Paints;
        c.SetFollowNewest(true);
        EXPECT_EQ(c.Ranges(1), (std::array<double, 4>{k.expected.first, k.expected.second, 1, 10}));
        // A paint only when the view moved.
        EXPECT_EQ(c.Paints, paints + (k.expected != k.range));
    }
}

TEST(Follow, LayersMoveAsAPanMovesThem) {
    TFollowChart c;  // layers 1 and 2 flagged
    c.SetLayerRanges(3, false, 0, 0, 100, 1, false);
    c.JointLayers().SetXControlledBy(4, 3);
    c.SetLayerRanges(5, false, 0, 0, 100, 1, false);
    c.AddSeries(3, "own axis").Append(50, 0.5);
    TSeries& joined = c.AddSeries(4, "joined to 3");
    joined.Append(70, 0.5);
    c.SetFollowNewest(true);
    EXPECT_EQ(c.X(1), TX(-2, 8));
    EXPECT_EQ(c.X(2), TX(-2, 8));
    EXPECT_EQ(c.X(3), TX(-30, 70));  // the newest of its own and of the layer joined to it
    EXPECT_EQ(c.X(4), TX(-30, 70));
    EXPECT_EQ(c.X(5), TX(0, 100));  // no series
    c.B->Append(9, 50);
    EXPECT_EQ(c.X(1), TX(-1, 9));
    EXPECT_EQ(c.X(2), TX(-1, 9));
    EXPECT_EQ(c.X(3), TX(-30, 70));
    joined.Append(90, 0.5);
    EXPECT_EQ(c.X(1), TX(-1, 9));
    EXPECT_EQ(c.X(3), TX(-10, 90));
    EXPECT_EQ(c.X(4), TX(-10, 90));
}

TEST(Follow, EveryChartShowingTheDataFollowsByItsOwnSwitch) {
    TFollowChart owner;
    test::TLiveChart sharer(300, 200);
    sharer.SetAutoRedraw(true);
    sharer.SetUseDataOf(&owner);
    sharer.SetLayerRanges(1, false, 0, 0, 10, 100, false);
    sharer.SetFollowNewest(true);
    const int ownerPaints = owner.Paints, sharerPaints = sharer.Paints;
    owner.A->Append(20, 50);
    EXPECT_EQ(owner.X(1), TX(0, 10));
    EXPECT_EQ(sharer.Ranges(1)[0], 10);
    EXPECT_EQ(sharer.Ranges(1)[1], 20);
    EXPECT_EQ(owner.Paints, ownerPaints + 1);
    EXPECT_EQ(sharer.Paints, sharerPaints + 1);
}

TEST(Follow, TheUsersMovesOfTheXRangeEndIt) {
    struct Case { const char* name; std::function<void(TFollowChart&)> act; bool ends; };
    const Case cases[] = {
        {"pan", [](TFollowChart& c) { c.Drag(maPan, 40, 10); }, true},
        {"horizontal pan", [](TFollowChart& c) { c.Drag(maPanHoriz, 40, 0); }, true},
        {"zoom drag", [](TFollowChart& c) { c.Drag(maZoomDrag, 40, 0); }, true},
        {"zoom window", [](TFollowChart& c) { c.Drag(maZoomWindPos, 100, 100); }, true},
        {"rubber band", [](TFollowChart& c) { c.Drag(maRubberBand, 100, 100); }, true},
        {"wheel", [](TFollowChart& c) { c.Wheel(120, 300, 200); }, true},
        {"wheel on the x axes (Shift)", [](TFollowChart& c) { c.Wheel(120, 300, 200, MK_SHIFT); }, true},
        {"history step", [](TFollowChart& c) { c.HistoryBack(); }, true},
        {"fit", [](TFollowChart& c) { c.FitLayerToData(1); }, true},
        // Not the x range: following goes on.
        {"vertical pan", [](TFollowChart& c) { c.Drag(maPanVert, 40, 40); }, false},
        {"wheel on the y axes (Ctrl)", [](TFollowChart& c) { c.Wheel(120, 300, 200, MK_CONTROL); }, false},
        {"a click in the pan mode", [](TFollowChart& c) { c.Drag(maPan, 0, 0); }, false},
        // The host's own range: its span is kept from the next append on.
        {"SetLayerRanges", [](TFollowChart& c) { c.SetLayerRanges(1, true, 4, 0, 8, 50, false); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TFollowChart c;
        c.SetFollowNewest(true);
        k.act(c);
        EXPECT_EQ(c.FollowNewest(), !k.ends);
        const TX view = c.X(1);
        c.A->Append(50, 50);
        const double span = view.second - view.first;
        EXPECT_EQ(c.X(1), k.ends ? view : TX(50 - span, 50));
    }
}

// The End key of a host: back to the newest with the span the user chose, recorded in the history
// only as the views of the user's own gestures are.
TEST(Follow, SwitchingOnScrollsToTheNewestAtOnce) {
    TFollowChart c;
    int paints = c.Paints;
    const int history = c.History().Count();
    c.SetFollowNewest(true);
    EXPECT_EQ(c.X(1), TX(-2, 8));
    EXPECT_EQ(c.Paints, ++paints);
    c.SetFollowNewest(true);  // there already
    EXPECT_EQ(c.Paints, paints);
    EXPECT_EQ(c.History().Count(), history);

    c.Drag(maZoomDrag, 440, 0);  // about half the span
    ASSERT_FALSE(c.FollowNewest());
    const TX zoomed = c.X(1);
    const double span = zoomed.second - zoomed.first;
    c.A->Append(20, 50);
    EXPECT_EQ(c.X(1), zoomed);
    const int gesture = c.History().Count();
    paints = c.Paints;
    c.SetFollowNewest(true);
    EXPECT_EQ(c.X(1).second, 20);
    EXPECT_DOUBLE_EQ(c.X(1).first, 20 - span);
    EXPECT_EQ(c.X(2), c.X(1));
    EXPECT_EQ(c.Paints, paints + 1);
    c.A->Append(21, 50);
    EXPECT_EQ(c.X(1).second, 21);
    EXPECT_EQ(c.History().Count(), gesture);

    // A step back returns to the user's last view, and one forward to the view following left.
    const TX followed = c.X(1);
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.X(1), zoomed);
    EXPECT_FALSE(c.FollowNewest());
    c.A->Append(22, 50);
    EXPECT_EQ(c.X(1), zoomed);
    ASSERT_TRUE(c.HistoryForward());
    EXPECT_EQ(c.X(1), followed);
}

// The vertical fit of a layer's axis as a fit would set it, for the data it has now.
TX Fitted(TFollowChart& c, int layer) {
    double xl = 0, yl = 0, xh = 0, yh = 0;
    EXPECT_TRUE(c.FittedRanges(layer, xl, yl, xh, yh));
    return {yl, yh};
}

constexpr int kHour = 3600000;

// With every point in view, the axis is what a fit makes of them; an end grows at once and
// comes in only when the data have left room beyond it for the delay.
TEST(Follow, AutoScaleGrowsAtOnceAndShrinksLate) {
    TFollowChart c;
    c.SetFollowShrinkDelay(kHour);
    c.SetFollowAutoScale(true);
    c.SetFollowNewest(true);  // x -2..8: all of a's points
    const TX flat = Fitted(c, 1);
    EXPECT_EQ(c.Y(1), flat);
    EXPECT_TRUE(c.FollowAutoScaling(1));
    const int history = c.History().Count();
    c.A->Append(9, 200);
    const TX grown = c.Y(1);
    EXPECT_EQ(grown, Fitted(c, 1));
    EXPECT_GT(grown.second, 200);
    c.A->Append(10, -300);  // the other end, at once; the first never comes in for it
    EXPECT_EQ(c.Y(1).first, Fitted(c, 1).first);
    EXPECT_EQ(c.Y(1).second, std::max(grown.second, Fitted(c, 1).second));
    const TX both = c.Y(1);
    // The peaks leave the view (x 1..11, then on): an hour's delay keeps the room.
    for (int x = 11; x <= 30; ++x) c.A->Append(x, 50);
    EXPECT_EQ(c.Y(1), both);
    // A shorter delay counts from the next step; once it passes, the first step after it brings
    // both ends in, to the fit of what is in view.
    c.SetFollowShrinkDelay(20);
    c.A->Append(31, 50);
    EXPECT_EQ(c.Y(1), both);  // the room is seen now; the delay starts
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    c.A->Append(32, 50);
    EXPECT_EQ(c.Y(1), flat);
    EXPECT_EQ(c.History().Count(), history);  // as the x scroll: no history
    // Layer 2's axis fits its own series.
    EXPECT_EQ(c.Y(2), Fitted(c, 2));
}

// Noise inside the range moves no end: an end comes in only when the data leave a fifth of it.
TEST(Follow, AutoScaleDoesNotJitter) {
    TFollowChart c;
    c.SetAutoRedraw(false);  // thousands of appends: the steps alone
    c.SetFollowShrinkDelay(0);
    c.SetFollowAutoScale(true);
    c.A->Clear();
    c.A->Append(TValues{0.0, 1}, TValues{0.0, 100});
    c.SetFollowNewest(true);
    const TX first = c.Y(1);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(10, 90);
    for (int i = 200; i < 4000; ++i) {  // a thousand points in view
        c.A->Append(i / 100.0, noise(random));
        ASSERT_EQ(c.Y(1), first) << i;
    }
    c.A->Append(TValues{40.0, 41}, TValues{40.0, 60});
    for (int x = 42; x < 60; ++x) c.A->Append(x, 50);  // only 40..60 in view
    EXPECT_LT(c.Y(1).second - c.Y(1).first, (first.second - first.first) / 2);
}

// The user's vertical pan or zoom stops the fit of the axes it moves, those alone; End (following
// switched on) and switching the fit on again resume it, fitted at once.
TEST(Follow, AVerticalGestureStopsTheAutoScaleOfItsAxis) {
    struct Case { const char* name; std::function<void(TFollowChart&)> act; bool stops; };
    const Case cases[] = {
        {"vertical pan", [](TFollowChart& c) { c.Drag(maPanVert, 0, 40); }, true},
        {"wheel on the y axes (Ctrl)", [](TFollowChart& c) { c.Wheel(120, 300, 200, MK_CONTROL); }, true},
        {"zoom drag", [](TFollowChart& c) { c.Drag(maZoomDrag, 0, 40); }, true},
        {"zoom window", [](TFollowChart& c) { c.Drag(maZoomWindPos, 100, 100); }, true},
        {"history step", [](TFollowChart& c) { c.HistoryBack(); }, true},
        {"wheel on the x axes (Shift)", [](TFollowChart& c) { c.Wheel(120, 300, 200, MK_SHIFT); }, false},
        {"horizontal pan", [](TFollowChart& c) { c.Drag(maPanHoriz, 40, 0); }, false},
        {"the host's SetLayerRanges", [](TFollowChart& c) { c.SetLayerRanges(1, false, 0, 0, 10, 1000, false); }, false},
    };
    for (const Case& k : cases) {
        for (auto resume : {&TCustomPlotvane::SetFollowNewest, &TCustomPlotvane::SetFollowAutoScale}) {
            SCOPED_TRACE(k.name);
            TFollowChart c;
            c.SetFollowShrinkDelay(kHour);
            c.SetLayerRanges(1, true, 0, 0, 10, 100, false);  // a view to step back to
            c.SetLayerRanges(3, false, 0, 0, 10, 100, false);
            TSeries& own = c.AddSeries(3, "not moved by the mouse");
            own.Append(0, 50);
            c.SetFollowAutoScale(true);
            c.SetFollowNewest(true);
            k.act(c);
            const bool following = c.FollowNewest();
            EXPECT_EQ(c.FollowAutoScaling(1), following && !k.stops);
            EXPECT_EQ(c.FollowAutoScaling(2), following && !k.stops);
            EXPECT_EQ(c.FollowAutoScaling(3), following);
            const TX y1 = c.Y(1);
            c.A->Append(9, 1e6);
            own.Append(9, -1e6);
            if (k.stops || !following) EXPECT_EQ(c.Y(1), y1);
            else EXPECT_GT(c.Y(1).second, 1e6);
            EXPECT_EQ(c.Y(3).first < -1e6, following);
            (c.*resume)(true);
            EXPECT_EQ(c.FollowAutoScaling(1), c.FollowNewest());
            if (!c.FollowNewest()) continue;
            EXPECT_GT(c.Y(1).second, 1e6);
            // Fitted at once, both ends: where the view holds every point, as a fit.
            if (c.X(1).first <= 0) {
                EXPECT_EQ(c.Y(1), Fitted(c, 1));
            }
        }
    }
}

// The points in an x window, found by bisecting the runs and reading the index's bounds, are
// those a walk finds: runs out of order, gaps, infinities, a logarithmic axis's positive values.
TEST(Follow, TheDataInViewAreThoseAWalkFinds) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    TSeriesData s;
    std::vector<double> xs, ys;
    double x = 0;
    for (int i = 0; i < 5000; ++i) {
        const double r = unit(random);
        x += r < 0.02 ? -30 : r < 0.03 ? 0 : unit(random);
        xs.push_back(r > 0.995 ? kNaN : x);
        const double u = unit(random);
        ys.push_back(u < 0.01 ? kNaN : u < 0.012 ? kInf : u < 0.014 ? -kInf : 100 * unit(random) - 20);
    }
    s.Append(xs, ys);
    for (int k = 0; k < 300; ++k) {
        const double a = unit(random) * x, b = a + unit(random) * 200 * unit(random);
        for (bool positive : {false, true}) {
            TSeriesExtent want;
            for (std::size_t i = 0; i < xs.size(); ++i) {
                if (!(xs[i] >= a && xs[i] <= b) || !std::isfinite(ys[i]) || (positive && !(ys[i] > 0))) continue;
                want.XLow = std::fmin(want.XLow, xs[i]);
                want.XHigh = std::fmax(want.XHigh, xs[i]);
                want.YLow = std::fmin(want.YLow, ys[i]);
                want.YHigh = std::fmax(want.YHigh, ys[i]);
            }
            const TSeriesExtent got = s.ExtentIn(a, b, positive);
            ASSERT_EQ(got.Empty(), want.Empty()) << a << " " << b;
            if (want.Empty()) continue;
            EXPECT_EQ(got.XLow, want.XLow);
            EXPECT_EQ(got.XHigh, want.XHigh);
            EXPECT_EQ(got.YLow, want.YLow);
            EXPECT_EQ(got.YHigh, want.YHigh);
        }
    }
}

}  // namespace
}  // namespace plotvane
