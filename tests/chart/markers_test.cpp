/*
 * Tests DrawMarker and MakeMarkerStamp on a white 21 x 21 bitmap, with each marker placed at its
 * centre. TMarkerBitmap prepares the canvas and reads pixels back as '#' and '.' rows for
 * comparison with expected pictures. The tests cover exact shapes of sample types, the bounds and
 * brush state after every geometric type, filled squares that must equal a pen-filled Rectangle,
 * character markers, canvases whose device keeps shapes, and stamps. Stamps must reproduce the
 * marker's pixels and pen position, and must be refused where the canvas would alter the pixels.
 */
#include "chart/shapes/markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "../platform/picture.h"
#include "platform/bitmap.h"
#include "platform/screen.h"

namespace plotvane {
namespace {

using test::Rows;

// A white 21 x 21 bitmap with a black pen and a blue brush; markers go at (10, 10).
struct TMarkerBitmap {
    TBitmap Bitmap;
    TMarkerBitmap() {
        // 21 pixels leave 10 on each side of (10, 10), which covers the largest shapes checked
        // below.
        Bitmap.SetSize(21, 21);
        TCanvas& c = Bitmap.Canvas();
        c.Brush().SetColor(clWhite);
        // The white fill is the mark of an untouched pixel for Region.
        c.FillRect({0, 0, 21, 21});
        c.Brush().SetColor(clBlue);
        // The blue brush is what the brush tests expect to find again after drawing.
        c.Pen().SetColor(clBlack);
    }
    TCanvas& C() { return Bitmap.Canvas(); }
    // The w x h pixels from (x0, y0): '#' set, '.' untouched.
    std::string Region(int x0, int y0, int w, int h) {
        std::string out;
        for (int y = y0; y < y0 + h; ++y) {
            // Any colour other than white counts as set, so a blue fill shows as '#' too.
            for (int x = x0; x < x0 + w; ++x) out += C().Pixels(x, y) == clWhite ? '.' : '#';
            out += '\n';
        }
        return out;
    }
    int Count(int x0 = 0, int y0 = 0, int w = 21, int h = 21) {
        const std::string r = Region(x0, y0, w, h);
        return int(std::count(r.begin(), r.end(), '#'));
    }
};

TEST(Markers, Pictures) {
    struct Case { int type; int x0, y0, w, h; std::string picture; };
    // Each case gives a type, a window (left, top, width, height) and its expected rows. For
    // example, type 0 is the single pixel (10, 10) in the 3 x 3 window from (9, 9).
    const Case cases[] = {
        {0, 9, 9, 3, 3, Rows({"...", ".#.", "..."})},
        {3, 7, 7, 7, 7, Rows({"...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#..."})},
        {25, 7, 7, 7, 7, Rows({"##...##", "###.###", ".#####.", "..###..", ".#####.", "###.###", "##...##"})},
        {9, 6, 6, 9, 9, Rows({".........", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.", "........."})},
        {12, 6, 6, 9, 9, Rows({".........", ".#######.", ".#.....#.", ".#.....#.", ".#.....#.", ".#.....#.", ".#.....#.", ".#######.", "........."})},
        {37, 6, 1, 9, 11, Rows({".........", ".........", "....#....", "....#....", "....#....", "....#....", "....#....", "....#....", "....#....", ".#######.", "........."})},
        {51, 6, 6, 9, 9, Rows({"....#....", "...###...", "....#....", ".#..#..#.", "#########", ".#..#..#.", "....#....", "...###...", "....#...."})},
    };
    for (const Case& k : cases) {
        TMarkerBitmap m;
        DrawMarker(m.C(), k.type, 10, 10);
        EXPECT_EQ(m.Region(k.x0, k.y0, k.w, k.h), k.picture) << k.type;
        // Counting over the whole bitmap as well shows that nothing was drawn outside the window.
        EXPECT_EQ(m.Count(), int(std::count(k.picture.begin(), k.picture.end(), '#'))) << k.type;  // nothing beyond
    }
}

TEST(Markers, EveryShapeStaysSmallAndGivesTheBrushBack) {
    for (int type = 0; type < kGeometricMarkers; ++type) {
        TMarkerBitmap m;
        // With a clear brush, no blue fill can appear, so every pixel must stay white or take the
        // black pen.
        m.C().Brush().SetStyle(bsClear);
        DrawMarker(m.C(), type, 10, 10);
        // The largest shapes reach 4 pixels left and up, 5 right and down; the pin's stem 7 up.
        const int all = m.Count();
        EXPECT_GT(all, 0) << type;
        // The window from (6, 3), 10 wide and 13 high, covers x 6..15 and y 3..15. That is 4 left,
        // 5 right, 7 up and 5 down of (10, 10).
        EXPECT_EQ(m.Count(6, 3, 10, 13), all) << type;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) {
                const TColor p = m.C().Pixels(x, y);
                EXPECT_TRUE(p == clWhite || p == clBlack) << type << " at " << x << "," << y;
            }
        EXPECT_EQ(m.C().Brush().Color(), clBlue) << type;
        // Although bsClear was set before drawing, the brush is expected back as solid blue after
        // every geometric type.
        EXPECT_EQ(m.C().Brush().Style(), bsSolid) << type;
    }
}

// Filled squares are the pen's filled Rectangle, also where the surface cuts them and with pens
// that change the rectangle (wide, clear) or the pixels (xor).
TEST(Markers, FilledSquaresAreThePensFilledRectangle) {
    struct Pen { int width; TPenStyle style; TPenMode mode; };
    for (const Pen pen : {Pen{1, psSolid, pmCopy}, Pen{1, psDash, pmCopy}, Pen{3, psSolid, pmCopy}, Pen{1, psClear, pmCopy}, Pen{1, psSolid, pmXor}})
        for (int type : {7, 8, 9})
            for (const TPoint p : {TPoint{10, 10}, TPoint{0, 0}, TPoint{20, 19}, TPoint{-3, 5}, TPoint{23, 5}}) {
                TMarkerBitmap marker, rect;
                for (TMarkerBitmap* m : {&marker, &rect}) {
                    m->C().Pen().SetColor(clRed);
                    m->C().Pen().SetWidth(pen.width);
                    m->C().Pen().SetStyle(pen.style);
                    m->C().Pen().SetMode(pen.mode);
                }
                DrawMarker(marker.C(), type, p.X, p.Y);
                // The half size is type - 6. Type 7 gives 1, a 3 x 3 square from p - 1 to p + 1;
                // type 9 gives 3, a 7 x 7 square.
                const int k = type - 6;
                // The reference fills with the red pen colour, so the square marker is expected to
                // fill in the pen's colour, not the blue brush.
                rect.C().Brush().SetColor(clRed);
                rect.C().Rectangle(p.X - k, p.Y - k, p.X + k + 1, p.Y + k + 1);
                EXPECT_EQ(test::Picture(marker.Bitmap), test::Picture(rect.Bitmap)) << type << " at " << p.X << "," << p.Y << " width " << pen.width;
                EXPECT_EQ(marker.C().Brush().Color(), clBlue);
            }
}

TEST(Markers, CharacterMarkers) {
    TMarkerBitmap text, digit, square;
    text.C().Font().SetColor(clBlack);
    digit.C().Font().SetColor(clBlack);
    text.C().Brush().SetStyle(bsClear);
    digit.C().Brush().SetStyle(bsClear);
    const int tw = text.C().TextWidth("0"), th = text.C().TextHeight("0");
    // The reference text is centred as the marker should be, with its left at 10 - tw / 2 and its
    // top at 10 - th / 2.
    text.C().TextOut(10 - tw / 2, 10 - th / 2, "0");
    DrawMarker(digit.C(), 200, 10, 10);  // the digit 0, centred
    DrawMarker(square.C(), 48, 10, 10);  // the square with plus, not a character
    EXPECT_EQ(digit.Region(0, 0, 21, 21), text.Region(0, 0, 21, 21));
    EXPECT_GT(digit.Count(), 0);
    EXPECT_NE(square.Region(0, 0, 21, 21), digit.Region(0, 0, 21, 21));
    // Only the pen position changes.
    EXPECT_EQ(digit.C().Brush().Style(), bsClear);
    EXPECT_EQ(digit.C().Pen().Color(), clBlack);
}

// The printer's canvas, and any canvas whose device keeps shapes: the capability decides.
TEST(Markers, ADeviceOfShapesDrawsPatternsAsLines) {
    // The printer canvas is used only between BeginDoc and EndDoc.
    Printer().BeginDoc();
    TBitmap page(30, 30);
    // Giving the bitmap canvas the printer's capabilities is expected to make it behave like the
    // printer here.
    page.Canvas().SetCaps(kPrinterCaps);
    for (TCanvas* c : {&Printer().Canvas(), &page.Canvas()}) {
        c->Pen().SetColor(clBlack);
        c->Pen().SetWidth(1);
        c->Brush().SetColor(clWhite);
        c->FillRect({0, 0, 30, 30});
        DrawMarker(*c, 1, 10, 10);  // lines of 2 to each side, end points left out
        std::string row, column;
        // Reads x 6..14 on row 10 and y 6..14 on column 10. The expected "..####..." means that
        // 8..11 are black.
        for (int i = 6; i <= 14; ++i) {
            row += c->Pixels(i, 10) == clBlack ? '#' : '.';
            column += c->Pixels(10, i) == clBlack ? '#' : '.';
        }
        EXPECT_EQ(row, "..####...");
        EXPECT_EQ(column, "..####...");
        TMarkerStamp stamp;
        std::array<TBitmap, 2> grounds;
        // On either canvas, no stamp is made.
        EXPECT_FALSE(MakeMarkerStamp(*c, 24, stamp, grounds));
    }
    Printer().EndDoc();
}

TEST(Markers, AStampSetsTheMarkersPixelsAndLeavesTheCanvasAlike) {
    // Every shape at points inside, across each edge and beyond, with a solid and a clear brush:
    // the stamp's pixels in the pen colour equal the marker's, and the brush and the pen position
    // are left as the marker leaves them.
    const TPoint points[] = {{10, 10}, {0, 0}, {20, 20}, {-2, 7}, {22, 13}, {5, -4}, {15, 24}, {-30, 40}};
    // One pair of grounds serves every case, so a stamp must not depend on what a previous call
    // left in them.
    std::array<TBitmap, 2> grounds;  // reused, as the chart's paint does
    for (int type = 0; type < kGeometricMarkers; ++type)
        for (TBrushStyle brush : {bsSolid, bsClear})
            for (const TPoint p : points) {
                TMarkerBitmap marker, stamped;
                for (TMarkerBitmap* m : {&marker, &stamped}) {
                    m->C().Pen().SetColor(clRed);
                    m->C().Brush().SetStyle(brush);
                    // The pen starts at (3, 3), so a shape that does not move the pen is seen to
                    // leave it there.
                    m->C().MoveTo(3, 3);
                }
                TMarkerStamp stamp;
                // ASSERT stops the case so that a failed stamp's rows are never applied.
                ASSERT_TRUE(MakeMarkerStamp(stamped.C(), type, stamp, grounds)) << type;
                DrawMarker(marker.C(), type, p.X, p.Y);
                for (int r = 0; r < stamp.Height; ++r)
                    for (int b = 0; b < stamp.Width; ++b)
                        if (stamp.Rows[std::size_t(r)] >> b & 1) stamped.C().SetPixel(p.X + stamp.Left + b, p.Y + stamp.Top + r, clRed);
                const std::string where = std::to_string(type) + " at " + std::to_string(p.X) + "," + std::to_string(p.Y);
                EXPECT_EQ(test::Picture(marker.Bitmap), test::Picture(stamped.Bitmap)) << where;
                EXPECT_EQ(marker.C().Brush().Style(), stamp.BrushAfter) << where;
                // With MovesPen, the expected position is the point plus PenOffset; otherwise it
                // is the (3, 3) set above.
                const TPoint pen = stamp.MovesPen ? TPoint{p.X + stamp.PenOffset.X, p.Y + stamp.PenOffset.Y} : TPoint{3, 3};
                EXPECT_EQ(marker.C().PenPos(), pen) << where;
            }
}

TEST(Markers, NoStampWhereTheCanvasWouldChangeThePixels) {
    TMarkerBitmap m;
    TMarkerStamp stamp;
    std::array<TBitmap, 2> grounds;
    // With the default one-pixel solid copy pen, type 24 is stamped; each change below is undone
    // before the next is tried.
    EXPECT_TRUE(MakeMarkerStamp(m.C(), 24, stamp, grounds));
    EXPECT_FALSE(MakeMarkerStamp(m.C(), kGeometricMarkers, stamp, grounds));  // a character
    m.C().Pen().SetWidth(2);
    EXPECT_FALSE(MakeMarkerStamp(m.C(), 24, stamp, grounds));
    m.C().Pen().SetWidth(1);
    m.C().Pen().SetStyle(psDot);
    EXPECT_FALSE(MakeMarkerStamp(m.C(), 24, stamp, grounds));
    m.C().Pen().SetStyle(psSolid);
    m.C().Pen().SetMode(pmXor);
    EXPECT_FALSE(MakeMarkerStamp(m.C(), 24, stamp, grounds));
    EXPECT_FALSE(MakeMarkerStamp(Printer().Canvas(), 24, stamp, grounds));
}

}  // namespace
}  // namespace plotvane
