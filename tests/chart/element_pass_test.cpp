#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../platform/picture.h"
#include "chart/shapes/markers.h"
#include "chart/plotvane.h"
#include "chart/model/point_index.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

using test::Picture;
using test::Rows;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A chart whose layer 1 maps data (x, y) to column x, row y of the chart-area bitmap; pictures
// show its top-left w x h pixels (the area itself keeps the chart's minimum size). The picture is
// taken when the data is drawn, before the frame covers the edge.
class TPixelChart : public test::TLiveChart {
public:
    TPixelChart(int w, int h) {
        SetAutoRedraw(false);
        SetMarginLeft(0);
        SetMarginRight(0);
        SetMarginTop(0);
        SetMarginBottom(0);
        const int aw = std::max(w, 81), ah = std::max(h, 21);
        SetBounds(0, 0, aw - 1, ah - 1);
        SetChartFrameColor(clWhite);
        Scale1X().SetRangeHigh(aw - 1);
        Scale1Y().SetRangeLow(ah - 1);
        Scale1Y().SetRangeHigh(0);
        OnDataRendered = [this, w, h](TObject*, TCanvas*, int, int) {
            Crop.SetSize(w, h);
            Crop.Canvas().Draw(0, 0, ChartBitmap());
            Shot = Picture(Crop);
        };
        GoLive();
    }
    std::string Painted() {
        Render();
        return Shot;
    }
    // Black pen and outline, red fill.
    int Add(TElementKind kind, double x, double y, double x2 = 0, double y2 = 0) {
        TDataElement e;
        e.Kind = kind;
        e.X = x;
        e.Y = y;
        e.X2 = x2;
        e.Y2 = y2;
        e.Color = clBlack;
        e.FillColor = clRed;
        return AddElement(e);
    }
    // The last element added, to adjust before the next paint.
    template <class F> void Last(F&& change) {
        TDataElement e = Element(ElementCount() - 1);
        change(e);
        SetElement(ElementCount() - 1, e);
    }
    std::string Shot;
    TBitmap Crop;
};

// A white bitmap to draw the expected picture on with the canvas itself.
struct TReference {
    TBitmap Bitmap;
    TReference(int w, int h) {
        Bitmap.SetSize(w, h);
        TCanvas& c = Bitmap.Canvas();
        c.Brush().SetColor(clWhite);
        c.Pen().SetColor(clWhite);
        c.Rectangle(0, 0, w, h);
        c.Pen().SetColor(clBlack);
    }
    TCanvas& C() { return Bitmap.Canvas(); }
    // The line through the chart's points on layer 1, segment by segment with the canvas's LineTo.
    void Polyline(TCustomPlotvane& chart, const std::vector<double>& x, const std::vector<double>& y, int width = 1) {
        C().Pen().SetWidth(width);
        for (std::size_t i = 0; i < x.size(); ++i) {
            int cx, cy;
            chart.DataToPixel(1, x[i], y[i], cx, cy);
            ClampPixel(cx, cy);
            if (i == 0) C().MoveTo(cx, cy);
            else C().LineTo(cx, cy);
        }
    }
};

TEST(ElementPass, LineToRunsBecomePolylinesOf200Points) {
    // A dashed pen starts its pattern again with every polyline, which shows where they meet.
    TPixelChart chart(460, 3);
    std::vector<TPoint> pts{{1, 1}};
    chart.Add(ekMoveTo, 1, 1);
    for (int k = 1; k <= 450; ++k) {
        chart.Add(ekLineTo, 1 + k, 1);
        chart.Last([](TDataElement& e) {
            e.PenStyle = psDash;
            e.FillColor = clWhite;
        });
        pts.push_back({1 + k, 1});
    }
    TReference three(460, 3), one(460, 3);
    for (TReference* r : {&three, &one}) {
        r->C().Pen().SetStyle(psDash);
        r->C().Brush().SetColor(clWhite);
    }
    const std::span<const TPoint> all(pts);
    three.C().Polyline(all.subspan(0, 200));
    three.C().Polyline(all.subspan(199, 200));
    three.C().Polyline(all.subspan(398, 53));
    one.C().Polyline(all);
    EXPECT_EQ(chart.Painted(), Picture(three.Bitmap));
    EXPECT_NE(Picture(three.Bitmap), Picture(one.Bitmap));
}

TEST(ElementPass, ColourChangeEndsThePolylineAtThePreviousPoint) {
    TPixelChart chart(8, 5);
    chart.Add(ekMoveTo, 1, 1);
    chart.Add(ekLineTo, 5, 1);
    chart.Add(ekLineTo, 5, 4);
    chart.Last([](TDataElement& e) { e.Color = clRed; });
    EXPECT_EQ(chart.Painted(), Rows({"........",
                                    ".####r..",
                                    ".....r..",
                                    ".....r..",
                                    "........"}));
}

