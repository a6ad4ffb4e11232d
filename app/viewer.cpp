#include "app/viewer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dates.h"
#include "platform/sysutils.h"
#include "platform/timer.h"
#include "platform/window_system.h"

namespace plotvane {

namespace {

constexpr int kHelpRow = 16;
constexpr int kDotMarker = 26;                // a filled circle five pixels across
constexpr int kDotClass = 200;                // the dots' elements, apart from the series' own
constexpr double kLoneTimeMargin = 1.0 / 24;  // an hour each side of a single time
constexpr int kViewerTimeTicks = 4;
constexpr int kCaptionClearance = 8;          // between the right axis's caption and its top label
constexpr int kPollMs = 50;                   // a followed input's tick while rows come
constexpr int kIdlePollMs = 1000;             // and while none do, where a notifier wakes the viewer
constexpr int kMarginSlack = 6;               // beyond the widest label of a side axis
constexpr TColor kGridColor = 0x00E4E4E4;     // light enough not to hide a line
constexpr TColor kReadoutLineColor = 0x00909090;
constexpr int kRing = 4;  // the radius of the rings on the samples read
// Beyond this many series the legend stands outside the chart area.
constexpr std::size_t kLegendInsideMost = 6;
// A column goes to the other axis when its magnitude is this many decades from the first's.
constexpr double kOtherAxisDecades = 1.0;
// Points per series looked at to find the corner for the legend.
constexpr std::size_t kLegendSamples = 4000;
constexpr int kLegendClearance = 10;

// The longest start of s, with "..." after it, that is at most `width` pixels wide in c's font;
// s itself where it fits.
std::string FittedText(TCanvas& c, const std::string& s, int width) {
    if (c.TextWidth(s) <= width) return s;
    std::size_t lo = 0, hi = s.size();  // the answer's bytes lie in [lo, hi)
    while (hi - lo > 1) {
        std::size_t mid = Utf8Prefix(s, lo + (hi - lo) / 2);
        if (mid <= lo) {
            // The middle falls inside the character after lo: that character's end.
            for (mid = lo + 1; mid < hi && (static_cast<unsigned char>(s[mid]) & 0xC0) == 0x80;) ++mid;
            if (mid >= hi) break;
        }
        if (c.TextWidth(s.substr(0, mid) + "...") <= width) lo = mid;
        else hi = mid;
    }
    return lo == 0 ? "" : s.substr(0, lo) + "...";
}

// log10 of the largest magnitude of a column's values; NaN when it has none.
double Magnitude(const std::vector<double>& values) {
    double m = 0;
    for (double v : values)
        if (std::isfinite(v)) m = std::max(m, std::fabs(v));
    return m > 0 ? std::log10(m) : std::nan("");
}

// An axis becomes logarithmic only over a positive range: it gets one until the fit.
void SetLogarithmic(TScalePropsVert& axis, bool log) {
    if (log) {
        axis.SetRangeLow(1);
        axis.SetRangeHigh(10);
    }
    axis.SetLogarithmic(log);
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        out.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

std::string FormatValue(double v) {
    if (std::isnan(v)) return "no value";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

const char* const kViewerOptionsUsage =
    "       --time FORMAT   the time column's format: iso, basic, year, quarter, epoch, epoch-ms, days,\n"
    "                       number, year+quarter, year+month, or a pattern such as %d/%m/%Y %H:%M\n"
    "       --columns A,B   the columns shown, in this order\n"
    "       --right NAME    the column on the right axis\n"
    "       --log left|right  a logarithmic axis (values <= 0 are left out)\n";
const char* const kViewerFollowUsage =
    "       --follow        rows added to the file are shown as they come (FILE - : standard input)\n";

std::vector<std::string> TakeViewerOptions(const std::vector<std::string>& args, TViewerOptions& options) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--follow") {
            options.Follow = true;
            continue;
        }
        if (a != "--time" && a != "--columns" && a != "--right" && a != "--log") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) throw EViewerUsage(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--time") {
            options.Time = v;
        } else if (a == "--columns") {
            options.Columns = Split(v);
            for (const std::string& c : options.Columns)
                if (c.empty()) throw EViewerUsage("--columns " + v + ": an empty column name");
        } else if (a == "--right") {
            options.Right = v;
        } else if (v == "left") {
            options.LogLeft = true;
        } else if (v == "right") {
            options.LogRight = true;
        } else {
            throw EViewerUsage("--log " + v + ": the axis is left or right");
        }
    }
    return rest;
}

