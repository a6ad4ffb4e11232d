#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <tuple>

#include "app/form1.h"
#include "chart/plotvane.h"
#include "platform/window_system.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

using test::TLiveChart;

TEST(Paint, MainWindowHeadless) {
    RegisterTimeDiagram();
    Screen().SetPixelsPerInch(120);
    TForm1 form(nullptr);
    form.InitForm();
    form.Show();
    WindowSystem().ProcessMessages();
    TBitmap pic;
    ComposeWindowPicture(form, pic);
    Screen().SetPixelsPerInch(96);
    TCanvas& c = pic.Canvas();
    EXPECT_EQ(c.Pixels(2, 2), clMoneyGreen);    // the form around the chart
    EXPECT_EQ(c.Pixels(20, 20), clMoneyGreen);  // the chart's window colour
    TPlotvane& chart = *form.Plotvane1;
    const int ox = chart.Left(), oy = chart.Top();
    EXPECT_EQ(c.Pixels(ox + 100, oy + 20), clBlack);  // the chart frame's corner
    EXPECT_EQ(c.Pixels(ox + 500, oy + 409), clBlack);
    EXPECT_EQ(c.Pixels(ox + 500, oy + 30), clWhite);  // the chart colour
    // Horizontal grid lines where the vertical axis of layer 1 has its long ticks.
    for (int v = 1; v <= 9; ++v) {
        int px, py;
        chart.DataToPixel(1, 0.1, v, px, py);
        EXPECT_EQ(c.Pixels(ox + px, oy + py), clSkyBlue) << v;
        EXPECT_EQ(c.Pixels(ox + px, oy + py + 2), clWhite) << v;
    }
    EXPECT_TRUE(chart.MouseAffectsLayer(2));  // FormShow ran
}

TEST(Paint, ShadowStyles) {
    struct Case { TShadowStyle style; int sw; TColor bandOutline; };
    for (Case k : {Case{ssFlying, 4, clRed}, Case{ssBox, 4, clBlack}, Case{ssFlying, 0, 0}}) {
        TLiveChart chart(300, 200);
        chart.SetShadowWidth(k.sw);
        chart.SetShadowStyle(k.style);
        chart.SetShadowColor(clRed);
        chart.SetShadowBakColor(clYellow);
        chart.SetWindColor(clWhite);
        chart.Render();
        const int W = 300, H = 200;
        if (k.sw == 0) {
            EXPECT_EQ(chart.At(W - 1, H - 1), clWhite);
            EXPECT_EQ(chart.At(0, 0), clWhite);  // no outline of the face
            continue;
        }
        EXPECT_EQ(chart.At(W - 1, 0), clYellow);  // corner squares
        EXPECT_EQ(chart.At(0, H - 1), clYellow);
        EXPECT_EQ(chart.At(W - 2, H / 2), clRed);            // the right band
        EXPECT_EQ(chart.At(W - 1, H / 2), k.bandOutline);    // its outline: shadow colour or black
        EXPECT_EQ(chart.At(0, 0), clBlack);                  // the face's outline
        EXPECT_EQ(chart.At(W - 4, 10), clBlack);
    }
}

