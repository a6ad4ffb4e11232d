/*
 * Checks the tick layout functions through their results: CalcTickSpacing picks a long-tick
 * distance, a count of short divisions and a first tick for a range, and ForEachLongTick and
 * ForEachShortTick walk the ticks from that spacing. NextLabelStep and OnLabelStep thin the labels
 * without dropping ticks, and ForEachLogTick walks decades for logarithmic ranges. Each table of
 * cases is run in a loop, with the range in the failure message.
 */
#include "scale/ticks.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace plotvane {
namespace {

// Collects the long tick values up to high, dropping the index each callback also receives.
std::vector<double> Longs(const TTickSpacing& sp, double high) {
    std::vector<double> out;
    ForEachLongTick(sp, high, [&](int, long double v) { out.push_back(double(v)); });
    return out;
}

// The quotient in the case comments is the range divided by minTicks, for example 50 / 3 = 16.7,
// which the spacing rounds down to a long tick every 10 with 5 divisions, hence a short tick every
// 2.
TEST(TickSpacing, DistanceDivisionsAndFirstTick) {
    struct Case { int minTicks; double low, high; double distance; int divisions; double first; };
    const Case cases[] = {
        {5, 0, 10, 1, 5, 0},
        {3, 0, 50, 10, 5, 0},         // quotient 16.7
        {3, 0, 100, 20, 4, 0},        // quotient 33.3
        {2, 0, 1, 0.2, 4, 0},         // exactly 0.5 takes the next smaller step
        {2, 0, 4, 1, 5, 0},           // exactly 2 gives 1
        {2, 0, 10, 2, 4, 0},          // exactly 5 gives 2
        {2, 0, 20, 10, 5, 0},         // exactly a power of ten keeps it
        {4, -3.7, 12.2, 2, 4, -2},
        {5, 10, 0, -1, 5, 10},        // backwards
        {0, 0.3, 7.5, 1, 5, 1},       // unit ticks
        {0, -2.5, 30, 1, 1, -2},
        {0, 7.5, 0.3, -1, 5, 7},
        {0, 0, 1e15, 2e14, 4, 0},     // too many units: the spacing of two ticks
    };
    for (const Case& k : cases) {
        const TTickSpacing sp = CalcTickSpacing(k.minTicks, k.low, k.high);
        // The tolerance is relative, so distances from 0.2 to 2e14 are held to the same precision;
        // fabs keeps it positive for the backwards distance -1.
        EXPECT_NEAR(double(sp.Distance), k.distance, 1e-12 * std::fabs(k.distance)) << k.low << ".." << k.high;
        EXPECT_EQ(sp.Divisions, k.divisions) << k.low << ".." << k.high;
        EXPECT_NEAR(double(sp.FirstTick), k.first, 1e-9) << k.low << ".." << k.high;
    }
}

TEST(TickSpacing, Sequences) {
    const TTickSpacing sp = CalcTickSpacing(5, 0, 10);
    EXPECT_EQ(Longs(sp, 10), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::vector<double> shorts;
    ForEachShortTick(sp, 0, 10, [&](long double w) { shorts.push_back(double(w)); });
    // With distance 1 and 5 divisions the short step is 0.2, and 0 to 10 then holds 10 / 0.2 + 1 =
    // 51 short ticks.
    ASSERT_EQ(shorts.size(), 51u);  // every 0.2, those before the range skipped
    EXPECT_NEAR(shorts[1], 0.2, 1e-12);
    EXPECT_NEAR(shorts.back(), 10, 1e-12);
    // Backwards ranges run backwards; a long tick just beyond High (under 0.1 %) still counts.
    EXPECT_EQ(Longs(CalcTickSpacing(5, 10, 0), 0), (std::vector<double>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Longs(CalcTickSpacing(0, 7.5, 0.3), 0.3), (std::vector<double>{7, 6, 5, 4, 3, 2, 1}));
    // Here 10 lies 0.0005 past High, 0.05 % of the distance 1, so it is kept; in the next case it
    // lies 0.002 past, 0.2 %, so the last tick is 9.
    EXPECT_EQ(Longs(CalcTickSpacing(5, 0, 9.9995), 9.9995).back(), 10);
    EXPECT_EQ(Longs(CalcTickSpacing(5, 0, 9.998), 9.998).back(), 9);
}

// Labels that lack room stand on multiples of a longer round step: every tick stays.
TEST(TickSpacing, LabelSteps) {
    // Each case gives the tick distance, the current label step and the factor by which labels
    // lack room, and expects the next label step; an infinite factor expects 0.
    struct Case { long double distance, labelStep, factor, next; };
    const Case cases[] = {
        {1, 1, 1.5L, 2},     {1, 1, 3, 5},      {1, 2, 1.2L, 5},     {1, 1, 60, 100},
        {2, 2, 1.5L, 10},    // 4 and 5 are no round multiples of 2
        {5, 5, 1.1L, 10},    {0.2L, 0.2L, 2.6L, 1}, {-0.02L, 0.02L, 1.3L, 0.1L},
        {1, 1, std::numeric_limits<long double>::infinity(), 0},
    };
    for (const Case& k : cases) EXPECT_NEAR(double(NextLabelStep(k.distance, k.labelStep, k.factor)), double(k.next), 1e-12) << double(k.factor);
    // A tick value carrying rounding noise must still count as lying on the label step.
    EXPECT_TRUE(OnLabelStep(0.30000000000000004L, 0.1L, 0.1L));  // every tick while the steps agree
    EXPECT_TRUE(OnLabelStep(0.6000000000000001L, 0.1L, 0.2L));
    EXPECT_FALSE(OnLabelStep(0.7L, 0.1L, 0.2L));
}

// Ranges with NaN, infinities, zero width and magnitudes near the double limit must each yield at
// most 200 long and short ticks together.
TEST(TickSpacing, HostileRangesStayBounded) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case { int minTicks; double low, high; };
    const Case cases[] = {{3, nan, 1}, {3, 0, inf}, {3, -inf, inf}, {0, 0, 1e15}, {3, -1e308, 1e308},
                          {10, 1e300, 1.0000000001e300}, {3, 5, 5}, {0, -1e308, 1e308}};
    for (const Case& k : cases) {
        const TTickSpacing sp = CalcTickSpacing(k.minTicks, k.low, k.high);
        int visits = 0;
        ForEachLongTick(sp, k.high, [&](int, long double) { ++visits; });
        ForEachShortTick(sp, k.low, k.high, [&](long double) { ++visits; });
        EXPECT_LE(visits, 200) << k.low << ".." << k.high;
    }
}

TEST(TickSpacing, LogarithmicDecades) {
    struct Case { int minTicks; double low, high; std::vector<double> labelled; int minor; };
    const Case cases[] = {
        {3, 1, 1000, {1, 10, 100, 1000}, 0},
        {5, 1, 100, {1, 2, 5, 10, 20, 50, 100}, 12},
        {3, 0.5, 50, {0.5, 1, 2, 5, 10, 20, 50}, 12},  // dense; 0.1 to 0.4 lie outside
        {3, 1000, 1, {1, 10, 100, 1000}, 0},
    };
    for (const Case& k : cases) {
        std::vector<double> labelled;
        int minor = 0;
        // Labelled ticks are collected in order; every other tick only counts toward the minor
        // total.
        ForEachLogTick(k.minTicks, k.low, k.high, [&](const TLogTick& t) {
            if (t.Labelled) labelled.push_back(double(t.Value));
            else ++minor;
        });
        ASSERT_EQ(labelled.size(), k.labelled.size()) << k.low << ".." << k.high;
        for (std::size_t i = 0; i < labelled.size(); ++i) EXPECT_NEAR(labelled[i], k.labelled[i], 1e-9 * k.labelled[i]);
        EXPECT_EQ(minor, k.minor);
    }
    EXPECT_TRUE(LogRangeIsLinear(2, 15));
    EXPECT_FALSE(LogRangeIsLinear(1, 10));
    int visits = 0;
    // Exponents from -300 to 300 inclusive give 601 decades, one tick each, so a range this wide
    // gets no minor ticks.
    ForEachLogTick(10, 1e-300, 1e300, [&](const TLogTick&) { ++visits; });
    EXPECT_EQ(visits, 601);  // one per decade: not dense
    // Ranges whose low end is zero or negative add no ticks, so the count stays 601.
    ForEachLogTick(3, 0, 10, [&](const TLogTick&) { ++visits; });
    ForEachLogTick(3, -5, 10, [&](const TLogTick&) { ++visits; });
    EXPECT_EQ(visits, 601);
}

}  // namespace
}  // namespace plotvane
