// A series fed from another thread: what arrives, how often it paints, and what a feed does once
// its series is gone. Also built alone under ThreadSanitizer (PLOTVANE_TSAN).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

class TFeedChart : public test::TLiveChart {
public:
    TFeedChart() : TLiveChart(200, 150) {
        SetGridStyle(gsNone);
        SetLayerRanges(1, false, 0, 0, 100, 100, false);
    }
};

// Every point arrives once and in order, whichever way it was pushed, and each Flush that moves
// points paints once.
TEST(SeriesFeed, AProducerThreadPushesWhileTheUIThreadFlushes) {
    TFeedChart chart;
    TSeries& s = chart.AddSeries(1, "live");
    TSeriesFeed feed(s);
    constexpr int kPoints = 30000;
    std::atomic<bool> done = false;
    std::thread producer([&] {
        std::vector<double> x, y;
        for (int i = 0; i < kPoints;) {
            // Single points and runs of up to 64 in turn.
            const int run = i % 3 == 0 ? 1 + i % 64 : 1;
            x.clear();
            y.clear();
            for (int k = 0; k < run && i < kPoints; ++k, ++i) {
                x.push_back(i);
                y.push_back(i % 97);
            }
            if (x.size() == 1) feed.Push(x[0], y[0]);
            else feed.Push(x, y);
        }
        done = true;
    });
    int flushes = 0;
    for (bool last = false; !last;) {
        // What was pushed before the producer said it was done is all there is.
        last = done;
        EXPECT_LE(s.Count() + feed.Pending(), std::size_t(kPoints));
        const std::size_t before = s.Count();
        const int paints = chart.Paints;
        feed.Flush();
        EXPECT_EQ(chart.Paints, paints + (s.Count() > before ? 1 : 0));
        flushes += s.Count() > before;
        std::this_thread::yield();
    }
    producer.join();
    ASSERT_EQ(s.Count(), std::size_t(kPoints));
    int wrong = 0;
    for (int i = 0; i < kPoints; ++i) wrong += s.X(std::size_t(i)) != i || s.Y(std::size_t(i)) != i % 97;
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(flushes, 0);
}

// A producer pushes during the paint a Flush causes, and the paint flushes again: the push does
// not wait for the paint, and each point arrives once.
TEST(SeriesFeed, APushDuringThePaintOfAFlushNeitherWaitsNorRepeats) {
    TFeedChart chart;
    TSeries& s = chart.AddSeries(1, "live");
    TSeriesFeed feed(s);
    bool pushed = false;
    chart.OnDataRendered = [&](TObject*, TCanvas*, int, int) {
        if (pushed) return;
        pushed = true;
        std::thread([&] { feed.Push(std::vector<double>{3, 4}, std::vector<double>{30, 40}); }).join();
        EXPECT_EQ(feed.Pending(), 2u);
        feed.Flush();
    };
    feed.Push(std::vector<double>{1, 2}, std::vector<double>{10, 20});
    feed.Flush();
    ASSERT_EQ(s.Count(), 4u);
    EXPECT_EQ(std::vector<double>(s.XValues().begin(), s.XValues().end()), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(feed.Pending(), 0u);
}

TEST(SeriesFeed, RefusesBadSpansAndReadOnlyViews) {
    TFeedChart owner, sharer;
    TSeries& s = owner.AddSeries(1, "live");
    TSeriesFeed feed(s);
    const std::vector<double> two{1, 2}, one{1};
    EXPECT_THROW(feed.Push(two, one), EZelvoPlotvaneError);
    feed.Push(std::span<const double>(), std::span<const double>());
    EXPECT_EQ(feed.Pending(), 0u);
    const int paints = owner.Paints;
    feed.Flush();
    EXPECT_EQ(owner.Paints, paints);

    sharer.SetUseDataOf(&owner);
    EXPECT_THROW(TSeriesFeed{sharer.Series(0)}, EZelvoPlotvaneError);
}

// Once its series is gone, a feed takes pushes as before and a Flush discards them, raising
// nothing and touching no other series, even one made at the same address.
TEST(SeriesFeed, DiscardsWhatItHoldsOnceItsSeriesIsGone) {
    const std::function<void(std::unique_ptr<TFeedChart>&, TSeries&)> ends[] = {
        [](auto& c, TSeries& s) { c->RemoveSeries(s); },
        [](auto& c, TSeries&) { c->ClearData(); },
        [](auto& c, TSeries&) { c->RemoveClass(7); },
        [](auto& c, TSeries&) { c.reset(); },
    };
    for (std::size_t k = 0; k < std::size(ends); ++k) {
        SCOPED_TRACE(k);
        auto chart = std::make_unique<TFeedChart>();
        TSeries& s = chart->AddSeries(1, "live");
        s.SetClassNumber(7);
        TSeriesFeed feed(s);
        feed.Push(1, 1);
        feed.Flush();
        EXPECT_TRUE(feed.Attached());
        feed.Push(2, 2);
        ends[k](chart, s);
        TSeries* next = chart ? &chart->AddSeries(1, "next") : nullptr;
        feed.Push(3, 3);
        EXPECT_EQ(feed.Pending(), 2u);
        EXPECT_NO_THROW(feed.Flush());
        EXPECT_FALSE(feed.Attached());
        EXPECT_EQ(feed.Pending(), 0u);
        if (next) {
            EXPECT_EQ(next->Count(), 0u);
        }
    }
    // A chart that comes to show another's data no longer holds its own series.
    TFeedChart owner, chart;
    TSeriesFeed feed(chart.AddSeries(1, "own"));
    chart.SetUseDataOf(&owner);
    feed.Push(1, 1);
    feed.Flush();
    EXPECT_FALSE(feed.Attached());
    EXPECT_EQ(owner.SeriesCount(), 0);
}

}  // namespace
}  // namespace plotvane
