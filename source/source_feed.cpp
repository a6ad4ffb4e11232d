#include "source/source_feed.h"

#include <algorithm>
#include <cmath>

#include "platform/exception.h"

namespace plotvane {

namespace {

// Columns beyond the chart area on each side whose rows a view takes too: a wide pen's reach.
constexpr int kMarginColumns = 64;
// The most columns one read asks for: a query carries each column's bounds, and a server takes
// queries of a bounded size. A figure of a page folds in columns much finer than a pixel.
constexpr int kMostColumns = 4096;

// The view read in pieces of at most kMostColumns columns, each piece's points kept for its own
// columns (a piece's rows just outside it are the next piece's): the points of one read.
std::vector<TSourcePoints> FetchInPieces(TSeriesSource& source, const TSourceView& view, const std::atomic<bool>* cancel) {
    if (view.EndColumn - view.FirstColumn <= kMostColumns) return source.Fetch(view, cancel);
    std::vector<TSourcePoints> out;
    // In the order of x, which falls with the columns on a reversed axis.
    const int pieces = (view.EndColumn - view.FirstColumn + kMostColumns - 1) / kMostColumns;
    for (int p = 0; p < pieces; ++p) {
        const int first = view.FirstColumn + (view.X.K < 0 ? pieces - 1 - p : p) * kMostColumns;
        TSourceView piece = view;
        piece.FirstColumn = first;
        piece.EndColumn = std::min(view.EndColumn, first + kMostColumns);
        const bool head = first == view.FirstColumn, tail = piece.EndColumn == view.EndColumn;
        std::vector<TSourcePoints> points = source.Fetch(piece, cancel);
        out.resize(std::max(out.size(), points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            out[i].Approximate = out[i].Approximate || points[i].Approximate;
            bool keep = false;
            for (std::size_t k = 0; k < points[i].X.size() && k < points[i].Y.size(); ++k) {
                const double x = points[i].X[k];
                // The column the source put the row in; a point without a time goes with the one before.
                if (!std::isnan(x)) {
                    const int column = view.X.Clamped(x);
                    keep = (head || column >= piece.FirstColumn) && (tail || column < piece.EndColumn);
                }
                if (!keep) continue;
                out[i].X.push_back(x);
                out[i].Y.push_back(points[i].Y[k]);
            }
        }
    }
    return out;
}

}  // namespace

TSourceFeed::TSourceFeed(TCustomPlotvane& chart, std::vector<TSeries*> series, std::shared_ptr<TSeriesSource> source,
                         std::vector<TSourcePoints> overview, std::vector<std::size_t> sourceIndex)
    : FChart(chart), FSeries(std::move(series)), FSource(std::move(source)), FOverview(std::move(overview)),
      FIndex(std::move(sourceIndex)) {
    const std::size_t n = FSource->SeriesNames().size();
    if (FIndex.empty())
        for (std::size_t i = 0; i < FSeries.size(); ++i) FIndex.push_back(i);
    if (FIndex.size() != FSeries.size() || std::any_of(FIndex.begin(), FIndex.end(), [n](std::size_t k) { return k >= n; }))
        throw Exception("a source feed's series do not match its source's");
    FOverview.resize(n);
    FWorker = std::thread([this] { Work(); });
    FTimer.SetInterval(kTickMs);
    FTimer.OnTimer = [this](TObject*) { Tick(); };
    FChart.OnFigure = [this](TObject*, bool begins, double columnsPerPixel) {
        if (begins) BeginFigure(columnsPerPixel);
        else EndFigure();
    };
}

TSourceFeed::~TSourceFeed() {
    FChart.OnFigure = nullptr;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FQuit = true;
        FCancel = true;
        if (FRunning) FSource->Abort();
    }
    FWake.notify_all();
    FWorker.join();
}

TSourceFeed::TAsk TSourceFeed::Present() const {
    TAsk a;
    const TRect area = FChart.ChartArea();
    a.View.FirstColumn = area.Left - kMarginColumns;
    a.View.EndColumn = area.Right + kMarginColumns;
    const int layer = FSeries.empty() ? 1 : FSeries.front()->Layer();
    a.View.X = FChart.LayerMap(layer).X;
    // The y maps in the source's order; a series not shown keeps the first one's.
    a.View.Y.assign(FSource->SeriesNames().size(), FChart.LayerMap(layer).Y);
    for (std::size_t i = 0; i < FSeries.size(); ++i) a.View.Y[FIndex[i]] = FChart.LayerMap(FSeries[i]->Layer()).Y;
    auto& props = const_cast<TCustomPlotvane&>(FChart).XAxisProps(layer);
    a.Low = std::min<double>(props.RangeLow(), props.RangeHigh());
    a.High = std::max<double>(props.RangeLow(), props.RangeHigh());
    return a;
}

void TSourceFeed::Request() {
    TAsk a = Present();
    auto same = [](const TAxisMap& p, const TAxisMap& q) { return p.K == q.K && p.D == q.D && p.Logarithmic == q.Logarithmic; };
    if (FAsked && FAsked->View.FirstColumn == a.View.FirstColumn && FAsked->View.EndColumn == a.View.EndColumn &&
        same(FAsked->View.X, a.View.X) && FAsked->View.Y.size() == a.View.Y.size() &&
        std::equal(a.View.Y.begin(), a.View.Y.end(), FAsked->View.Y.begin(), same))
        return;
    a.Number = ++FNumber;
    FAsked = a;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FNext = a;
        // The query of the view before is of no use now. Under the lock, so that the worker
        // cannot have taken the new view yet: only the old one is stopped.
        if (FRunning) {
            FCancel = true;
            FSource->Abort();
        }
    }
    FWake.notify_all();
    FLoading = true;
    FLoadingTicks = 0;
}

