#pragma once
// A series fed from another thread: a producer pushes points into the feed's own buffer, and the
// UI thread moves them into the series on a timer tick, so that the chart is only ever touched by
// the UI thread.
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "chart/series.h"

namespace plotvane {

// A feed must outlive the threads that push into it.
class TSeriesFeed {
public:
    // Feeds `series`; a read-only view (of another chart's data) raises EZelvoPlotvaneError.
    explicit TSeriesFeed(TSeries& series);
    TSeriesFeed(const TSeriesFeed&) = delete;
    TSeriesFeed& operator=(const TSeriesFeed&) = delete;

    // Any thread. The points wait in the feed, under a lock held only to copy them in: a push
    // never waits for an append or a paint. Spans of different sizes raise EZelvoPlotvaneError
    // and push nothing.
    void Push(double x, double y);
    void Push(std::span<const double> x, std::span<const double> y);
    // The points pushed and not yet flushed. Any thread.
    std::size_t Pending() const;

    // UI thread: appends every point pushed so far to the series in one append, so one repaint
    // with AutoRedraw (a host that also moves the view does both in one TPaintBatch); nothing
    // pushed, nothing happens. Once the series is gone (removed, its chart destroyed, or its
    // chart showing another's data), the points are discarded instead: a feed outliving its
    // series costs nothing but its buffer, and Attached() says so. Where the append raises (no
    // memory left), its points are lost and the error goes to the caller.
    void Flush();
    // UI thread: whether the series is still there to be fed.
    bool Attached() const;

private:
    struct TPoints {
        std::vector<double> X, Y;
    };
    // The series' handle while it exists.
    TSeries* Series() const;

    std::weak_ptr<TSeries> FSeries;
    mutable std::mutex FLock;
    TPoints FPushed;  // under FLock
    // The buffer a Flush appended, cleared, handed back to the producers by the next: a steady
    // feed allocates nothing.
    TPoints FSpare;
};

}  // namespace plotvane