TEST(Paint, CaptionAnchorsAndAlignment) {
    // Offsets that keep each caption outside the chart area, which is drawn over it.
    struct Case { TCaptionAnchorHoriz h; TCaptionAnchorVert v; TAlignment a; int posY; };
    const Case cases[] = {{cahControlLeft, cavControlTop, taLeftJustify, 2},     {cahChartCenter, cavChartTop, taCenter, -16},
                          {cahChartRight, cavChartBottom, taRightJustify, 4},   {cahControlRight, cavControlBottom, taRightJustify, -18},
                          {cahChartLeft, cavChartTop, taLeftJustify, -16},      {cahControlLeft, cavChartCenter, taLeftJustify, 0}};
    for (const Case& k : cases) {
        TLiveChart chart(300, 200);
        chart.Font().SetColor(clRed);
        chart.SetCaption("MMMM");
        chart.SetCaptionPosX(3);
        chart.SetCaptionPosY(k.posY);
        chart.SetCaptionAnchorHoriz(k.h);
        chart.SetCaptionAnchorVert(k.v);
        chart.SetCaptionAlignment(k.a);
        chart.Render();
        TCanvas& c = chart.ControlBitmap().Canvas();
        const int tw = c.TextWidth("MMMM"), th = c.TextHeight("MMMM");
        int x = 3 + (k.h == cahChartLeft ? 50 : k.h == cahChartCenter ? 50 + (300 - 50 - 20) / 2 : k.h == cahChartRight ? 280 : k.h == cahControlRight ? 300 : 0);
        const int y = k.posY + (k.v == cavChartTop ? 20 : k.v == cavChartCenter ? 20 + (200 - 20 - 40) / 2 : k.v == cavChartBottom ? 160 : k.v == cavControlBottom ? 200 : 0);
        x -= k.a == taRightJustify ? tw : k.a == taCenter ? tw / 2 : 0;
        // Every red pixel lies in the caption's cell, and some do.
        int inside = 0, outside = 0;
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 300; ++px) {
                const TColor p = chart.At(px, py);
                const bool red = (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60;
                if (!red) continue;
                (px >= x && px < x + tw && py >= y && py < y + th ? inside : outside)++;
            }
        EXPECT_GT(inside, 0) << int(k.h) << "/" << int(k.v);
        EXPECT_EQ(outside, 0) << int(k.h) << "/" << int(k.v);
    }
}

TEST(Paint, GridStylesAndLimits) {
    TLiveChart chart(300, 200);
    chart.SetGridColor(clRed);
    chart.Scale1X().SetRangeHigh(100);
    chart.Scale1Y().SetRangeHigh(100);
    chart.SetGridDx(10);
    chart.SetGridDy(10);
    chart.SetGridStyle(gsHorizDotLines);
    chart.Render();
    int px, py;
    chart.DataToPixel(1, 0, 50, px, py);
    std::string row;
    for (int x = px + 1; x < px + 13; ++x) row += chart.At(x, py) == clRed ? '#' : chart.At(x, py) == clWhite ? '.' : '?';
    EXPECT_EQ(row.find('?'), std::string::npos) << row;
    EXPECT_NE(row.find("#..."), std::string::npos) << row;  // dots with the chart colour between
    // A 40 x 40 point grid stops at 1000 points: 25 full columns. Counted before the frame
    // covers the points on the area's edge.
    chart.SetGridDx(2.5);
    chart.SetGridDy(2.5);
    chart.SetGridStyle(gsPoints);
    int points = 0;
    chart.OnDataRendered = [&](TObject*, TCanvas* c, int, int) {
        for (int y = 0; y < chart.ChartBitmap().Height(); ++y)
            for (int x = 0; x < chart.ChartBitmap().Width(); ++x) points += c->Pixels(x, y) == clRed;
    };
    chart.Render();
    chart.OnDataRendered = nullptr;
    EXPECT_EQ(points, 1000);
    // Linear steps: lines at 0, 1, 2 and 3 for the range -0.5 .. 3.2.
    chart.Scale1X().SetRangeLow(-0.5);
    chart.Scale1X().SetRangeHigh(3.2);
    chart.SetGridDx(1);
    chart.SetGridStyle(gsVertLines);
    chart.Render();
    int lines = 0;
    for (int x = 51; x < 280; ++x) lines += chart.At(x, 100) == clRed;
    EXPECT_EQ(lines, 4);
    // Decade steps on logarithmic axes.
    struct Case { double lo, hi, d; std::vector<double> values; };
    // (The value 1 of the last case lies on the range's end, under the frame.)
    const Case logCases[] = {{0.5, 2000, -1, {1, 10, 100, 1000}}, {1, 60, -2, {2, 5, 10, 20, 50}}, {1, 4, -3, {2, 3}}};
    for (const Case& k : logCases) {
        chart.Scale1Y().SetRangeLow(k.lo);
        chart.Scale1Y().SetRangeHigh(k.hi);
        chart.Scale1Y().SetLogarithmic(true);
        ASSERT_TRUE(chart.Scale1Y().Logarithmic());
        chart.SetGridDy(k.d);
        chart.SetGridStyle(gsHorizLines);
        chart.Render();
        for (double want : k.values) {
            chart.DataToPixel(1, 1, want, px, py);
            EXPECT_EQ(chart.At(120, py), clRed) << k.d << " " << want << " at " << py;
        }
        chart.Scale1Y().SetLogarithmic(false);
    }
    struct Next { bool log; long double d, v, next; };
    const Next steps[] = {{true, -2, 1, 2},   {true, -2, 2, 5},  {true, -2, 5, 10}, {true, -2, 10, 20},
                          {true, -3, 1, 2},   {true, -3, 9, 10}, {true, -3, 10, 20}, {true, -1, 10, 100},
                          {false, -2.5, 1, 3.5}, {false, 2.5, 1, 3.5}};
    for (const Next& k : steps)
        EXPECT_NEAR(double(chart.NextGridValue(k.log, 2, true, k.d, k.v)), double(k.next), 1e-9) << double(k.d) << " " << double(k.v);
    // Following the scale: its ticks, then the range's end, which ends the walk.
    EXPECT_EQ(double(chart.NextGridValue(false, 1000, true, 0, 0)), std::max(chart.Scale1Y().RangeLow(), chart.Scale1Y().RangeHigh()));
}

