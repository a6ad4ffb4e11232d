// Series: the handle's rules, the series as an element of the display list, and its pixels drawn
// against the equivalent line and marker elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class TSeriesChart : public test::TLiveChart {
public:
    TSeriesChart() : TLiveChart(200, 150) {
        SetAutoRedraw(false);
        SetGridStyle(gsNone);
        SetLayerRanges(1, false, 0, 0, 100, 100, false);
    }
    std::vector<std::uint32_t> Pixels() {
        Render();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < ChartBitmap().Height(); ++y)
            for (int x = 0; x < ChartBitmap().Width(); ++x) out.push_back(ChartBitmap().ScanLine(y)[x]);
        return out;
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
    // The next rounds repeat the colours dashed, then dotted, then start again.
    TSeriesChart many;
    for (int k = 0; k < 31; ++k) many.AddSeries(1, "s");
    const std::span<const TColor> palette = TCustomPlotvane::SeriesPalette();
    struct Want { int index; TColor color; TPenStyle pen; };
    for (const Want& w : {Want{0, palette[0], psSolid}, Want{9, palette[9], psSolid}, Want{10, palette[0], psDash},
                          Want{19, palette[9], psDash}, Want{20, palette[0], psDot}, Want{29, palette[9], psDot},
                          Want{30, palette[0], psSolid}}) {
        EXPECT_EQ(many.Series(w.index).Color(), w.color) << w.index;
        EXPECT_EQ(many.Series(w.index).PenStyle(), w.pen) << w.index;
    }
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

// A change of a series' attributes touches that series alone, among 1,000 as among 1: the display
// list stays as it was (the series' placeholder carries none of them), so do the other series, and
// the chart paints once.
TEST(Series, AnAttributeChangeTouchesOnlyItsSeries) {
    auto key = [](const TDataElement& e) {
        return std::tuple(e.Kind, e.Layer, e.Color, e.FillColor, int(e.PenStyle), e.LineWidth, e.ClassNumber, e.Param1,
                          e.Param2, e.SubType, e.Hollow, std::string(e.TextView()), e.X, e.Y);
    };
    auto keys = [&](TSeriesChart& chart, auto&& pick) {
        std::vector<decltype(key(TDataElement{}))> out;
        for (int i = 0; i < chart.ElementCount(); ++i)
            if (pick(i)) out.push_back(key(chart.Element(i)));
        return out;
    };
    for (const int count : {1, 1000}) {
        SCOPED_TRACE(count);
        TSeriesChart chart;
        chart.DrawTo(1, 1, 1);
        for (int k = 0; k < count; ++k) {
            chart.AddSeries(1 + k % kLayers, "s" + std::to_string(k)).Append(k, k);
            chart.DrawTo(1, k, 2);
        }
        TSeries& s = chart.Series(count / 2);
        const int place = 2 * (count / 2) + 1;
        ASSERT_EQ(chart.Element(place).TextView(), "s" + std::to_string(count / 2));
        chart.SetAutoRedraw(true);
        const std::function<void()> changes[] = {
            [&] { s.SetColor(clRed); },       [&] { s.SetName("renamed"); },    [&] { s.SetPenStyle(psDot); },
            [&] { s.SetLineWidth(3); },       [&] { s.SetMarker(4); },          [&] { s.SetDraw(sdMarkers); },
            [&] { s.SetClassNumber(7); },     [&] { s.SetVisible(false); }};
        for (const auto& change : changes) {
            std::vector<decltype(key(TDataElement{}))> list;
            for (const TDataElement& e : *chart.DisplayList()) list.push_back(key(e));
            const auto others = keys(chart, [&](int i) { return i != place; });
            const int paints = chart.Paints;
            change();
            EXPECT_EQ(chart.Paints, paints + 1);
            std::vector<decltype(key(TDataElement{}))> after;
            for (const TDataElement& e : *chart.DisplayList()) after.push_back(key(e));
            EXPECT_TRUE(after == list);
            EXPECT_TRUE(keys(chart, [&](int i) { return i != place; }) == others);
        }
        EXPECT_EQ(chart.Element(place).Color, clRed);
        EXPECT_EQ(chart.Element(place).ClassNumber, 7);
    }
}

