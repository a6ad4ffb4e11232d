// A source's views shown on a worker thread: the newest view wins and cancels the one before, a
// failed view leaves the picture as it was and says why, and the rows outside a view come from
// the view of all the rows.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/exception.h"
#include "source/source_feed.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

// A source whose queries wait until the test lets them end, or until they are cancelled.
class TGatedSource : public TSeriesSource {
public:
    std::vector<std::string> SeriesNames() const override { return {"a"}; }
    bool TimeIsDate() const override { return false; }
    TSourceExtent Extent(const std::atomic<bool>*) override { return {}; }
    std::optional<TNearest> Nearest(std::size_t, double x, const std::atomic<bool>*) override { return TNearest{x + 1, 42}; }
    void Abort() override { ++Aborts; }

    std::vector<TSourcePoints> Fetch(const TSourceView& view, const std::atomic<bool>* cancel) override {
        std::unique_lock<std::mutex> lock(Lock);
        ++Started;
        Changed.notify_all();
        // The cancel flag wakes nobody: it is looked at as a transfer would.
        for (int i = 0; i < 2000 && !Open && !cancel->load(); ++i) Changed.wait_for(lock, std::chrono::milliseconds(5));
        if (cancel->load()) {
            ++Cancelled;
            throw Exception("cancelled");
        }
        if (!Failure.empty()) throw Exception(Failure);
        // One point at the view's first column's time and one at its last: the view says which.
        const double k = double(view.X.K), d = double(view.X.D);
        TSourcePoints p;
        p.X = {(view.FirstColumn - d) / k, (view.EndColumn - 1 - d) / k};
        p.Y = {Value, Value};
        p.Approximate = Approximate;
        return {p};
    }
    void WaitStarted(int n) {
        std::unique_lock<std::mutex> lock(Lock);
        Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Started >= n; });
    }
    void Let() {
        std::lock_guard<std::mutex> lock(Lock);
        Open = true;
        Changed.notify_all();
    }

    std::mutex Lock;
    std::condition_variable Changed;
    int Started = 0, Cancelled = 0;
    std::atomic<int> Aborts{0};
    bool Open = false;
    double Value = 5;
    std::string Failure;
    bool Approximate = false;
};