TEST(ElementPass, WidthChangeFlushesUnlessTheElementIsSkipped) {
    // Dashed: a flush at x = 10 restarts the pattern there, so x = 20 falls on a dash instead
    // of a gap.
    struct Case { int width; int classNumber; int layer; char at20; };
    const Case cases[] = {{3, 0, 1, '#'}, {1, 0, 1, '.'}, {3, 5, 1, '.'}, {3, 0, 2, '.'}};
    for (const Case& k : cases) {
        TPixelChart chart(40, 3);
        chart.SetClassDrawFlag(5, false);
        chart.SetLayerDrawFlag(2, false);
        auto dashed = [](TDataElement& e) {
            e.PenStyle = psDash;
            e.FillColor = clWhite;
        };
        chart.Add(ekMoveTo, 0, 1);
        chart.Add(ekLineTo, 10, 1);
        chart.Last(dashed);
        chart.Add(ekNone, 0, 0);
        chart.Last([&](TDataElement& e) {
            e.LineWidth = k.width;
            e.ClassNumber = std::uint8_t(k.classNumber);
            e.Layer = k.layer;
        });
        chart.Add(ekLineTo, 30, 1);
        chart.Last(dashed);
        const std::string shot = chart.Painted();
        EXPECT_EQ(shot[41 + 20], k.at20) << k.width << " " << k.classNumber << " " << k.layer << "\n" << shot;
    }
}

TEST(ElementPass, Rectangles) {
    struct Case { TElementKind kind; double x, y, x2, y2; bool hollow; std::string picture; };
    const Case cases[] = {
        {ekRectangle, 2, 2, 2, 2, false, Rows({"......", "......", "..#...", "......", "......"})},
        {ekRectangle, 2, 1, 2, 3, false, Rows({"......", "..#...", "..#...", "..#...", "......"})},
        {ekRectangle, 4, 3, 1, 1, false, Rows({"......", ".####.", ".#rr#.", ".####.", "......"})},
        {ekRectangle, 1, 1, 4, 3, true, Rows({"......", ".####.", ".#..#.", ".####.", "......"})},
        {ekRectCentred, 2.6, 2.4, 1.5, 1, false, Rows({"......", ".#####", ".#rrr#", ".#####", "......"})},
    };
    for (const Case& k : cases) {
        TPixelChart chart(6, 5);
        chart.Add(k.kind, k.x, k.y, k.x2, k.y2);
        chart.Last([&](TDataElement& e) { e.Hollow = k.hollow; });
        EXPECT_EQ(chart.Painted(), k.picture) << int(k.kind) << " " << k.x;
    }
}

TEST(ElementPass, TwoEqualPointsDrawOnePixel) {
    // In the pen colour, the framed rectangle's in its fill; an arrow gets no head.
    struct Case { TElementKind kind; double x2, y2; const char* row; };
    const Case cases[] = {{ekLine, 2, 1, "..#."},       {ekArrow, 2, 1, "..#."},   {ekRectangle, 2, 1, "..#."},
                          {ekFramedRect, 2, 1, "..r."}, {ekEllipse, 0, 0, "..#."}, {ekRectCentred, 0, 0, "..#."}};
    for (const Case& k : cases) {
        TPixelChart chart(4, 3);
        chart.Add(k.kind, 2, 1, k.x2, k.y2);
        chart.Last([](TDataElement& e) { e.Param1 = 4; });
        EXPECT_EQ(chart.Painted(), Rows({"....", k.row, "...."})) << int(k.kind);
    }
}

TEST(ElementPass, EllipseSpansItsRadiiInDataUnits) {
    // Centre (10, 8), radii 4 and 3: the box from column 6 to 14 and row 5 to 11, both included.
    TPixelChart chart(20, 14);
    chart.Add(ekEllipse, 10, 8, 4, 3);
    TReference ref(20, 14);
    ref.C().Brush().SetColor(clRed);
    ref.C().Ellipse(6, 5, 15, 12);
    EXPECT_EQ(chart.Painted(), Picture(ref.Bitmap));
}

