/*
 * Exercises the chart control as a whole: construction defaults, which property changes repaint,
 * paint batches that survive exceptions, the data-to-pixel transforms and the fast layer map that
 * must agree with them, axis property rules, joins between layers, range limits and history, data
 * sharing between charts, cursors, and reading and writing a chart from a form stream. Arithmetic
 * tests use a bare TPlotvane(nullptr); tests that count paints use TLiveChart, zeroing its Paints
 * counter before each step. MainWindowGeometry gives several tests the same layout, with a chart
 * area from 100 to 861 across and 20 to 409 down.
 */
#include "chart/plotvane.h"
#include "chart/model/point_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/forms.h"
#include "platform/streams.h"
#include "platform/window_system.h"
#include "resources/cursors.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

using test::MainWindowGeometry;
using test::TLiveChart;

TEST(Chart, ConstructionDefaults) {
    TPlotvane c(nullptr);
    EXPECT_EQ(c.Width(), 280);
    EXPECT_EQ(c.Height(), 200);
    EXPECT_EQ((std::array{c.MarginLeft(), c.MarginRight(), c.MarginTop(), c.MarginBottom()}), (std::array{50, 20, 20, 40}));
    EXPECT_EQ(c.CaptionPosY(), -16);
    // A new chart starts with painting suspended; the paint-counting tests call GoLive first.
    EXPECT_TRUE(c.PaintSuspended());
    EXPECT_TRUE(c.AutoRedraw());
    // Every layer starts at 0..1 on both axes, but only layer 1 shows its axes and follows the
    // mouse.
    for (int n = 1; n <= kLayers; ++n) {
        EXPECT_EQ(c.XAxisProps(n).Visible(), n == 1) << n;
        EXPECT_EQ(c.YAxisProps(n).Visible(), n == 1) << n;
        EXPECT_EQ(c.XAxisProps(n).RangeLow(), 0.0);
        EXPECT_EQ(c.XAxisProps(n).RangeHigh(), 1.0);
        EXPECT_EQ(c.YAxisProps(n).RangeHigh(), 1.0);
        EXPECT_EQ(c.MouseAffectsLayer(n), n == 1);
        EXPECT_EQ(c.XScale(n).Name(), "PV_FScale_X_" + std::to_string(n));
        EXPECT_EQ(c.YScale(n).Name(), "PV_FScale_Y_" + std::to_string(n));
        EXPECT_EQ(c.XScale(n).Owner(), &c);  // the chart frees them as their owner
        EXPECT_EQ(c.YScale(n).Owner(), &c);
    }
    // The components are exactly the 2·kLayers scales, one X and one Y per layer.
    EXPECT_EQ(c.ComponentCount(), 2 * kLayers);
    EXPECT_EQ(c.XAxisProps(2).ColorScale(), clMaroon);
    EXPECT_EQ(c.YAxisProps(16).ColorScale(), clWhite);
    EXPECT_EQ(c.XAxisProps(6).ScalePos(), 60);
    EXPECT_EQ(c.YAxisProps(6).ScalePos(), 100);
    for (int k = 1; k <= kCrossHairs; ++k) {
        EXPECT_EQ(c.CrossHair(k).Mode(), chOff);
        EXPECT_EQ(c.CrossHair(k).Layer(), k);
    }
    for (int k = 1; k <= kTextLabels; ++k) {
        EXPECT_FALSE(c.TextLabel(k).Visible());
        EXPECT_EQ(c.TextLabel(k).Mode(), tlOff);
    }
    // Axis accessors send layers outside 1..kLayers, here 0 and 17, to layer 1.
    EXPECT_EQ(&c.XAxisProps(0), &c.XAxisProps(1));
    EXPECT_EQ(&c.YAxisProps(17), &c.YAxisProps(1));
    // Out-of-range layers must not throw; only the in-range call is then checked.
    c.SetMouseAffectsLayer(0, true);
    c.SetMouseAffectsLayer(17, true);
    c.SetMouseAffectsLayer(3, true);
    EXPECT_TRUE(c.MouseAffectsLayer(3));
    // Asking for arrows and Tab through WM_GETDLGCODE keeps a dialog from using those keys to move
    // focus away from the chart.
    EXPECT_EQ(c.Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
    // Two charts on one window own their scales: the names do not clash.
    TForm form(nullptr);
    // Both charts are created with the form as owner and are not deleted here.
    auto* a = new TPlotvane(&form);
    auto* b = new TPlotvane(&form);
    a->SetName("A");
    b->SetName("B");
    EXPECT_EQ(a->XScale(1).Owner(), a);
    EXPECT_EQ(b->XScale(1).Owner(), b);
}

TEST(Chart, RepaintRules) {
    TLiveChart c;
    c.GoLive();
    struct Case { const char* what; std::function<void()> change; bool autoRedraw; int paints; };
    // The cases run in order on one chart, so each starts from what the earlier ones left: GridDx
    // -3.5 is refused and sends nothing while -3 is taken, and ClassDefault 255 is refused,
    // leaving 0. A change of an axis range repaints even with AutoRedraw off, a LineWidth change
    // does not paint, and SetPaintSuspended(false) on a chart that already paints does nothing.
    const Case cases[] = {
        {"ChartColor", [&] { c.SetChartColor(clRed); }, true, 1},
        {"ChartColor without AutoRedraw", [&] { c.SetChartColor(clBlue); }, false, 0},
        {"axis range without AutoRedraw", [&] { c.Scale1X().SetRangeHigh(5); }, false, 1},
        {"LineWidth", [&] { c.SetLineWidth(3); }, true, 0},
        {"GridDx below -3", [&] { c.SetGridDx(-3.5); }, true, 0},
        {"GridDx -3", [&] { c.SetGridDx(-3.0); }, true, 1},
        {"crosshair", [&] { c.CrossHair1().SetMode(chBoth); }, true, 1},
        {"crosshair without AutoRedraw", [&] { c.CrossHair1().SetMode(chOff); }, false, 0},
        {"AutoRedraw switched on", [&] { c.SetAutoRedraw(true); }, false, 1},
        {"AutoRedraw on again", [&] { c.SetAutoRedraw(true); }, true, 0},
        {"AutoRedraw switched off", [&] { c.SetAutoRedraw(false); }, true, 0},
        {"suspend when suspended", [&] { c.SetPaintSuspended(false); }, true, 0},
        {"standard layout", [&] { c.SetStandardLayout(pvl_X2Both_Y2Both); }, true, 1},
        {"ClassDefault 255", [&] { c.SetClassDefault(255); }, true, 0},
    };
    for (const Case& k : cases) {
        // AutoRedraw is set before Paints is zeroed, so a paint that switch causes is not charged
        // to the case; the "AutoRedraw switched on" case passes false here and turns it on itself.
        c.SetAutoRedraw(k.autoRedraw);
        c.Paints = 0;
        k.change();
        EXPECT_EQ(c.Paints, k.paints) << k.what;
    }
    EXPECT_EQ(c.GridDx(), -3.0);
    EXPECT_EQ(c.ClassDefault(), 0);
    c.SetClassDefault(254);
    EXPECT_EQ(c.ClassDefault(), 254);
    // Neither 0 nor 1000001 is kept: the size reads 1000 afterwards, while 1000000 is accepted.
    for (int v : {0, 1000001}) c.SetAllocSize(v);
    EXPECT_EQ(c.AllocSize(), 1000);
    c.SetAllocSize(1000000);
    EXPECT_EQ(c.AllocSize(), 1000000);
    c.Paints = 0;
    // Two suspensions are undone by a single resume, which paints once.
    c.SetPaintSuspended(true);
    c.SetPaintSuspended(true);
    EXPECT_EQ(c.Paints, 0);
    c.SetPaintSuspended(false);
    EXPECT_EQ(c.Paints, 1);
}

TEST(Chart, PaintBatchPaintsOnceAndResumesAfterAFailure) {
    TLiveChart c;
    c.GoLive();
    {
        // The outer batch holds painting off across the nested batch inside SetLayerRanges, and
        // its end paints once for both changes.
        TPaintBatch outer(c);
        c.SetChartColor(clRed);
        c.SetLayerRanges(1, true, 0, 0, 5, 5, false);  // a batch of its own, nested
        EXPECT_TRUE(c.PaintSuspended());
        EXPECT_EQ(c.Paints, 0);
    }
    EXPECT_EQ(c.Paints, 1);
    // A logarithmic axis whose range reaches zero cannot be mapped: every batch that maps it
    // throws, and painting must be on again afterwards.
    struct Case { const char* what; std::function<void()> failing; };
    const Case cases[] = {
        {"SetLayerRanges", [&] { c.SetLayerRanges(1, false, 0, 0, 1, 1, false); }},
        {"axis object setter", [&] { c.Scale1Y().SetCaption("y"); }},
        {"standard layout", [&] { c.SetStandardLayout(pvl_X1Bottom_Y2Left); }},
        {"history step", [&] { c.HistoryBack(); }},
    };
    // Each round rebuilds the broken axis, because the failing call may have changed the range,
    // then checks that painting is back on and that the next change paints exactly once.
    for (const Case& k : cases) {
        c.Scale1X().SetRangeLow(1);
        c.Scale1X().SetRangeHigh(10);
        c.Scale1X().SetLogarithmic(true);
        c.Scale1X().StoreRangeLow(0);  // forced past the setter rules
        EXPECT_THROW(k.failing(), EZelvoPlotvaneError) << k.what;
        EXPECT_FALSE(c.PaintSuspended()) << k.what;
        c.Paints = 0;
        c.Scale1X().SetLogarithmic(false);
        EXPECT_EQ(c.Paints, 1) << k.what;
    }
}

TEST(Chart, Transforms) {
    TPlotvane c(nullptr);
    MainWindowGeometry(c);
    EXPECT_EQ(c.ChartArea(), Rect(100, 20, 862, 410));  // end-exclusive: the last column is 861
    EXPECT_TRUE(c.InChartArea(861, 409) && !c.InChartArea(862, 409) && !c.InChartArea(861, 410));
    c.Scale1X().SetRangeHigh(10);
    c.Scale1Y().SetRangeHigh(10);
    struct Case { int layer; double x, y; int px, py; };
    // The area spans 761 pixels across (100..861) and 389 down (20..409), with data y growing
    // upward. Values past the int range saturate at +2147483647 or -2147483647, NaN for x gives
    // +2147483647, and y = 5 lands on 409 − 5·38.9 = 214.5, which comes out as 214.
    const Case cases[] = {
        {1, 0, 0, 100, 409}, {1, 10, 10, 861, 20}, {0, 10, 10, 861, 20},
        {1, 1e300, -1e300, 2147483647, 2147483647}, {1, -1e300, 1e300, -2147483647, -2147483647},
        {1, std::nan(""), 5, 2147483647, 214},
    };
    for (const Case& k : cases) {
        int px, py;
        c.DataToPixel(k.layer, k.x, k.y, px, py);
        EXPECT_EQ(px, k.px) << k.x;
        EXPECT_EQ(py, k.py) << k.y;
    }
    double x = 0, y = 0;
    int px, py;
    c.DataToPixel(1, 3.3, 7.7, px, py);
    c.PixelToData(1, px, py, x, y);
    // A round trip is good to half a pixel in data units: 10 units over 761 pixels, halved.
    EXPECT_NEAR(x, 3.3, 10.0 / 761 / 2);
    EXPECT_NEAR(y, 7.7, 10.0 / 389 / 2);
    // Reversed range: larger values to the left.
    c.Scale1X().SetRangeLow(10);
    c.Scale1X().SetRangeHigh(0);
    c.DataToPixel(1, 10, 0, px, py);
    EXPECT_EQ(px, 100);
    c.DataToPixel(1, 0, 0, px, py);
    EXPECT_EQ(px, 861);
    // Layer 99 is layer 16.
    c.XAxisProps(16).SetRangeHigh(2);
    // Unlike the axis accessors, which send 17 to layer 1, DataToPixel takes a layer above 16 as
    // layer 16, and layer 0 as layer 1.
    c.DataToPixel(99, 2, 0, px, py);
    EXPECT_EQ(px, 861);
    // Logarithmic: 10 lands a third of the way; zero goes to the control's edge.
    c.Scale1X().SetRangeLow(1);
    c.Scale1X().SetRangeHigh(1000);
    c.Scale1X().SetLogarithmic(true);
    c.Scale1Y().SetRangeLow(1);
    c.Scale1Y().SetRangeHigh(1000);
    c.Scale1Y().SetLogarithmic(true);
    c.DataToPixel(1, 10, 0, px, py);
    // On 1..1000, 10 is a third of the way in logarithms: 100 + round(761 / 3) = 354. A y of 0 on
    // the logarithmic axis goes to 449, the control's bottom edge.
    EXPECT_EQ(px, 100 + int(std::nearbyint(761.0 / 3)));
    EXPECT_EQ(py, 449);
    c.DataToPixel(1, -5, 10, px, py);
    EXPECT_EQ(px, 0);
    // A chart area without width maps everything to the middle.
    TPlotvane narrow(nullptr);
    narrow.SetBounds(0, 0, 281, 200);
    narrow.SetMarginLeft(300);
    narrow.DataToPixel(1, 0.3, 0, px, py);
    // The 300 left margin exceeds the 281 width, so the area has no width and x maps to 281 / 2 =
    // 140 in integer division.
    EXPECT_EQ(px, 140);
}

// The layer map's fast double arithmetic must give DataToPixel's pixels for every value, and its
// drawing form the same pixels limited: random values, those a few ulps around the half-pixel
// boundaries and the drawing limit, and the far and undefined ones.
TEST(Chart, LayerMapHasThePixelsOfDataToPixel) {
    struct Axes { const char* name; double xLo, xHi, yLo, yHi; bool log; int width; };
    const Axes axes[] = {
        {"plain", 0, 10, 0, 10, false, 881},
        {"days of a recent year, one second wide", 46000, 46000 + 1.0 / 86400, -1e-9, 1e-9, false, 881},
        {"reversed, far from zero", 1e9 + 5, 1e9, 3e5, -2e5, false, 881},
        {"huge span", -1e300, 1e300, -1e-300, 1e-300, false, 881},
        {"logarithmic", 1e-3, 1e6, 1, 1000, true, 881},
        {"no chart width, odd control width", 0, 1, 0, 1, false, 119},
    };
    // A fixed seed keeps the random values, and so any failure, the same on every run.
    std::mt19937_64 rng(42);
    for (const Axes& a : axes) {
        TPlotvane c(nullptr);
        MainWindowGeometry(c);
        c.SetBounds(8, 8, a.width, 449);
        // A control narrower than 120 gets a left margin of 200, beyond its width, leaving the
        // chart area without width.
        c.SetMarginLeft(a.width < 120 ? 200 : 100);
        c.XAxisProps(3).SetRangeLow(a.xLo);
        c.XAxisProps(3).SetRangeHigh(a.xHi);
        c.YAxisProps(3).SetRangeLow(a.yLo);
        c.YAxisProps(3).SetRangeHigh(a.yHi);
        c.XAxisProps(3).SetLogarithmic(a.log);
        c.YAxisProps(3).SetLogarithmic(a.log);
        // The setters must accept each row's ranges unchanged, including the reversed, tiny and
        // logarithmic ones.
        ASSERT_EQ(c.XAxisProps(3).RangeLow(), a.xLo) << a.name;
        ASSERT_EQ(c.YAxisProps(3).RangeHigh(), a.yHi) << a.name;
        const TLayerMap m = c.LayerMap(3);
        // Values whose exact pixel is a half-integer, and their neighbours.
        std::vector<double> xs, ys;
        auto boundaries = [&](const TAxisMap& axis, double lo, double hi, std::vector<double>& out) {
            std::uniform_real_distribution<double> u(0, 1);
            // Random values reach a quarter of the span beyond each end, since 1.5·u − 0.25 runs
            // from −0.25 to 1.25.
            for (int i = 0; i < 4000; ++i) out.push_back(lo + (hi - lo) * (1.5 * u(rng) - 0.25));
            // K is the map's slope; at zero every value has the same pixel and there is no
            // boundary to probe.
            if (axis.K == 0) return;
            auto around = [&](long double p) {
                // Inverting p = K·v + D in long double gives the value nearest the exact
                // half-pixel p, and three ulps on each side catch a rounding that goes the other
                // way.
                const double v = double((p - axis.D) / axis.K);
                double up = v, down = v;
                out.push_back(v);
                for (int k = 0; k < 3; ++k) {
                    out.push_back(up = std::nextafter(up, INFINITY));
                    out.push_back(down = std::nextafter(down, -INFINITY));
                }
            };
            // Half-pixels from −40.5 to 949.5, across the control and a little past both ends.
            for (long double p = -40.5L; p < 950; p += 1) around(p);
            // Where drawing limits the pixel.
            for (long double p : {30000.5L, 30001.0L, 30001.5L}) around(p), around(-p);
        };
        boundaries(m.X, a.xLo, a.xHi, xs);
        boundaries(m.Y, a.yLo, a.yHi, ys);
        const double inf = std::numeric_limits<double>::infinity();
        for (double v : {0.0, -0.0, 1e-310, 1e300, -1e300, inf, -inf, std::nan("")}) {
            xs.push_back(v);
            ys.push_back(v);
        }
        // The shorter list is cycled, so every x and every y is checked at least once.
        for (std::size_t i = 0; i < std::max(xs.size(), ys.size()); ++i) {
            const double x = xs[i % xs.size()], y = ys[i % ys.size()];
            int px, py;
            c.DataToPixel(3, x, y, px, py);
            // The plain map must equal DataToPixel exactly, and Clamped must equal LimitPixel
            // applied to that pixel.
            ASSERT_EQ(m.X(x), px) << a.name << " x " << x;
            ASSERT_EQ(m.Y(y), py) << a.name << " y " << y;
            ASSERT_EQ(m.X.Clamped(x), LimitPixel(px)) << a.name << " x " << x;
            ASSERT_EQ(m.Y.Clamped(y), LimitPixel(py)) << a.name << " y " << y;
        }
        // The same values as a run of markers, mapped from the index's float offsets: every pixel
        // the block map trusts is the clamped one.
        std::vector<TDataElement> list(std::max(xs.size(), ys.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].Kind = ekMarker;
            list[i].X = xs[i % xs.size()];
            list[i].Y = ys[i % ys.size()];
        }
        TPointIndex index;
        index.Build(list);
        // All markers form a single stretch, so the block number i / kBlock addresses every
        // element.
        ASSERT_EQ(index.Stretches().size(), 1u) << a.name;
        std::size_t trusted = 0;  // of the random values, the first 4000
        for (std::size_t i = 0; i < list.size(); ++i) {
            int px, py;
            const TBlockMap map(m, index.Blocks()[i / TPointIndex::kBlock]);
            // Pixel returns false where the block's float offset cannot settle the pixel; those
            // are skipped, and every pixel it does return must be the clamped one.
            if (!map.Pixel(index.Offsets()[i], px, py)) continue;
            trusted += i < 4000;
            ASSERT_EQ(px, m.X.Clamped(list[i].X)) << a.name << " x " << list[i].X;
            ASSERT_EQ(py, m.Y.Clamped(list[i].Y)) << a.name << " y " << list[i].Y;
        }
        // Random values are rarely near a boundary: nearly all are trusted where the axes are linear.
        if (!a.log) {
            // At least 3900 of the 4000 random values must be settled by the block map.
            EXPECT_GT(trusted, 3900u) << a.name;
        }
    }
}

TEST(Chart, LogarithmicErrorAndRefusedBounds) {
    TPlotvane c(nullptr);
    c.Scale1X().SetRangeLow(1);
    c.Scale1X().SetRangeHigh(10);
    c.Scale1X().SetLogarithmic(true);
    c.SetLayerRanges(1, false, 0, 0, 10, 1, false);  // the bound 0 is refused
    EXPECT_EQ(c.Scale1X().RangeLow(), 1.0);
    c.Scale1X().StoreRangeLow(0);  // forced past the rules
    try {
        // UpdateTransforms is where a non-positive logarithmic range is caught, as an
        // EZelvoPlotvaneError with this message.
        c.UpdateTransforms();
        ADD_FAILURE();
    } catch (const EZelvoPlotvaneError& e) {
        EXPECT_EQ(e.Message(), "Logarithmic axis must not be negative.");
    }
}

// A chart made by code is past loading once constructed: its axes refuse a logarithmic scale
// over a range that is not positive (as after a stream's load: ReadFromAStream), and it paints on.
TEST(Chart, MadeByCodeItsAxesRefuseALogarithmicScaleOverARangeNotPositive) {
    TLiveChart c(300, 200);
    for (TScaleProps* axis : {static_cast<TScaleProps*>(&c.Scale1X()), static_cast<TScaleProps*>(&c.YAxisProps(16))}) {
        // Both layer 1's X axis and layer 16's Y axis ignore the request without throwing, and
        // rendering afterwards works.
        EXPECT_NO_THROW(axis->SetLogarithmic(true));  // over 0..1
        EXPECT_FALSE(axis->Logarithmic());
    }
    EXPECT_NO_THROW(c.Render());
}

TEST(Chart, Isometric) {
    TPlotvane c(nullptr);
    MainWindowGeometry(c);
    c.Scale1X().SetRangeHigh(10);
    c.Scale1Y().SetRangeLow(4);
    c.Scale1Y().SetRangeHigh(6);
    c.SetIsometric(true);
    // The Y span takes the X span's units per pixel over the 762 by 390 area: 10 · 390 / 762,
    // about 5.12, centred where the range was, at 5.
    const double span = 10.0 * 390 / 762;
    EXPECT_NEAR(c.Scale1Y().RangeHigh() - c.Scale1Y().RangeLow(), span, 1e-12);
    EXPECT_NEAR((c.Scale1Y().RangeHigh() + c.Scale1Y().RangeLow()) / 2, 5, 1e-12);
    // Layer 7 keeps its default X span of 1, so its Y span becomes 390 / 762.
    EXPECT_NEAR(c.YAxisProps(7).RangeHigh() - c.YAxisProps(7).RangeLow(), 1.0 * 390 / 762, 1e-12);
    // A lower chart area follows while Isometric is on; switching it off leaves the ranges.
    c.SetMarginTop(30);
    // A top margin of 30 leaves 380 rows, and the span follows.
    EXPECT_NEAR(c.Scale1Y().RangeHigh() - c.Scale1Y().RangeLow(), 10.0 * 380 / 762, 1e-12);
    c.SetIsometric(false);
    c.SetMarginTop(20);
    EXPECT_NEAR(c.Scale1Y().RangeHigh() - c.Scale1Y().RangeLow(), 10.0 * 380 / 762, 1e-12);
}

TEST(Chart, MarginsBoundsAndScales) {
    TPlotvane c(nullptr);
    c.SetBounds(0, 0, 881, 449);
    c.SetMarginLeft(100);
    // The bitmap is one pixel wider than the width less the margins: 881 − 100 − 20 + 1 = 762.
    EXPECT_EQ(c.ChartBitmap().Width(), 762);
    EXPECT_EQ(c.XScale(5).MarginLeft(), 100);
    c.SetShadowWidth(5);
    c.SetMarginRight(20);
    // A shadow of 5 widens the scales' right and bottom margins by 4: 20 to 24 and 40 to 44.
    EXPECT_EQ(c.XScale(1).MarginRight(), 24);
    EXPECT_EQ(c.YScale(3).MarginBottom(), 44);
    // ShadowWidth is clamped into 0..32.
    for (auto [in, out] : {std::pair{40, 32}, std::pair{-1, 0}}) {
        c.SetShadowWidth(in);
        EXPECT_EQ(c.ShadowWidth(), out);
    }
    c.SetShadowWidth(0);
    // Bounds below 200 by 80 are raised to that size, and the scales take the new width.
    c.SetBounds(8, 8, 150, 50);
    EXPECT_EQ(c.Width(), 200);
    EXPECT_EQ(c.Height(), 80);
    EXPECT_EQ(c.XScale(1).Width(), 200);
    // Second names are the same property.
    RegisterChartClasses();
    // LRim is a registered second name for MarginLeft; setting it through the property info moves
    // the margin.
    const TPropInfo* lrim = c.ClassInfo().FindProperty("LRim");
    ASSERT_NE(lrim, nullptr);
    lrim->Set(c, TPropValue(std::int64_t(60)));
    EXPECT_EQ(c.MarginLeft(), 60);
    // A bottom axis lies ScalePos pixels further down, a top one further up.
    c.SetBounds(0, 0, 881, 449);
    c.Scale1X().SetScalePos(30);
    // The bottom axis lies at the area's bottom, 449 − 40, plus ScalePos 30: 439.
    EXPECT_EQ(c.XScale(1).MarginTop(), 30 + 449 - 40);
    c.Scale1X().SetScaleLocation(slTop);
    EXPECT_EQ(c.XScale(1).ScaleType(), sctXB);
    // At the top the scale's bottom margin is 30 + 449 − 20 − 1 = 458.
    EXPECT_EQ(c.XScale(1).MarginBottom(), 30 + 449 - 20 - 1);
}

TEST(Chart, AxisObjectIsShownByItsScale) {
    TPlotvane c(nullptr);
    TScalePropsVert& p = c.YAxisProps(3);
    p.SetCaption("volts");
    p.SetCaptionPosX(7);
    p.SetColorScale(clRed);
    p.SetShortTicks(false);
    p.SetMinTicks(5);
    p.SetUserTickText("a|b");
    p.SetScaleInscript("& V");
    p.SetRangeLow(2);
    p.SetRangeHigh(4);
    p.DateFormat().SetTimeSeparator('.');
    // Every setting made on the axis object reaches the scale that draws it, including the nested
    // date format.
    EXPECT_EQ(c.YScale(3).Settings(), p.Settings());
    EXPECT_EQ(c.YScale(3).DateFormat().TimeSeparator(), '.');
    // The scale keeps its own rules: time labels have four decimals, MinTicks stays in 2..10.
    p.SetLabelType(ftTime);
    p.SetDecPlaces(1);
    p.SetMinTicks(50);
    EXPECT_EQ(c.YScale(3).DecPlaces(), 4);
    EXPECT_EQ(c.YScale(3).MinTicks(), 10);
}

TEST(Chart, StandardLayouts) {
    struct Case { TpvLayout layout; int left; std::vector<int> x, y; TScaleLocationHoriz x2; TScaleLocationVert y2; };
    // Each left Y axis adds 50 to the left margin; the "Both" layouts put layer 2's axes on the
    // right or top and keep 50. Layer 9's X axis, shown beforehand, is hidden by every layout, so
    // a layout sets the visibility of all layers.
    const Case cases[] = {
        {pvl_X1Bottom_Y1Left, 50, {1}, {1}, slBottom, slLeft},
        {pvl_X1Bottom_Y2Left, 100, {1}, {1, 2}, slBottom, slLeft},
        {pvl_X1Bottom_Y3Left, 150, {1}, {1, 2, 3}, slBottom, slLeft},
        {pvl_X1Bottom_Y4Left, 200, {1}, {1, 2, 3, 4}, slBottom, slLeft},
        {pvl_X1Bottom_Y2Both, 50, {1}, {1, 2}, slBottom, slRight},
        {pvl_X2Bottom_Y2Left, 100, {1, 2}, {1, 2}, slBottom, slLeft},
        {pvl_X2Both_Y2Both, 50, {1, 2}, {1, 2}, slTop, slRight},
    };
    for (const Case& k : cases) {
        TPlotvane c(nullptr);
        c.XAxisProps(9).SetVisible(true);
        c.SetStandardLayout(k.layout);
        EXPECT_EQ(c.MarginLeft(), k.left) << int(k.layout);
        for (int n = 1; n <= kLayers; ++n) {
            const bool x = std::find(k.x.begin(), k.x.end(), n) != k.x.end();
            const bool y = std::find(k.y.begin(), k.y.end(), n) != k.y.end();
            EXPECT_EQ(c.XAxisProps(n).Visible(), x) << int(k.layout) << " x" << n;
            EXPECT_EQ(c.YAxisProps(n).Visible(), y) << int(k.layout) << " y" << n;
            EXPECT_EQ(c.XScale(n).Visible(), x);
        }
        EXPECT_EQ(c.XAxisProps(2).ScaleLocation(), k.x2);
        EXPECT_EQ(c.YAxisProps(2).ScaleLocation(), k.y2);
    }
}

TEST(Chart, AxisPropertyRangeRules) {
    TScalePropsHoriz p;
    p.SetLoading(false);
    int changes = 0;
    p.OnChange = [&](TObject*) { ++changes; };
    p.SetDecPlaces(20);
    // DecPlaces is clamped into −3..12, yet the kDecPlacesFromStep value is kept as is, and time
    // labels force 4.
    EXPECT_EQ(p.DecPlaces(), 12);
    p.SetDecPlaces(-7);
    EXPECT_EQ(p.DecPlaces(), -3);
    p.SetDecPlaces(kDecPlacesFromStep);
    EXPECT_EQ(p.DecPlaces(), kDecPlacesFromStep);
    p.SetLabelType(ftTime);
    EXPECT_EQ(p.DecPlaces(), 4);
    changes = 0;
    p.SetLogarithmic(true);  // range 0..1 is not positive
    EXPECT_FALSE(p.Logarithmic());
    // Even a refused logarithmic switch notifies once.
    EXPECT_EQ(changes, 1);
    // A span below MinRange moves the bound not being set: with low at 0, a high of 5e-11 pulls
    // low down to 5e-11 − 1e-10 = −5e-11, a span of 1e-10.
    p.SetRangeHigh(5e-11);
    EXPECT_EQ(p.RangeHigh(), 5e-11);
    EXPECT_EQ(p.RangeLow(), -5e-11);
    p.SetRangeLow(0);
    p.SetRangeHigh(1);
    p.SetRangeLow(5);
    EXPECT_EQ(p.RangeLow(), 5.0);  // reversed ranges are allowed
    p.SetRangeLow(0);
    changes = 0;
    // Raising MinRange to 4 widens 0..1 about its centre 0.5 to −1.5..2.5, with one notification.
    p.SetMinRange(4);
    EXPECT_EQ(p.RangeLow(), -1.5);
    EXPECT_EQ(p.RangeHigh(), 2.5);
    EXPECT_EQ(changes, 1);
    p.SetMinRange(0.5);
    // Lowering MinRange to 0.5 keeps the range, 1e-200 is refused, and neither call notifies.
    p.SetMinRange(1e-200);
    EXPECT_EQ(p.MinRange(), 0.5);
    EXPECT_EQ(changes, 1);
    p.SetMinRange(1e-10);
    p.SetRangeLow(1);
    p.SetRangeHigh(100);
    p.SetLabelType(ftNum);
    p.SetLogarithmic(true);
    ASSERT_TRUE(p.Logarithmic());
    // On a logarithmic axis a non-positive low is refused; raising low to the high of 100 pushes
    // high up by MinRange.
    p.SetRangeLow(-3);
    EXPECT_EQ(p.RangeLow(), 1.0);
    p.SetRangeLow(100);
    EXPECT_EQ(p.RangeHigh(), 100 + 1e-10);
    // Date-time labels switch the logarithmic scale off.
    p.SetLabelType(ftDateTime);
    EXPECT_FALSE(p.Logarithmic());
    // NaN and infinite bounds are refused, so both bounds stay finite.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        p.SetRangeLow(bad);
        p.SetRangeHigh(bad);
    }
    EXPECT_TRUE(std::isfinite(p.RangeLow()) && std::isfinite(p.RangeHigh()));
}