std::vector<TViewerColumn> ChooseColumns(const TCsvData& data, const TViewerOptions& options) {
    auto find = [&](const std::string& name) {
        for (std::size_t k = 0; k < data.Series.size(); ++k)
            if (data.Series[k].Name == name) return k;
        std::string names;
        for (const TCsvSeries& s : data.Series) names += (names.empty() ? "" : ", ") + s.Name;
        throw EViewerUsage("no column \"" + name + "\" in the file; its columns: " + names);
    };
    std::vector<TViewerColumn> shown;
    if (options.Columns.empty()) {
        for (std::size_t k = 0; k < data.Series.size(); ++k) shown.push_back({k});
    } else {
        for (const std::string& name : options.Columns) shown.push_back({find(name)});
    }
    if (!options.Right.empty()) {
        const std::size_t right = find(options.Right);
        auto it = std::find_if(shown.begin(), shown.end(), [&](const TViewerColumn& c) { return c.Column == right; });
        if (it == shown.end()) shown.push_back({right, true});
        else it->Right = true;
        return shown;
    }
    // Columns of magnitudes far apart squash each other on one axis: those far from the first
    // column's go right, where they share the axis with whichever of them comes first.
    if (shown.size() < 2) return shown;
    const double left = Magnitude(data.Series[shown[0].Column].Values);
    double right = std::nan("");
    for (TViewerColumn& c : shown) {
        const double m = Magnitude(data.Series[c.Column].Values);
        if (std::isnan(m) || std::isnan(left) || std::fabs(m - left) <= kOtherAxisDecades) continue;
        if (std::isnan(right)) right = m;
        c.Right = std::fabs(m - right) < std::fabs(m - left);
    }
    return shown;
}

TViewer::TViewer(TForm& form, TCustomPlotvane& chart, const TCsvData& data, const std::string& fileName,
                 const TViewerOptions& options)
    : FForm(form), FChart(chart), FFileName(fileName), FDateTimes(data.DateTimes) {
    TPaintBatch batch(chart);
    FLeftMargin = chart.MarginLeft();
    form.SetCaption(std::filesystem::path(fileName).filename().string());
    // The top line gets a row of its own above the axis captions.
    chart.SetMarginTop(chart.MarginTop() + kHelpRow);
    chart.SetCaptionPosY(chart.CaptionPosY() - kHelpRow);
    chart.SetWheelZoom(true);
    chart.SetChartColor(clWhite);
    chart.SetGridStyle(gsLines);
    chart.SetGridDx(0);
    chart.SetGridDy(0);
    chart.SetGridColor(kGridColor);
    ShowColumns(data, ChooseColumns(data, options), options);
    FRead = data.TimeNote;
    if (!FRead.empty()) FNotes.insert(FNotes.begin(), FRead);
    UpdateTopLine();

    // Keys reach the chart when it has the focus, the form otherwise.
    auto keys = [this](TObject*, int& key, TShiftState shift) {
        if (Key(key, shift)) key = 0;
    };
    form.OnKeyDown = keys;
    chart.OnKeyDown = keys;
    auto chars = [this](TObject*, char& c) {
        if (c == '?') {
            Key(VK_F1, {});
            c = 0;
        }
    };
    form.OnKeyPress = chars;
    chart.OnKeyPress = chars;
    // The modifier held at the press chooses what the drag does.
    const TMouseActMode plain = chart.MouseAction();
    chart.OnMouseDown = [this, plain](TObject*, TMouseButton, TShiftState shift, int, int) {
        FChart.SetMouseAction(shift.Contains(ssCtrl) ? maZoomWindPos : plain);
        HideReadout();
    };
    chart.OnMouseMove = [this](TObject*, TShiftState shift, int x, int y) { Hover(FChart.InChartArea(x, y), shift, x, y); };
    chart.OnMouseLeave = [this](TObject*) { HideReadout(); };
    chart.OnDataRendered = [this](TObject*, TCanvas* c, int top, int left) { DrawOverlays(*c, top, left); };
    chart.OnZoomPan = [this](TObject*) { FitMargins(false); };
    // The chart keeps its distance to the form's right and bottom edges as the form is resized.
    FGapRight = form.Width() - (chart.Left() + chart.Width());
    FGapBottom = form.Height() - (chart.Top() + chart.Height());
    form.SetBorderStyle(bsSizeable);
    form.OnResize = [this](TObject*) { FollowForm(); };
    Fit();
}

