#pragma once
// Series shown from a source: each view (the time range and the chart area's width) is asked of
// the source on a worker thread, and its points replace the series' on the UI thread, on a timer
// tick, as a feed hands its points over. A new view cancels the query of the one before; while a
// view loads the chart keeps its last picture.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chart/plotvane.h"
#include "platform/timer.h"
#include "source/series_source.h"

namespace plotvane {

class TSourceFeed {
public:
    // series[i] shows the source's series sourceIndex[i] (i itself where sourceIndex is empty). `overview` holds the points of a view of all the
    // data (each series' first, last, lowest and highest rows included): outside a view they
    // stand in for the rows, so that a fit (Home) still spans all of them. The chart and the series
    // must outlive the feed.
    TSourceFeed(TCustomPlotvane& chart, std::vector<TSeries*> series, std::shared_ptr<TSeriesSource> source,
                std::vector<TSourcePoints> overview, std::vector<std::size_t> sourceIndex = {});
    ~TSourceFeed();
    TSourceFeed(const TSourceFeed&) = delete;
    TSourceFeed& operator=(const TSourceFeed&) = delete;

    // UI thread. Asks for the view shown now, unless it is the one asked last; a query still
    // running for another view is cancelled. The tick calls it; a host may call it at once.
    void Request();
    // UI thread. Replaces the series' points with a view's that came, in one paint; true if it did.
    // The tick calls it.
    bool Flush();
    // Whether a view is being read.
    bool Loading() const { return FLoading; }

    // UI thread. The row of series i nearest to x, exact from the source, once it came: the
    // first call for an x asks for it on the worker (after any view asked), OnNearest says when
    // it is there, and calls with the same x return it then; none till then.
    std::optional<TSeriesSource::TNearest> Nearest(std::size_t series, double x);
    std::function<void()> OnNearest;

    // Said on the UI thread: "loading ..." while a view loads (after a short while, so that quick
    // views say nothing), "" when it came, or the error that ended it (the chart keeps its last
    // picture).
    std::function<void(const std::string&)> OnNote;
    // A figure of the chart (SaveImage) shows the points of its own chart area: they are read at
    // once, on the worker before anything else (a view being read gives way and is read again
    // after), and the window's points come back when it is drawn. The feed answers the chart's
    // OnFigure while it lives. A failure raises an Exception saying what and where.
    void BeginFigure(double columnsPerPixel);
    void EndFigure();

    // Milliseconds between ticks; a view that loads longer than kQuietMs says so.
    static constexpr int kTickMs = 15, kQuietMs = 250;

private:
    struct TAsk {
        TSourceView View;
        double Low = 0, High = 0;  // the view's x range, the shown span of each series
        long long Number = 0;
    };
    TAsk Present() const;
    void Work();
    // The series' points: the view's between the overview's outside it.
    void Show(const TAsk& a, const std::vector<TSourcePoints>& points);
    // What the top line says of a view drawn (empty: nothing).
    std::string ApproximateNote(const std::vector<TSourcePoints>& points) const;
    void Tick();

    TCustomPlotvane& FChart;
    std::vector<TSeries*> FSeries;
    std::shared_ptr<TSeriesSource> FSource;
    std::vector<TSourcePoints> FOverview;  // in the source's order
    std::vector<std::size_t> FIndex;
    TTimer FTimer{nullptr};

    std::optional<TAsk> FAsked;  // UI thread: the last view asked
    bool FLoading = false;
    int FLoadingTicks = 0;

    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<TAsk> FNext;                 // under FLock: waiting for the worker
    std::optional<std::pair<TAsk, std::vector<TSourcePoints>>> FDone;  // under FLock
    std::optional<std::pair<long long, std::string>> FFailed;          // under FLock
    struct TNearestRows {
        double X = 0;
        std::vector<std::optional<TSeriesSource::TNearest>> Rows;  // in the source's order
    };
    std::optional<double> FNearestAsk;        // under FLock: waiting for the worker
    std::optional<TNearestRows> FNearestDone;  // under FLock
    std::optional<TNearestRows> FNearest;      // UI thread: the last that came
    std::optional<double> FNearestAsked;       // UI thread
    // A figure's view: asked (under FLock), its points or its failure (under FLock), and the
    // window's points it stands in for (UI thread, in the order of FSeries).
    std::optional<TSourceView> FFigureAsk;
    std::optional<std::vector<TSourcePoints>> FFigureDone;
    std::optional<std::string> FFigureFailed;
    std::condition_variable FFigureCame;
    std::optional<std::vector<TSourcePoints>> FWindowPoints;
    bool FQuit = false;                        // under FLock
    bool FRunning = false;                     // under FLock: the worker is reading a view
    bool FRunningView = false;                 // under FLock: ... and it is FAsked's
    std::atomic<bool> FCancel{false};
    long long FNumber = 0;
    std::thread FWorker;
};

}  // namespace plotvane