TEST(Chart, JoinsFollowTheirController) {
    TLiveChart c;
    c.GoLive();
    c.Scale1X().SetRangeHigh(50);
    c.YAxisProps(2).SetRangeHigh(7);
    c.Paints = 0;
    // Joining copies layer 1's X range to layer 2 at once and paints once; layer 2's Y range is
    // left alone.
    c.JointLayers().SetXControlledBy(2, 1);
    EXPECT_EQ(c.XAxisProps(2).RangeHigh(), 50.0);
    EXPECT_EQ(c.YAxisProps(2).RangeHigh(), 7.0);
    EXPECT_EQ(c.JointLayers().XControlledBy(2), 1);
    EXPECT_EQ(c.Paints, 1);
    struct Case { bool x; int layer, controller; const char* message; };
    // A layer that controls others cannot itself be joined, a layer already joined cannot control
    // another, and layers outside 1..16 are refused.
    const Case errors[] = {
        {true, 1, 3, "Layer 1 is joined by other layers (2)"},
        {true, 3, 2, "Destination layer 2 is already joined"},
        {false, 5, 0, "Destination layer 0 is out of range"},
        {false, 5, 17, "Destination layer 17 is out of range"},
    };
    for (const Case& k : errors) {
        try {
            if (k.x) c.JointLayers().SetXControlledBy(k.layer, k.controller);
            else c.JointLayers().SetYControlledBy(k.layer, k.controller);
            ADD_FAILURE() << k.message;
        } catch (const EZelvoPlotvaneError& e) {
            EXPECT_EQ(e.Message(), k.message);
        }
    }
    // An unjoined layer reports itself as its controller.
    EXPECT_EQ(c.JointLayers().XControlledBy(3), 3);
    c.Paints = 0;
    // Making a layer control itself changes nothing and so does not paint.
    c.JointLayers().SetYControlledBy(5, 5);
    EXPECT_EQ(c.Paints, 0);
    c.JointLayers().SetXControlledBy(4, 1);
    EXPECT_EQ(c.JointLayers().XControlledBy(4), 1);
    try {
        c.JointLayers().SetXControlledBy(1, 3);
        ADD_FAILURE();
    } catch (const EZelvoPlotvaneError& e) {
        // The message lists every layer joined to layer 1, in order.
        EXPECT_EQ(e.Message(), "Layer 1 is joined by other layers (2, 4)");
    }
    // A pan of layer 1 moves the joined layers; a request for layer 2 alone changes nothing.
    c.SetLayerRanges(1, false, 10, 0, 60, 1, true);
    EXPECT_EQ(c.XAxisProps(2).RangeLow(), 10.0);
    EXPECT_EQ(c.XAxisProps(4).RangeHigh(), 60.0);
    c.SetLayerRanges(2, false, 20, 0, 30, 7, false);
    EXPECT_EQ(c.XAxisProps(2).RangeLow(), 10.0);
    // Narrower than MinRange: that axis is dropped, the other applied.
    c.SetLayerRanges(1, false, 2.0, 3.0, 2.0 + 1e-12, 4.0, false);
    EXPECT_EQ(c.Scale1X().RangeLow(), 10.0);
    EXPECT_EQ(c.Scale1Y().RangeLow(), 3.0);
    // Bounds that are not numbers leave the ranges as they were.
    c.SetLayerRanges(1, false, std::nan(""), -std::numeric_limits<long double>::infinity(), 5, 1e4000L, false);
    EXPECT_EQ(c.Scale1Y().RangeLow(), 3.0);
    EXPECT_EQ(c.Scale1X().RangeLow(), 10.0);
}