TViewer::~TViewer() {
    FForm.OnKeyDown = nullptr;
    FForm.OnKeyPress = nullptr;
    FForm.OnResize = nullptr;
    FChart.OnKeyDown = nullptr;
    FChart.OnKeyPress = nullptr;
    FChart.OnMouseDown = nullptr;
    FChart.OnMouseMove = nullptr;
    FChart.OnMouseLeave = nullptr;
    FChart.OnDataRendered = nullptr;
    FChart.OnZoomPan = nullptr;
}

void TViewer::ShowColumns(const TCsvData& data, const std::vector<TViewerColumn>& columns, const TViewerOptions& options) {
    std::string captions[2];
    std::size_t leftOut[2] = {0, 0};
    const bool anyRight = std::any_of(columns.begin(), columns.end(), [](const TViewerColumn& c) { return c.Right; });
    FRightLayer = anyRight ? 2 : 0;
    FLogLeft = options.LogLeft;
    FLogRight = options.LogRight;
    FColumns = columns;
    for (const TViewerColumn& c : columns) {
        const TCsvSeries& column = data.Series[c.Column];
        FSeries.push_back(&FChart.AddSeries(c.Right ? 2 : 1, column.Name));
        std::string& caption = captions[c.Right ? 1 : 0];
        caption += (caption.empty() ? "" : ", ") + column.Name;
    }
    AppendRows(data, leftOut);
    UpdateDots(true);
    FLayers = {1};
    if (FRightLayer) FLayers.push_back(FRightLayer);
    // Times that are not dates are numbers on the time axis.
    FChart.XAxisProps(1).SetLabelType(FDateTimes ? ftDateTime : ftNum);
    FCaptions[0] = captions[0];
    FCaptions[1] = captions[1];
    FChart.YAxisProps(1).SetCaption(captions[0]);
    SetLogarithmic(FChart.YAxisProps(1), options.LogLeft);
    TScalePropsVert& right = FChart.YAxisProps(2);
    right.SetVisible(FRightLayer != 0);  // an axis without data would only confuse
    if (FRightLayer) {
        right.SetCaption(captions[1]);
        SetLogarithmic(right, options.LogRight);
        right.SetScaleLocation(slRight);
        right.SetScalePos(0);
        // The caption in the left one's row, mirrored: ending at the chart area's right edge, clear
        // of the axis's labels and of the control's edge.
        const TScalePropsVert& left = FChart.YAxisProps(1);
        right.SetCaptionAnchor(left.CaptionAnchor());
        right.SetCaptionPosY(left.CaptionPosY());
        right.SetCaptionAlignment(taRightJustify);
        right.SetCaptionPosX(-kCaptionClearance);
    }
    // Grid lines at the labelled ticks only: between them they would crowd the data. Numbers
    // with the decimals their step needs.
    for (int L : {1, 2}) {
        FChart.YAxisProps(L).SetShortTicks(false);
        FChart.YAxisProps(L).SetDecPlaces(kDecPlacesFromStep);
    }
    FChart.XAxisProps(1).SetDecPlaces(kDecPlacesFromStep);
    for (int side = 0; side < 2; ++side)
        if (leftOut[side])
            FNotes.push_back(std::to_string(leftOut[side]) + (leftOut[side] == 1 ? " value" : " values") +
                             " <= 0 left out of the logarithmic " + (side ? "right" : "left") + " axis");
    for (int L : FLayers) FChart.XAxisProps(L).SetMinTicks(kViewerTimeTicks);
    FChart.Legend().SetVisible(!FSeries.empty());
    if (FSeries.size() > kLegendInsideMost) FChart.Legend().SetPosition(lpOutsideRight);
}

void TViewer::AppendRows(const TCsvData& rows, std::size_t leftOut[2]) {
    // Every series has the same times: the first tells whether the rows came in order.
    if (!rows.Times.empty() && !FSeries.empty() && FSeries[0]->Count() > 0 &&
        rows.Times.front() < FSeries[0]->X(FSeries[0]->Count() - 1))
        FInOrder = false;
    std::vector<double> values;
    for (std::size_t k = 0; k < FSeries.size(); ++k) {
        const TViewerColumn& c = FColumns[k];
        if (c.Column >= rows.Series.size()) continue;
        values = rows.Series[c.Column].Values;
        if (c.Right ? FLogRight : FLogLeft)
            for (double& v : values)
                if (v <= 0) {
                    v = std::nan("");
                    ++leftOut[c.Right ? 1 : 0];
                }
        FSeries[k]->Append(rows.Times, values);
    }
}

