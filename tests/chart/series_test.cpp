// Series: the handle's rules, the series as an element of the display list, and its pixels drawn
// against the equivalent line and marker elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class TSeriesChart : public test::TLiveChart {
public:
    TSeriesChart() : TLiveChart(200, 150) {
        SetAutoRedraw(false);
        SetGridStyle(gsNone);
        SetLayerRanges(1, false, 0, 0, 100, 100, false);
    }
};

TEST(Series, HoldsItsPointsAndRefusesBadInputWithoutAChange) {
    TSeriesChart chart;
    TSeries& s = chart.AddSeries(1, "temperature");
    s.Append(1, 2);
    const std::vector<double> x{3, 4, kNaN}, y{5, kNaN, 7};
    s.Append(x, y);
    s.Append(s.XValues(), s.YValues());  // its own columns
    ASSERT_EQ(s.Count(), 8u);
    EXPECT_EQ(s.X(4), 1);
    EXPECT_EQ(s.Y(7), 7);
    EXPECT_TRUE(std::isnan(s.Y(2)));
    EXPECT_THROW(s.X(8), EZelvoPlotvaneError);

    const std::vector<double> two{1, 2}, one{1};
    auto unchanged = [&](auto&& change) {
        SCOPED_TRACE(chart.ElementCount());
        EXPECT_THROW(change(), EZelvoPlotvaneError);
        EXPECT_EQ(s.Count(), 8u);
        EXPECT_EQ(s.LineWidth(), 1);
        EXPECT_EQ(s.Marker(), -1);
        EXPECT_EQ(s.ClassNumber(), 0);
        EXPECT_EQ(chart.SeriesCount(), 1);
    };
    unchanged([&] { s.Append(two, one); });
    unchanged([&] { s.SetLineWidth(0); });
    unchanged([&] { s.SetLineWidth(256); });
    unchanged([&] { s.SetMarker(-2); });
    unchanged([&] { s.SetMarker(256); });
    unchanged([&] { s.SetClassNumber(256); });
    unchanged([&] { s.SetDraw(TSeriesDraw(3)); });
    unchanged([&] { chart.AddSeries(0, "x"); });
    unchanged([&] { chart.AddSeries(17, "x"); });
    unchanged([&] { chart.Series(1); });

    s.Clear();
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_EQ(s.MemoryBytes(), 0u);
}

TEST(Series, StandsInTheDisplayListAsOneElement) {
    TSeriesChart chart;
    chart.DrawTo(1, 1, 1);
    TSeries& a = chart.AddSeries(1, "a name longer than seventeen");
    TSeries& b = chart.AddSeries(2, "b");
    b.SetClassNumber(5);
    a.SetColor(clRed);
    a.SetMarker(12);
    ASSERT_EQ(chart.ElementCount(), 3);
    const TDataElement& e = chart.Element(1);
    EXPECT_EQ(e.Kind, ekSeries);
    EXPECT_EQ(e.Color, clRed);
    EXPECT_EQ(e.SubType, 12);
    EXPECT_EQ(e.TextView(), "a name longer tha");
    EXPECT_EQ(chart.Element(2).ClassNumber, 5);
    EXPECT_EQ(&chart.Series(0), &a);
    EXPECT_EQ(&chart.Series(1), &b);

    // Series are made and changed only through their own calls.
    EXPECT_THROW(chart.AddElement(e), EZelvoPlotvaneError);
    EXPECT_THROW(chart.SetElement(1, chart.Element(0)), EZelvoPlotvaneError);

    EXPECT_EQ(chart.RemoveClass(5), 1);
    EXPECT_EQ(chart.SeriesCount(), 1);
    chart.RemoveSeries(a);
    EXPECT_EQ(chart.SeriesCount(), 0);
    EXPECT_EQ(chart.ElementCount(), 1);
    TSeriesChart other;
    TSeries& foreign = other.AddSeries(1, "elsewhere");
    EXPECT_THROW(chart.RemoveSeries(foreign), EZelvoPlotvaneError);
    chart.AddSeries(1, "c");
    chart.ClearData();
    EXPECT_EQ(chart.SeriesCount(), 0);
}

