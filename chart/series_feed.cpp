#include "chart/series_feed.h"

#include <algorithm>
#include <utility>

#include "chart/model/reserve.h"
#include "chart/model/series_data.h"

namespace plotvane {

namespace {

// Points of room a buffer keeps whatever it held.
constexpr std::size_t kKeptPoints = 1 << 16;

}  // namespace

TSeriesFeed::TSeriesFeed(TSeries& series) {
    series.Editable();  // a read-only view raises
    FSeries = series.FSelf;
}

void TSeriesFeed::Push(double x, double y) { Push(std::span(&x, 1), std::span(&y, 1)); }

void TSeriesFeed::Push(std::span<const double> x, std::span<const double> y) {
    CheckSpans(x, y);
    if (x.empty()) return;
    const std::lock_guard lock(FLock);
    std::vector<double>& px = FPushed.X;
    std::vector<double>& py = FPushed.Y;
    // Room in both first: a failure pushes nothing.
    ReserveRoom(x.size(), px.size(), std::min(px.capacity(), py.capacity()), 2 * sizeof(double),
                std::min(px.max_size(), py.max_size()), "points", [&](std::size_t capacity) {
                    px.reserve(capacity);
                    py.reserve(capacity);
                });
    px.insert(px.end(), x.begin(), x.end());
    py.insert(py.end(), y.begin(), y.end());
}

std::size_t TSeriesFeed::Pending() const {
    const std::lock_guard lock(FLock);
    return FPushed.X.size();
}

TSeries* TSeriesFeed::Series() const {
    TSeries* s = FSeries.lock().get();
    return s && s->Attached() ? s : nullptr;
}

bool TSeriesFeed::Attached() const { return Series() != nullptr; }

void TSeriesFeed::Flush() {
    // The points are taken out under the lock and appended outside it. A paint that flushes
    // again takes the points pushed since, never these.
    TPoints batch = std::move(FSpare);
    {
        const std::lock_guard lock(FLock);
        std::swap(batch, FPushed);
    }
    if (TSeries* s = batch.X.empty() ? nullptr : Series()) s->Append(batch.X, batch.Y);
    // A burst's buffer is not kept for good.
    if (batch.X.capacity() > 4 * batch.X.size() + kKeptPoints) return;
    batch.X.clear();
    batch.Y.clear();
    FSpare = std::move(batch);
}

}  // namespace plotvane