// A value between gaps (or alone) has no line to show it: it is drawn as a dot, after all lines so
// that no line covers one. Rows that come later get theirs; all are drawn again only when a lone
// last value gains a neighbour, or the series started again.
void TViewer::UpdateDots(bool all) {
    auto lone = [](std::span<const double> y, std::size_t i) {
        return !std::isnan(y[i]) && !(i > 0 && !std::isnan(y[i - 1])) && !(i + 1 < y.size() && !std::isnan(y[i + 1]));
    };
    if (!all)
        for (std::size_t k = 0; k < FSeries.size() && !all; ++k) {
            const std::span<const double> y = FSeries[k]->YValues();
            const std::size_t from = FDotted[k];
            all = from > y.size() || (from > 0 && from < y.size() && !std::isnan(y[from]) && lone(y.first(from), from - 1));
        }
    if (all) {
        FChart.RemoveClass(kDotClass);
        FDotted.assign(FSeries.size(), 0);
    }
    const TColor savedColor = FChart.DataColor();
    const std::uint8_t savedClass = FChart.ClassDefault();
    FChart.SetClassDefault(kDotClass);
    std::vector<double> lx, ly;
    for (std::size_t k = 0; k < FSeries.size(); ++k) {
        const TSeries& s = *FSeries[k];
        const std::span<const double> x = s.XValues(), y = s.YValues();
        lx.clear();
        ly.clear();
        for (std::size_t i = FDotted[k]; i < y.size(); ++i)
            if (lone(y, i)) {
                lx.push_back(x[i]);
                ly.push_back(y[i]);
            }
        FDotted[k] = y.size();
        if (lx.empty()) continue;
        FChart.SetDataColor(s.Color());
        FChart.AddMarkers(s.Layer(), lx, ly, kDotMarker);
    }
    FChart.SetDataColor(savedColor);
    FChart.SetClassDefault(savedClass);
}

void TViewer::Follow(std::unique_ptr<TLiveInput> input) {
    FInput = std::move(input);
    // Rows show at once where the input can wake the loop (a pipe, a file's change notifier),
    // else within a tick of their line's end; a file costs a stat and a read a tick. The tick
    // stays as the net under the notifier (file systems that send no changes, a read that left
    // more to read), slower while nothing comes.
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetInterval(kPollMs);
    FTimer->OnTimer = [this](TObject*) { InputTick(); };
    WatchInput();
    // A strip chart: new rows scroll the view until the user pans or zooms away; End returns.
    FChart.SetFollowNewest(true);
}

void TViewer::WatchInput() {
    const int fd = FInput ? FInput->WakeDescriptor() : -1;
    if (FWatch && FWatch->Descriptor() == fd) return;
    FWatch.reset();  // an input at its end would keep waking the loop
    if (fd >= 0) FWatch = std::make_unique<TDescriptorWatch>(fd, [this] { InputTick(); });
}

void TViewer::InputTick() {
    const bool came = PollInput();
    WatchInput();
    // An input at its end has nothing more to give: no more ticks.
    if (FTimer && FInput && FInput->Ended()) FTimer->SetEnabled(false);
    else if (FTimer) FTimer->SetInterval(came || !FWatch ? kPollMs : kIdlePollMs);
}

bool TViewer::PollInput() {
    if (!FInput) return false;
    bool restarted = false;
    TCsvData rows;
    try {
        rows = FInput->Poll(restarted);
    } catch (const ECsvError& e) {
        SetMessage(e.what());
        return false;
    }
    const bool came = restarted || !rows.Times.empty();
    if (!came) {
        // Nothing to show: no paint.
        if (FInput->Problem() != FInputProblem) SetMessage(FInputProblem = FInput->Problem());
        return false;
    }
    TPaintBatch batch(FChart);
    if (restarted) {
        for (TSeries* s : FSeries) s->Clear();
        FInOrder = true;
        SetMessage(FInput->Name() + " was truncated or replaced: read again from its start");
    }
    std::size_t leftOut[2] = {0, 0};
    AppendRows(rows, leftOut);
    UpdateDots(restarted);
    if (FInput->Problem() != FInputProblem) SetMessage(FInputProblem = FInput->Problem());
    return true;
}

