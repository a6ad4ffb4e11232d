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

TLegendEntry TSeriesData::LegendEntry() const {
    return {Name, Color, PenStyle, LineWidth, Draw != sdMarkers, Draw != sdLine ? Marker : -1};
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