std::optional<TSeriesSource::TNearest> TSourceFeed::Nearest(std::size_t series, double x) {
    if (series >= FSeries.size() || std::isnan(x)) return std::nullopt;
    if (FNearest && FNearest->X == x) return FNearest->Rows[FIndex[series]];
    if (FNearestAsked != x) {
        FNearestAsked = x;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FNearestAsk = x;
        }
        FWake.notify_all();
    }
    return std::nullopt;
}

void TSourceFeed::Work() {
    for (;;) {
        TAsk a;
        {
            std::unique_lock<std::mutex> lock(FLock);
            FWake.wait(lock, [this] { return FQuit || FFigureAsk || FNext || FNearestAsk; });
            if (FQuit) return;
            if (FFigureAsk) {
                // A figure waits for its points: before anything else.
                const TSourceView view = std::move(*FFigureAsk);
                FFigureAsk.reset();
                FCancel = false;
                FRunning = true;
                lock.unlock();
                std::optional<std::vector<TSourcePoints>> points;
                std::string failed;
                try {
                    points = FetchInPieces(*FSource, view, &FCancel);
                } catch (const Exception& e) {
                    failed = e.Message();
                } catch (const std::exception& e) {
                    failed = e.what();
                }
                lock.lock();
                FRunning = false;
                if (points) FFigureDone = std::move(points);
                else FFigureFailed = failed;
                FFigureCame.notify_all();
                continue;
            }
            if (!FNext) {
                // A readout's rows: short queries, after any view.
                const double x = *FNearestAsk;
                FNearestAsk.reset();
                FCancel = false;
                FRunning = true;
                lock.unlock();
                TNearestRows rows;
                rows.X = x;
                bool ok = true;
                try {
                    for (std::size_t i = 0; i < FSource->SeriesNames().size(); ++i) rows.Rows.push_back(FSource->Nearest(i, x, &FCancel));
                } catch (const std::exception&) {
                    ok = false;  // the readout keeps the view's points
                }
                lock.lock();
                FRunning = false;
                if (ok) FNearestDone = std::move(rows);
                continue;
            }
            a = std::move(*FNext);
            FNext.reset();
            FCancel = false;
            FRunning = FRunningView = true;
        }
        try {
            auto points = FetchInPieces(*FSource, a.View, &FCancel);
            std::lock_guard<std::mutex> lock(FLock);
            FRunning = FRunningView = false;
            FDone.emplace(std::move(a), std::move(points));
        } catch (const Exception& e) {
            std::lock_guard<std::mutex> lock(FLock);
            FRunning = FRunningView = false;
            // A cancelled view is followed by another: only a real failure is said.
            if (!FNext && !FQuit) FFailed.emplace(a.Number, e.Message());
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(FLock);
            FRunning = FRunningView = false;
            if (!FNext && !FQuit) FFailed.emplace(a.Number, e.what());
        }
    }
}

bool TSourceFeed::Flush() {
    std::optional<std::pair<TAsk, std::vector<TSourcePoints>>> done;
    std::optional<std::pair<long long, std::string>> failed;
    std::optional<TNearestRows> nearest;
    {
        std::lock_guard<std::mutex> lock(FLock);
        done.swap(FDone);
        failed.swap(FFailed);
        nearest.swap(FNearestDone);
    }
    if (nearest) {
        FNearest = std::move(nearest);
        if (OnNearest) OnNearest();
    }
    if (failed && FAsked && failed->first == FAsked->Number) {
        FLoading = false;
        if (OnNote) OnNote(failed->second);
    }
    if (!done || !FAsked || done->first.Number != FAsked->Number) return false;
    FLoading = false;
    Show(done->first, done->second);
    if (OnNote) OnNote(ApproximateNote(done->second));
    return true;
}