TEST(Paint, AreaModes) {
    struct Case { TBGAreaMode mode; bool leftIn, midIn, rightIn; };
    const Case cases[] = {{bamNone, false, false, false}, {bamLeft, true, false, false}, {bamRight, false, false, true},
                          {bamVStripe, false, true, false}, {bamRect, false, true, false}};
    for (const Case& k : cases) {
        TLiveChart chart(300, 200);
        chart.Scale1X().SetRangeHigh(10);
        chart.Scale1Y().SetRangeHigh(10);
        TBakGndImg& bg = chart.BackGroundImg();
        bg.SetAreaColor(clLime);
        bg.SetAreaLeft(2);
        bg.SetAreaRight(5);
        bg.SetAreaTop(8);
        bg.SetAreaBottom(-1e300);  // far off: clamped before drawing
        bg.SetAreaMode(k.mode);
        chart.Render();
        int x1, x3, x8, y;
        chart.DataToPixel(1, 1, 9, x1, y);
        chart.DataToPixel(1, 3, 9, x3, y);
        chart.DataToPixel(1, 8, 9, x8, y);
        const int row = k.mode == bamRect ? y + 30 : 100;  // inside the rectangle: below its top edge
        EXPECT_EQ(chart.At(x1, row) == clLime, k.leftIn) << int(k.mode);
        EXPECT_EQ(chart.At(x3, row) == clLime, k.midIn) << int(k.mode);
        EXPECT_EQ(chart.At(x8, row) == clLime, k.rightIn) << int(k.mode);
    }
}

TEST(Paint, BackgroundImageFillModes) {
    const std::string file = (std::filesystem::temp_directory_path() / "plotvane_tile.bmp").string();
    {
        TBitmap img(100, 50);
        img.Canvas().Brush().SetColor(clBlue);
        img.Canvas().FillRect(Rect(0, 0, 100, 50));
        img.Canvas().SetPixel(0, 0, clRed);  // marks each tile's corner
        img.SaveToFile(file);
    }
    // A chart area of 250 x 120: 3 columns of 3 tiles.
    TLiveChart chart(250 + 50 + 20 - 1, 120 + 20 + 40 - 1);
    chart.BackGroundImg().SetIncludePath(true);
    chart.BackGroundImg().SetName(file);
    chart.BackGroundImg().SetFillMode(bfTile);
    chart.Render();
    TBitmap& area = chart.ChartBitmap();
    ASSERT_EQ(area.Width(), 250);
    ASSERT_EQ(area.Height(), 120);
    int corners = 0;
    for (int y = 1; y < 120; ++y)
        for (int x = 1; x < 250; ++x) corners += area.Canvas().Pixels(x, y) == clRed;
    EXPECT_EQ(corners, 4);  // tiles at 0, 100, 200 x 0, 50, 100; those on the frame are covered
    chart.BackGroundImg().SetFillMode(bfSimple);
    chart.Render();
    EXPECT_EQ(area.Canvas().Pixels(50, 25), clBlue);
    EXPECT_EQ(area.Canvas().Pixels(150, 25), clWhite);
    chart.BackGroundImg().SetFillMode(bfStretch);
    chart.Render();
    EXPECT_EQ(area.Canvas().Pixels(200, 100), clBlue);
    // A file that cannot be read: the plain chart colour, and the name is forgotten.
    chart.BackGroundImg().SetName(file + ".missing");
    chart.Render();
    EXPECT_EQ(chart.BackGroundImg().Name(), "");
    EXPECT_EQ(area.Canvas().Pixels(100, 60), clWhite);
    std::remove(file.c_str());
}

