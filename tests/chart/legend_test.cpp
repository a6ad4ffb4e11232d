// The legend: where its box lies, which series it names, how their samples look, and when it
// draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

// Colours nothing else in these charts uses.
constexpr TColor kFrame = 0x123456, kInk = 0x2040C0;

class TLegendChart : public test::TLiveChart {
public:
    TLegendChart() : TLiveChart(320, 220) {
        SetAutoRedraw(false);
        SetLayerRanges(1, false, 0, 0, 100, 100, false);
        Legend().SetFrameColor(kFrame);
    }
    TRect Control() const { return {0, 0, Width(), Height()}; }
    // The smallest rectangle holding every pixel of colour c in r; empty when there is none.
    TRect Find(TColor c, TRect r) {
        TRect found{r.Right, r.Bottom, r.Left, r.Top};
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(x, y) == c) found = {std::min(found.Left, x), std::min(found.Top, y), std::max(found.Right, x + 1),
                                            std::max(found.Bottom, y + 1)};
        return found;
    }
    TRect Box() { return Find(kFrame, Control()); }
    TSize Extent() { return Legend().Extent(ControlBitmap().Canvas()); }
};

TEST(Legend, SitsInTheCornerItIsGivenClearOfTheFrame) {
    struct TCase {
        TLegendPosition Position;
        bool Right, Bottom;
    } const cases[] = {
        {lpTopLeft, false, false},
        {lpTopRight, true, false},
        {lpBottomLeft, false, true},
        {lpBottomRight, true, true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(int(k.Position));
        TLegendChart chart;
        chart.AddSeries(1, "alpha");
        chart.AddSeries(1, "beta");
        chart.Legend().SetVisible(true);
        chart.Legend().SetPosition(k.Position);
        chart.Render();
        const TRect area = chart.ChartArea(), box = chart.Box();
        const TSize extent = chart.Extent();
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_EQ(box.Width(), extent.cx);
        EXPECT_EQ(box.Height(), extent.cy);
        // kInset pixels between the frame's line and the box's.
        const long long clearX = k.Right ? area.LastColumn() - box.LastColumn() : box.Left - area.Left;
        const long long clearY = k.Bottom ? area.LastRow() - box.LastRow() : box.Top - area.Top;
        EXPECT_EQ(clearX, TLegend::kInset + 1);
        EXPECT_EQ(clearY, TLegend::kInset + 1);
    }
}

TEST(Legend, LiesOverEverythingDrawnInTheChartArea) {
    TLegendChart chart;
    constexpr TColor cover = 0x0A0B0C;
    chart.OnDataRendered = [&](TObject*, TCanvas* c, int, int) {
        c->FillSolid({0, 0, c->SurfaceWidth(), c->SurfaceHeight()}, cover);
    };
    chart.AddSeries(1, "alpha");
    chart.Legend().SetVisible(true);
    chart.Render();
    const TRect box = chart.Box();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_EQ(chart.Count(cover, box), 0);
    EXPECT_EQ(chart.At(box.Left + 1, box.Top + 1), chart.Legend().BackgroundColor());
    EXPECT_GT(chart.Count(cover, chart.ChartArea()), 0);
}

TEST(Legend, NamesTheShownSeriesOnly) {
    // Series 0 of class 7, 1 on layer 1, 2 on layer 2; each case hides one way or none.
    struct TCase {
        const char* What;
        std::function<void(TLegendChart&)> Hide;
        bool Shown[3];
    } const cases[] = {
        {"nothing hidden", [](TLegendChart&) {}, {true, true, true}},
        {"series hidden", [](TLegendChart& c) { c.Series(1).SetVisible(false); }, {true, false, true}},
        {"layer hidden", [](TLegendChart& c) { c.SetLayerDrawFlag(2, false); }, {true, true, false}},
        {"class hidden", [](TLegendChart& c) { c.SetClassDrawFlag(7, false); }, {false, true, true}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TLegendChart chart;
        chart.AddSeries(1, "zero").SetClassNumber(7);
        chart.AddSeries(1, "one");
        chart.AddSeries(2, "two");
        chart.Legend().SetVisible(true);
        k.Hide(chart);
        chart.Render();
        const TRect box = chart.Box();
        ASSERT_FALSE(box.IsEmpty());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(chart.Count(chart.Series(i).Color(), box) > 0, k.Shown[i]) << i;
    }
}

TEST(Legend, SampleShowsTheSeriesLineAndMarker) {
    struct TCase {
        const char* What;
        TSeriesDraw Draw;
        int Marker;
        TPenStyle Style;
        int Width;
        int Rows;        // rows with ink
        int LongestRun;  // 0: below 16 pixels, else at least this many
        bool Gaps;       // the ink of the row with the longest run is not one run
    } const cases[] = {
        {"solid line", sdLine, -1, psSolid, 1, 1, 20, false},
        {"wide line", sdLine, -1, psSolid, 3, 3, 20, false},
        {"dotted line", sdLine, -1, psDot, 1, 1, 0, true},
        {"a line draws no marker", sdLine, 8, psSolid, 1, 1, 20, false},
        {"markers alone", sdMarkers, 8, psSolid, 1, 5, 0, false},
        {"line and marker", sdLineAndMarkers, 8, psSolid, 1, 5, 20, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TLegendChart chart;
        TSeries& s = chart.AddSeries(1, "sampled");
        s.SetColor(kInk);
        s.SetDraw(k.Draw);
        s.SetMarker(k.Marker);
        s.SetPenStyle(k.Style);
        s.SetLineWidth(k.Width);
        chart.Legend().SetVisible(true);
        chart.Render();
        const TRect box = chart.Box();
        ASSERT_FALSE(box.IsEmpty());
        int rows = 0, longest = 0, longestCount = 0;
        for (int y = box.Top; y < box.Bottom; ++y) {
            int run = 0, best = 0, count = 0;
            for (int x = box.Left; x < box.Right; ++x) {
                run = chart.At(x, y) == kInk ? run + 1 : 0;
                best = std::max(best, run);
                count += run > 0;
            }
            rows += count > 0;
            if (best > longest) {
                longest = best;
                longestCount = count;
            }
        }
        EXPECT_EQ(rows, k.Rows);
        if (k.LongestRun > 0) EXPECT_GE(longest, k.LongestRun);
        else EXPECT_LT(longest, 16);
        EXPECT_EQ(longestCount > longest, k.Gaps);
    }
}

TEST(Legend, BlackAndWhiteDrawsTheSamplesInBlack) {
    TLegendChart chart;
    chart.AddSeries(1, "alpha").SetColor(kInk);
    chart.Legend().SetVisible(true);
    const TRect area = chart.ChartArea();
    TBitmap picture;
    picture.SetSize(int(area.Width()), int(area.Height()));
    auto count = [&](TColor c) {
        int n = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) n += picture.Canvas().Pixels(x, y) == c;
        return n;
    };
    chart.RenderData(picture.Canvas(), 0, 0, TRenderOptions{});
    const int ink = count(kInk), black = count(clBlack);
    EXPECT_GT(ink, 0);
    chart.RenderData(picture.Canvas(), 0, 0, TRenderOptions{.BlackAndWhite = true});
    EXPECT_EQ(count(kInk), 0);
    EXPECT_EQ(count(clBlack), black + ink);
}

TEST(Legend, DrawsNothingWhenHiddenOrWithoutShownSeries) {
    struct TCase {
        const char* What;
        bool Visible;
        int Series;
        bool HideSeries;
    } const cases[] = {
        {"hidden", false, 2, false},
        {"no series", true, 0, false},
        {"no visible series", true, 2, true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TLegendChart plain, chart;
        for (TLegendChart* c : {&plain, &chart})
            for (int i = 0; i < k.Series; ++i) c->AddSeries(1, "s").SetVisible(!k.HideSeries);
        for (TLegendPosition p : {lpTopRight, lpOutsideRight}) {
            chart.Legend().SetVisible(k.Visible);
            chart.Legend().SetPosition(p);
            plain.Render();
            chart.Render();
            EXPECT_EQ(chart.Shown(), plain.Shown());
            EXPECT_EQ(chart.Extent(), TSize{});
        }
    }
}

// Beside the chart area, OutsideGap pixels from its frame (room for an axis on the right).
TEST(Legend, OutsideRightSitsInTheMarginTopAligned) {
    for (int gap : {TLegend::kInset, 60}) {
        SCOPED_TRACE(gap);
        TLegendChart plain, chart;
        for (TLegendChart* c : {&plain, &chart}) {
            c->AddSeries(1, "alpha");
            c->AddSeries(1, "a longer name");
        }
        chart.Legend().SetVisible(true);
        chart.Legend().SetPosition(lpOutsideRight);
        if (gap != TLegend::kInset) chart.Legend().SetOutsideGap(gap);
        EXPECT_EQ(chart.Legend().OutsideGap(), gap);
        const TSize extent = chart.Extent();
        for (TLegendChart* c : {&plain, &chart}) c->SetMarginRight(extent.cx + gap + TLegend::kInset);
        plain.Render();
        chart.Render();
        const TRect area = chart.ChartArea(), box = chart.Box();
        EXPECT_EQ(box.Left, area.Right + gap);
        EXPECT_EQ(box.Top, area.Top);
        EXPECT_EQ(box.Width(), extent.cx);
        EXPECT_EQ(box.Height(), extent.cy);
        EXPECT_LE(box.Right, chart.Width());
        // The chart area is as it is without a legend.
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x) ASSERT_EQ(chart.At(x, y), plain.At(x, y)) << x << ", " << y;
    }
}

TEST(Legend, EachChangeRepaintsOnceWithAutoRedraw) {
    TLegendChart chart;
    chart.AddSeries(1, "alpha");
    chart.SetAutoRedraw(true);
    TLegend& legend = chart.Legend();
    // The legend's own setters ignore the value they hold; the font reports every setting.
    struct TCase {
        std::function<void()> Change;
        bool SameAgainIsNone;
    } const cases[] = {
        {[&] { legend.SetVisible(true); }, true},
        {[&] { legend.SetPosition(lpBottomLeft); }, true},
        {[&] { legend.SetFrameColor(clRed); }, true},
        {[&] { legend.SetBackgroundColor(clCream); }, true},
        {[&] { legend.Font().SetSize(12); }, false},
        {[&] { legend.Font().SetStyle(TFontStyles{fsBold}); }, false},
    };
    for (const TCase& k : cases) {
        const int before = chart.Paints;
        k.Change();
        EXPECT_EQ(chart.Paints, before + 1);
        k.Change();
        EXPECT_EQ(chart.Paints, before + (k.SameAgainIsNone ? 1 : 2));
    }
    // A position beyond the last is ignored; with AutoRedraw off nothing paints.
    const int before = chart.Paints;
    legend.SetPosition(TLegendPosition(lpOutsideRight + 1));
    EXPECT_EQ(legend.Position(), lpBottomLeft);
    EXPECT_EQ(chart.Paints, before);
    chart.SetAutoRedraw(false);
    legend.SetVisible(false);
    EXPECT_EQ(chart.Paints, before);
}

}  // namespace
}  // namespace plotvane