TEST(ElementPass, FramedRectFillsOnlyWithASolidBrush) {
    // A hollow rectangle leaves the brush clear; the framed rectangle sets only the brush colour,
    // which makes the brush solid again only when it changes.
    struct Case { TColor fill; char inside; char outline; };
    for (const Case& k : {Case{clRed, '.', 'r'}, Case{clBlue, 'b', 'b'}}) {
        TPixelChart chart(10, 7);
        chart.Add(ekRectangle, 1, 1, 2, 2);
        chart.Last([](TDataElement& e) { e.Hollow = true; });
        chart.Add(ekFramedRect, 4, 1, 8, 5);
        chart.Last([&](TDataElement& e) { e.FillColor = k.fill; });
        const std::string shot = chart.Painted();
        EXPECT_EQ(shot[3 * 11 + 6], k.inside) << shot;
        EXPECT_EQ(shot[1 * 11 + 4], k.outline) << shot;
    }
}

TEST(ElementPass, FramedRectStyles) {
    // Shadow red, highlight blue, fill white: the columns x1, x1 + 1, x2 - 1 and x2 at mid-height,
    // and the top edge.
    struct Case { TFrameStyle style; const char* columns; char top; };
    const Case cases[] = {{fsNone, "....", '.'},    {fsSimple, "....", '.'},   {fsLowered, "r..b", 'r'},
                          {fsRaised, "b..r", 'b'},  {fsEmbossed, "brbr", 'b'}, {fsEngraved, "rbrb", 'r'}};
    for (const Case& k : cases) {
        TPixelChart chart(12, 9);
        chart.Add(ekFramedRect, 2, 7, 9, 1);
        chart.Last([&](TDataElement& e) {
            e.FillColor = clWhite;
            e.FrameStyle = k.style;
            e.FrameShadow = clRed;
            e.FrameHighlight = clBlue;
        });
        const std::string shot = chart.Painted();
        const std::string row = shot.substr(4 * 13, 12);
        EXPECT_EQ(std::string({row[2], row[3], row[8], row[9]}), k.columns) << int(k.style) << "\n" << shot;
        EXPECT_EQ(shot[1 * 13 + 5], k.top) << int(k.style) << "\n" << shot;
    }
}

TEST(ElementPass, ArrowHeadPointsAlongTheArrow) {
    struct Case { TPoint tail, tip, plus, minus, ahead; };
    const Case cases[] = {
        {{1, 5}, {8, 5}, {4, 4}, {4, 6}, {9, 5}},   // right
        {{8, 5}, {1, 5}, {5, 6}, {5, 4}, {0, 5}},   // left
        {{5, 8}, {5, 1}, {4, 5}, {6, 5}, {5, 0}},   // up
        {{5, 1}, {5, 8}, {6, 4}, {4, 4}, {5, 9}},   // down
    };
    for (const Case& k : cases) {
        for (bool hollow : {false, true}) {
            TPixelChart chart(11, 11);
            chart.Add(ekArrow, k.tail.X, k.tail.Y, k.tip.X, k.tip.Y);
            chart.Last([&](TDataElement& e) {
                e.Param1 = 4;
                e.Hollow = hollow;
            });
            const std::string shot = chart.Painted();
            auto at = [&](TPoint p) { return shot[std::size_t(p.Y * 12 + p.X)]; };
            EXPECT_EQ(at(k.tip), '#') << shot;
            EXPECT_EQ(at(k.ahead), '.') << shot;
            if (!hollow) {
                EXPECT_EQ(at(k.plus), '#') << shot;
                EXPECT_EQ(at(k.minus), '#') << shot;
            }
        }
    }
    // Ten pixels to the right: the barbs go back at 20 degrees on either side.
    TPixelChart chart(14, 9);
    chart.Add(ekArrow, 1, 4, 11, 4);
    chart.Last([](TDataElement& e) { e.Param1 = 10; });
    const std::string shot = chart.Painted();
    EXPECT_EQ(shot[std::size_t(1 * 15 + 2)], '#') << shot;  // (11 - 9, 4 - 3)
    EXPECT_EQ(shot[std::size_t(7 * 15 + 2)], '#') << shot;  // (11 - 9, 4 + 3)
    EXPECT_EQ(shot[std::size_t(4 * 15 + 7)], 'r') << shot;  // inside the head: the fill
}

TEST(ElementPass, Bar3DFaces) {
    struct Case { int angle; std::vector<TPoint> set, clear; };
    const Case cases[] = {
        {45, {{17, 13}, {27, 13}, {27, 23}}, {{3, 13}}},
        {135, {{13, 13}, {3, 13}, {3, 23}}, {{27, 13}, {22, 25}}},
    };
    for (const Case& k : cases) {
        TPixelChart chart(32, 34);
        chart.Add(ekBar3D, 10, 30, 20, 20);
        chart.Last([&](TDataElement& e) {
            e.Param1 = k.angle;
            e.Param2 = 10;
        });
        const std::string shot = chart.Painted();
        auto at = [&](TPoint p) { return shot[std::size_t(p.Y * 33 + p.X)]; };
        for (TPoint p : k.set) EXPECT_EQ(at(p), '#') << k.angle << " " << p.X << "," << p.Y << "\n" << shot;
        for (TPoint p : k.clear) EXPECT_EQ(at(p), '.') << k.angle << " " << p.X << "," << p.Y << "\n" << shot;
        EXPECT_EQ(at({10, 30}), '#');  // the front face, both corners included
        EXPECT_EQ(at({20, 20}), '#');
        EXPECT_EQ(at({15, 25}), 'r');
    }
}