// The readout's hit, against a walk of every point: points in order (with ties), out of order,
// with gaps, and with a retention that dropped the first ones.
TEST(Series, NearestPointIsTheOneNearestInX) {
    std::mt19937 rng(7);
    for (int round = 0; round < 48; ++round) {
        TSeriesChart chart;
        TSeries& s = chart.AddSeries(1, "s");
        const int n = int(rng() % 400);
        const bool sorted = round % 3 != 0;
        if (round % 4 == 1) s.SetRetention(std::size_t(n / 2 + 1));
        double x = 0;
        for (int k = 0; k < n; ++k) {
            x = sorted ? x + double(rng() % 3) : double(rng() % 60);
            const bool gap = rng() % 10 == 0;
            s.Append(gap && rng() % 2 ? kNaN : x, gap ? kNaN : double(k));
        }
        const std::span<const double> xs = s.XValues();
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << xs.size() << " points");
        for (const double q : {-700.0, -3.0, 0.0, 0.5, 1.0, 7.25, 12.5, 33.0, 59.5, 700.0}) {
            std::size_t want = xs.size();
            for (std::size_t i = 0; i < xs.size(); ++i) {
                if (std::isnan(xs[i])) continue;
                const double d = std::fabs(xs[i] - q), b = want == xs.size() ? kInf : std::fabs(xs[want] - q);
                if (want == xs.size() || d < b || (d == b && xs[i] >= q && xs[want] < q)) want = i;
            }
            const std::size_t got = s.NearestPoint(q);
            ASSERT_EQ(got == xs.size(), want == xs.size()) << q;
            if (got < xs.size()) {
                EXPECT_EQ(xs[got], xs[want]) << q;  // of equal x any one
            }
        }
        // No number to be near to; an x so far that every point is as far still hits one.
        EXPECT_EQ(s.NearestPoint(kNaN), xs.size());
        const bool any = std::any_of(xs.begin(), xs.end(), [](double v) { return !std::isnan(v); });
        for (const double q : {kInf, -kInf, 1e300}) EXPECT_EQ(s.NearestPoint(q) < xs.size(), any);
    }
}

// ---- Pixels ----

