// Fitting a layer's ranges to the elements it draws.
#include <cmath>

#include "chart/plotvane.h"
#include "chart/model/series_data.h"

namespace plotvane {

namespace {

// Share of the data's span added on each side of a fitted vertical range: enough to keep a line
// off the frame, little enough to waste no height (the ticks fall where they may inside it).
constexpr long double kMargin = 0.03L;

struct TExtent {
    double Low = INFINITY, High = -INFINITY;
    void Add(double v) {
        Low = std::fmin(Low, v);
        High = std::fmax(High, v);
    }
    bool Empty() const { return !(Low <= High); }
};

// A span of zero width cannot be shown: widen it about its value.
void Widen(long double& lo, long double& hi, bool logarithmic, bool dateTime) {
    if (lo != hi) return;
    if (logarithmic) {
        lo /= 2;
        hi *= 2;
    } else {
        const long double half = dateTime ? 1.0L / 24 : lo != 0 ? std::fabs(lo) * 0.05L : 1;
        lo -= half;
        hi += half;
    }
}

}  // namespace

bool TCustomPlotvane::LayerExtent(int layer, bool xPositive, bool yPositive, double& xLow, double& yLow,
                                  double& xHigh, double& yHigh) const {
    if (!IsLayer(layer) || !LayerDrawFlag(layer)) return false;
    TExtent ex, ey;
    auto point = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;  // a gap
        if ((xPositive && !(x > 0)) || (yPositive && !(y > 0))) return;
        ex.Add(x);
        ey.Add(y);
    };
    const TDisplayList& list = FData.Elements();
    const std::size_t n = list.size();
    // A line starts where the last move put the pen: that point counts once a line follows it.
    double moveX = NAN, moveY = NAN;
    for (std::size_t i = 0; i < n; ++i) {
        const TDataElement& e = list[i];
        if (e.Layer != layer || !ClassDrawFlag(e.ClassNumber)) continue;
        switch (e.Kind) {
        case ekMoveTo: moveX = e.X; moveY = e.Y; break;
        case ekLineTo:
            point(moveX, moveY);
            point(e.X, e.Y);
            moveX = e.X;
            moveY = e.Y;
            break;
        case ekMarker: case ekText: case ekTextOffset: case ekRectCentred: point(e.X, e.Y); break;
        case ekLine: case ekRectangle: case ekFramedRect: case ekBar3D: case ekArrow:
            point(e.X, e.Y);
            point(e.X2, e.Y2);
            break;
        case ekEllipse:
            point(e.X - std::fabs(e.X2), e.Y - std::fabs(e.Y2));
            point(e.X + std::fabs(e.X2), e.Y + std::fabs(e.Y2));
            break;
        default: break;  // relative moves and lines are pixel offsets, other codes draw nothing
        }
    }
    // A series counts as a whole: where it stands among the elements does not matter.
    for (const auto& s : FData.SeriesTable()) {
        if (s->Layer != layer || !s->Visible || !ClassDrawFlag(s->ClassNumber)) continue;
        const TSeriesExtent e = s->Extent(xPositive, yPositive);
        if (e.Empty()) continue;
        point(e.XLow, e.YLow);
        point(e.XHigh, e.YHigh);
    }
    if (ex.Empty() || ey.Empty()) return false;
    xLow = ex.Low;
    xHigh = ex.High;
    yLow = ey.Low;
    yHigh = ey.High;
    return true;
}

void TCustomPlotvane::FitMargin(long double& lo, long double& hi, const TScaleProps& axis) {
    const bool dates = axis.LabelType() == ftDateTime || axis.LabelType() == ftTime;
    Widen(lo, hi, axis.Logarithmic(), dates);
    if (axis.Logarithmic()) {
        const long double k = std::pow(hi / lo, kMargin);
        lo /= k;
        hi *= k;
        return;
    }
    const long double m = (hi - lo) * kMargin;
    lo -= m;
    hi += m;
}

bool TCustomPlotvane::DataExtent(int layer, double& xLow, double& yLow, double& xHigh, double& yHigh) const {
    return LayerExtent(layer, false, false, xLow, yLow, xHigh, yHigh);
}

bool TCustomPlotvane::FittedRanges(int layer, double& xLow, double& yLow, double& xHigh, double& yHigh) const {
    if (!IsLayer(layer)) return false;
    const TScaleProps& xa = *FXProps[std::size_t(layer)];
    double x0, y0, x1, y1;
    // A logarithmic axis can only show the positive values.
    if (!LayerExtent(layer, xa.Logarithmic(), FYProps[std::size_t(layer)]->Logarithmic(), x0, y0, x1, y1)) return false;
    long double xl = x0, xh = x1;
    const bool xDates = xa.LabelType() == ftDateTime || xa.LabelType() == ftTime;
    Widen(xl, xh, xa.Logarithmic(), xDates);
    xLow = double(xl);
    xHigh = double(xh);
    return FittedYRange(layer, y0, y1, yLow, yHigh) && std::isfinite(xLow) && std::isfinite(xHigh);
}

bool TCustomPlotvane::FittedYRange(int layer, double low, double high, double& fittedLow, double& fittedHigh) const {
    if (!IsLayer(layer)) return false;
    const TScaleProps& ya = *FYProps[std::size_t(layer)];
    long double yl = low, yh = high;
    FitMargin(yl, yh, ya);
    fittedLow = double(yl);
    fittedHigh = double(yh);
    return std::isfinite(fittedLow) && std::isfinite(fittedHigh);
}

void TCustomPlotvane::FitLayerToData(int layer) {
    double xl, yl, xh, yh;
    if (!FittedRanges(layer, xl, yl, xh, yh)) return;
    RecordShownView();
    TUserXMove userMove(*this);
    SetLayerRanges(layer, true, xl, yl, xh, yh, false);
}

}  // namespace plotvane