TEST(ElementPass, BlackAndWhite) {
    TPixelChart chart(30, 12);
    auto colours = [](TDataElement& e) {
        e.Color = clRed;
        e.FillColor = clBlue;
    };
    chart.Add(ekLine, 1, 1, 28, 1);  // dashed: its gaps keep the fill colour
    chart.Last([&](TDataElement& e) {
        colours(e);
        e.PenStyle = psDash;
    });
    chart.Add(ekRectangle, 1, 3, 6, 8);
    chart.Last(colours);
    chart.Add(ekFramedRect, 8, 3, 13, 8);
    chart.Last(colours);
    chart.Add(ekFramedRect, 15, 3, 20, 8);
    chart.Last([&](TDataElement& e) {
        colours(e);
        e.FrameStyle = fsLowered;
        e.FrameShadow = clRed;
        e.FrameHighlight = clLime;
    });
    chart.Add(ekMarker, 24, 5);
    chart.Last([&](TDataElement& e) {
        colours(e);
        e.SubType = 9;
    });
    TBitmap bmp;
    bmp.SetSize(30, 12);
    chart.Render();  // transforms
    for (bool bw : {false, true}) {
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect({0, 0, 30, 12});
        chart.RenderData(bmp.Canvas(), 0, 0, {.BlackAndWhite = bw});
        TCanvas& c = bmp.Canvas();
        const TColor pen = bw ? clBlack : clRed, fill = bw ? TColor(0xC0C0C0) : clBlue;
        EXPECT_EQ(c.Pixels(1, 1), pen) << bw;
        EXPECT_EQ(c.Pixels(20, 1), clBlue) << bw;  // a gap of the dash
        EXPECT_EQ(c.Pixels(1, 5), pen) << bw;
        EXPECT_EQ(c.Pixels(3, 5), fill) << bw;
        EXPECT_EQ(c.Pixels(8, 5), fill) << bw;  // outlined in its fill colour
        EXPECT_EQ(c.Pixels(10, 5), fill) << bw;
        EXPECT_EQ(c.Pixels(15, 5), clRed) << bw;  // frame colours stay
        EXPECT_EQ(c.Pixels(20, 5), clLime) << bw;
        EXPECT_EQ(c.Pixels(24, 5), pen) << bw;
    }
}

TEST(ElementPass, ElementsThatDrawNothing) {
    struct Case { int kind; double x, y, x2, y2; };
    const Case cases[] = {{ekNone, 1, 1, 5, 3},    {ekReserved10, 1, 1, 5, 3}, {ekReserved11, 1, 1, 5, 3},
                          {17, 1, 1, 5, 3},        {255, 1, 1, 5, 3},          {ekMarker, kNaN, 2, 0, 0},
                          {ekLine, 1, 1, kNaN, 3}, {ekRectangle, 1, kNaN, 5, 3}, {ekEllipse, 3, 2, kNaN, 1},
                          {ekRectCentred, 3, 2, 1, kNaN}, {ekArrow, kNaN, 1, 5, 3}, {ekBar3D, 1, 1, 5, kNaN},
                          {ekFramedRect, 1, 1, kNaN, 3},  {ekText, kNaN, 2, 0, 0},  {ekLineRel, kNaN, 2, 0, 0}};
    for (const Case& k : cases) {
        TPixelChart chart(7, 5);
        chart.Add(TElementKind(k.kind), k.x, k.y, k.x2, k.y2);
        chart.Last([](TDataElement& e) {
            e.SubType = 9;
            e.SetText("X");
            e.Param1 = 8;
        });
        EXPECT_EQ(chart.Painted(), Rows({".......", ".......", ".......", ".......", "......."})) << k.kind;
    }
}

TEST(ElementPass, NaNIsAGapAndInfinityIsFarAway) {
    TPixelChart chart(9, 6);
    const double x[] = {1, 4, kNaN, 4, 7}, y[] = {1, 1, 2, 3, 3};
    chart.AddPolyline(1, x, y);
    chart.MoveTo(1, kNaN, 0);  // a gap too: the next point starts a new line
    chart.DrawTo(1, 1, 5);
    chart.DrawTo(1, kInf, 5);
    EXPECT_EQ(chart.Painted(), Rows({".........",
                                    ".###.....",
                                    ".........",
                                    "....###..",
                                    ".........",
                                    ".########"}));
}