TEST(Series, NewSeriesTakeTenDistinctPaletteColours) {
    TSeriesChart chart;
    std::set<TColor> seen;
    for (int k = 0; k < 10; ++k) seen.insert(chart.AddSeries(1, "s").Color());
    EXPECT_EQ(seen.size(), 10u);
    // A removed series' colour is the first one free again.
    const TColor third = chart.Series(2).Color();
    chart.RemoveSeries(chart.Series(2));
    EXPECT_EQ(chart.AddSeries(1, "again").Color(), third);
}

TEST(Series, EachChangeRepaintsOnceWithAutoRedraw) {
    TSeriesChart chart;
    TSeries& s = chart.AddSeries(1, "s");
    chart.SetAutoRedraw(true);
    const std::vector<double> x{1, 2}, y{3, 4};
    const std::function<void()> changes[] = {
        [&] { s.Append(1, 1); }, [&] { s.Append(x, y); }, [&] { s.SetColor(clBlue); }, [&] { s.SetVisible(false); },
        [&] { s.SetDraw(sdMarkers); }, [&] { s.Clear(); }, [&] { chart.AddSeries(1, "t"); }};
    for (const auto& change : changes) {
        const int before = chart.Paints;
        change();
        EXPECT_EQ(chart.Paints, before + 1);
    }
}

TEST(Series, SharersSeeTheSameSeriesAndCannotChangeIt) {
    TSeriesChart owner, sharer;
    TSeries& s = owner.AddSeries(1, "shared");
    s.Append(10, 10);
    s.Append(90, 90);
    sharer.SetUseDataOf(&owner);
    ASSERT_EQ(sharer.SeriesCount(), 1);
    TSeries& view = sharer.Series(0);
    EXPECT_TRUE(view.ReadOnly());
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_THROW(view.Append(1, 1), EZelvoPlotvaneError);
    EXPECT_THROW(view.SetColor(clRed), EZelvoPlotvaneError);
    EXPECT_THROW(sharer.RemoveSeries(view), EZelvoPlotvaneError);
    s.Append(50, 10);
    EXPECT_EQ(view.Count(), 3u);
    owner.Render();
    sharer.Render();
    EXPECT_EQ(owner.Shown(), sharer.Shown());
    // Leaving, the sharer keeps a copy of its own to change.
    sharer.SetUseDataOf(nullptr);
    TSeries& own = sharer.Series(0);
    EXPECT_FALSE(own.ReadOnly());
    own.Append(1, 1);
    EXPECT_EQ(own.Count(), 4u);
    EXPECT_EQ(s.Count(), 3u);
}

TEST(Series, DrawFlagsAndVisibilityHideIt) {
    TSeriesChart chart;
    chart.Render();
    const std::vector<TColor> empty = chart.Shown();
    TSeries& s = chart.AddSeries(2, "s");
    chart.SetLayerRanges(2, false, 0, 0, 100, 100, false);
    s.SetClassNumber(3);
    for (int k = 0; k <= 100; ++k) s.Append(k, k);
    s.Append(kNaN, kNaN);
    s.Append(50, 20);  // a lone point: a dot, but not of a clear pen
    chart.Render();
    EXPECT_NE(chart.Shown(), empty);
    const std::function<void(bool)> hides[] = {[&](bool h) { chart.SetClassDrawFlag(3, !h); },
                                               [&](bool h) { chart.SetLayerDrawFlag(2, !h); },
                                               [&](bool h) { s.SetVisible(!h); },
                                               [&](bool h) { s.SetPenStyle(h ? psClear : psSolid); }};
    for (const auto& hide : hides) {
        hide(true);
        chart.Render();
        EXPECT_EQ(chart.Shown(), empty);
        hide(false);
    }
}