TEST(Paint, CrossHairs) {
    TLiveChart chart(300, 200);
    chart.Scale1X().SetRangeHigh(10);
    chart.Scale1Y().SetRangeHigh(10);
    chart.CrossHair1().SetColor(clRed);
    chart.CrossHair1().SetPosX(5);
    chart.CrossHair1().SetPosY(5);
    chart.CrossHair1().SetMode(chBoth);
    chart.Render();
    int x, y;
    chart.DataToPixel(1, 5, 5, x, y);
    EXPECT_EQ(chart.At(x, 30), clRed);
    EXPECT_EQ(chart.At(60, y), clRed);
    EXPECT_EQ(chart.At(50, y), clBlack);  // the frame column is left alone
    // A line exactly on the clip bound is left out; one pixel inside it is drawn.
    for (auto [posY, row, drawn] : {std::tuple{10.0, 20, false}, std::tuple{10.0 - 1.0 / 14, 21, true}}) {
        chart.CrossHair1().SetMode(chHoriz);
        chart.CrossHair1().SetPosY(posY);
        chart.Render();
        EXPECT_EQ(chart.Count(clRed, Rect(51, row, 279, row + 1)) > 0, drawn) << row;
    }
    chart.CrossHair1().SetMode(chBox);
    chart.CrossHair1().SetPosY(5);
    chart.CrossHair1().SetPosX(-100);  // far outside: drawn anyway, clipped by the bitmap
    chart.Render();
    chart.CrossHair1().SetPosX(5);
    chart.Render();
    EXPECT_EQ(chart.At(x + 8, y), clRed);
    EXPECT_EQ(chart.At(x, y), clWhite);  // the box hides the centre
    EXPECT_EQ(chart.At(x + 2, y), clRed);
}

// A paint that raises in its middle leaves in the control bitmap what its first steps drew, on
// the window's colour as a whole fill leaves it: nothing of the last picture shows as if new.
TEST(Paint, AFailedPaintLeavesWhatItsFirstStepsDrew) {
    TLiveChart chart(300, 200);
    chart.SetAutoRedraw(false);
    const std::vector<double> x{1.5, 9}, y{0.2, 0.8};
    chart.SetDataColor(clLime);
    chart.AddPolyline(1, x, y);
    struct TCase {
        const char* What;
        std::function<void()> Prepare, Break, Mend;
    } cases[] = {
        {"a logarithmic axis over 0..10",
         [&] {
             chart.Scale1X().SetRangeHigh(10);
             chart.Scale1X().SetRangeLow(1);
             chart.Scale1X().SetLogarithmic(true);
         },
         [&] { chart.Scale1X().StoreRangeLow(0); },  // past the setter rules
         [&] { chart.Scale1X().StoreRangeLow(1); }},
        {"a handler", [] {},
         [&] { chart.OnDataRendered = [](TObject*, TCanvas*, int, int) { throw EZelvoPlotvaneError("no"); }; },
         [&] { chart.OnDataRendered = nullptr; }},
    };
    const TRect whole{0, 0, chart.Width(), chart.Height()};
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.What);
        k.Prepare();
        chart.Render();
        ASSERT_GT(chart.Count(clLime, whole), 0);
        chart.SetWindColor(clRed);
        chart.SetChartColor(clBlue);
        k.Break();
        EXPECT_THROW(chart.Render(), EZelvoPlotvaneError);
        const TRect area = chart.ChartArea();
        EXPECT_EQ(chart.At((area.Left + area.Right) / 2, (area.Top + area.Bottom) / 2), clRed);
        EXPECT_EQ(chart.Count(clLime, whole), 0);
        EXPECT_EQ(chart.Count(TCustomPlotvane::kDefaultChartColor, whole), 0);
        k.Mend();
        chart.Render();
        EXPECT_EQ(chart.At(1, 1), clRed);
        EXPECT_GT(chart.Count(clLime, whole), 0);
        chart.SetWindColor(TCustomPlotvane::kDefaultWindColor);
        chart.SetChartColor(TCustomPlotvane::kDefaultChartColor);
    }
}

}  // namespace
}  // namespace plotvane