void TViewer::Fit() {
    struct TFit { int Layer; double XLow = 0, YLow = 0, XHigh = 0, YHigh = 0; };
    std::vector<TFit> fits;
    double xLow = INFINITY, xHigh = -INFINITY;
    for (int L : FLayers) {
        TFit f{L};
        double x0, y0, x1, y1;
        if (!FChart.FittedRanges(L, f.XLow, f.YLow, f.XHigh, f.YHigh) || !FChart.DataExtent(L, x0, y0, x1, y1)) continue;
        // The times themselves: a layer's own fit widens its x axis by that axis's rules, and the
        // second layer's is a number axis, which would widen one time by a share of its day number.
        xLow = std::fmin(xLow, x0);
        xHigh = std::fmax(xHigh, x1);
        fits.push_back(f);
    }
    if (fits.empty()) return;
    if (xLow == xHigh) {  // one instant
        const double margin = FDateTimes ? kLoneTimeMargin : std::max(1.0, std::fabs(xLow) * 1e-3);
        xLow -= margin;
        xHigh += margin;
    }
    if (!(xLow < xHigh)) return;
    TPaintBatch batch(FChart);
    for (const TFit& f : fits) FChart.SetLayerRanges(f.Layer, false, xLow, f.YLow, xHigh, f.YHigh, false);
    FChart.PushRangeHistory();
    FitMargins(true);
    PlaceLegend();  // on the new ranges: setting them brought the transforms up to date
}

// The side margins hold the vertical axes' labels whole (and, beyond the right one, a legend
// outside): exactly after a fit; after a zoom or pan they only grow, so that the chart area does
// not jump with every label that gets a digit more or less.
void TViewer::FitMargins(bool exact) {
    auto need = [&](int layer) { return kVertLabelOffset + FChart.YAxisLabelWidth(layer) + kMarginSlack; };
    const int left = std::max(FLeftMargin, need(1));
    TLegend& legend = FChart.Legend();
    const bool outside = legend.Visible() && legend.Position() == lpOutsideRight;
    int gap = FRightLayer ? need(FRightLayer) : kMarginSlack;
    if (!exact) gap = std::max(gap, outside ? legend.OutsideGap() : FChart.MarginRight());
    int right = gap;
    if (outside) {
        TBitmap scratch(1, 1);
        legend.SetOutsideGap(gap);
        right = gap + legend.Extent(scratch.Canvas()).cx + TLegend::kInset;
    }
    if (!exact) right = std::max(right, FChart.MarginRight());
    const bool moved = left != FChart.MarginLeft() || right != FChart.MarginRight();
    // A zoom or pan that keeps the margins keeps the captions' room too.
    if (!moved && !exact) return;
    TPaintBatch batch(FChart);
    if (moved) {
        FChart.SetMarginLeft(exact ? left : std::max(left, FChart.MarginLeft()));
        FChart.SetMarginRight(right);
    }
    FitCaptions();
}

// Both captions share the row above the chart area: the left one from its place on, the right
// one ending short of the area's right edge. Where they do not fit side by side, a short one
// stays whole and the other gets the rest; two long ones get half each.
void TViewer::FitCaptions() {
    TScalePropsVert& left = FChart.YAxisProps(1);
    TScalePropsVert& right = FChart.YAxisProps(2);
    const TRect area = FChart.ChartArea();
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.Canvas();
    c.Font().Assign(left.Font());
    const int space = c.TextWidth("    ");
    const int room = std::max(0, area.Right - kCaptionClearance - (area.Left + left.CaptionPosX()) - (FRightLayer ? space : 0));
    const int leftWidth = c.TextWidth(FCaptions[0]);
    int leftRoom = room, rightRoom = 0;
    if (FRightLayer) {
        c.Font().Assign(right.Font());
        const int rightWidth = c.TextWidth(FCaptions[1]);
        if (leftWidth + rightWidth > room) {
            leftRoom = leftWidth <= room / 2 ? leftWidth : rightWidth <= room / 2 ? room - rightWidth : room / 2;
        }
        rightRoom = room - std::min(leftRoom, leftWidth);
        const std::string fitted = FittedText(c, FCaptions[1], rightRoom);
        if (fitted != right.Caption()) right.SetCaption(fitted);
    }
    c.Font().Assign(left.Font());
    const std::string fitted = FittedText(c, FCaptions[0], leftRoom);
    if (fitted != left.Caption()) left.SetCaption(fitted);
}