TEST(ElementPass, RelativeKinds) {
    TPixelChart chart(8, 6);
    chart.Add(ekMoveTo, 1, 1);
    chart.Add(ekMoveRel, 2, 0);
    chart.Add(ekLineRel, 0, 3);  // its end point too
    chart.Add(ekLineTo, 6, 4);   // from where the relative line ended
    EXPECT_EQ(chart.Painted(), Rows({"........",
                                    "...#....",
                                    "...#....",
                                    "...#....",
                                    "...###..",
                                    "........"}));
}

TEST(ElementPass, TextsAndCharacterMarkers) {
    struct Case { TElementKind kind; std::uint8_t align; double dx, dy; };
    const Case cases[] = {{ekText, 0, 0, 0}, {ekText, 1, 0, 0}, {ekText, 2, 0, 0}, {ekTextOffset, 0, 6, -4}};
    for (const Case& k : cases) {
        TPixelChart chart(80, 40);
        // A character marker before any text: drawn in its element's colour, not the chart's.
        chart.Add(ekMarker, 60, 30);
        chart.Last([](TDataElement& e) {
            e.Color = clRed;
            e.SubType = 'A';
        });
        chart.Add(k.kind, 40, 20, k.dx, k.dy);
        chart.Last([&](TDataElement& e) {
            e.SetText("Hq");
            e.Param1 = 10;
            e.SubType = k.align;
        });
        chart.Render();
        TCanvas& c = chart.ChartBitmap().Canvas();
        const int tw = c.TextWidth("Hq"), th = c.TextHeight("Hq");
        ASSERT_GT(tw, 0);
        const int left = 40 + int(k.dx) - (k.align == 1 ? tw : k.align == 2 ? tw / 2 : 0);
        const int top = 20 + int(k.dy) - th / 2;
        int inside = 0, outside = 0, red = 0;
        for (int y = 1; y < 39; ++y)
            for (int x = 1; x < 79; ++x) {
                const TColor p = c.Pixels(x, y);
                if (p == clWhite) continue;
                if (x >= 52) {  // the marker's side
                    const int r = int(p & 0xFF), g = int((p >> 8) & 0xFF), b = int((p >> 16) & 0xFF);
                    red += r > g + 0x40 && r > b + 0x40;
                    continue;
                }
                (x >= left && x < left + tw && y >= top && y < top + th ? inside : outside)++;
            }
        EXPECT_GT(inside, 0) << int(k.kind) << " " << int(k.align);
        EXPECT_EQ(outside, 0) << int(k.kind) << " " << int(k.align);
        EXPECT_GT(red, 0);
    }
}

TEST(ElementPass, DrawingOrder) {
    // Grid below the elements, the frame above them; the handlers around the elements.
    TPixelChart chart(20, 20);
    chart.SetChartFrameColor(clBlack);
    chart.SetGridStyle(gsLines);
    chart.SetGridColor(clBlue);
    chart.SetGridDx(5);
    chart.SetGridDy(5);
    chart.Add(ekRectangle, 0, 0, 19, 19);
    chart.Last([](TDataElement& e) { e.Color = clRed; });
    TColor before = 0, after = 0;
    chart.OnBeforeRenderData = [&](TObject*, TCanvas* c, int, int) { before = c->Pixels(7, 7); };
    chart.OnDataRendered = [&](TObject*, TCanvas* c, int, int) { after = c->Pixels(7, 7); };
    chart.Render();
    EXPECT_EQ(before, clWhite);
    EXPECT_EQ(after, clRed);
    TCanvas& c = chart.ChartBitmap().Canvas();
    EXPECT_EQ(c.Pixels(5, 7), clRed);  // the grid line lies under the rectangle
    EXPECT_EQ(c.Pixels(0, 7), clBlack);  // the frame over the rectangle's edge
}

TEST(ElementPass, RenderDataLeavesOutTheGridOnRequest) {
    TPixelChart chart(20, 20);
    chart.SetGridStyle(gsLines);
    chart.SetGridColor(clBlue);
    chart.SetGridDx(5);
    chart.SetGridDy(5);
    chart.Render();  // transforms
    for (bool omit : {false, true}) {
        TBitmap bmp;
        bmp.SetSize(20, 20);
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect({0, 0, 20, 20});
        chart.RenderData(bmp.Canvas(), 0, 0, {.OmitGrid = omit});
        EXPECT_EQ(bmp.Canvas().Pixels(5, 7), omit ? clWhite : clBlue) << omit;
    }
}