TEST(Series, FittingTakesItsPoints) {
    TSeriesChart chart;
    TSeries& s = chart.AddSeries(1, "s");
    const std::vector<double> x{-5, 3, kNaN, 40}, y{2, kNaN, 9, 1000};
    s.Append(x, y);
    double xl, yl, xh, yh;
    ASSERT_TRUE(chart.DataExtent(1, xl, yl, xh, yh));
    EXPECT_EQ(xl, -5);
    EXPECT_EQ(xh, 40);
    EXPECT_EQ(yl, 2);
    EXPECT_EQ(yh, 1000);
}

// ---- Pixels ----

struct TRandomSeries {
    std::vector<double> X, Y;
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1, Marker = -1;
    TSeriesDraw Draw = sdLine;
    bool Log = false;
};

// `dense`: a long time series as a line alone, many points to a pixel column.
TRandomSeries MakeRandom(unsigned seed, bool dense) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    TRandomSeries r;
    const TColor colors[] = {clBlack, clRed, clBlue};
    const TPenStyle styles[] = {psSolid, psSolid, psDash, psDot, psDashDot};
    const int widths[] = {1, 1, 2, 3, 6};
    const int markers[] = {-1, 0, 3, 8, 12, 20, 33, 51, 60, 201};
    const int sizes[] = {1, 2, 3, 7, 60, 3000, 40000};
    r.Color = colors[pick(3)];
    r.Style = styles[pick(5)];
    r.Width = widths[pick(5)];
    r.Marker = markers[pick(10)];
    r.Draw = TSeriesDraw(pick(3));
    r.Log = pick(3) == 0;
    // A styled line's reference is drawn after its markers: so it has none.
    if (r.Style != psSolid && r.Width == 1) r.Draw = sdLine;
    if (dense) r.Draw = sdLine;
    const int n = dense ? 40000 : sizes[pick(7)];
    const bool sorted = dense || pick(4) != 0;
    const double gaps[] = {0, 0.01, 0.3};
    const double gap = gaps[pick(3)];
    std::uniform_real_distribution<double> u(0, 1);
    double x = -60;
    // A line that ends inside the area or beyond it.
    const double span = pick(2) ? 220 : 130;
    for (int k = 0; k < n; ++k) {
        x = sorted ? x + span / n * u(rng) * 2 : -60 + 220 * u(rng);
        double y = -30 + 160 * u(rng);
        if (r.Log) y = std::pow(10.0, -3 + 8 * u(rng));
        if (pick(200) == 0) y = pick(2) ? 1e12 : -1e12;
        if (pick(300) == 0) y = r.Log ? 0 : y;
        if (pick(500) == 0 && !sorted) x = pick(2) ? 1e15 : -1e15;
        if (u(rng) < gap) (sorted || pick(4) ? y : x) = kNaN;
        r.X.push_back(x);
        r.Y.push_back(y);
    }
    return r;
}

bool Gap(const TRandomSeries& r, std::size_t i) { return std::isnan(r.X[i]) || std::isnan(r.Y[i]); }

