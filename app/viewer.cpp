#include "app/viewer.h"

#include <cmath>
#include <filesystem>

#include "platform/sysutils.h"

namespace plotvane {

namespace {

constexpr int kHelpRow = 16;
constexpr int kDotMarker = 26;                // a filled circle five pixels across
constexpr double kLoneTimeMargin = 1.0 / 24;  // an hour each side of a single time
constexpr int kViewerTimeTicks = 4;

// Axis captions stay short enough not to run into each other.
std::string Shortened(std::string s) {
    constexpr std::size_t kLongest = 40;
    if (s.size() > kLongest) s = s.substr(0, Utf8Prefix(s, kLongest - 3)) + "...";
    return s;
}

// A value between gaps (or alone) has no line to show it: it is drawn as a dot.
void AddLonePoints(TCustomPlotvane& chart, int layer, const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<double> lx, ly;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const bool before = i > 0 && !std::isnan(y[i - 1]), after = i + 1 < y.size() && !std::isnan(y[i + 1]);
        if (std::isnan(y[i]) || before || after) continue;
        lx.push_back(x[i]);
        ly.push_back(y[i]);
    }
    if (!lx.empty()) chart.AddMarkers(layer, lx, ly, kDotMarker);
}

}  // namespace

void ShowSeries(TCustomPlotvane& chart, const TCsvData& data) {
    TPaintBatch batch(chart);
    // One allocation for all the lines: a move and the line segments per point of each series.
    chart.ReserveElements(data.Times.size() * data.Series.size());
    const TColor savedColor = chart.DataColor();
    std::string names[3];
    for (std::size_t k = 0; k < data.Series.size(); ++k) {
        const int layer = SeriesLayer(k);
        chart.SetDataColor(kSeriesColors[k % std::size(kSeriesColors)]);
        chart.AddPolyline(layer, data.Times, data.Series[k].Values);
        std::string& n = names[layer];
        n += (n.empty() ? "" : ", ") + data.Series[k].Name;
    }
    // The dots after all lines, so that no line covers one.
    for (std::size_t k = 0; k < data.Series.size(); ++k) {
        chart.SetDataColor(kSeriesColors[k % std::size(kSeriesColors)]);
        AddLonePoints(chart, SeriesLayer(k), data.Times, data.Series[k].Values);
    }
    chart.SetDataColor(savedColor);
    chart.YAxisProps(1).SetCaption(Shortened(names[1]));
    chart.YAxisProps(2).SetCaption(Shortened(names[2]));
    if (data.Series.size() < 2) chart.YAxisProps(2).SetVisible(false);  // an axis without data would only confuse
    FitToData(chart, SeriesLayers(data));
}

std::vector<int> SeriesLayers(const TCsvData& data) {
    std::vector<int> layers;
    for (std::size_t k = 0; k < data.Series.size() && k < 2; ++k) layers.push_back(SeriesLayer(k));
    return layers;
}

void FitToData(TCustomPlotvane& chart, const std::vector<int>& layers) {
    struct TFit { int Layer; double XLow = 0, YLow = 0, XHigh = 0, YHigh = 0; };
    std::vector<TFit> fits;
    double xLow = INFINITY, xHigh = -INFINITY;
    for (int L : layers) {
        TFit f{L};
        double x0, y0, x1, y1;
        if (!chart.FittedRanges(L, f.XLow, f.YLow, f.XHigh, f.YHigh) || !chart.DataExtent(L, x0, y0, x1, y1)) continue;
        // The times themselves: a layer's own fit widens its x axis by that axis's rules, and the
        // second layer's is a number axis, which would widen one time by a share of its day number.
        xLow = std::fmin(xLow, x0);
        xHigh = std::fmax(xHigh, x1);
        fits.push_back(f);
    }
    if (fits.empty()) return;
    if (xLow == xHigh) {  // one instant
        xLow -= kLoneTimeMargin;
        xHigh += kLoneTimeMargin;
    }
    if (!(xLow < xHigh)) return;
    TPaintBatch batch(chart);
    for (const TFit& f : fits) chart.SetLayerRanges(f.Layer, false, xLow, f.YLow, xHigh, f.YHigh, false);
    chart.PushRangeHistory();
}

bool ViewerKey(TCustomPlotvane& chart, const std::vector<int>& layers, int key, TShiftState shift) {
    const bool alt = shift.Contains(ssAlt);
    if (key == VK_BACK || (alt && key == VK_LEFT)) chart.HistoryBack();
    else if (alt && key == VK_RIGHT) chart.HistoryForward();
    else if (key == VK_HOME) FitToData(chart, layers);
    else return false;
    return true;
}

void MakeViewer(TForm& form, TCustomPlotvane& chart, const std::string& fileName, const std::vector<int>& layers) {
    form.SetCaption(std::filesystem::path(fileName).filename().string() + " - " + form.Caption());
    // The help line gets a row of its own above the axis captions.
    TPaintBatch batch(chart);
    chart.SetMarginTop(chart.MarginTop() + kHelpRow);
    chart.SetCaptionPosY(chart.CaptionPosY() - kHelpRow);
    chart.SetCaption(kViewerHelp);
    chart.SetWheelZoom(true);
    // Fewer, wider-spaced time ticks than the plain diagram's: a file may span days, and a day's
    // label ("10-Dec-2025") is wider than the spacing six ticks would leave.
    for (int L : layers) chart.XAxisProps(L).SetMinTicks(kViewerTimeTicks);
    // Keys reach the chart when it has the focus, the form otherwise.
    auto keys = [&chart, layers](TObject*, int& key, TShiftState shift) {
        if (ViewerKey(chart, layers, key, shift)) key = 0;
    };
    form.OnKeyDown = keys;
    chart.OnKeyDown = keys;
    // The modifier held at the press chooses what the drag does.
    const TMouseActMode plain = chart.MouseAction();
    chart.OnMouseDown = [&chart, plain](TObject*, TMouseButton, TShiftState shift, int, int) {
        chart.SetMouseAction(shift.Contains(ssCtrl) ? maZoomWindPos : plain);
    };
}

}  // namespace plotvane
