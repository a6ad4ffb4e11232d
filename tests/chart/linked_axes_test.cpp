/*
 * Tests that a TAxisLink keeps the time ranges of layers 1 and 2 alike in every member chart,
 * whichever member a gesture, fit, host call or new data reaches. TPanels builds three mouse
 * charts with differing values and adds each to one link. Alike compares every member's two time
 * layers with chart 0's layer 1, and Time reads that reference range. The tests check this
 * agreement, one shared history for back and forward, one paint per member for each pan step,
 * following the newest point, and charts that join, leave or are destroyed.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "chart/linked_axes.h"
#include "tests/chart/mouse_chart.h"

namespace plotvane {
namespace {

using test::TMouseChart;

// Three panels of one time axis, each with its own values on layers 1 and 2.
struct TPanels {
    // Held by unique_ptr so a test can destroy one member with reset while it is still in the
    // link, as the joining and leaving test does.
    std::array<std::unique_ptr<TMouseChart>, 3> C;
    TAxisLink Link;
    TPanels() {
        for (int k = 0; k < 3; ++k) {
            C[k] = std::make_unique<TMouseChart>();
            TMouseChart& c = *C[k];
            c.SetWheelZoom(true);
            // Layer 2's time range is set to 0..0.2, the same as the range the chart's constructor
            // gives Scale1X, so all members start alike.
            c.XAxisProps(2).SetRangeHigh(0.2);
            // The values depend on k (1 + k for layer 1, 10 * (k + 1) for layer 2), so each
            // member's value axes differ while the time data is the same.
            c.AddSeries(1, "a").Append(std::vector<double>{0, 0.1, 0.3}, std::vector<double>{1.0 + k, 5, 9});
            c.AddSeries(2, "b").Append(std::vector<double>{0.05, 0.15}, std::vector<double>{10.0 * (k + 1), 40});
            Link.Add(c);
        }
    }
    // Every member's time layers hold one range; false (with a note) where they do not. A gesture
    // on layer 1 alone (a fit of it) leaves its own chart's layer 2 alone, as without a link.
    ::testing::AssertionResult Alike(int alone = -1) {
        // Chart 0's layer 1 is the reference, and the loop also checks chart 0's layer 2 against
        // it.
        const double lo = C[0]->Scale1X().RangeLow(), hi = C[0]->Scale1X().RangeHigh();
        // For the chart given as alone, only layer 1 is compared. For example, Alike(1) skips
        // chart 1's layer 2 and still checks chart 1's layer 1.
        for (int k = 0; k < 3; ++k)
            for (int L : {1, 2})
                if ((k != alone || L == 1) &&
                    (C[k]->XAxisProps(L).RangeLow() != lo || C[k]->XAxisProps(L).RangeHigh() != hi))
                    return ::testing::AssertionFailure() << "chart " << k << " layer " << L << ": "
                                                         << C[k]->XAxisProps(L).RangeLow() << ".."
                                                         << C[k]->XAxisProps(L).RangeHigh() << " against " << lo
                                                         << ".." << hi;
        return ::testing::AssertionSuccess();
    }
    // Returned as an array so EXPECT_EQ and EXPECT_NE can compare whole ranges.
    std::array<double, 2> Time() const { return {C[0]->Scale1X().RangeLow(), C[0]->Scale1X().RangeHigh()}; }
};

// Each gesture runs once from each of the three charts, on fresh panels every time.
TEST(AxisLink, EveryGestureInAnyMemberMovesAllAlikeWithOneHistory) {
    struct Gesture {
        const char* name;
        std::function<void(TMouseChart&)> act;
    };
    const Gesture gestures[] = {
        {"pan drag", [](TMouseChart& c) { c.Move(300, 200); c.Move(420, 260); c.Up(420, 260); }},
        {"zoom drag", [](TMouseChart& c) {
             c.SetMouseAction(maZoomDrag);
             c.Move(300, 200); c.Move(360, 200); c.Up(360, 200);
         }},
        {"wheel burst", [](TMouseChart& c) { c.Wheel(120, 300, 200); c.Wheel(120, 301, 200); }},
        {"wheel with Shift: time only", [](TMouseChart& c) { c.Wheel(-240, 500, 200, MK_SHIFT); }},
        {"zoom window", [](TMouseChart& c) {
             c.SetMouseAction(maZoomWindPos);
             c.Down(200, 100); c.Move(300, 200); c.Move(400, 300); c.Up(400, 300);
         }},
        {"fit to the data", [](TMouseChart& c) { c.FitLayerToData(1); }},
        {"host sets the ranges and records", [](TMouseChart& c) {
             // The two range calls run inside one paint batch, and the loop below expects them to
             // add exactly one history entry to each member.
             TPaintBatch batch(c);
             c.SetLayerRanges(2, false, 0.03, 0, 0.07, 50, false);
             c.SetLayerRanges(1, true, 0.03, 0, 0.07, 10, false);
         }},
    };
    for (const Gesture& g : gestures)
        for (int by = 0; by < 3; ++by) {
            SCOPED_TRACE(testing::Message() << g.name << " in chart " << by);
            TPanels p;
            const auto before = p.Time();
            // The value range of chart 0 is taken before the gesture, to show later that a gesture
            // in another member leaves it alone.
            const std::array<double, 2> y0 = {p.C[0]->Scale1Y().RangeLow(), p.C[0]->Scale1Y().RangeHigh()};
            const int entries = p.C[0]->History().Count();
            g.act(*p.C[by]);
            // Alike(by) is used because a fit of layer 1 in the acting chart leaves that chart's
            // layer 2 where it was.
            EXPECT_TRUE(p.Alike(by));
            EXPECT_NE(p.Time(), before);
            // Each member gains exactly one entry, even for the two-step wheel burst and the
            // multi-move drags.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(p.C[k]->History().Count(), entries + 1) << "chart " << k;
            // The other members' own value axes stay where they were.
            if (by != 0) {
                EXPECT_EQ(p.C[0]->Scale1Y().RangeLow(), y0[0]);
                EXPECT_EQ(p.C[0]->Scale1Y().RangeHigh(), y0[1]);
            }
            // A step back in another member brings every member back; forward again in a third.
            const auto after = p.Time();
            // Back is taken in the next member and forward in the one after. For example, with by
            // = 2, back goes in chart 0 and forward in chart 1.
            EXPECT_TRUE(p.C[(by + 1) % 3]->HistoryBack());
            EXPECT_TRUE(p.Alike(by));
            EXPECT_EQ(p.Time(), before);
            EXPECT_TRUE(p.C[(by + 2) % 3]->HistoryForward());
            EXPECT_TRUE(p.Alike(by));
            EXPECT_EQ(p.Time(), after);
        }
}

TEST(AxisLink, ASeriesOfGesturesInTurnIsOneHistoryOfAllMembers) {
    TPanels p;
    std::vector<std::array<double, 2>> views{p.Time()};
    p.C[0]->Wheel(120, 300, 200);
    views.push_back(p.Time());
    p.C[1]->Move(300, 200);
    p.C[1]->Move(350, 200);
    p.C[1]->Up(350, 200);
    views.push_back(p.Time());
    p.C[2]->Wheel(-120, 600, 200);
    views.push_back(p.Time());
    // Steps back through charts 2, 1 and 0 in turn, restoring views[2], views[1] and views[0].
    for (int back = 2; back >= 0; --back) {
        EXPECT_TRUE(p.C[std::size_t(back)]->HistoryBack());
        EXPECT_TRUE(p.Alike());
        EXPECT_EQ(p.Time(), views[std::size_t(back)]);
    }
    // At the first view there is nothing further back, in any member.
    EXPECT_FALSE(p.C[1]->HistoryBack());
    // A new gesture from there drops the views ahead in every member alike.
    p.C[2]->Wheel(120, 200, 200);
    EXPECT_FALSE(p.C[0]->HistoryForward());
    EXPECT_TRUE(p.C[1]->HistoryBack());
    EXPECT_EQ(p.Time(), views[0]);
}

TEST(AxisLink, EachMemberPaintsOncePerPanStep) {
    TPanels p;
    p.C[1]->Move(300, 200);
    // The first Move only records the drag start, so the counters are cleared after it and the
    // next Move is a single pan step.
    for (auto& c : p.C) c->Paints = 0;
    p.C[1]->Move(340, 220);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.C[k]->Paints, 1) << "chart " << k;
}

TEST(AxisLink, FollowingScrollsAllToTheNewestOfAllAndTheUsersMoveEndsItInAll) {
    TPanels p;
    // Turned on in one member only, yet every member reports it.
    p.C[0]->SetFollowNewest(true);
    for (auto& c : p.C) EXPECT_TRUE(c->FollowNewest());
    p.C[2]->Series(0).Append(0.5, 3);  // the newest of all, in one member
    EXPECT_TRUE(p.Alike());
    EXPECT_DOUBLE_EQ(p.Time()[1], 0.5);
    p.C[1]->Series(0).Append(0.3, 3);  // older than the newest of all: the view stays
    EXPECT_TRUE(p.Alike());
    EXPECT_DOUBLE_EQ(p.Time()[1], 0.5);
    p.C[1]->Wheel(120, 300, 200);
    for (auto& c : p.C) EXPECT_FALSE(c->FollowNewest());
    EXPECT_TRUE(p.Alike());
}

// A late chart takes the link's time range (0.01..0.02 on both layers) when added, and after
// Remove it no longer follows.
TEST(AxisLink, AJoiningChartTakesTheTimeAndALeavingOneIsLeftAlone) {
    TPanels p;
    p.C[0]->SetLayerRanges(1, false, 0.01, 0, 0.02, 10, false);
    TMouseChart late;
    p.Link.Add(late);
    EXPECT_EQ(late.Scale1X().RangeLow(), 0.01);
    EXPECT_EQ(late.XAxisProps(2).RangeHigh(), 0.02);
    p.Link.Remove(late);
    p.C[0]->SetLayerRanges(1, false, 0.05, 0, 0.06, 10, false);
    EXPECT_EQ(late.Scale1X().RangeLow(), 0.01);
    // A member destroyed before the link leaves it.
    p.C[2].reset();
    p.C[1]->SetLayerRanges(1, false, 0.07, 0, 0.08, 10, false);
    EXPECT_EQ(p.Link.Members().size(), 2u);
    EXPECT_EQ(p.C[0]->Scale1X().RangeLow(), 0.07);
}

}  // namespace
}  // namespace plotvane