// The chart's picture of the line through (x, y) in each pen width must be that of drawing each
// segment with the canvas's LineTo.
void ExpectSegmentsPixels(TPixelChart& chart, const std::vector<double>& x, const std::vector<double>& y,
                          std::initializer_list<int> widths, const std::string& what) {
    for (int width : widths) {
        chart.ClearData();
        chart.SetLineWidth(width);
        chart.AddPolyline(1, x, y);
        chart.Render();
        TReference ref(chart.Crop.Width(), chart.Crop.Height());
        ref.Polyline(chart, x, y, width);
        EXPECT_EQ(chart.Shot, Picture(ref.Bitmap)) << what << ", width " << width;
    }
}

TEST(ElementPass, DenseLinesHaveExactlyTheSegmentsPixels) {
    // Many points per column, back and forth, steep and shallow, on rounding boundaries, some far
    // outside and long stretches beyond an edge: the picture must equal drawing every segment
    // with LineTo, of any width.
    const int W = 160, H = 90;
    std::mt19937 rng(12345);
    for (int run = 0; run < 6; ++run) {
        TPixelChart chart(W, H);
        std::vector<double> x, y;
        std::uniform_real_distribution<double> jitter(-0.9, 0.9), far(-400, 600);
        double px = W / 2.0, py = H / 2.0;
        const int n = 3000 + run * 1000;
        for (int i = 0; i < n; ++i) {
            switch ((i / 97 + run) % 5) {
                case 0: px += jitter(rng) * 0.2; py += jitter(rng) * 30; break;   // steep, same columns
                case 1: px += jitter(rng) * 3; py += jitter(rng) * 0.5; break;    // shallow
                case 2: px += jitter(rng); py += jitter(rng); break;              // sub-pixel steps
                case 3:  // on and a few ulps beside half-pixel boundaries
                    px = std::round(px + jitter(rng)) + 0.5;
                    py = std::round(py + jitter(rng) * 5) + 0.5;
                    for (int k = int(rng() % 5); k > 0; --k) px = std::nextafter(px, k % 2 ? 0.0 : 1e9);
                    break;
                default: if (i % 13 == 0) { px = far(rng); py = far(rng); } else { px = W / 2.0 + jitter(rng) * 60; py = H / 2.0 + jitter(rng) * 40; }
            }
            // Long stretches wholly beyond the left or the right edge, as a panned view has; in
            // even runs they begin and end where the index's blocks of 256 points do.
            const int from = run % 2 ? 1200 : 1025, to = run % 2 ? 1900 : 1793;
            if (i % 2048 >= from && i % 2048 < to) px = (i / 2048) % 2 ? W + 300 * std::fabs(jitter(rng)) : -1 - 300 * std::fabs(jitter(rng));
            if (i % 2048 == to) px = W / 2.0;
            px = std::clamp(px, -500.0, W + 500.0);
            py = std::clamp(py, -500.0, H + 500.0);
            x.push_back(px);
            y.push_back(py);
        }
        // Wide pens too, whose edges reach into the canvas from points beyond it.
        ExpectSegmentsPixels(chart, x, y, {1, 2, 5}, "run " + std::to_string(run));
    }
}

TEST(ElementPass, LinesStayingLongInOneColumn) {
    // Hundreds of points per column, so that whole blocks of the chart's index fall in one, in
    // some runs changing column exactly where a block ends; the line ends at an extreme of a
    // column it visited before, or far beyond the right edge with one point in its last block.
    // The picture must equal drawing every segment with LineTo.
    const int W = 90, H = 60;
    const int B = int(TPointIndex::kBlock);
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> u(0, 1);
    for (int run = 0; run < 12; ++run) {
        TPixelChart chart(W, H);
        std::vector<double> x, y;
        auto add = [&](double px, double py) { x.push_back(px), y.push_back(py); };
        const bool aligned = run >= 6;  // the first point starts no block: the line's first
        for (int c = 3; c < 80; c += 1 + int(rng() % 3)) {
            const int n = aligned ? B * (1 + int(rng() % 4)) + (x.empty() ? 1 : 0) : 100 + int(rng() % 600);
            const double lo = u(rng) * 40, span = u(rng) * 30;
            // Integer rows part of the time, so that extremes repeat.
            for (int k = 0; k < n; ++k) add(c - 0.45 + 0.9 * u(rng), run % 2 ? std::round(lo + span * u(rng)) : lo + span * u(rng));
        }
        switch (run % 3) {
            case 0:
                // Back to an earlier column, ending on an extreme passed before or on a new one
                // reached only at the end, with the last block whole.
                for (int k = 0; k < 2 * B || x.size() % B != 0; ++k) add(20.2, 30 + (k % 7));
                add(20.1, run % 2 ? 36 : 10);
                break;
            case 1:
                // Beyond the right edge to the end: the last block holds one point.
                for (int k = 0; k < 2 * B || x.size() % B != 2; ++k) add(W + 5 + 50 * u(rng), u(rng) * H);
                break;
            default: break;
        }
        chart.AddPolyline(1, x, y);
        // In half the runs the line goes on in red, from where the black one ended; in the others
        // nothing covers the pixel where it ends, which must be black only if a segment passed it.
        const bool goesOn = (run / 3) % 2 == 0;
        if (goesOn) {
            chart.Add(ekLineTo, W / 2, H / 2);
            chart.Last([](TDataElement& e) { e.Color = clRed; });
        }
        chart.Render();
        TReference ref(W, H);
        ref.Polyline(chart, x, y);
        ref.C().Pen().SetColor(clRed);
        if (goesOn) ref.C().LineTo(W / 2, H / 2);
        EXPECT_EQ(chart.Shot, Picture(ref.Bitmap)) << "run " << run;
    }
}