// The chart area's pixels, the series drawn once as a series and once as the equivalent elements
// (line elements for a solid pen; for a styled one, its canvas polylines of at most 200 points
// with clear gaps, as the element pass batches them), lone points as dots of the pen's width.
void ExpectSamePixels(const TRandomSeries& r) {
    {
        SCOPED_TRACE(testing::Message() << r.X.size() << " points, style " << int(r.Style) << ", width " << r.Width
                                        << ", marker " << r.Marker << ", draw " << int(r.Draw) << (r.Log ? ", log" : ""));
        TSeriesChart a, b;
        for (TSeriesChart* c : {&a, &b}) {
            if (r.Log) {
                c->SetLayerRanges(1, false, 0, 0.01, 100, 1e4, false);
                c->YAxisProps(1).SetLogarithmic(true);
            }
        }
        TSeries& s = a.AddSeries(1, "s");
        s.SetColor(r.Color);
        s.SetPenStyle(r.Style);
        s.SetLineWidth(r.Width);
        s.SetMarker(r.Marker);
        s.SetDraw(r.Draw);
        s.Append(r.X, r.Y);
        a.Render();

        const bool line = r.Draw != sdMarkers, styled = r.Style != psSolid && r.Width == 1;
        b.SetDataColor(r.Color);
        b.SetFillColor(b.ChartColor());
        b.SetLineWidth(std::uint8_t(r.Width));
        b.SetPenStyle(r.Style);
        const std::size_t n = r.X.size();
        if (line && !styled) b.AddPolyline(1, r.X, r.Y);
        if (line)
            for (std::size_t i = 0; i < n; ++i) {
                if (Gap(r, i) || (i > 0 && !Gap(r, i - 1)) || (i + 1 < n && !Gap(r, i + 1))) continue;
                if (r.Width == 1) {
                    b.AddMarkers(1, std::span(&r.X[i], 1), std::span(&r.Y[i], 1), 0);
                } else {
                    b.MoveTo(1, r.X[i], r.Y[i]);
                    b.DrawTo(1, r.X[i], r.Y[i]);
                }
            }
        b.SetPenStyle(psSolid);
        if (r.Draw != sdLine && r.Marker >= 0) b.AddMarkers(1, r.X, r.Y, r.Marker);
        b.Render();
        TBitmap& expected = b.ChartBitmap();
        if (line && styled) {
            TCanvas& c = expected.Canvas();
            c.Pen().SetColor(r.Color);
            c.Pen().SetStyle(r.Style);
            c.Pen().SetWidth(1);
            c.Brush().SetStyle(bsClear);
            const TLayerMap m = b.LayerMap(1);
            const TRect area = b.ChartArea();
            std::vector<TPoint> batch;
            auto flush = [&] {
                if (batch.size() >= 2) c.Polyline(batch);
                batch.clear();
            };
            for (std::size_t i = 0; i < n; ++i) {
                if (Gap(r, i)) {
                    flush();
                    continue;
                }
                batch.push_back({m.X.Clamped(r.X[i]) - area.Left, m.Y.Clamped(r.Y[i]) - area.Top});
                if (batch.size() == 200) {
                    const TPoint last = batch.back();
                    flush();
                    batch.push_back(last);
                }
            }
            flush();
        }
        // Inside the frame, which the hand-drawn line would cross.
        int differ = 0;
        for (int y = 1; y + 1 < expected.Height(); ++y)
            for (int x = 1; x + 1 < expected.Width(); ++x) differ += a.ChartBitmap().ScanLine(y)[x] != expected.ScanLine(y)[x];
        EXPECT_EQ(differ, 0);
    }
}

TEST(Series, SamePixelsAsTheEquivalentElements) {
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ExpectSamePixels(MakeRandom(seed, seed > 60));
    }
    // Every shape and a few characters as markers, in a long run (the canvas mask) and a short one.
    for (int marker = 0; marker < 256; marker += marker < 52 ? 1 : 37) {
        for (const int width : {1, 2}) {
            TRandomSeries r = MakeRandom(unsigned(marker), false);
            r.X.resize(std::min<std::size_t>(r.X.size(), marker % 2 ? 300 : 40));
            r.Y.resize(r.X.size());
            r.Marker = marker;
            r.Width = width;
            r.Style = psSolid;
            r.Draw = sdLineAndMarkers;
            ExpectSamePixels(r);
        }
    }
}

// A dense line whose last pixel column ends on a row it passed before, at the column's extreme:
// that pixel is drawn, and only an exact walk of the column's end knows it.
TEST(Series, ALongLineEndsOnAPixelItsLastColumnPassedBefore) {
    for (const double end : {90.0, 10.0}) {
        TRandomSeries r;
        for (int k = 0; k < 3000; ++k) {
            r.X.push_back(50.0 * k / 3000);
            r.Y.push_back(40 + 20 * std::sin(k * 0.9));
        }
        for (const double y : {50.0, 10.0, 90.0, 30.0, 70.0, 50.0, end}) {
            r.X.push_back(50);
            r.Y.push_back(y);
        }
        ExpectSamePixels(r);
    }
}

}  // namespace
}  // namespace plotvane