// Whether the segment from a to b passes through the box (clipping it to the box's slab in x,
// then testing the y it spans there).
static bool Crosses(double ax, double ay, double bx, double by, const TRect& box) {
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double left = std::max(ax, double(box.Left)), right = std::min(bx, double(box.Right));
    if (left > right) return false;
    auto yAt = [&](double x) { return bx == ax ? ay : ay + (by - ay) * (x - ax) / (bx - ax); };
    const double y0 = bx == ax ? std::min(ay, by) : std::min(yAt(left), yAt(right));
    const double y1 = bx == ax ? std::max(ay, by) : std::max(yAt(left), yAt(right));
    return y0 <= box.Bottom && y1 >= box.Top;
}

// The legend goes to the corner the fitted view's lines cross least: a sample of each series,
// as segments between its points in pixels.
void TViewer::PlaceLegend() {
    TLegend& legend = FChart.Legend();
    if (!legend.Visible() || legend.Position() == lpOutsideRight) return;
    const TLegendPosition corners[] = {lpTopRight, lpTopLeft, lpBottomRight, lpBottomLeft};
    TRect boxes[4];
    TBitmap scratch(1, 1);
    const TRect area = FChart.ChartArea();
    for (int k = 0; k < 4; ++k) {
        legend.SetPosition(corners[k]);
        const TRect b = LegendBox(scratch.Canvas());
        // With room around it: a line just beside the box looks as crowded as one under it.
        boxes[k] = {b.Left + area.Left - kLegendClearance, b.Top + area.Top - kLegendClearance,
                    b.Right + area.Left + kLegendClearance, b.Bottom + area.Top + kLegendClearance};
    }
    std::size_t hits[4] = {0, 0, 0, 0};
    for (const TSeries* s : FSeries) {
        const std::span<const double> x = s->XValues(), y = s->YValues();
        const std::size_t step = std::max<std::size_t>(1, x.size() / kLegendSamples);
        bool have = false;
        int lastX = 0, lastY = 0;
        for (std::size_t i = 0; i < x.size(); i += step) {
            if (std::isnan(y[i])) {
                have = false;
                continue;
            }
            int px = 0, py = 0;
            FChart.DataToPixel(s->Layer(), x[i], y[i], px, py);
            for (int k = 0; k < 4; ++k) hits[k] += Crosses(have ? lastX : px, have ? lastY : py, px, py, boxes[k]);
            have = true;
            lastX = px;
            lastY = py;
        }
    }
    legend.SetPosition(corners[std::min_element(hits, hits + 4) - hits]);
}

bool TViewer::Key(int key, TShiftState shift) {
    const bool alt = shift.Contains(ssAlt), ctrl = shift.Contains(ssCtrl);
    if (FHelp && (key == VK_ESCAPE || key == VK_F1)) {
        FHelp = false;
        FChart.Repaint();
        return true;
    }
    if (key == VK_BACK || (alt && key == VK_LEFT)) FChart.HistoryBack();
    else if (alt && key == VK_RIGHT) FChart.HistoryForward();
    else if (key == VK_HOME) Fit();
    else if (key == VK_END && FInput) FChart.SetFollowNewest(true);
    else if (ctrl && (key == 'S' || key == 'P')) {
        try {
            if (key == 'S') SaveView();
            else PrintView();
        } catch (const std::exception& e) {
            // The viewer goes on whatever the file system says (a folder deleted, a disk full).
            SetMessage(std::string("not saved: ") + e.what());
        }
    } else if (key == VK_F1) {
        FHelp = true;
        FChart.Repaint();
    } else {
        return false;
    }
    return true;
}

// NAME-k.EXT in the current folder with the first k whose file does not exist, created empty here
// so that no other file of that name is ever written over; write(path) fills it.
std::string TViewer::SaveAs(const std::string& ext, const std::function<void(const std::string&)>& write) {
    const std::string stem = std::filesystem::path(FFileName).stem().string();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) throw Exception("the current folder cannot be found (" + error.message() + ")");
    for (int k = 1; k < 100000; ++k) {
        const std::string path = (folder / (stem + "-" + std::to_string(k) + ext)).string();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw Exception("cannot create " + path + ": " + std::strerror(errno));
        }
        close(fd);
        try {
            write(path);
        } catch (...) {
            std::filesystem::remove(path, error);
            throw;
        }
        SetMessage("saved " + path);
        return path;
    }
    throw Exception("no free name " + stem + "-N" + ext + " in the current folder");
}