std::string TSourceFeed::ApproximateNote(const std::vector<TSourcePoints>& points) const {
    std::string names;
    for (std::size_t i = 0; i < FSeries.size(); ++i)
        if (FIndex[i] < points.size() && points[FIndex[i]].Approximate) names += (names.empty() ? "" : ", ") + FSeries[i]->Name();
    if (names.empty()) return "";
    return "too many gaps to draw exactly in " + names + ": zoom in for every stretch between them";
}

void TSourceFeed::Show(const TAsk& a, const std::vector<TSourcePoints>& points) {
    TPaintBatch batch(FChart);
    for (std::size_t i = 0; i < FSeries.size(); ++i) {
        if (FIndex[i] >= points.size()) continue;
        const TSourcePoints& view = points[FIndex[i]];
        const TSourcePoints& all = FOverview[FIndex[i]];
        // The overview's points before the view's first and after its last, the view's between.
        const double first = view.X.empty() ? a.Low : std::min(a.Low, view.X.front());
        const double last = view.X.empty() ? a.High : std::max(a.High, view.X.back());
        const auto begin = std::lower_bound(all.X.begin(), all.X.end(), first) - all.X.begin();
        const auto end = std::upper_bound(all.X.begin(), all.X.end(), last) - all.X.begin();
        std::vector<double> x(all.X.begin(), all.X.begin() + begin), y(all.Y.begin(), all.Y.begin() + begin);
        x.insert(x.end(), view.X.begin(), view.X.end());
        y.insert(y.end(), view.Y.begin(), view.Y.end());
        x.insert(x.end(), all.X.begin() + end, all.X.end());
        y.insert(y.end(), all.Y.begin() + end, all.Y.end());
        FSeries[i]->Clear();
        FSeries[i]->Append(x, y);
    }
}

void TSourceFeed::BeginFigure(double columnsPerPixel) {
    if (!(columnsPerPixel >= 1) || columnsPerPixel > 1024) throw Exception("a figure of " + std::to_string(columnsPerPixel) + " columns a pixel");
    TAsk a = Present();  // the chart is laid out at the figure's size
    if (columnsPerPixel != 1) {
        // A device that keeps fractions folds a line in columns of 1/n pixel counted from the
        // chart area's corner, floor((x - left) n): asked as a map that rounds to them.
        const long double n = columnsPerPixel;
        const TRect area = FChart.ChartArea();
        a.View.X = TAxisMap(a.View.X.K * n, (a.View.X.D - area.Left) * n - 0.5L, a.View.X.Logarithmic, a.View.X.Floor * double(n));
        a.View.FirstColumn = int(std::floor(-kMarginColumns * n));
        a.View.EndColumn = int(std::ceil((area.Width() + kMarginColumns) * n));
    }
    if (!FWindowPoints) {
        std::vector<TSourcePoints> window;
        for (const TSeries* s : FSeries) {
            const auto x = s->XValues(), y = s->YValues();
            window.push_back({{x.begin(), x.end()}, {y.begin(), y.end()}});
        }
        FWindowPoints = std::move(window);
    }
    std::unique_lock<std::mutex> lock(FLock);
    FFigureAsk = a.View;
    FFigureDone.reset();
    FFigureFailed.reset();
    // A view being read gives way, and is read again after the figure's.
    if (FRunning && FRunningView) {
        if (!FNext && FAsked) FNext = FAsked;
        FCancel = true;
        FSource->Abort();
    }
    FWake.notify_all();
    FFigureCame.wait(lock, [this] { return FFigureDone || FFigureFailed; });
    if (FFigureFailed) throw Exception(*FFigureFailed);
    std::vector<TSourcePoints> points = std::move(*FFigureDone);
    FFigureDone.reset();
    lock.unlock();
    TPaintBatch batch(FChart, beRestoreOnly);
    Show(a, points);
}

void TSourceFeed::EndFigure() {
    if (!FWindowPoints) return;
    TPaintBatch batch(FChart, beRestoreOnly);
    for (std::size_t i = 0; i < FSeries.size() && i < FWindowPoints->size(); ++i) {
        FSeries[i]->Clear();
        FSeries[i]->Append((*FWindowPoints)[i].X, (*FWindowPoints)[i].Y);
    }
    FWindowPoints.reset();
}

void TSourceFeed::Tick() {
    Request();
    Flush();
    if (FLoading && ++FLoadingTicks == kQuietMs / kTickMs && OnNote) OnNote("loading the view from the database...");
}

}  // namespace plotvane