struct TRandomSeries {
    std::vector<double> X, Y;
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1, Marker = -1;
    TSeriesDraw Draw = sdLine;
    bool Log = false;
    // The x axis: reversed (high on the left), logarithmic (over 1..1000).
    bool ReverseX = false, LogX = false;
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
// with clear gaps, as the element pass batches them), lone points as filled circles: the shape
// marker of one 5 pixels across for a line 1 pixel wide, 4 pixels wider than the line else.
void ExpectSamePixels(const TRandomSeries& r) {
    {
        SCOPED_TRACE(testing::Message() << r.X.size() << " points, style " << int(r.Style) << ", width " << r.Width
                                        << ", marker " << r.Marker << ", draw " << int(r.Draw) << (r.Log ? ", log" : "")
                                        << (r.ReverseX ? ", x reversed" : "") << (r.LogX ? ", x log" : ""));
        TSeriesChart a, b;
        for (TSeriesChart* c : {&a, &b}) {
            const double xLow = r.LogX ? 1 : 0, xHigh = r.LogX ? 1000 : 100;
            c->SetLayerRanges(1, false, r.ReverseX ? xHigh : xLow, r.Log ? 0.01 : 0, r.ReverseX ? xLow : xHigh,
                              r.Log ? 1e4 : 100, false);
            c->XAxisProps(1).SetLogarithmic(r.LogX);
            c->YAxisProps(1).SetLogarithmic(r.Log);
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
        b.SetPenStyle(psSolid);
        std::vector<std::size_t> lone;
        if (line && r.Style != psClear)
            for (std::size_t i = 0; i < n; ++i)
                if (!Gap(r, i) && (i == 0 || Gap(r, i - 1)) && (i + 1 == n || Gap(r, i + 1))) lone.push_back(i);
        if (r.Width == 1) {
            b.SetLineWidth(1);
            for (const std::size_t i : lone) b.AddMarkers(1, std::span(&r.X[i], 1), std::span(&r.Y[i], 1), 26);
            b.SetLineWidth(std::uint8_t(r.Width));
        }
        if (r.Draw != sdLine && r.Marker >= 0) b.AddMarkers(1, r.X, r.Y, r.Marker);
        // The dots of a wide line before the data: under the markers, as the series draws them
        // (the line covers the same pixels either way).
        if (r.Width > 1)
            b.OnBeforeRenderData = [&](TObject*, TCanvas* c, int top, int left) {
                const TBrushStyle brush = c->Brush().Style();
                c->Pen().SetColor(r.Color);
                c->Pen().SetWidth(1);
                c->Pen().SetStyle(psSolid);
                c->Brush().SetColor(r.Color);
                const TLayerMap m = b.LayerMap(1);
                const int d = r.Width + 4;
                for (const std::size_t i : lone) {
                    const int x = m.X.Clamped(r.X[i]) - left - d / 2, y = m.Y.Clamped(r.Y[i]) - top - d / 2;
                    c->Ellipse(x, y, x + d, y + d);
                }
                c->Brush().SetStyle(brush);
            };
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

// Every way of drawing a run of points in one table: either way an x axis grows, linear or
// logarithmic; a series or the equivalent elements; a thin line, a dashed one, a wide one, or one
// with markers; inside the area or from beyond one edge to beyond the other. Each draws what its
// elements drawn one by one draw (the reference), and so series and elements draw the same pixels.
// Gaps among the points, none alone between two; on a logarithmic axis, points at its floor.
TEST(PointRuns, EveryWayOfDrawingARunDrawsTheReferencePixels) {
    enum { kLine, kDashed, kWide, kMarkers };
    for (const bool reverse : {false, true})
        for (const bool log : {false, true})
            for (const int shape : {kLine, kDashed, kWide, kMarkers})
                for (const bool offEdges : {false, true}) {
                    SCOPED_TRACE(testing::Message() << (reverse ? "reversed" : "forward") << (log ? ", log" : ", linear")
                                                    << ", shape " << shape << (offEdges ? ", off both edges" : ", inside"));
                    const int n = 3000;
                    std::vector<double> x, y;
                    for (int k = 0; k < n; ++k) {
                        const double t = offEdges ? -0.1 + 1.2 * k / n : 0.05 + 0.9 * k / n;
                        x.push_back(log ? std::pow(1000.0, t) : 100 * t);
                        y.push_back(50 + 40 * std::sin(k * 20.0 / n) + 3 * std::sin(k * 0.7));
                    }
                    y[n / 3] = kNaN;
                    y[n / 2] = y[n / 2 + 3] = kNaN;
                    if (log) x[0] = -5, x[1] = 0;
                    const TPenStyle style = shape == kDashed ? psDash : psSolid;
                    const int width = shape == kWide ? 3 : 1, marker = 12;
                    TSeriesChart series, elements, reference;
                    for (TSeriesChart* c : {&series, &elements, &reference}) {
                        const double low = log ? 1 : 0, high = log ? 1000 : 100;
                        c->SetLayerRanges(1, false, reverse ? high : low, 0, reverse ? low : high, 100, false);
                        c->XAxisProps(1).SetLogarithmic(log);
                    }
                    TSeries& s = series.AddSeries(1, "s");
                    s.SetColor(clBlue);
                    s.SetPenStyle(style);
                    s.SetLineWidth(width);
                    s.SetMarker(marker);
                    s.SetDraw(shape == kMarkers ? sdLineAndMarkers : sdLine);
                    s.Append(x, y);

                    elements.SetDataColor(clBlue);
                    elements.SetPenStyle(style);
                    elements.SetLineWidth(std::uint8_t(width));
                    // A hollow box of the line's pen that draws nothing clears the brush, which the
                    // line's points keep: as a series' dashes do, the line's have clear gaps.
                    TDataElement clear = elements.MakeElement(ekRectangle, 1, kNaN, kNaN);
                    clear.Hollow = true;
                    elements.AddElement(clear);
                    elements.AddPolyline(1, x, y);
                    elements.SetPenStyle(psSolid);
                    if (shape == kMarkers) elements.AddMarkers(1, x, y, marker);
                    // An element that draws nothing after each breaks every run.
                    for (int i = 0; i < elements.ElementCount(); ++i) {
                        TDataElement none = elements.Element(i);
                        reference.AddElement(none);
                        none.Kind = ekNone;
                        reference.AddElement(none);
                    }
                    const auto expected = reference.Pixels();
                    EXPECT_TRUE(series.Pixels() == expected) << "series";
                    EXPECT_TRUE(elements.Pixels() == expected) << "elements";
                }
}

// A dense polyline, dashed or solid, whose points stand where one row gives way to the next, to
// the last bit: the index's offsets cannot tell their rows (a dash column's, or a folded column's
// extremes), which come from their records.
TEST(PointRuns, RowsOnARowsEdgeComeFromTheRecords) {
    for (const TPenStyle style : {psDash, psSolid}) {
        SCOPED_TRACE(style == psDash ? "dashed" : "solid");
        TSeriesChart elements, reference;
        elements.Render();
        const TAxisMap my = elements.LayerMap(1).Y;
        // The least y that maps to the row of hi, from a y lo on another row.
        auto edge = [&](double lo, double hi) {
            for (double mid = lo + (hi - lo) / 2; mid > lo && mid < hi; mid = lo + (hi - lo) / 2)
                (my.Clamped(mid) == my.Clamped(lo) ? lo : hi) = mid;
            return hi;
        };
        const int n = 3000;
        std::vector<double> x, y;
        for (int k = 0; k < n; ++k) {
            x.push_back(5 + 90.0 * k / n);
            y.push_back(k % 3 ? 50 + 30 * std::sin(k * 0.01) + 5 * std::sin(k * 0.7) : edge(20 + k % 60, 21 + k % 60));
        }
        elements.SetDataColor(clBlue);
        elements.SetPenStyle(style);
        TDataElement clear = elements.MakeElement(ekRectangle, 1, kNaN, kNaN);
        clear.Hollow = true;
        elements.AddElement(clear);
        elements.AddPolyline(1, x, y);
        for (int i = 0; i < elements.ElementCount(); ++i) {
            TDataElement none = elements.Element(i);
            reference.AddElement(none);
            none.Kind = ekNone;
            reference.AddElement(none);
        }
        EXPECT_TRUE(elements.Pixels() == reference.Pixels());
    }
}

// A point with no neighbour, at either end of the series or between gaps, shows as the filled
// circle of shape marker 26, even where it stands a pixel or two beyond an edge of the area and
// only part of its circle shows.
TEST(Series, ALonePointIsADotAlsoJustBeyondAnEdge) {
    const std::vector<double> x = {-1.2, -0.9, -0.6, 10, 20, 40, 60, 70, 100.3, 100.6, 100.9, 101.2};
    const std::vector<double> y = {30, kNaN, 40, kNaN, 50, kNaN, 60, 65, kNaN, 70, kNaN, 80};
    TSeriesChart series, markers;
    TSeries& s = series.AddSeries(1, "s");
    s.SetColor(clRed);
    s.Append(x, y);
    markers.SetDataColor(clRed);
    markers.AddPolyline(1, std::span(&x[6], 2), std::span(&y[6], 2));
    for (const std::size_t i : {0, 2, 4, 9, 11}) markers.AddMarkers(1, std::span(&x[i], 1), std::span(&y[i], 1), 26);
    EXPECT_TRUE(series.Pixels() == markers.Pixels());
}

// A long line in order but for a few points: one x back or NaN, two producers' points
// interleaved (x a little back every few points), the same sweep drawn again; in every shape
// and either way the x axis grows.
TEST(Series, SamePixelsWithXOutOfOrder) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (const int disorder : {0, 1, 2, 3})
        for (const bool reverse : {false, true})
            for (const int shape : {0, 1, 2, 3}) {
                TRandomSeries r;
                r.ReverseX = reverse;
                r.Width = shape == 1 ? 2 : 1;
                r.Style = shape == 3 ? psDot : psSolid;
                if (shape == 2) r.Marker = 3, r.Draw = sdLineAndMarkers;
                const int n = 40000;
                for (int k = 0; k < n; ++k) {
                    double x = -20 + 140.0 * k / n;
                    if (disorder == 2 && k % 5 == 3) x -= 0.5 * u(rng);
                    if (disorder == 3) x = -20 + 140.0 * (k % (n / 3)) / (n / 3);
                    r.X.push_back(x);
                    r.Y.push_back(50 + 40 * std::sin(x / 9) + 4 * u(rng));
                }
                if (disorder == 0) r.X[n / 2] = 30, r.X[n / 3] = 200;
                if (disorder == 1) r.X[n / 2] = kNaN, r.X[n / 4] = kNaN, r.Y[n / 4 + 1] = kNaN;
                ExpectSamePixels(r);
            }
}

// Dashed lines whose segments do not overlap, so that each pixel shows the step of the pattern it
// was drawn at: triangle waves with many points to a column, from beyond the left edge or within
// to beyond the right one, gaps among them or not. The pattern must restart where the batches of
// the equivalent elements start, and go on across the columns beyond the edge.
TEST(Series, DashedLinesKeepThePatternOfTheirBatches) {
    for (const TPenStyle style : {psDash, psDot, psDashDot, psDashDotDot})
        for (const double first : {-60.0, -7.3, 0.0})
            for (const bool gaps : {false, true}) {
                TRandomSeries r;
                r.Style = style;
                for (int k = 0; k < 5000; ++k) {
                    const double wave = std::fabs(std::fmod(k / 900.0, 2.0) - 1);
                    r.X.push_back(first + (160 - first) * k / 5000);
                    r.Y.push_back(gaps && k % 1234 == 617 ? kNaN : 10 + 80 * wave);
                }
                ExpectSamePixels(r);
            }
}

// A dense noisy line in a band, as a long time series shows: in each column its segments go up
// and down, of many lengths and of none, within a few rows or nearly 64 of them; now and then a
// spike spreads a column farther.
TEST(Series, DenseNoisyDashedLinesKeepTheirPattern) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    for (const TPenStyle style : {psDash, psDot, psDashDot, psDashDotDot})
        for (const double band : {3.0, 20.0, 44.0, 52.0}) {
            TRandomSeries r;
            r.Style = style;
            for (int k = 0; k < 20000; ++k) {
                double y = 50 + band * (u(rng) - 0.5);
                if (k % 7 == 3) y = r.Y.back();  // the same row again
                if (k % 2999 == 0) y = 95;
                r.X.push_back(100.0 * k / 20000);
                r.Y.push_back(y);
            }
            ExpectSamePixels(r);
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

// ---- Retention ----

std::vector<double> Xs(const TSeries& s) { return {s.XValues().begin(), s.XValues().end()}; }

// Equal, NaN to NaN.
bool Same(std::span<const double> a, std::span<const double> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double p, double q) { return p == q || (std::isnan(p) && std::isnan(q)); });
}

TEST(SeriesRetention, KeepsTheLastPointsByCountAndBySpan) {
    // A point's y is NaN where its x ends in .5: a gap with an x.
    struct TCase {
        std::size_t Count;
        double Span;
        std::vector<std::vector<double>> Appends;
        std::vector<double> Kept;
    } cases[] = {
        {3, 0, {{1}, {2}, {3}, {4}, {5}}, {3, 4, 5}},
        {3, 0, {{1, 2, 3, 4, 5}}, {3, 4, 5}},
        {3, 0, {{1, 2}, {3, 4, 5, 6, 7}}, {5, 6, 7}},
        {1, 0, {{1, kNaN}}, {kNaN}},
        // The span goes from the newest x; a point on the cut stays.
        {0, 2, {{0, 1, 2, 3, 4}}, {2, 3, 4}},
        {0, 2, {{0, 1}, {2}, {3}, {4}}, {2, 3, 4}},
        // A gap at the cut: one without an x goes with the points before it, one with an x
        // goes by its x.
        {0, 2, {{0, kNaN, 3, 4}}, {3, 4}},
        {0, 2, {{0, 1.5, 2.5, 3, 4}}, {2.5, 3, 4}},
        // A gap after the newest x leaves the cut where it was.
        {0, 1, {{0, 1, 2}, {kNaN}}, {1, 2, kNaN}},
        // Out of order, by position: 1 stays behind 5 until 5 goes.
        {0, 2, {{0, 5, 1, 6}}, {5, 1, 6}},
        {0, 2, {{0, 5, 1, 6}, {8}}, {6, 8}},
        // Both: a point stays only where both keep it.
        {3, 1, {{0, 1, 2, 3, 10}}, {10}},
        {3, 100, {{0, 1, 2, 3, 10}}, {2, 3, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.Count << ", span " << c.Span << ", " << c.Appends.size()
                                        << " appends");
        TSeriesChart chart;
        TSeries& s = chart.AddSeries(1, "s");
        s.SetRetention(c.Count);
        s.SetRetentionSpan(c.Span);
        for (const auto& x : c.Appends) {
            std::vector<double> y;
            for (const double v : x) y.push_back(v - std::floor(v) == 0.5 ? kNaN : 10 * v);
            s.Append(x, y);
        }
        EXPECT_TRUE(Same(s.XValues(), c.Kept)) << testing::PrintToString(Xs(s));
        ASSERT_EQ(s.Count(), c.Kept.size());
        for (std::size_t i = 0; i < s.Count(); ++i)
            if (std::isfinite(s.X(i)) && s.X(i) - std::floor(s.X(i)) != 0.5) {
                EXPECT_EQ(s.Y(i), 10 * s.X(i));
            }
    }
}

TEST(SeriesRetention, ASmallerSettingDropsAtOnceAndBadSpansAreRefused) {
    TSeriesChart chart;
    TSeries& s = chart.AddSeries(1, "s");
    for (int k = 1; k <= 10; ++k) s.Append(k, k);
    chart.SetAutoRedraw(true);
    auto repaints = [&](auto&& change) {
        const int before = chart.Paints;
        change();
        return chart.Paints - before;
    };
    EXPECT_EQ(repaints([&] { s.SetRetention(20); }), 0);
    EXPECT_EQ(repaints([&] { s.SetRetention(6); }), 1);
    EXPECT_EQ(Xs(s), (std::vector<double>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(repaints([&] { s.SetRetentionSpan(2.5); }), 1);
    EXPECT_EQ(Xs(s), (std::vector<double>{8, 9, 10}));

    for (const double bad : {-1.0, kInf, -kInf}) {
        EXPECT_THROW(s.SetRetentionSpan(bad), EZelvoPlotvaneError);
        EXPECT_EQ(s.RetentionSpan(), 2.5);
    }
    try {
        s.SetRetentionSpan(-0.25);
    } catch (const EZelvoPlotvaneError& e) {
        EXPECT_EQ(e.Message(), "Plotvane: Retention span -0.25 is not a finite span of 0 or more (0 or NaN keeps every point)");
    }
    s.SetRetentionSpan(kNaN);
    EXPECT_EQ(s.RetentionSpan(), 0);
    s.SetRetention(0);
    for (int k = 11; k <= 40; ++k) s.Append(k, k);
    EXPECT_EQ(s.Count(), 33u);

    TSeriesChart sharer;
    sharer.SetUseDataOf(&chart);
    EXPECT_THROW(sharer.Series(0).SetRetention(1), EZelvoPlotvaneError);
    EXPECT_THROW(sharer.Series(0).SetRetentionSpan(1), EZelvoPlotvaneError);
    EXPECT_EQ(s.Count(), 33u);

    // A duration counts days, as a date/time axis does; a negative one raises as a number does.
    s.SetRetentionSpan(std::chrono::hours(36));
    EXPECT_EQ(s.RetentionSpan(), 1.5);
    EXPECT_EQ(Xs(s).front(), 39);  // within a day and a half of 40
    s.SetRetentionSpan(std::chrono::seconds(30));
    EXPECT_EQ(s.RetentionSpan(), 30.0 / 86400);
    EXPECT_THROW(s.SetRetentionSpan(std::chrono::minutes(-5)), EZelvoPlotvaneError);
    EXPECT_EQ(s.RetentionSpan(), 30.0 / 86400);
}

// What the series keeps after each append, drawn as the same series holding just those points:
// many appends of many sizes move the points down (a compaction) while a paint's index lives
// on, with gaps and x out of order at the cuts, up to about 600 points a pixel column, so that
// the index's blocks of 256 serve too.
TEST(SeriesRetention, DrawsAsASeriesOfTheRetainedPointsAlone) {
    for (unsigned seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        std::uniform_real_distribution<double> u(0, 1);
        // By count, by span (some 80,000 points), a small count, or both.
        const std::size_t smallCounts[] = {1, 7, 100, 5000};
        const std::size_t count = seed % 4 == 0 ? 120000 : seed % 4 == 2 ? smallCounts[pick(4)] : seed % 4 == 3 ? 5000 : 0;
        const double span = seed % 4 == 1 ? 2000 : seed % 4 == 3 ? 30 : 0;
        // x out of order or NaN: never, only in the first appends (which the series drops later,
        // and draws its fastest again), or throughout.
        const int disorder = int(seed / 4 % 3);
        // Gaps rarely enough that the runs between them fill many columns, or so often that many
        // points stand alone between two.
        const int gaps = seed < 12 ? 20000 : 5;
        const TPenStyle style = pick(4) ? psSolid : psDash;
        const int width = pick(4) ? 1 : 2, marker = pick(4) ? -1 : 3;
        TSeriesChart a, b;
        for (TSeriesChart* c : {&a, &b}) {
            TSeries& r = c->AddSeries(1, "s");
            r.SetPenStyle(style);
            r.SetLineWidth(width);
            r.SetMarker(marker);
            r.SetDraw(marker >= 0 ? sdLineAndMarkers : sdLine);
        }
        TSeries& s = a.Series(0);
        s.SetRetention(count);
        s.SetRetentionSpan(span);
        // The model: every point appended, and where the retained ones begin.
        std::vector<double> allX, allY;
        std::size_t from = 0;
        double newest = kNaN, x = 0;
        auto expectSamePixels = [&] {
            TSeries& t = b.Series(0);
            t.Clear();
            t.Append(std::span(allX).subspan(from), std::span(allY).subspan(from));
            for (TSeriesChart* c : {&a, &b}) {
                double xl, yl, xh, yh;
                if (c->DataExtent(1, xl, yl, xh, yh)) c->SetLayerRanges(1, false, xl, yl, xh, yh, false);
                c->Render();
            }
            const std::vector<TColor> pa = a.Shown(), pb = b.Shown();
            int differ = 0, first = -1;
            for (std::size_t i = 0; i < pa.size(); ++i)
                if (pa[i] != pb[i]) {
                    first = first < 0 ? int(i) : first;
                    ++differ;
                }
            EXPECT_EQ(differ, 0) << "first at (" << first % a.Width() << ", " << first / a.Width() << ")";
        };
        const std::size_t batches[] = {1, 2, 15, 16, 17, 300, 4000, 20000};
        for (int k = 0; k < 60; ++k) {
            const bool unordered = disorder == 2 || (disorder == 1 && k < 5);
            std::vector<double> bx, by;
            for (std::size_t n = batches[pick(8)]; n > 0; --n) {
                x += 0.05 * u(rng);
                double px = x, py = 50 + 40 * std::sin(x / 40) + 5 * u(rng);
                if (unordered && pick(500) == 0) px = pick(5) ? x - 40 * u(rng) : kNaN;
                if (pick(gaps) == 0) py = kNaN;
                bx.push_back(px);
                by.push_back(py);
            }
            s.Append(bx, by);
            allX.insert(allX.end(), bx.begin(), bx.end());
            allY.insert(allY.end(), by.begin(), by.end());
            for (const double v : bx) newest = std::isnan(v) ? newest : v;
            if (count > 0 && allX.size() - from > count) from = allX.size() - count;
            while (span > 0 && !std::isnan(newest) && from < allX.size() &&
                   (std::isnan(allX[from]) || allX[from] < newest - span))
                ++from;
            ASSERT_TRUE(Same(s.XValues(), std::span(allX).subspan(from)));
            ASSERT_TRUE(Same(s.YValues(), std::span(allY).subspan(from)));
            if (k % 20 == 19) expectSamePixels();
            else if (pick(3) == 0) a.Render();
        }
    }
}

// After many appends the columns hold about the retained points and a fifth, and the index
// its byte or two a point, whether the retention counts points or spans x, and when a smaller
// retention is set on a long series.
TEST(SeriesRetention, HoldsItsMemoryToThePointsRetained) {
    constexpr std::size_t kKept = 50000;
    const double bound = 1.2 * kKept * 2 * sizeof(double) + 2.5 * kKept;
    for (const bool bySpan : {false, true}) {
        SCOPED_TRACE(bySpan ? "span" : "count");
        TSeriesChart chart;
        TSeries& s = chart.AddSeries(1, "s");
        if (bySpan) s.SetRetentionSpan(kKept - 1);
        else s.SetRetention(kKept);
        std::vector<double> x, y;
        double next = 0;
        for (int k = 0; k < 4000; ++k) {
            x.clear();
            y.clear();
            for (int n = 1 + k * 37 % 500; n > 0; --n, ++next) {
                x.push_back(next);
                y.push_back(std::sin(next));
            }
            s.Append(x, y);
            if (k % 50 == 0) chart.Render();
        }
        chart.Render();
        EXPECT_EQ(s.Count(), kKept);
        EXPECT_LE(double(s.MemoryBytes()), bound);
    }
    TSeriesChart chart;
    TSeries& s = chart.AddSeries(1, "s");
    std::vector<double> x(8 * kKept), y(8 * kKept, 1);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = double(i);
    s.Append(x, y);
    chart.Render();
    s.SetRetention(kKept);
    EXPECT_EQ(s.X(0), double(7 * kKept));
    EXPECT_LE(double(s.MemoryBytes()), bound);
}

}  // namespace
}  // namespace plotvane