std::string TViewer::SaveView() {
    TBitmap picture;
    ComposeWindowPicture(FForm, picture);
    return SaveAs(".png", [&](const std::string& path) { picture.SavePngFile(path); });
}

std::string TViewer::PrintView() {
    return SaveAs(".pdf", [&](const std::string& path) {
        FChart.SaveImage(path, {efPdf, kA4LandscapeWidth, kA4LandscapeHeight, kPrintPpi});
    });
}

void TViewer::FollowForm() {
    const int w = FForm.Width() - FChart.Left() - FGapRight, h = FForm.Height() - FChart.Top() - FGapBottom;
    if (w == FChart.Width() && h == FChart.Height()) return;
    TPaintBatch batch(FChart);
    FChart.SetBounds(FChart.Left(), FChart.Top(), std::max(w, 1), std::max(h, 1));
    FitCaptions();
}

void TViewer::SetMessage(const std::string& message) {
    FMessage = message;
    UpdateTopLine();
}

void TViewer::UpdateTopLine() {
    FTopLine = FRead;
    if (!FMessage.empty()) FTopLine += (FTopLine.empty() ? "" : "   ") + FMessage;
    FTopLine += std::string(FTopLine.empty() ? "" : "   ") + "F1: help";
    FChart.SetCaption(FTopLine);
}

void TViewer::Hover(bool inside, TShiftState shift, int x, int y) {
    const bool buttons = shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
    if (!inside || buttons) {
        HideReadout();
        return;
    }
    if (FHover && x == FHoverX && y == FHoverY) return;
    FHover = true;
    FHoverX = x;
    FHoverY = y;
    FChart.Repaint();
}

void TViewer::HideReadout() {
    if (!FHover) return;
    FHover = false;
    FChart.Repaint();
}

std::vector<std::string> TViewer::ReadoutLines() const {
    std::vector<std::string> lines;
    if (!FHover) return lines;
    const double t = HoverTime();
    if (FDateTimes) {
        // Seconds only where the view is short enough to tell them apart.
        const double span = FChart.XAxisProps(1).RangeHigh() - FChart.XAxisProps(1).RangeLow();
        lines.push_back(FormatDateTime(span < 1.0 / 24 ? "yyyy-mm-dd hh:nn:ss" : span < 30 ? "yyyy-mm-dd hh:nn" : "yyyy-mm-dd", t));
    } else {
        // As many decimals as a pixel's width of the axis tells apart.
        const double perPixel = std::fabs(FChart.XAxisProps(1).RangeHigh() - FChart.XAxisProps(1).RangeLow()) /
                                double(std::max<long long>(1, FChart.ChartArea().Width()));
        const int decimals = std::clamp(int(std::ceil(-std::log10(perPixel))), 0, 12);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, t);
        lines.push_back(buf);
    }
    for (const TSeries* s : FSeries)
        if (s->Visible() && s->Count() > 0) lines.push_back(s->Name() + ": " + FormatValue(s->Y(NearestSample(*s, t, FInOrder))));
    return lines;
}

double TViewer::HoverTime() const {
    double t = 0, unused = 0;
    FChart.PixelToData(1, FHoverX, FHoverY, t, unused);
    return t;
}

// The nearest sample in time: the first at or after t, or the one before it when nearer. Rows that
// came out of order are looked through one by one.
std::size_t TViewer::NearestSample(const TSeries& s, double t, bool inOrder) {
    const std::span<const double> x = s.XValues();
    if (!inOrder) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < x.size(); ++i) {
            const double d = std::fabs(x[i] - t), b = std::fabs(x[best] - t);
            if (d < b || (d == b && x[i] >= t && x[best] < t)) best = i;
        }
        return best;
    }
    std::size_t i = std::size_t(std::lower_bound(x.begin(), x.end(), t) - x.begin());
    if (i == x.size() || (i > 0 && t - x[i - 1] < x[i] - t)) --i;
    return i;
}

void TViewer::DrawOverlays(TCanvas& c, int top, int left) {
    if (FHover) DrawReadout(c, top, left);
    if (FHelp) DrawHelp(c, top, left);
}