TEST(Chart, RangeLimitsForPanAndZoom) {
    TPlotvane c(nullptr);
    // Under maPan the limited request −5..5 shifts to 0..10, keeping its span of 10; under
    // maZoomDrag −5..95 is cut to 0..95; the mouse action decides which applies.
    c.SetRangeLimits(0, -100, 100, 100);
    c.Scale1X().SetRangeHigh(10);
    c.SetMouseAction(maPan);
    c.SetLayerRanges(1, false, -5, 0, 5, 1, true);  // a pan stops at the limit, keeping its span
    EXPECT_EQ(c.Scale1X().RangeLow(), 0.0);
    EXPECT_EQ(c.Scale1X().RangeHigh(), 10.0);
    c.SetMouseAction(maZoomDrag);
    c.SetLayerRanges(1, false, -5, 0, 95, 1, true);  // a zoom is cut off
    EXPECT_EQ(c.Scale1X().RangeLow(), 0.0);
    EXPECT_EQ(c.Scale1X().RangeHigh(), 95.0);
    c.SetLayerRanges(1, false, -5, 0, 95, 1, false);  // without limits
    EXPECT_EQ(c.Scale1X().RangeLow(), -5.0);
}

TEST(Chart, RangeHistoryRing) {
    TLiveChart c;
    c.GoLive();
    EXPECT_EQ(c.RangeHistoryIndex(), 2);  // one entry from construction
    for (int push = 2; push <= 17; ++push) {
        c.Scale1X().SetRangeHigh(push);
        c.PushRangeHistory();
    }
    // The sixteen pushes fill slots 2 to 16 and then slot 1, so the index is back at 2; slot 1
    // holds the newest view (17) and slot 2 the oldest one kept (2), the construction view having
    // been overwritten.
    EXPECT_EQ(c.RangeHistoryIndex(), 2);
    EXPECT_EQ(c.RangeHistory(1, 1).Right, 17.0);
    EXPECT_EQ(c.RangeHistory(1, 2).Right, 2.0);
    // Top holds the Y range's high, still 1.
    EXPECT_EQ(c.RangeHistory(1, 1).Top, 1.0);
    c.Paints = 0;
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Scale1X().RangeHigh(), 16.0);
    EXPECT_EQ(c.Paints, 1);
    // Fourteen more steps walk back from 16 to 2, the oldest view; one more fails.
    for (int i = 0; i < 14; ++i) ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Scale1X().RangeHigh(), 2.0);
    EXPECT_FALSE(c.HistoryBack());
    ASSERT_TRUE(c.HistoryForward());
    EXPECT_EQ(c.Scale1X().RangeHigh(), 3.0);
    c.SetIsometric(true);  // records too, in place of the views ahead of the one shown
    EXPECT_EQ(c.RangeHistoryIndex(), 5);
    EXPECT_FALSE(c.HistoryForward());
    // The history now runs 2, 3 and the isometric view, so two steps back reach 2 and a third
    // fails.
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Scale1X().RangeHigh(), 3.0);
    ASSERT_TRUE(c.HistoryBack());
    EXPECT_EQ(c.Scale1X().RangeHigh(), 2.0);
    EXPECT_FALSE(c.HistoryBack());
}

