#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/scale/painted_scale.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

using test::TLiveChart;
using test::TSeenLabel;

// The ink boxes of the labels a scale of the chart drew, in its own font.
std::vector<TRect> Ink(TScale& s, const std::vector<TSeenLabel>& seen) {
    TBitmap font(1, 1);
    font.Canvas().Font().Assign(s.Font());
    return test::InkBoxes(s, font.Canvas(), seen);
}

// The ink of a text drawn alone in black on white shows in the chart at (left, top), whole.
void ExpectInk(TLiveChart& chart, TBitmap& alone, int left, int top) {
    for (int y = 0; y < alone.Height(); ++y)
        for (int x = 0; x < alone.Width(); ++x) {
            const TColor ink = alone.Canvas().Pixels(x, y);
            if (ink != clWhite) {
                ASSERT_EQ(chart.At(left + x, top + y), ink) << x << "," << y;
            }
        }
}

// The inner of two left axes has labels long enough to reach those of the outer one, which is
// drawn later: the outer one's labels that would run into them are left out, the others stay.
TEST(Axes, LabelsOfDifferentAxesDoNotOverlap) {
    TLiveChart chart(500, 300);
    chart.SetMarginLeft(220);
    TScalePropsVert& inner = chart.YAxisProps(1);
    inner.SetRangeHigh(10);
    inner.SetMinTicks(2);  // labels at 0, 2, ..., 10
    inner.SetScaleInscript("& metres and more");
    TScalePropsVert& outer = chart.YAxisProps(2);
    outer.SetScaleLocation(slLeft);
    outer.SetScalePos(60);
    outer.SetRangeHigh(100);
    outer.SetMinTicks(10);
    outer.SetVisible(true);
    std::vector<TSeenLabel> seenInner, seenOuter;
    test::RecordLabels(chart.YScale(1), seenInner);
    test::RecordLabels(chart.YScale(2), seenOuter);
    chart.Render();
    ASSERT_EQ(seenInner.size(), 6u);
    EXPECT_GT(seenOuter.size(), 3u);
    EXPECT_LT(seenOuter.size(), 11u);
    std::vector<TRect> ink = Ink(chart.YScale(1), seenInner);
    std::vector<TRect> outerInk = Ink(chart.YScale(2), seenOuter);
    ink.insert(ink.end(), outerInk.begin(), outerInk.end());
    std::vector<TSeenLabel> seen = seenInner;
    seen.insert(seen.end(), seenOuter.begin(), seenOuter.end());
    EXPECT_EQ(test::FirstClash(ink, seen), "");
}

// An axis on the right whose caption is set up as a left axis's (ending just beside the axis
// line, within the chart's rows) would have it painted over by the chart area: it moves to where
// the labels begin instead, whole, or above the area when it has no room there. The labels are
// whole with the margin the width query asks for.
TEST(Axes, RightAxisCaptionAndLabelsAreWhole) {
    TLiveChart chart(500, 300);
    chart.SetWindColor(clWhite);
    TScalePropsVert& right = chart.YAxisProps(2);
    right.SetScaleLocation(slRight);
    right.SetVisible(true);
    right.SetRangeLow(-5000);
    right.SetRangeHigh(20000);  // labels -5000, 0, 5000, ..., 20000
    right.SetDecPlaces(0);
    right.SetCaption("kPa");
    right.SetCaptionPosX(10);
    right.SetCaptionPosY(10);
    right.SetCaptionAlignment(taRightJustify);
    TBitmap alone(1, 1);
    TCanvas& c = alone.Canvas();
    c.Font().Assign(chart.YScale(2).Font());
    int widest = 0;
    for (const char* label : {"-5000", "0", "5000", "10000", "15000", "20000"}) widest = std::max(widest, c.TextWidth(label));
    const int width = chart.YAxisLabelWidth(2);
    EXPECT_EQ(width, widest);
    chart.SetMarginRight(right.ScalePos() + kVertLabelOffset + width + 2);
    std::vector<TSeenLabel> seen;
    test::RecordLabels(chart.YScale(2), seen);
    chart.Render();
    EXPECT_EQ(seen.size(), 6u);
    for (const TRect& r : Ink(chart.YScale(2), seen)) EXPECT_LE(r.Right, 500);
    // The caption as it looks alone, where the labels begin.
    const int w = c.TextWidth("kPa"), h = c.TextHeight("kPa");
    alone.SetSize(w, h);
    c.FillSolid({0, 0, w, h}, clWhite);
    c.Brush().SetStyle(bsClear);
    c.TextOut(0, 0, "kPa");
    const TRect area = chart.ChartArea();
    ExpectInk(chart, alone, area.Right - 1 + kVertLabelOffset, area.Top + 10);
    // A caption with no room beside the axis goes above the chart area, whole.
    const std::string longer = "kPa, measured at the inlet";
    right.SetCaption(longer);
    chart.SetMarginTop(40);
    chart.Render();
    const int lw = c.TextWidth(longer);
    alone.SetSize(lw, h);
    c.FillSolid({0, 0, lw, h}, clWhite);
    c.TextOut(0, 0, longer);
    const int top = chart.ChartArea().Top - 2 - h;
    ExpectInk(chart, alone, 500 - lw, top);
    EXPECT_EQ(chart.YAxisLabelWidth(17), 0);
    right.SetLabelType(ftNoFigs);
    EXPECT_EQ(chart.YAxisLabelWidth(2), 0);
}