TEST(ElementPass, TimeSeriesSweepingTheColumns) {
    // x never decreasing, many points per column as a long time series has: on a reversed axis
    // too, with x and y on and a few ulps beside half-pixel boundaries, with runs of equal x,
    // columns skipped, far-away values, and the line ending inside a crowded column. The picture
    // must equal drawing every segment with LineTo.
    struct TCase {
        const char* name;
        bool reversed, boundaries, farAway;
        int perColumnMax;
    };
    const TCase cases[] = {
        {"dense", false, false, false, 300}, {"sparse", false, false, false, 12},
        {"reversed", true, false, false, 200}, {"boundaries", false, true, false, 150},
        {"far away", false, false, true, 150}, {"reversed, boundaries", true, true, false, 60},
    };
    const int W = 120, H = 70;
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> u(0, 1);
    for (const TCase& t : cases) {
        TPixelChart chart(W, H);
        if (t.reversed) {
            chart.Scale1X().SetRangeLow(chart.Scale1X().RangeHigh());
            chart.Scale1X().SetRangeHigh(0);
            chart.Scale1Y().SetRangeLow(0);
            chart.Scale1Y().SetRangeHigh(H);
        }
        std::vector<double> x, y;
        auto nudge = [&](double v) {
            for (int k = int(rng() % 5); k > 0; --k) v = std::nextafter(v, k % 2 ? -1e9 : 1e9);
            return v;
        };
        double px = 2, py = H / 2.0;
        while (px < W - 3) {
            const int n = 1 + int(rng() % unsigned(t.perColumnMax));
            const double step = (rng() % 7 == 0 ? 3 : 1) / double(n);  // sometimes columns skipped
            for (int k = 0; k < n; ++k) {
                if (rng() % 4) px += step * u(rng) * 2;
                py = std::clamp(py + (u(rng) - 0.5) * 9, 0.0, double(H));
                double qx = px, qy = py;
                if (t.boundaries && rng() % 3 == 0) qy = nudge(std::round(qy) + 0.5);
                if (t.boundaries && k == 0) qx = px = nudge(std::round(px) + 0.5);
                if (t.farAway && rng() % 97 == 0) qy = rng() % 2 ? 1e200 : -3e5;
                x.push_back(qx);
                y.push_back(qy);
            }
        }
        // The end: up and down over the whole last column, ending on an extreme reached before
        // (the last row of the picture, where the test can see it).
        for (int k = 0; k < 300; ++k) x.push_back(px), y.push_back(k % H);
        x.push_back(px), y.push_back(H - 1);
        ExpectSegmentsPixels(chart, x, y, {1, 3}, t.name);
    }
}