TEST(Chart, DataSharing) {
    auto* headless = new THeadlessWindowSystem;
    // SetWindowSystem takes ownership of the headless system and hands back the previous one,
    // which is restored at the end; the raw pointer stays for reading the recorded message boxes.
    auto previous = SetWindowSystem(std::unique_ptr<TWindowSystem>(headless));
    {
        TPlotvane a(nullptr), b(nullptr), c(nullptr), d(nullptr), e(nullptr), f(nullptr);
        // Each refused request here records a message box instead of throwing: a chart using its
        // own data, a fifth sharer, and an owner whose data others use trying to use another
        // chart's.
        a.SetUseDataOf(&a);
        for (TPlotvane* s : {&b, &c, &d, &e}) s->SetUseDataOf(&a);
        EXPECT_EQ(a.DataSharerCount(), 4);
        EXPECT_EQ(b.DisplayList(), a.DisplayList());
        f.SetUseDataOf(&a);
        a.SetUseDataOf(&f);
        EXPECT_EQ(headless->MessageBoxes,
                  (std::vector<std::string>{"Plotvane: Cannot share data with myself",
                                            "Plotvane: Max. number of data shares exceeded",
                                            "Plotvane: Cannot use foreign data. Other Plotvanes are using my own data."}));
        e.SetUseDataOf(nullptr);
        EXPECT_EQ(a.DataSharerCount(), 3);
        // DataSharer counts from 1 and the remaining sharers keep their order, so d is third once
        // e leaves.
        EXPECT_EQ(a.DataSharer(3), &d);
        e.SetUseDataOf(nullptr);
        // Using a sharer's data means using its owner's.
        f.SetUseDataOf(&b);
        // f is redirected to the owner, and b, being a sharer, gains no sharers of its own.
        EXPECT_EQ(f.UseDataOf(), &a);
        EXPECT_EQ(b.DataSharerCount(), 0);
    }
    {
        // Destroying an owner or a sharer leaves no chart pointing at it.
        auto* owner = new TPlotvane(nullptr);
        auto* sharer = new TPlotvane(nullptr);
        TPlotvane other(nullptr);
        sharer->SetUseDataOf(owner);
        other.SetUseDataOf(owner);
        owner->MoveTo(1, 0.5, 0.5);
        const auto list = owner->DisplayList();
        delete sharer;
        // Deleting a sharer takes it off its owner's list.
        EXPECT_EQ(owner->DataSharerCount(), 1);
        delete owner;
        // Deleting the owner leaves the other chart unattached.
        EXPECT_EQ(other.UseDataOf(), nullptr);
        // Still shows what it showed, now as a list of its own.
        EXPECT_NE(other.DisplayList(), list);
        EXPECT_EQ(other.ElementCount(), 1);
        other.SetUseDataOf(nullptr);
    }
    SetWindowSystem(std::move(previous));
}

