// The legend: where its box lies, which series it names, how their samples look, and when it
// draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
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
    enum { kStart, kMiddle, kEnd };  // along each axis
    struct TCase {
        TLegendPosition Position;
        int X, Y;
    } const cases[] = {
        {lpTopLeft, kStart, kStart},     {lpTopRight, kEnd, kStart},       {lpBottomLeft, kStart, kEnd},
        {lpBottomRight, kEnd, kEnd},     {lpTopCenter, kMiddle, kStart},   {lpBottomCenter, kMiddle, kEnd},
        {lpLeftCenter, kStart, kMiddle}, {lpRightCenter, kEnd, kMiddle},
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
        EXPECT_EQ(chart.Legend().Box(chart.ControlBitmap().Canvas(), area, k.Position), box);
        // kInset pixels between the frame's line and the box's; in the middle, as far from both.
        auto clear = [](int where, long long before, long long after) {
            if (where == kMiddle) {
                EXPECT_LE(std::abs(before - after), 1);
            } else {
                EXPECT_EQ(where == kStart ? before : after, TLegend::kInset + 1);
            }
        };
        clear(k.X, box.Left - area.Left, area.LastColumn() - box.LastColumn());
        clear(k.Y, box.Top - area.Top, area.LastRow() - box.LastRow());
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
    legend.SetPosition(TLegendPosition(kLastLegendPosition + 1));
    EXPECT_EQ(legend.Position(), lpBottomLeft);
    EXPECT_EQ(chart.Paints, before);
    chart.SetAutoRedraw(false);
    legend.SetVisible(false);
    EXPECT_EQ(chart.Paints, before);
}

// The legend goes where it covers no pixel of the data, for every shape of data: a corner, the
// middle of an edge where every corner is taken, and outside where the data fill the area.
TEST(Legend, PlacedWhereItCoversNoData) {
    using TVertices = std::vector<std::pair<double, double>>;  // a line through these, in 0..100
    struct TCase {
        const char* What;
        TVertices Line;
        TLegendPosition Want;
    } const cases[] = {
        {"rising", {{0, 0}, {100, 100}}, lpTopLeft},
        {"falling", {{0, 100}, {100, 0}}, lpTopRight},
        {"a peak at the right", {{0, 0}, {90, 100}, {100, 0}}, lpTopLeft},
        {"a dip", {{0, 100}, {50, 0}, {100, 100}}, lpBottomRight},
        {"a plateau at the top", {{0, 95}, {100, 95}}, lpBottomRight},
        {"every corner taken", {{0, 100}, {25, 0}, {50, 50}, {75, 0}, {100, 100}}, lpTopCenter},
        {"noise over the whole area", {}, lpOutsideRight},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TLegendChart chart;
        TSeries& s = chart.AddSeries(1, "alpha");
        std::vector<double> x, y;
        for (int i = 0; i <= 2000; ++i) {
            const double t = i / 20.0;
            double v = 50 + 50 * std::sin(i * 0.7);  // fills every pixel column from top to bottom
            for (std::size_t j = 1; j < k.Line.size(); ++j)
                if (t <= k.Line[j].first) {
                    const auto [x0, y0] = k.Line[j - 1];
                    const auto [x1, y1] = k.Line[j];
                    v = y0 + (y1 - y0) * (t - x0) / (x1 - x0);
                    break;
                }
            x.push_back(t);
            y.push_back(v);
        }
        s.Append(x, y);
        chart.Legend().SetVisible(true);
        chart.Legend().SetPosition(lpBottomLeft);
        chart.PlaceLegend();
        EXPECT_EQ(int(chart.Legend().Position()), int(k.Want));
        // The data's pixels, drawn without the legend, lie outside the box it takes.
        const TRect box = chart.Legend().Box(chart.ControlBitmap().Canvas(), chart.ChartArea(), chart.Legend().Position());
        chart.Legend().SetVisible(false);
        chart.Render();
        if (k.Want != lpOutsideRight) {
            EXPECT_EQ(chart.Count(s.Color(), box), 0);
        }
        EXPECT_GT(chart.Count(s.Color(), chart.ChartArea()), 0);
    }
}

// Ranges beyond a double, a reversed or logarithmic axis, points out of order, gaps and infinities
// place the legend somewhere without harm.
TEST(Legend, PlacementTakesAnyRangesAndPoints) {
    const double kInf = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        const char* What;
        double XLow, XHigh, YLow, YHigh;
        bool LogY;
    } const cases[] = {
        {"beyond a double", -1.7e308, 1.7e308, -1.7e308, 1.7e308, false},
        {"reversed", 100, 0, 100, 0, false},
        {"logarithmic", 0, 100, 0.1, 1000, true},
        {"a point's width", 50, 50 + 1e-13, 0, 100, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        TLegendChart chart;
        TSeries& s = chart.AddSeries(1, "alpha");
        s.Append(std::vector<double>{0, 10, 5, kNaN, 20, 30, 40, 1e300},
                 std::vector<double>{1, kInf, 50, 3, kNaN, -kInf, 99, 7});
        for (int i = 0; i < 200; ++i) s.Append(100 - i * 0.5, 1 + (i % 7) * 10);  // out of order: many runs
        chart.YAxisProps(1).SetLogarithmic(k.LogY);
        chart.SetLayerRanges(1, false, k.XLow, k.YLow, k.XHigh, k.YHigh, false);
        chart.Legend().SetVisible(true);
        chart.PlaceLegend();
        EXPECT_LE(chart.Legend().Position(), kLastLegendPosition);
    }
}