// Flushes until a view came or a note said something else than loading.
bool FlushWithin(TSourceFeed& feed, const std::string& note) {
    for (int i = 0; i < 2000; ++i) {
        if (feed.Flush() || !note.empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(SourceFeed, TheNewestViewCancelsTheOneBeforeAndReplacesThePoints) {
    test::TLiveChart chart(300, 200);
    chart.SetAutoRedraw(false);
    TSeries& s = chart.AddSeries(1, "a");
    auto source = std::make_shared<TGatedSource>();
    // The view of all the rows: points far before and after any view below.
    TSourcePoints all;
    all.X = {-1000, -500, 500, 1000};
    all.Y = {1, 2, 3, 4};
    TSourceFeed feed(chart, {&s}, source, {all});
    std::string note;
    feed.OnNote = [&](const std::string& n) { note = n; };

    chart.SetLayerRanges(1, false, 0, 0, 100, 10, false);
    feed.Request();
    source->WaitStarted(1);
    chart.SetLayerRanges(1, false, 10, 0, 20, 10, false);
    feed.Request();
    feed.Request();  // the same view again asks nothing more
    source->WaitStarted(2);
    source->Value = 7;
    source->Let();
    ASSERT_TRUE(FlushWithin(feed, note));
    EXPECT_EQ(source->Cancelled, 1);
    EXPECT_GE(source->Aborts, 1);
    EXPECT_EQ(source->Started, 2);
    EXPECT_FALSE(feed.Loading());
    EXPECT_EQ(note, "");
    // The overview's points outside, the view's inside, in order.
    const auto xs = s.XValues(), ys = s.YValues();
    ASSERT_EQ(s.Count(), 6u);
    EXPECT_EQ(xs[0], -1000);
    EXPECT_EQ(xs[5], 1000);
    EXPECT_LT(xs[2], 10);
    EXPECT_GT(xs[3], 20);
    EXPECT_EQ(ys[2], 7);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

// A figure reads its own chart area's view at once: a view being read gives way and is read again
// after, and the window's points come back.
TEST(SourceFeed, AFigureReadsItsOwnViewFirst) {
    test::TLiveChart chart(300, 200);
    chart.SetAutoRedraw(false);
    TSeries& s = chart.AddSeries(1, "a");
    auto source = std::make_shared<TGatedSource>();
    TSourceFeed feed(chart, {&s}, source, {});
    std::string note;
    feed.OnNote = [&](const std::string& n) { note = n; };
    chart.SetLayerRanges(1, false, 0, 0, 100, 10, false);
    feed.Request();
    source->WaitStarted(1);
    // The figure's points as it is drawn, in its own pixels.
    double drawnFrom = 0, drawnTo = 0;
    int figureArea = 0;
    chart.OnBeforeRenderData = [&](TObject*, TCanvas*, int, int) {
        if (s.Count() != 2 || chart.Width() != 700) return;
        const TAxisMap x = chart.LayerMap(1).X;
        drawnFrom = double(x.K * s.X(0) + x.D);
        drawnTo = double(x.K * s.X(1) + x.D);
        figureArea = chart.ChartArea().Width();
    };
    std::thread let([&] {
        source->WaitStarted(2);
        source->Let();
    });
    chart.SaveImage(::testing::TempDir() + "source_feed_figure.png", {efPng, 700, 0, 0});
    let.join();
    EXPECT_EQ(source->Cancelled, 1);
    EXPECT_GT(figureArea, chart.ChartArea().Width());
    EXPECT_LE(drawnFrom, chart.ChartArea().Left + 0.5);
    EXPECT_GE(drawnTo - drawnFrom, figureArea);
    // The window's view, read again.
    ASSERT_TRUE(FlushWithin(feed, note));
    EXPECT_EQ(note, "");
    EXPECT_EQ(source->Started, 3);
    ASSERT_EQ(s.Count(), 2u);
    const TAxisMap x = chart.LayerMap(1).X;
    EXPECT_LT(double(x.K * s.X(1) + x.D), drawnTo);
}

TEST(SourceFeed, AFailedViewSaysWhyAndKeepsThePicture) {
    test::TLiveChart chart(300, 200);
    chart.SetAutoRedraw(false);
    TSeries& s = chart.AddSeries(1, "a");
    s.Append(1, 1);
    auto source = std::make_shared<TGatedSource>();
    source->Failure = "ClickHouse at db:8123: Table default.gone doesn't exist.";
    source->Let();
    TSourceFeed feed(chart, {&s}, source, {});
    std::string note;
    feed.OnNote = [&](const std::string& n) { note = n; };
    chart.SetLayerRanges(1, false, 0, 0, 100, 10, false);
    feed.Request();
    ASSERT_TRUE(FlushWithin(feed, note));
    EXPECT_EQ(note, source->Failure);
    EXPECT_FALSE(feed.Loading());
    EXPECT_EQ(s.Count(), 1u);
    // The readout's exact row comes from the worker too, once asked.
    bool came = false;
    feed.OnNearest = [&] { came = true; };
    EXPECT_FALSE(feed.Nearest(0, 5));
    for (int i = 0; i < 2000 && !came; ++i) {
        feed.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(came);
    const auto n = feed.Nearest(0, 5);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->X, 6);
    EXPECT_EQ(n->Y, 42);
    // A source of other series than the chart's is refused.
    EXPECT_THROW(TSourceFeed(chart, {&s}, source, {}, {3}), Exception);
}

TEST(SourceFeed, AViewDrawnApproximatelySaysSoUntilOneIsExact) {
    test::TLiveChart chart(300, 200);
    chart.SetAutoRedraw(false);
    TSeries& s = chart.AddSeries(1, "pressure");
    auto source = std::make_shared<TGatedSource>();
    source->Let();
    TSourceFeed feed(chart, {&s}, source, {});
    std::string note = "none yet";
    feed.OnNote = [&](const std::string& n) { note = n; };
    for (const bool approximate : {true, false}) {
        source->Approximate = approximate;
        chart.SetLayerRanges(1, false, approximate ? 0 : 10, 0, 100, 10, false);
        feed.Request();
        note = "none yet";
        for (int i = 0; i < 2000 && !feed.Flush(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(note, approximate ? "too many gaps to draw exactly in pressure: zoom in for every stretch between them" : "");
    }
}

}  // namespace
}  // namespace plotvane