TEST(Chart, BackgroundImageName) {
    TBakGndImg b;
    b.SetName("C:\\pics\\sky.bmp");
    // Without IncludePath only the file name after the last backslash is kept; switching
    // IncludePath off later strips a stored path too.
    EXPECT_EQ(b.Name(), "sky.bmp");
    b.SetIncludePath(true);
    b.SetName("C:\\pics\\sky.bmp");
    EXPECT_EQ(b.Name(), "C:\\pics\\sky.bmp");
    b.SetIncludePath(false);
    EXPECT_EQ(b.Name(), "sky.bmp");
}

TEST(Chart, CursorsAreRegistered) {
    TPlotvane c(nullptr);
    struct Case { int number; int hotX, hotY; };
    // The chart's cursors 1 to 4 are registered with the screen once a chart exists, each 32
    // pixels wide with its own hotspot.
    for (Case k : {Case{1, 12, 3}, Case{2, 7, 9}, Case{3, 15, 15}, Case{4, 7, 8}}) {
        const TCursorImage* img = Screen().Cursors(k.number);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->Width, 32);
        EXPECT_EQ(img->HotX, k.hotX);
        EXPECT_EQ(img->HotY, k.hotY);
        // The hotspot is drawn, not transparent.
        EXPECT_EQ(img->AndMask[std::size_t(k.hotY * 32 + k.hotX)], 0) << k.number;
    }
    // An unknown resource name yields no cursor.
    EXPECT_FALSE(LoadCursorA("NOSUCH"));
}

