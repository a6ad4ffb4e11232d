// A series as one of the chart's plot items: what the chart asks of it besides its drawing (the
// extent a fit takes, its legend entry, the point a readout shows, and how it reads as an element
// of the display list).
#include <algorithm>
#include <cmath>
#include <string_view>

#include "chart/model/legend.h"
#include "chart/model/series_data.h"
#include "platform/sysutils.h"

namespace plotvane {

TSeriesExtent TSeriesData::Extent(bool xPositive, bool yPositive) const {
    TSeriesExtent e;
    const std::span<const double> xs = X(), ys = Y();
    for (std::size_t j = 0; j < xs.size(); ++j) {
        const double x = xs[j], y = ys[j];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;  // a gap
        if ((xPositive && !(x > 0)) || (yPositive && !(y > 0))) continue;
        e.XLow = std::fmin(e.XLow, x);
        e.XHigh = std::fmax(e.XHigh, x);
        e.YLow = std::fmin(e.YLow, y);
        e.YHigh = std::fmax(e.YHigh, y);
    }
    return e;
}

TSeriesExtent TSeriesData::ExtentIn(double xLow, double xHigh, bool yPositive) const {
    TSeriesExtent e;
    const std::span<const double> xs = X(), ys = Y();
    if (!(xLow <= xHigh)) return e;
    const TSeriesIndex& index = UpdatedIndex();
    // Points [a, b) with finite x and no gap among them.
    auto add = [&](std::size_t a, std::size_t b) {
        TSeriesIndex::TBounds yb = index.YBounds(ys, a, b);
        std::size_t first = a, last = b - 1;
        if (!std::isfinite(yb.Min) || !std::isfinite(yb.Max) || (yPositive && !(yb.Min > 0))) {
            // Infinite values, or values a logarithmic axis cannot show: only the others count.
            yb = {};
            first = b;
            for (std::size_t j = a; j < b; ++j) {
                if (!std::isfinite(ys[j]) || (yPositive && !(ys[j] > 0))) continue;
                yb.Add(ys[j]);
                first = std::min(first, j);
                last = j;
            }
            if (yb.Empty()) return;
        }
        e.XLow = std::fmin(e.XLow, xs[first]);
        e.XHigh = std::fmax(e.XHigh, xs[last]);
        e.YLow = std::fmin(e.YLow, yb.Min);
        e.YHigh = std::fmax(e.YHigh, yb.Max);
    };
    std::size_t at = 0;
    for (std::size_t i = 0; i < xs.size();) {
        const std::size_t end = index.RunEnd(i, at);
        if (!std::isnan(xs[i])) {  // else a run of its own
            const auto from = xs.begin() + std::ptrdiff_t(i), to = xs.begin() + std::ptrdiff_t(end);
            const auto first = std::lower_bound(from, to, xLow);
            const std::size_t last = std::size_t(std::upper_bound(first, to, xHigh) - xs.begin());
            for (std::size_t a = std::size_t(first - xs.begin()); a < last;) {
                const std::size_t gap = std::min(index.NextGap(a), last);
                if (a < gap) add(a, gap);
                a = gap + 1;
            }
        }
        i = end;
    }
    return e;
}

TLegendEntry TSeriesData::LegendEntry() const {
    return {Name, Color, PenStyle, LineWidth, Draw != sdMarkers, Draw != sdLine ? Marker : -1};
}

void TSeriesData::BandBounds(std::span<const double> edges, std::span<TSeriesIndex::TBounds> bands) const {
    const std::size_t k = bands.size();
    if (k == 0 || edges.size() != k + 1) return;
    // Edges that are not finite numbers in order (an axis's range beyond a double) mark nothing.
    for (std::size_t b = 0; b < k; ++b)
        if (!(edges[b] < edges[b + 1]) || !std::isfinite(edges[b]) || !std::isfinite(edges[b + 1])) return;
    const std::span<const double> xs = X(), ys = Y();
    const std::size_t n = xs.size();
    const TSeriesIndex& index = UpdatedIndex();
    // Beyond this many runs a walk of (a sample of) the points costs less than a search per band
    // and run.
    constexpr std::size_t kMostRuns = 64, kMostWalked = 1 << 16;
    if (index.RunCount() > kMostRuns) {
        const std::size_t step = std::max<std::size_t>(1, n / kMostWalked);
        for (std::size_t j = 0; j < n; j += step) {
            if (IsSeriesGap(xs[j], ys[j]) || xs[j] < edges[0] || !(xs[j] < edges[k])) continue;
            bands[std::size_t(std::upper_bound(edges.begin(), edges.end(), xs[j]) - edges.begin()) - 1].Add(ys[j]);
        }
        return;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < n;) {
        const std::size_t end = index.RunEnd(i, at);
        const auto first = xs.begin() + std::ptrdiff_t(i), last = xs.begin() + std::ptrdiff_t(end);
        if (std::isnan(xs[i])) {  // a run of its own, drawing nothing
            i = end;
            continue;
        }
        std::size_t from = std::size_t(std::lower_bound(first, last, edges[0]) - xs.begin());
        for (std::size_t b = 0; b <= k; ++b) {
            // A segment across edge b reaches both bands beside it.
            if (from > i && from < end && !std::isnan(ys[from - 1]) && !std::isnan(ys[from])) {
                for (std::size_t side : {b - 1, b})
                    if (side < k) {
                        bands[side].Add(ys[from - 1]);
                        bands[side].Add(ys[from]);
                    }
            }
            if (b == k) break;
            const std::size_t to = std::size_t(std::lower_bound(xs.begin() + std::ptrdiff_t(from), last, edges[b + 1]) - xs.begin());
            // The points of band b, between the gaps among them.
            for (std::size_t j = from; j < to;) {
                const std::size_t gap = std::min(index.NextGap(j), to);
                if (gap > j) bands[b].Add(index.YBounds(ys, j, gap));
                j = gap + 1;
            }
            from = to;
        }
        i = end;
    }
}

std::size_t TSeriesData::Nearest(double x) const {
    const std::span<const double> xs = X();
    const std::size_t n = xs.size();
    std::size_t best = n;
    // Nearer wins; of two as near, the one at or after x.
    auto take = [&](std::size_t j) {
        if (best == n) {
            best = j;
            return;
        }
        const double d = std::fabs(xs[j] - x), b = std::fabs(xs[best] - x);
        if (d < b || (d == b && xs[j] >= x && xs[best] < x)) best = j;
    };
    if (std::isnan(x)) return n;
    // Along a run of x in order the nearest two lie on either side of where x would go.
    const TSeriesIndex& index = UpdatedIndex();
    std::size_t at = 0;
    for (std::size_t i = 0; i < n;) {
        const std::size_t end = index.RunEnd(i, at);
        if (!std::isnan(xs[i])) {  // else a run of its own
            const auto j = std::size_t(std::lower_bound(xs.begin() + std::ptrdiff_t(i), xs.begin() + std::ptrdiff_t(end), x) -
                                       xs.begin());
            if (j < end) take(j);
            if (j > i) take(j - 1);
        }
        i = end;
    }
    return best;
}

const TDataElement& TSeriesData::AsElement() const {
    TDataElement& e = FView;
    e = TDataElement{};
    e.Kind = ekSeries;
    e.Layer = Layer;
    e.Color = e.FillColor = Color;
    e.PenStyle = PenStyle;
    e.LineWidth = LineWidth;
    e.ClassNumber = ClassNumber;
    e.Param1 = int(Slot);
    e.Param2 = Draw;
    e.SubType = std::uint8_t(std::max(Marker, 0));
    e.Hollow = Marker < 0;
    e.SetText(std::string_view(Name).substr(0, Utf8Prefix(Name, kMaxElementText)));
    return e;
}

}  // namespace plotvane
