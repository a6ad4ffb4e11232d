#include "app/viewer_layout.h"

#include <algorithm>
#include <cmath>

#include "base/frame.h"
#include "platform/sysutils.h"

namespace plotvane {

namespace {

constexpr int kTopLineInset = 4;          // between the top line's start and the control's left edge
constexpr int kViewerTimeTicks = 4;
constexpr int kCaptionClearance = 8;       // between the right axis's caption and its top label
constexpr int kMarginSlack = 6;            // beyond the widest label of a side axis
constexpr TColor kGridColor = 0x00E4E4E4;  // light enough not to hide a line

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

}  // namespace

TViewerLayout::TViewerLayout(TForm& form, TCustomPlotvane& chart) : FChart(chart), FForm(form) {
    TPaintBatch batch(chart);
    FLeftMargin = chart.MarginLeft();
    // The top line gets a row of its own above the axis captions.
    chart.SetMarginTop(chart.MarginTop() + TViewerLayout::kTopLineRow);
    chart.SetCaptionPosY(chart.CaptionPosY() - TViewerLayout::kTopLineRow);
    chart.SetWheelZoom(true);
    chart.SetChartColor(clWhite);
    chart.SetGridStyle(gsLines);
    chart.SetGridDx(0);
    chart.SetGridDy(0);
    chart.SetGridColor(kGridColor);
    // The chart keeps its distance to the form's right and bottom edges as the form is resized.
    FGapRight = form.Width() - (chart.Left() + chart.Width());
    FGapBottom = form.Height() - (chart.Top() + chart.Height());
}

void TViewerLayout::ShowAxes(const TShownColumns& columns) {
    TPaintBatch batch(FChart);
    FRightLayer = columns.RightLayer();
    FLayers = columns.Layers();
    // The axis of the layer on the right shows there, beside the chart area.
    FChart.SetAutoAxes(true);
    FCaptions[0] = columns.Names(0);
    FCaptions[1] = columns.Names(1);
    // Beyond two axes each has a caption of its own names (over its labels, in its colour); the
    // right one keeps a caption given for it.
    for (const auto& [layer, caption] : FOuterCaptions) FChart.YAxisProps(layer).SetCaption("");
    FOuterCaptions.clear();
    if (FLayers.size() > 2) {
        std::string all;
        for (const TSeries* s : columns.Series())
            if (s->Layer() > 1) all += (all.empty() ? "" : ", ") + s->Name();
        for (int L : FLayers) {
            if (L == 1) continue;
            std::string names;
            for (const TSeries* s : columns.Series())
                if (s->Layer() == L) names += (names.empty() ? "" : ", ") + s->Name();
            if (L == 2) {
                if (FCaptions[1] == all) FCaptions[1] = names;
                continue;
            }
            FOuterCaptions.emplace_back(L, names);
            TScalePropsVert& axis = FChart.YAxisProps(L);
            const TScalePropsVert& left = FChart.YAxisProps(1);
            axis.SetCaptionAnchor(left.CaptionAnchor());
            axis.SetCaptionPosY(left.CaptionPosY());
            axis.SetCaptionAlignment(taLeftJustify);
            axis.SetCaptionPosX(kVertLabelOffset);
        }
    }
    FChart.YAxisProps(1).SetCaption(FCaptions[0]);
    TScalePropsVert& right = FChart.YAxisProps(2);
    if (FRightLayer) {
        right.SetCaption(FCaptions[1]);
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
    for (int L : FLayers) {
        FChart.YAxisProps(L).SetShortTicks(false);
        FChart.YAxisProps(L).SetDecPlaces(kDecPlacesFromStep);
    }
    FChart.XAxisProps(1).SetDecPlaces(kDecPlacesFromStep);
    for (int L : columns.Layers()) FChart.XAxisProps(L).SetMinTicks(kViewerTimeTicks);
    FChart.Legend().SetVisible(!columns.Series().empty());
}

// The side margins hold the vertical axes' labels whole (and, beyond the right one, a legend
// outside): exactly after a fit; after a zoom or pan they only grow, so that the chart area does
// not jump with every label that gets a digit more or less.
void TViewerLayout::FitMargins(bool exact) {
    auto need = [&](int layer) { return kVertLabelOffset + FChart.YAxisLabelWidth(layer) + kMarginSlack; };
    const int left = std::max(FLeftMargin, need(1));
    TLegend& legend = FChart.Legend();
    const bool outside = legend.Visible() && legend.Position() == lpOutsideRight;
    // The axes on the right stand each beyond the labels of the one before (the chart's AutoAxes
    // leaves the same slack after each).
    int gap = 0;
    for (int L : FLayers)
        if (L > 1) gap += need(L);
    if (gap == 0) gap = kMarginSlack;
    if (!exact) gap = std::max(gap, outside ? legend.OutsideGap() : FChart.MarginRight());
    int right = gap;
    if (outside) {
        TBitmap scratch(1, 1);
        legend.SetOutsideGap(gap);
        right = gap + legend.Extent(scratch.Canvas(), int(FChart.ChartArea().Height())).cx + TLegend::kInset;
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
    if (moved) UpdateTopLine();  // it ends at the chart area's right edge
}

// Both captions share the row above the chart area: the left one from its place on, the right
// one ending short of the area's right edge. Where they do not fit side by side, a short one
// stays whole and the other gets the rest; two long ones get half each.
void TViewerLayout::FitCaptions() {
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
    // An axis beyond the right one has the room up to the next axis, the last up to the legend
    // outside or the control's edge.
    const TLegend& legend = FChart.Legend();
    const int end = legend.Visible() && legend.Position() == lpOutsideRight ? legend.OutsideGap() : FChart.MarginRight();
    for (std::size_t k = 0; k < FOuterCaptions.size(); ++k) {
        TScalePropsVert& axis = FChart.YAxisProps(FOuterCaptions[k].first);
        const int next = k + 1 < FOuterCaptions.size() ? FChart.YAxisProps(FOuterCaptions[k + 1].first).ScalePos() : end;
        c.Font().Assign(axis.Font());
        // The power of ten over its labels goes first in the row.
        const int power = FChart.YAxisLabelPower(FOuterCaptions[k].first);
        const int taken = power ? c.TextWidth("1e" + std::to_string(power) + " ") : 0;
        const std::string cut = FittedText(c, FOuterCaptions[k].second, next - axis.ScalePos() - kVertLabelOffset - taken);
        if (cut != axis.Caption()) axis.SetCaption(cut);
    }
}

// The legend is placed on the chart area it would have inside, then the margins follow the place
// it took.
void TViewerLayout::PlaceLegend() {
    TLegend& legend = FChart.Legend();
    TPaintBatch batch(FChart);
    legend.SetPosition(lpTopRight);
    FitMargins(true);
    if (!legend.Visible()) return;
    FChart.PlaceLegend();
    if (legend.Position() == lpOutsideRight) FitMargins(true);
}

TRect LegendBox(TCustomPlotvane& chart, TCanvas& c) {
    const TLegend& legend = chart.Legend();
    if (!legend.Visible() || legend.Position() == lpOutsideRight) return {};
    const TRect area = chart.ChartArea();
    const TRect box = legend.Box(c, area, legend.Position());
    return {box.Left - area.Left, box.Top - area.Top, box.Right - area.Left, box.Bottom - area.Top};
}

void TViewerLayout::FollowForm() { Place(FChart.Top(), FForm.Height() - FChart.Top() - FGapBottom); }

void TViewerLayout::Place(int top, int height) {
    const int w = FForm.Width() - FChart.Left() - FGapRight;
    if (w == FChart.Width() && height == FChart.Height() && top == FChart.Top()) return;
    TPaintBatch batch(FChart);
    FChart.SetBounds(FChart.Left(), top, std::max(w, 1), std::max(height, 1));
    FitCaptions();
    PlaceLegend();
    UpdateTopLine();
}

void TViewerLayout::SetTopLineShown(bool shown) {
    if (shown == FTopLineShown) return;
    TPaintBatch batch(FChart);
    FTopLineShown = shown;
    const int row = shown ? kTopLineRow : -kTopLineRow;
    FChart.SetMarginTop(FChart.MarginTop() + row);
    FChart.SetCaptionPosY(FChart.CaptionPosY() - row);
    UpdateTopLine();
}

void TViewerLayout::SetTimeLabelsShown(bool shown) {
    // Ticks stay: they and the grid show where the lowest panel's labels are.
    constexpr int kUnlabelledBottom = 6;
    TPaintBatch batch(FChart);
    TScalePropsHoriz& x = FChart.XAxisProps(1);
    if (!shown && !FChart.OnBeforeTickLabel) {
        FMarginBottom = FChart.MarginBottom();
        FTimeCaption = x.Caption();
        FChart.OnBeforeTickLabel = [](TObject*, TScaleType type, double, std::string& text) {
            if (type == sctXB || type == sctXT) text.clear();
        };
        x.SetCaption("");
        FChart.SetMarginBottom(kUnlabelledBottom);
    } else if (shown && FChart.OnBeforeTickLabel) {
        FChart.OnBeforeTickLabel = nullptr;
        x.SetCaption(FTimeCaption);
        FChart.SetMarginBottom(FMarginBottom);
    }
}

void TViewerLayout::SetSideMargins(int left, int right) {
    if (left == FChart.MarginLeft() && right == FChart.MarginRight()) return;
    TPaintBatch batch(FChart);
    FChart.SetMarginLeft(left);
    FChart.SetMarginRight(right);
    FitCaptions();
    UpdateTopLine();
}

void TViewerLayout::SetRead(const std::string& read) {
    FRead = read;
    UpdateTopLine();
}

void TViewerLayout::SetMessage(const std::string& message) {
    FMessage = message;
    UpdateTopLine();
}

void TViewerLayout::SetKept(const std::string& kept) {
    if (kept == FKept) return;
    FKept = kept;
    UpdateTopLine();
}

// The top line ends at the chart area's right edge. Where it is wider than the room, the read
// notes are shortened first, then what is kept, then the message: the hint of the help always
// shows, and the notes stay whole in the help box and on standard error.
void TViewerLayout::UpdateTopLine() {
    if (!FTopLineShown) {
        if (!FChart.Caption().empty()) FChart.SetCaption("");
        return;
    }
    const std::string gap = "   ", hint = "F1: help";
    std::string parts[] = {FRead, FKept, FMessage};
    auto join = [&] {
        std::string line;
        for (const std::string& p : parts)
            if (!p.empty()) line += p + gap;
        return line + hint;
    };
    FTopLine = join();
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.Canvas();
    c.Font().Assign(FChart.Font());
    ApplyPrinterFontRule(c, FChart.Font().Size());
    const int room = FChart.ChartArea().LastColumn() + FChart.CaptionPosX() - kTopLineInset;
    std::string shown = FTopLine;
    for (std::string& p : parts) {
        const int over = c.TextWidth(shown) - room;
        if (over <= 0) break;
        if (p.empty()) continue;
        const int width = c.TextWidth(p);
        p = FittedText(c, p, width - over);
        shown = join();
    }
    if (shown != FChart.Caption()) FChart.SetCaption(shown);
}

}  // namespace plotvane