// Scale2Y.Logarithmic comes before its range 1..1000, while the range is still 0..1; it reads back
// as logarithmic only because the rule is held off while the stream loads.
const char* kChartForm = R"(object Form1: TForm
  object Plotvane1: TPlotvane
    Left = 8
    Top = 8
    Width = 881
    Height = 449
    MarginLeft = 100
    Scale1X.RangeLow = 0
    Scale1X.RangeHigh = 0.2
    Scale1X.LabelType = ftDateTime
    Scale1X.DateFormat.DateOrder = doYYMMDD
    Scale1X.DateFormat.TimeSeparator = '.'
    Scale2Y.Logarithmic = True
    Scale2Y.RangeLow = 1
    Scale2Y.RangeHigh = 1000
    JointLayers.L02xControlledBy = 1
    CrossHair2.Mode = chBoth
    BackGroundImg.Name = 'C:\pics\sky.bmp'
    GridStyle = gsHorizLines
  end
end
)";

TEST(Chart, ReadFromAStream) {
    RegisterChartClasses();
    RegisterClass(TForm::StaticClassInfo());
    TComponent* root = ReadComponent(kChartForm);
    auto* c = dynamic_cast<TPlotvane*>(root->FindComponent("Plotvane1"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Width(), 881);
    EXPECT_EQ(c->MarginLeft(), 100);
    EXPECT_EQ(c->Scale1X().RangeHigh(), 0.2);
    EXPECT_EQ(c->Scale1X().DateFormat().DateOrder(), doYYMMDD);
    EXPECT_EQ(c->XScale(1).DateFormat().TimeSeparator(), '.');
    EXPECT_EQ(c->XScale(1).LabelType(), ftDateTime);
    EXPECT_TRUE(c->Scale2Y().Logarithmic());
    EXPECT_FALSE(c->Scale2Y().Loading());
    EXPECT_EQ(c->JointLayers().XControlledBy(2), 1);
    // The join read from the stream takes effect: layer 2's X range copies layer 1's high of 0.2.
    EXPECT_EQ(c->XAxisProps(2).RangeHigh(), 0.2);
    EXPECT_EQ(c->CrossHair2().Mode(), chBoth);
    EXPECT_EQ(c->BackGroundImg().Name(), "sky.bmp");
    int px, py;
    // The transforms are current after loading: 0.2, the X high, maps to the last column, 861.
    c->DataToPixel(1, 0.2, 0, px, py);
    EXPECT_EQ(px, 861);
    // Written back and read again, the chart is the same.
    const std::string written = WriteComponentRes(*root);
    // StandardLayout is left out of the written form.
    EXPECT_EQ(written.find("StandardLayout"), std::string::npos);
    TComponent* again = ReadComponent(written);
    auto* d = dynamic_cast<TPlotvane*>(again->FindComponent("Plotvane1"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Width(), 881);
    EXPECT_EQ(d->MarginLeft(), 100);
    EXPECT_EQ(d->Scale1X().RangeHigh(), 0.2);
    EXPECT_EQ(d->Scale1X().LabelType(), ftDateTime);
    EXPECT_EQ(d->Scale1X().DateFormat().DateOrder(), doYYMMDD);
    EXPECT_EQ(d->Scale1X().DateFormat().TimeSeparator(), '.');
    EXPECT_TRUE(d->Scale2Y().Logarithmic());
    EXPECT_EQ(d->Scale2Y().RangeLow(), 1.0);
    EXPECT_EQ(d->JointLayers().XControlledBy(2), 1);
    EXPECT_EQ(d->CrossHair2().Mode(), chBoth);
    EXPECT_EQ(d->BackGroundImg().Name(), "sky.bmp");
    EXPECT_EQ(d->GridStyle(), gsHorizLines);
    // A second write matches the first exactly, so the round trip is stable.
    EXPECT_EQ(WriteComponentRes(*again), written);
    delete again;
    delete root;
    try {
        // A join refused during loading reaches the caller as an EReadError that carries the
        // join's own message.
        delete ReadComponent("object F: TForm\n  object P: TPlotvane\n    JointLayers.L03yControlledBy = 17\n  end\nend\n");
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find("Destination layer 17 is out of range"), std::string::npos) << e.Message();
    }
}

}  // namespace
}  // namespace plotvane