// AutoAxes shows the axis of each further layer with a series on the right, each beyond the one
// before; AutoMargins gives every label and the legend outside room inside the control, also
// after the labels grow, and no more than a little beyond them.
TEST(Axes, AutoAxesAndMarginsHoldTheLabels) {
    TLiveChart chart(520, 300);
    chart.SetWindColor(clWhite);
    const double tops[] = {10, 20000, 1e6};
    for (int layer = 1; layer <= 3; ++layer) {
        TSeries& s = chart.AddSeries(layer, "layer " + std::to_string(layer));
        s.Append(std::vector<double>{0, 1}, std::vector<double>{-tops[layer - 1] / 4, tops[layer - 1]});
        chart.FitLayerToData(layer);
    }
    chart.YAxisProps(4).SetVisible(true);  // a layer without series keeps what the host set
    chart.SetAutoAxes(true);
    chart.SetAutoMargins(true);
    chart.Legend().SetVisible(true);
    chart.Legend().SetPosition(lpOutsideRight);
    for (int n : {2, 3}) {
        EXPECT_TRUE(chart.YAxisProps(n).Visible()) << n;
        EXPECT_EQ(chart.YAxisProps(n).ScaleLocation(), slRight) << n;
    }
    EXPECT_EQ(chart.YAxisProps(2).ScalePos(), 0);
    EXPECT_TRUE(chart.YAxisProps(4).Visible());
    std::vector<TSeenLabel> seen[4];
    for (int n = 1; n <= 3; ++n) test::RecordLabels(chart.YScale(n), seen[n]);
    for (double grow : {1.0, 1000.0}) {
        SCOPED_TRACE(grow);
        chart.SetLayerRanges(3, false, 0, -grow * 2.5e5, 1, grow * 1e6, false);
        for (auto& labels : seen) labels.clear();
        chart.Render();
        TRect ink[4];
        for (int n = 1; n <= 3; ++n) {
            ink[n] = {chart.Width(), chart.Height(), 0, 0};
            ASSERT_GE(seen[n].size(), 2u) << n;
            for (const TRect& r : Ink(chart.YScale(n), seen[n]))
                if (!r.IsEmpty())
                    ink[n] = {std::min(ink[n].Left, r.Left), std::min(ink[n].Top, r.Top), std::max(ink[n].Right, r.Right),
                              std::max(ink[n].Bottom, r.Bottom)};
            EXPECT_GE(ink[n].Left, 0) << n;
            EXPECT_GE(ink[n].Top, 0) << n;
            EXPECT_LE(ink[n].Bottom, chart.Height()) << n;
        }
        const TRect area = chart.ChartArea();
        EXPECT_LE(ink[1].Right, area.Left);
        EXPECT_LE(ink[1].Left, 16);  // the left margin is the labels' width and a little
        EXPECT_GE(ink[2].Left, area.Right);
        EXPECT_GT(ink[3].Left, ink[2].Right);
        // The legend beyond the last axis's labels, whole.
        const TRect box = chart.Legend().Box(chart.ControlBitmap().Canvas(), area, lpOutsideRight);
        EXPECT_GT(box.Left, ink[3].Right);
        EXPECT_LE(box.Right, chart.Width());
        EXPECT_GE(box.Right, chart.Width() - 16);
    }
    // A layer whose series went hides its axis again.
    chart.RemoveSeries(chart.Series(2));
    chart.Render();
    EXPECT_FALSE(chart.YAxisProps(3).Visible());
    EXPECT_TRUE(chart.YAxisProps(2).Visible());
}

}  // namespace
}  // namespace plotvane