TRect TViewer::LegendBox(TCanvas& c) const {
    const TLegend& legend = FChart.Legend();
    if (!legend.Visible() || legend.Position() == lpOutsideRight) return {};
    const TSize size = legend.Extent(c);
    const TRect area = FChart.ChartArea();
    const int w = int(area.Width()), h = int(area.Height()), inset = TLegend::kInset + 1;
    const int x = legend.Position() == lpTopLeft || legend.Position() == lpBottomLeft ? inset : w - inset - size.cx;
    const int y = legend.Position() == lpTopLeft || legend.Position() == lpTopRight ? inset : h - inset - size.cy;
    return {x, y, x + size.cx, y + size.cy};
}

namespace {
// A box of text lines, each in its colour, with a frame; at (x, y) in the canvas.
struct TTextBox {
    static constexpr int kPad = 4;
    std::vector<std::pair<std::string, TColor>> Lines;
    TSize Size(TCanvas& c) const {
        int w = 0, h = 0;
        for (const auto& [text, color] : Lines) {
            const TSize s = c.TextExtent(text);
            w = std::max(w, s.cx);
            h += s.cy;
        }
        return {w + 2 * kPad, h + 2 * kPad};
    }
    void Draw(TCanvas& c, int x, int y) const {
        const TSize s = Size(c);
        c.Pen().SetColor(0x00808080);
        c.Pen().SetStyle(psSolid);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(clWhite);
        c.Rectangle(x, y, x + s.cx, y + s.cy);
        c.Brush().SetStyle(bsClear);
        int row = y + kPad;
        for (const auto& [text, color] : Lines) {
            c.Font().SetColor(color);
            c.TextOut(x + kPad, row, text);
            row += c.TextHeight(text);
        }
    }
};
}  // namespace

void TViewer::DrawReadout(TCanvas& c, int top, int left) {
    const TRect area = FChart.ChartArea();
    const int x = FHoverX - left, w = int(area.Width()), h = int(area.Height());
    c.Pen().SetColor(kReadoutLineColor);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.MoveTo(x, 1);
    c.LineTo(x, h - 1);
    // A ring on each series at the sample the box reads.
    const double t = HoverTime();
    c.Brush().SetStyle(bsClear);
    for (const TSeries* s : FSeries) {
        if (!s->Visible() || s->Count() == 0) continue;
        const std::size_t i = NearestSample(*s, t, FInOrder);
        if (std::isnan(s->Y(i))) continue;
        int px = 0, py = 0;
        FChart.DataToPixel(s->Layer(), s->X(i), s->Y(i), px, py);
        c.Pen().SetColor(s->Color());
        c.Ellipse(px - left - kRing, py - top - kRing, px - left + kRing + 1, py - top + kRing + 1);
    }
    TTextBox box;
    const std::vector<std::string> lines = ReadoutLines();
    std::size_t k = 0;
    for (const std::string& line : lines) {
        TColor color = clBlack;
        if (k > 0) {
            // Skip the hidden series, as ReadoutLines did.
            while (!FSeries[k - 1]->Visible() || FSeries[k - 1]->Count() == 0) ++k;
            color = FSeries[k - 1]->Color();
        }
        box.Lines.emplace_back(line, color);
        ++k;
    }
    c.Font().Assign(FChart.Legend().Font());
    const TSize s = box.Size(c);
    const TRect legend = LegendBox(c);
    // Right of the line and below the pointer if it fits, else the other side; away from the
    // legend where it would cover it.
    const int y0 = std::clamp(FHoverY - top + 12, 2, std::max(2, h - s.cy - 2));
    const int right = x + 8, leftSide = x - 8 - s.cx;
    int bx = right + s.cx <= w - 2 ? right : leftSide;
    const TRect at{bx, y0, bx + s.cx, y0 + s.cy};
    auto overlaps = [](const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    if (overlaps(at, legend)) bx = bx == right && leftSide >= 2 ? leftSide : (right + s.cx <= w - 2 ? right : bx);
    box.Draw(c, bx, y0);
}

void TViewer::DrawHelp(TCanvas& c, int /*top*/, int /*left*/) {
    const TRect area = FChart.ChartArea();
    TTextBox box;
    box.Lines.emplace_back("Gestures", clBlack);
    for (const char* line : kViewerHelp) box.Lines.emplace_back(line, clBlack);
    c.Font().Assign(FChart.Legend().Font());
    const TSize s = box.Size(c);
    box.Draw(c, std::max(2, int(area.Width() - s.cx) / 2), std::max(2, int(area.Height() - s.cy) / 2));
}

}  // namespace plotvane
