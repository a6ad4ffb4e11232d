#include "app/viewer_panels.h"

#include <algorithm>
#include <numeric>

#include "platform/streams.h"

namespace plotvane {

namespace {

// The chart's own properties of a stream: the components it owns (its internal scales) it makes
// itself, and a stream naming them again would clash with them.
std::string WithoutNestedObjects(const std::string& stream) {
    std::string out;
    int depth = 0, skipFrom = 0;
    std::size_t from = 0;
    while (from < stream.size()) {
        std::size_t end = stream.find('\n', from);
        if (end == std::string::npos) end = stream.size();
        const std::string line = stream.substr(from, end - from + 1);
        from = end + 1;
        const std::size_t first = line.find_first_not_of(' ');
        const std::string word = first == std::string::npos ? "" : line.substr(first, line.find_first_of(" \r\n", first) - first);
        const bool skipping = skipFrom > 0;
        if (word == "object" || word == "inherited" || word == "inline") {
            ++depth;
            if (depth == 2 && !skipping) skipFrom = depth;
        }
        if (skipFrom == 0) out += line;
        if (word == "end") {
            if (depth == skipFrom) skipFrom = 0;
            --depth;
        }
    }
    return out;
}

}  // namespace

TViewerOptions PanelOptions(const TViewerOptions& options, std::size_t k) {
    TViewerOptions o = options;
    if (options.Panels.empty()) return o;
    o.Panels.clear();
    o.Columns = options.Panels[std::min(k, options.Panels.size() - 1)];
    const bool holdsRight = std::find(o.Columns.begin(), o.Columns.end(), options.Right) != o.Columns.end();
    if (!holdsRight) o.Right.clear();
    // The captions given name the first panel's axes; the others name their columns.
    if (k > 0) o.Figure.HasYLabel = o.Figure.HasYLabel2 = false;
    return o;
}

TViewerOptions LaidOut(const TViewerOptions& options, const TCsvData& data, std::vector<std::string>& missing) {
    if (!options.Layout) return options;
    TViewerOptions o = options;
    for (const TLayoutPanel& panel : options.Layout->Panels) {
        std::vector<std::string> names;
        for (const TLayoutSeries& s : panel.Series) {
            const bool there = std::any_of(data.Series.begin(), data.Series.end(),
                                           [&](const TCsvSeries& c) { return c.Name == s.Name && !c.Text; });
            (there ? names : missing).push_back(s.Name);
        }
        if (!names.empty()) o.Panels.push_back(names);
    }
    return o;
}

void TViewerPanels::SetShares(std::vector<double> shares) {
    if (shares.size() != FShares.size()) return;
    double sum = 0;
    for (double s : shares) {
        if (!(s > 0 && s <= 1)) return;
        sum += s;
    }
    for (double& s : shares) s /= sum;
    FShares = std::move(shares);
    Arrange();
}

TViewerPanels::TViewerPanels(TForm& form, const TViewerPane& first, const std::string& pristine,
                             const TCsvData& data, const TViewerOptions& options)
    : FForm(form), FPristine(WithoutNestedObjects(pristine)), FTop(first.Chart->Top()) {
    FPanes.push_back(first);
    FLink.Add(*first.Chart);
    FShares = {1.0};
    for (std::size_t k = 1; k < options.Panels.size(); ++k) Add(data, PanelOptions(options, k));
}

TViewerPanels::~TViewerPanels() {
    for (const TViewerPane& p : FPanes) FLink.Remove(*p.Chart);
}

const TViewerPane& TViewerPanels::Add(const TCsvData& data, const TViewerOptions& options) {
    TOwned o;
    o.Chart.reset(static_cast<TPlotvane*>(ReadComponent(FPristine)));
    TPlotvane& chart = *o.Chart;
    chart.SetName("");
    chart.SetMouseAffectsLayer(1, true);
    chart.SetMouseAffectsLayer(2, true);
    chart.SetParent(&FForm);
    if (FForm.HandleAllocated()) chart.HandleNeeded();
    o.Layout = std::make_unique<TViewerLayout>(FForm, chart);
    o.Columns = std::make_unique<TShownColumns>(chart, data, options);
    o.Readout = std::make_unique<TViewerReadout>(chart, *o.Columns);
    o.Layout->ShowAxes(*o.Columns);
    o.Layout->SetTopLineShown(false);
    // Only the lowest labels the time axis.
    FPanes.back().Layout->SetTimeLabelsShown(false);
    FPanes.push_back({&chart, o.Layout.get(), o.Columns.get(), o.Readout.get()});
    FOwned.push_back(std::move(o));
    // The new panel takes an equal share; the others keep theirs among themselves.
    const double n = double(FPanes.size());
    for (double& share : FShares) share *= (n - 1) / n;
    FShares.push_back(1 / n);
    FLink.Add(chart);
    return FPanes.back();
}

void TViewerPanels::Remove(std::size_t k) {
    if (k == 0 || k >= FPanes.size()) return;
    FLink.Remove(*FPanes[k].Chart);
    const double share = FShares[k];
    FShares.erase(FShares.begin() + std::ptrdiff_t(k));
    for (double& s : FShares) s /= 1 - share;
    FPanes.erase(FPanes.begin() + std::ptrdiff_t(k));
    FOwned.erase(FOwned.begin() + std::ptrdiff_t(k - 1));
    FPanes.back().Layout->SetTimeLabelsShown(true);
    Arrange();
}

// Equal shares make chart areas of equal height: the rows a panel takes beyond the others'
// margins (the top line above the first, the time labels below the lowest) come first, and the
// shares divide the rest.
namespace {
int Margins(const TViewerPane& p) { return p.Chart->MarginTop() + p.Chart->MarginBottom(); }
}  // namespace

int TViewerPanels::Frame(std::size_t k) const { return Margins(FPanes[k]) - LeastMargins(); }

int TViewerPanels::LeastMargins() const {
    int least = Margins(FPanes.front());
    for (const TViewerPane& p : FPanes) least = std::min(least, Margins(p));
    return least;
}

int TViewerPanels::SharedRows() const {
    const int n = int(FPanes.size());
    int rows = FForm.Height() - FPanes.back().Layout->GapBottom() - FTop - (n - 1) * kBorder;
    for (std::size_t k = 0; k < FPanes.size(); ++k) rows -= Frame(k);
    return std::max(n, rows);
}

void TViewerPanels::Arrange() {
    const int shared = SharedRows();
    int top = FTop;
    double before = 0;
    for (std::size_t k = 0; k < FPanes.size(); ++k) {
        const int from = int(shared * before + 0.5);
        before += FShares[k];
        const int to = k + 1 == FPanes.size() ? shared : int(shared * before + 0.5);
        const int height = std::max(1, to - from + Frame(k));
        FPanes[k].Layout->Place(top, height);
        top += height + kBorder;
    }
    AlignMargins();
    // A low panel asks its value axes for fewer ticks: at the usual three, the step fitted to the
    // span labels too densely for its rows, and every fifth label alone is left (0 and 10000 of a
    // span to 14000, where 0, 5000, 10000 read better).
    for (const TViewerPane& p : FPanes) {
        const int minTicks = p.Chart->ChartArea().Height() < kLowPanelRows ? 2 : TAxisSettings{}.MinTicks;
        for (int L : p.Columns->Layers())
            if (p.Chart->YAxisProps(L).MinTicks() != minTicks) p.Chart->YAxisProps(L).SetMinTicks(minTicks);
    }
}

void TViewerPanels::AlignMargins() {
    int left = 0, right = 0;
    for (const TViewerPane& p : FPanes) {
        left = std::max(left, p.Chart->MarginLeft());
        right = std::max(right, p.Chart->MarginRight());
    }
    for (const TViewerPane& p : FPanes) p.Layout->SetSideMargins(left, right);
}

int TViewerPanels::BorderAt(int y) const {
    for (std::size_t k = 0; k + 1 < FPanes.size(); ++k) {
        const TCustomPlotvane& c = *FPanes[k].Chart;
        const int from = c.Top() + c.Height();
        if (y >= from - 1 && y < from + kBorder + 1) return int(k);
    }
    return -1;
}

void TViewerPanels::FormMouseDown(int, int y) {
    FDragged = BorderAt(y);
    FDragFrom = y;
    FDragShares = FShares;
}

void TViewerPanels::FormMouseMove(int y) {
    if (FDragged < 0) return;
    const std::size_t k = std::size_t(FDragged);
    const int total = SharedRows();
    // The rows the border moves go from one neighbour to the other, each keeping its least chart
    // area.
    const double pair = FDragShares[k] + FDragShares[k + 1];
    const double least = std::min(pair / 2, double(kMinPanelHeight + LeastMargins()) / total);
    const double upper = std::clamp(FDragShares[k] + double(y - FDragFrom) / total, least, pair - least);
    FShares[k] = upper;
    FShares[k + 1] = pair - upper;
    Arrange();
}

void TViewerPanels::FormMouseUp() { FDragged = -1; }

}  // namespace plotvane