TEST(ElementPass, ScattersOfFilledSquares) {
    // Long runs of filled squares, which the pass gathers in a mask of the canvas before it fills
    // rows: on canvases a whole number of 64-pixel words wide and not, squares across every edge
    // and word boundary, wholly beyond the edges, gaps, far-away values and a colour change half
    // way. The picture must equal drawing each marker by itself.
    const int H = 40;
    for (int W : {128, 131}) {
        for (int type : {7, 8, 9}) {
            TPixelChart chart(W, H);
            TReference ref(W, H);
            std::mt19937 rng(unsigned(W * 10 + type));
            std::uniform_real_distribution<double> ux(-7, W + 7), uy(-7, H + 7);
            std::vector<TDataElement> list;
            TDataElement e;
            e.Kind = ekMarker;
            e.SubType = std::uint8_t(type);
            for (int n = 0; n < 600; ++n) {
                e.Color = n < 300 ? clBlack : clRed;
                e.X = rng() % 5 == 0 ? 64 * int(rng() % 3) + int(rng() % 7) - 3 : ux(rng);  // about word boundaries
                e.Y = uy(rng);
                if (n % 37 == 0) e.X = kNaN;
                if (n % 41 == 0) e.Y = n % 2 ? 1e300 : -kInf;
                list.push_back(e);
                if (!std::isfinite(e.X) || std::isnan(e.Y)) continue;
                int cx, cy;
                chart.DataToPixel(1, e.X, e.Y, cx, cy);
                ClampPixel(cx, cy);
                ref.C().Pen().SetColor(e.Color);
                DrawMarker(ref.C(), type, cx, cy);
            }
            chart.AddElements(list);
            EXPECT_EQ(chart.Painted(), Picture(ref.Bitmap)) << W << " wide, marker " << type;
        }
    }
}

TEST(ElementPass, ALineEndingInOneColumn) {
    // Every walk of up to 6 points over rows 0..3 of one column, entered from the left, as the
    // end of a line: its last pixel is drawn only where an earlier segment passed it.
    const int W = 8, H = 6;
    TPixelChart chart(W, H);
    for (int n = 1; n <= 6; ++n) {
        int walks = 1;
        for (int k = 0; k < n; ++k) walks *= 4;
        for (int w = 0; w < walks; ++w) {
            chart.ClearData();
            TReference ref(W, H);
            chart.Add(ekMoveTo, 2, 2);
            ref.C().MoveTo(2, 2);
            for (int k = 0, code = w; k < n; ++k, code /= 4) {
                chart.Add(ekLineTo, 5, code % 4);
                ref.C().LineTo(5, code % 4);
            }
            ASSERT_EQ(chart.Painted(), Picture(ref.Bitmap)) << n << " points, walk " << w;
        }
    }
}

TEST(ElementPass, HostileValuesDrawWithoutHarm) {
    // Every kind with far-away, infinite and NaN coordinates, absurd widths, sizes, angles and
    // head lengths: the paint completes, without overflow or stray memory access (the sanitizers
    // watch this one).
    const double values[] = {0, 5, -3.5, 1e300, -1e300, kInf, -kInf, kNaN, 2147483648.0, 1e-300};
    const int params[] = {0, 1, -1, 45, 135, 400, 1000000, -2147483647 - 1, 2147483647};
    std::mt19937 rng(99);
    auto pick = [&](auto& table) { return table[rng() % std::size(table)]; };
    TPixelChart chart(120, 60);
    std::vector<TDataElement> es;
    for (int i = 0; i < 600; ++i) {
        TDataElement e;
        e.Kind = std::uint8_t(rng() % 20);
        e.X = pick(values);
        e.Y = pick(values);
        e.X2 = pick(values);
        e.Y2 = pick(values);
        e.Color = TColor(rng() & 0xFFFFFF);
        e.FillColor = TColor(rng() & 0xFFFFFF);
        e.PenStyle = TPenStyle(rng() % 9);
        e.LineWidth = i % 50 == 0 ? pick(params) : int(rng() % 4);
        e.Hollow = rng() % 2;
        e.FrameStyle = TFrameStyle(rng() % 8);
        e.Param1 = e.Kind == ekText || e.Kind == ekTextOffset ? int(rng() % 30) : pick(params);
        e.Param2 = pick(params);
        e.SubType = std::uint8_t(rng());
        e.SetText("hostile");
        es.push_back(e);
    }
    chart.AddElements(es);
    chart.SetChartFrameColor(clRed);  // a colour no element has in black and white
    chart.Render();
    TBitmap& area = chart.ChartBitmap();
    area.Canvas().Brush().SetColor(clWhite);
    area.Canvas().FillRect({0, 0, area.Width(), area.Height()});
    chart.RenderData(area.Canvas(), 0, 0, {.BlackAndWhite = true});
    EXPECT_EQ(chart.ElementCount(), 600);
    // The pass came through every element to its end: the frame is drawn last.
    const int right = area.Width() - 1, bottom = area.Height() - 1;
    for (TPoint p : {TPoint{0, 0}, TPoint{right, 0}, TPoint{0, bottom}, TPoint{right, bottom}, TPoint{right / 2, bottom}})
        EXPECT_EQ(area.Canvas().Pixels(p.X, p.Y), clRed) << p.X << "," << p.Y;
}

}  // namespace
}  // namespace plotvane