// Entries beyond the rows the chart area holds flow into columns, drawn as Extent measures them.
TEST(Legend, FlowsIntoColumns) {
    TLegendChart chart;
    chart.SetBounds(0, 0, 640, 220);
    for (int k = 0; k < 30; ++k) chart.AddSeries(1, "series " + std::to_string(k));
    chart.Legend().SetVisible(true);
    chart.Legend().SetPosition(lpTopLeft);
    TCanvas& c = chart.ControlBitmap().Canvas();
    const int height = int(chart.ChartArea().Height());
    const TSize one = chart.Legend().Extent(c), flowed = chart.Legend().Extent(c, height);
    EXPECT_GT(one.cy, height);
    EXPECT_LE(flowed.cy, height - 2 * (TLegend::kInset + 1));
    EXPECT_GE(flowed.cx, 2 * one.cx - 2);
    chart.Render();
    const TRect box = chart.Box();
    EXPECT_EQ(box.Width(), flowed.cx);
    EXPECT_EQ(box.Height(), flowed.cy);
    // Every entry shows its sample: each colour of the palette is in the box.
    for (TColor color : TCustomPlotvane::SeriesPalette()) EXPECT_GT(chart.Count(color, box), 0) << color;
}

// Where some series are on an axis on the right, the legend says which.
TEST(Legend, MarksTheSeriesOfTheRightAxis) {
    TLegendChart chart;
    chart.AddSeries(1, "a");
    chart.AddSeries(2, "b");
    chart.Legend().SetVisible(true);
    TCanvas& c = chart.ControlBitmap().Canvas();
    const TSize plain = chart.Legend().Extent(c);
    chart.YAxisProps(2).SetVisible(true);
    chart.YAxisProps(2).SetScaleLocation(slRight);
    const TSize marked = chart.Legend().Extent(c);
    c.Font().Assign(chart.Legend().Font());
    EXPECT_EQ(marked.cx - plain.cx, c.TextWidth("b (right)") - std::max(c.TextWidth("a"), c.TextWidth("b")));
    // All on the right: nothing to tell apart.
    chart.YAxisProps(1).SetScaleLocation(slRight);
    EXPECT_EQ(chart.Legend().Extent(c).cx, plain.cx);
}

// A click on an entry hides its series or shows it again; Shift+click shows it alone, and again
// shows all. The entry stays, and the press starts no pan.
TEST(Legend, ClickHidesAndShowsItsSeries) {
    TLegendChart chart;
    chart.SetMouseAction(maPan);
    for (const char* name : {"zero", "one", "two"}) {
        TSeries& s = chart.AddSeries(1, name);
        s.Append(std::vector<double>{10, 90}, std::vector<double>{50, 50});
    }
    chart.Legend().SetVisible(true);
    chart.Legend().SetPosition(lpTopLeft);
    chart.Render();
    const TRect box = chart.Box();
    const int rowHeight = (box.Height() - 2 - 8 - 2 * 2) / 3;
    auto click = [&](int entry, bool shift) {
        const int x = box.Left + 15, y = box.Top + 5 + entry * (rowHeight + 2) + rowHeight / 2;
        const unsigned keys = MK_LBUTTON | (shift ? MK_SHIFT : 0);
        chart.Perform(WM_LBUTTONDOWN, keys, MouseMessage(0, 0, x, y).LParam);
        chart.Perform(WM_MOUSEMOVE, keys, MouseMessage(0, 0, x + 30, y + 30).LParam);
        chart.Perform(WM_LBUTTONUP, 0, MouseMessage(0, 0, x + 30, y + 30).LParam);
    };
    auto visible = [&] {
        return std::vector<bool>{chart.Series(0).Visible(), chart.Series(1).Visible(), chart.Series(2).Visible()};
    };
    const auto ranges = chart.Ranges(1);
    click(1, false);
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(chart.Ranges(1), ranges);
    chart.Render();
    EXPECT_EQ(chart.Box(), box);
    EXPECT_EQ(chart.Count(chart.Series(1).Color(), chart.ChartArea()), 0);
    click(1, false);
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, true}));
    click(2, true);
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));
    click(2, true);
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, true}));
    // The host's hiding takes the entry away and stays.
    chart.Series(0).SetVisible(false);
    click(1, true);  // "two", now the second entry
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));
    click(1, true);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace plotvane
