#include "chart/model/range_history.h"

#include <gtest/gtest.h>

namespace plotvane {
namespace {

// A view told apart by layer 16's x low.
TRangeView View(double x) {
    TRangeView v{};
    v[kLayers].Left = x;
    return v;
}

double Shown(const TRangeView* v) { return v ? (*v)[kLayers].Left : -1; }

TEST(RangeHistory, ARingOfTheLast16Views) {
    TRangeHistory h;
    EXPECT_EQ(h.Newest(), nullptr);
    EXPECT_EQ(h.Back(), nullptr);
    for (int k = 1; k <= kHistory + 1; ++k) h.Push(View(k));
    EXPECT_EQ(h.Count(), kHistory);
    EXPECT_EQ(Shown(h.Newest()), 17);
    for (int k = 16; k >= 2; --k) EXPECT_EQ(Shown(h.Back()), k);
    EXPECT_EQ(h.Back(), nullptr);  // view 1 fell out
    EXPECT_EQ(h.StepsBack(), 15);
    EXPECT_EQ(Shown(h.Forward()), 3);
    EXPECT_EQ(h.Entry(kLayers, h.Slot()).Left, 2);  // the oldest is overwritten next
    EXPECT_EQ(h.Entry(0, 1), TRangeEntry{});
    EXPECT_EQ(h.Entry(1, kHistory + 1), TRangeEntry{});
}

TEST(RangeHistory, ANewViewAfterStepsBackDropsTheViewsAhead) {
    TRangeHistory h;
    for (int k = 1; k <= 4; ++k) h.Push(View(k));
    h.Back();
    EXPECT_EQ(Shown(h.Back()), 2);
    h.Push(View(5));
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Forward(), nullptr);
    EXPECT_EQ(Shown(h.Back()), 2);
    EXPECT_EQ(Shown(h.Back()), 1);
    // Across the end of the ring too.
    for (int k = 6; k <= 30; ++k) h.Push(View(k));
    for (int k = 0; k < 10; ++k) h.Back();
    h.Push(View(31));
    EXPECT_EQ(h.Count(), kHistory - 9);
    EXPECT_EQ(Shown(h.Back()), 20);
}

TEST(RangeHistory, ReplacingAndRecordingTheShownView) {
    TRangeHistory h;
    h.ReplaceNewest(View(1));  // nothing to replace: pushed
    h.ReplaceNewest(View(2));
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(Shown(h.Newest()), 2);
    h.RecordShown(View(2));  // the newest already
    EXPECT_EQ(h.Count(), 1);
    h.RecordShown(View(3));  // set without recording
    h.Push(View(4));
    EXPECT_EQ(Shown(h.Back()), 3);
    h.ReplaceNewest(View(5));  // after a step back: a new view in place of those ahead
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(Shown(h.Back()), 3);
    h.RecordShown(View(3));  // shown after a step back: the views ahead go, nothing is added
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(Shown(h.Newest()), 3);
}

TEST(RangeHistory, AHoldMakesOnePushWhenItsOutermostLevelEnds) {
    TRangeHistory h;
    EXPECT_FALSE(h.Release());
    h.Hold();
    h.Hold();
    EXPECT_TRUE(h.Held());
    h.RecordShown(View(1));  // a held gesture records nothing before it
    EXPECT_EQ(h.Count(), 0);
    h.DeferPush();
    EXPECT_FALSE(h.Release());
    EXPECT_TRUE(h.Release());
    EXPECT_FALSE(h.Held());
    h.Hold();
    EXPECT_FALSE(h.Release());  // nothing was pushed
}

}  // namespace
}  // namespace plotvane
