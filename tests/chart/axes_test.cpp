#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace plotvane
