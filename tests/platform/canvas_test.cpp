#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

#include "platform/bitmap.h"
#include "platform/font_engine.h"
#include "platform/screen.h"
#include "tests/platform/picture.h"

namespace plotvane {
namespace {

using test::Picture;
using test::Rows;

// A white bitmap with a black pen and a red solid brush.
struct Board {
    TBitmap bmp;
    TCanvas& c;
    Board(int w, int h) : bmp(w, h), c(bmp.Canvas()) {
        c.Pen().SetColor(clBlack);
        c.Brush().SetColor(clRed);
    }
};

TEST(Canvas, RectangleLeavesOutRightColumnAndBottomRow) {
    Board b(6, 5);
    b.c.Rectangle(1, 1, 5, 4);
    EXPECT_EQ(Picture(b.bmp), Rows({"......",
                                    ".####.",
                                    ".#rr#.",
                                    ".####.",
                                    "......"}));
    // Reversed corners give the same box.
    Board r(6, 5);
    r.c.Rectangle(5, 4, 1, 1);
    EXPECT_EQ(Picture(r.bmp), Picture(b.bmp));
}

// FillSolid writes short rows in overlapping blocks of four pixels: every width and clipped
// position covers exactly its rectangle.
TEST(Canvas, FillSolidCoversExactlyItsRectangle) {
    for (int left : {-3, 0, 5})
        for (int width = 0; width <= 20; ++width) {
            Board b(24, 4), want(24, 4);
            b.c.FillSolid({left, 1, left + width, 3}, clBlue);
            for (int y = 1; y < 3; ++y)
                for (int x = std::max(left, 0); x < std::min(left + width, 24); ++x) want.c.SetPixel(x, y, clBlue);
            EXPECT_EQ(Picture(b.bmp), Picture(want.bmp)) << "left " << left << ", width " << width;
        }
}

TEST(Canvas, RectangleWithClearBrushOrClearPen) {
    Board b(5, 4);
    b.c.Brush().SetStyle(bsClear);
    b.c.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Picture(b.bmp), Rows({"####.", "#..#.", "#..#.", "####."}));
    Board p(5, 4);
    p.c.Pen().SetStyle(psClear);
    p.c.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Picture(p.bmp), Rows({"rrr..", "rrr..", "rrr..", "....."}));
}

TEST(Canvas, LineToLeavesOutEndPointAndMovesPen) {
    Board b(6, 3);
    b.c.MoveTo(0, 1);
    b.c.LineTo(4, 1);
    EXPECT_EQ(b.c.PenPos(), (TPoint{4, 1}));
    EXPECT_EQ(Picture(b.bmp), Rows({"......", "####..", "......"}));
    b.c.LineTo(4, 1);  // zero length: nothing
    EXPECT_EQ(b.bmp.ScanLine(1)[4], 0xFFFFFFu);
}

TEST(Canvas, DiagonalLine) {
    Board b(5, 5);
    b.c.MoveTo(4, 0);
    b.c.LineTo(0, 4);
    EXPECT_EQ(Picture(b.bmp), Rows({"....#", "...#.", "..#..", ".#...", "....."}));
}

TEST(Canvas, PolylineDoesNotMovePen) {
    Board b(5, 4);
    b.c.MoveTo(3, 3);
    b.c.Polyline({{0, 0}, {4, 0}, {4, 3}});
    EXPECT_EQ(b.c.PenPos(), (TPoint{3, 3}));
    // Each segment leaves out its end, which the next one starts with.
    EXPECT_EQ(Picture(b.bmp), Rows({"#####", "....#", "....#", "....."}));
}

// A random dense path as a chart line draws it.
struct Walk {
    const char* name;
    int stepX, stepY;    // largest step between points
    int farOneIn;        // one point in this many jumps some 2e9 pixels away (0: never)
    int shiftOneIn = 1;  // x may change at one step in this many: long vertical runs in few columns
};

// n steps around a W x H surface, partly off it; far(p) is where a jump from p lands.
template <class Far>
std::vector<TPoint> RandomPath(std::mt19937& rng, const Walk& w, int W, int H, int n, Far&& far) {
    std::uniform_int_distribution<int> dx(-w.stepX, w.stepX), dy(-w.stepY, w.stepY), jump(0, w.farOneIn), shift(1, w.shiftOneIn);
    std::vector<TPoint> pts{{std::uniform_int_distribution<int>(-3, W + 2)(rng), std::uniform_int_distribution<int>(-6, H + 5)(rng)}};
    for (int i = 0; i < n; ++i) {
        TPoint p = pts.back();
        if (std::llabs(p.X) > 1000 || std::llabs(p.Y) > 1000) p = {W / 2, H / 2};  // far points reach INT_MIN
        const int sx = w.shiftOneIn == 1 || shift(rng) == 1 ? dx(rng) : 0;
        p = {std::clamp(p.X + sx, -4, W + 3), std::clamp(p.Y + dy(rng), -8, H + 7)};
        if (w.farOneIn && jump(rng) == 0) p = far(p);
        pts.push_back(p);
    }
    return pts;
}

// Draws the points with MoveTo and LineTo, back to the first when closed.
void LineByLine(TCanvas& c, const std::vector<TPoint>& pts, bool closed) {
    c.MoveTo(pts[0].X, pts[0].Y);
    for (std::size_t i = 1; i < pts.size(); ++i) c.LineTo(pts[i].X, pts[i].Y);
    if (closed) c.LineTo(pts[0].X, pts[0].Y);
}

// Dense paths as a chart line draws them: many points per column, back and forth, steep and
// shallow, partly or far off the surface. A polyline (and a polygon's outline) must set exactly
// the pixels of drawing each segment with LineTo.
TEST(Canvas, PolylineHasThePixelsOfItsSegments) {
    const Walk walks[] = {
        {"dense columns", 1, 6, 0}, {"vertical only", 0, 9, 0}, {"steep", 2, 40, 0},
        {"shallow", 40, 2, 0},      {"far points", 1, 8, 7},    {"mixed", 5, 5, 0},
    };
    std::mt19937 rng(20261212);
    for (const Walk& w : walks) {
        for (int trial = 0; trial < 40; ++trial) {
            const int W = 24, H = 16;
            const std::vector<TPoint> pts = RandomPath(rng, w, W, H, 300, [&](TPoint p) {
                return TPoint{p.X + (trial % 2 ? 2000000000 : -5), (trial % 3 ? -2000000000 : 2000000000)};
            });
            for (bool closed : {false, true}) {
                Board fast(W, H), slow(W, H);
                fast.c.Brush().SetStyle(bsClear);
                if (closed) fast.c.Polygon(pts);
                else fast.c.Polyline(pts);
                LineByLine(slow.c, pts, closed);
                ASSERT_EQ(Picture(fast.bmp), Picture(slow.bmp)) << w.name << " trial " << trial << (closed ? " closed" : "");
            }
        }
    }
}

// Styled pens on dense paths, cut into pieces as a chart hands a long line over: each pixel
// must end as LineTo after LineTo leaves it, where segments paint over the ones before them
// (the gaps too, in the brush colour, while the brush is solid), the pattern going on from
// segment to segment within a piece and on into a LineTo after the last piece.
TEST(Canvas, StyledPolylinesHaveThePixelsOfLineToAfterLineTo) {
    const Walk walks[] = {
        {"long columns", 1, 30, 0, 10}, {"far points", 1, 20, 5, 6},
        {"dense columns", 1, 12, 0},    {"mixed", 4, 8, 0, 2},
    };
    std::mt19937 rng(7);
    for (const Walk& w : walks)
        for (TPenStyle style : {psDash, psDot, psDashDot, psDashDotDot})
            for (TBrushStyle brush : {bsSolid, bsClear})
                for (int trial = 0; trial < 8; ++trial) {
                    const int W = 10, H = 40;
                    const std::vector<TPoint> line = RandomPath(rng, w, W, H, 500, [&](TPoint p) {
                        // Vertical through the whole surface and beyond, or off to the side.
                        return TPoint{trial % 4 ? p.X : -2000000000, std::uniform_int_distribution<int>(0, 1)(rng) ? INT_MIN : INT_MAX};
                    });
                    // Pieces that mostly share their end points (a gap leaves an end uncovered),
                    // some drawn as polygons.
                    std::vector<std::pair<std::vector<TPoint>, bool>> pieces;
                    std::uniform_int_distribution<int> oneIn4(0, 3);
                    for (std::size_t i = 0; i + 1 < line.size();) {
                        const std::size_t end = std::min(line.size() - 1, i + std::uniform_int_distribution<std::size_t>(1, 199)(rng));
                        pieces.emplace_back(std::vector<TPoint>(line.begin() + std::ptrdiff_t(i), line.begin() + std::ptrdiff_t(end) + 1),
                                            oneIn4(rng) == 0);
                        i = oneIn4(rng) == 0 ? end + 1 : end;
                    }
                    const TPoint after{std::uniform_int_distribution<int>(-2, W + 1)(rng), std::uniform_int_distribution<int>(-60, H + 60)(rng)};
                    Board fast(W, H), slow(W, H);
                    for (Board* b : {&fast, &slow}) {
                        b->c.Pen().SetStyle(style);
                        b->c.Brush().SetStyle(brush);
                    }
                    // The pen stays where it was, for the LineTo after: where the last piece ends.
                    const auto& [last, lastClosed] = pieces.back();
                    const TPoint from = lastClosed ? last.front() : last.back();
                    fast.c.MoveTo(from.X, from.Y);
                    for (const auto& [pts, closed] : pieces) {
                        if (closed) fast.c.Polygon(pts);
                        else fast.c.Polyline(pts);
                    }
                    fast.c.LineTo(after.X, after.Y);
                    for (const auto& [pts, closed] : pieces) {
                        if (closed) {  // the fill alone, then the outline
                            slow.c.Pen().SetStyle(psClear);
                            slow.c.Polygon(pts);
                            slow.c.Pen().SetStyle(style);
                        }
                        LineByLine(slow.c, pts, closed);
                    }
                    slow.c.LineTo(after.X, after.Y);
                    ASSERT_EQ(Picture(fast.bmp), Picture(slow.bmp))
                        << w.name << ", style " << int(style) << (brush == bsSolid ? ", solid brush" : ", clear brush") << ", trial " << trial;
                }
}

TEST(Canvas, XorOutlineTwiceRestoresPixels) {
    Board b(8, 6);
    b.c.Brush().SetColor(clBlue);
    b.c.Rectangle(0, 0, 8, 6);
    const std::string before = Picture(b.bmp);
    b.c.Pen().SetMode(pmXor);
    b.c.Pen().SetColor(clWhite);
    b.c.Brush().SetStyle(bsClear);
    for (int pass = 0; pass < 2; ++pass) {
        b.c.Rectangle(1, 1, 7, 5);
        b.c.MoveTo(0, 0);
        b.c.LineTo(8, 6);
        b.c.Polygon({{2, 1}, {6, 3}, {2, 5}});
        b.c.Ellipse(0, 0, 8, 6);
        if (pass == 0) {
            EXPECT_NE(Picture(b.bmp), before);
        }
    }
    EXPECT_EQ(Picture(b.bmp), before);
    // A filled xor polygon and a wide xor polyline flip each pixel once, too.
    b.c.Brush().SetColor(clWhite);
    b.c.Pen().SetWidth(3);
    for (int pass = 0; pass < 2; ++pass) {
        b.c.Polygon({{1, 1}, {6, 1}, {6, 4}, {1, 4}});
        b.c.Polyline({{0, 0}, {7, 5}, {0, 5}});
    }
    EXPECT_EQ(Picture(b.bmp), before);
}

TEST(Canvas, SettingBrushColourMakesClearBrushSolid) {
    TBrush brush;
    brush.SetStyle(bsClear);
    int changes = 0;
    brush.OnChange = [&](TObject*) { ++changes; };
    brush.SetColor(clRed);
    EXPECT_EQ(brush.Style(), bsSolid);
    EXPECT_EQ(changes, 1);
}

TEST(Canvas, DashPatterns) {
    struct Case { TPenStyle style; const char* row; };
    const Case cases[] = {
        {psDash, "##################......######"},
        {psDot, "###...###...###...###...###..."},
        {psDashDot, "#########......###......######"},
        {psDashDotDot, "#########...###...###...######"},
    };
    for (const Case& k : cases) {
        Board b(30, 1);
        b.c.Brush().SetStyle(bsClear);
        b.c.Pen().SetStyle(k.style);
        b.c.MoveTo(0, 0);
        b.c.LineTo(30, 0);
        EXPECT_EQ(Picture(b.bmp), Rows({k.row})) << int(k.style);
    }
    // A solid brush paints the gaps; the pattern continues over the next LineTo.
    Board b(12, 1);
    b.c.Pen().SetStyle(psDot);
    b.c.MoveTo(0, 0);
    b.c.LineTo(4, 0);
    b.c.LineTo(12, 0);
    EXPECT_EQ(Picture(b.bmp), Rows({"###rrr###rrr"}));
}

// A dense column drawn at once has the pixels of its segments drawn by LineTo after LineTo, and
// hands on the step the next column starts at: long climbs and falls within a few rows' reach (the
// pattern's step runs far past its period inside one column), short noisy ones, and columns that
// stand partly above the surface, each started at every step of the pattern.
TEST(Canvas, DashColumnHasThePixelsOfLineToAfterLineTo) {
    std::mt19937 rng(3);
    for (const TPenStyle style : {psDash, psDot, psDashDot, psDashDotDot})
        for (const int reach : {63, 9})
            for (const int top : {4, -20})
                for (int phase = 0; phase < 24; phase += 5) {
                    SCOPED_TRACE(testing::Message() << "style " << int(style) << ", reach " << reach << ", top " << top
                                                    << ", phase " << phase);
                    std::vector<int> rows;
                    for (int k = 0; k < 300; ++k)
                        rows.push_back(top + (k % 2 ? reach : std::uniform_int_distribution<int>(0, 2)(rng)));
                    const int nextRow = top + 30;
                    Board fast(4, 80), slow(4, 80);
                    for (Board* b : {&fast, &slow}) {
                        b->c.Brush().SetStyle(bsClear);
                        b->c.Pen().SetStyle(style);
                        // A lead-in `phase` steps long, left of the column, brings the pattern there.
                        b->c.MoveTo(1 - phase, rows[0]);
                        b->c.LineTo(1, rows[0]);
                    }
                    for (const int y : rows) slow.c.LineTo(1, y);
                    slow.c.LineTo(2, nextRow);
                    slow.c.LineTo(2, nextRow + 40);
                    const int after = fast.c.DashColumn(1, rows, phase);
                    const int end = fast.c.DashSegment(1, rows.back(), 2, nextRow, after);
                    fast.c.DashSegment(2, nextRow, 2, nextRow + 40, end);
                    EXPECT_EQ(Picture(fast.bmp), Picture(slow.bmp));
                }
}

TEST(Canvas, PolygonFillsLeftTopEdgesInRightBottomOut) {
    Board b(7, 6);
    b.c.Pen().SetStyle(psClear);
    b.c.Polygon({{1, 1}, {5, 1}, {5, 5}, {1, 5}});
    EXPECT_EQ(Picture(b.bmp), Rows({".......", ".rrrr..", ".rrrr..", ".rrrr..", ".rrrr..", "......."}));
    Board t(7, 5);
    t.c.Polygon({{0, 0}, {6, 0}, {0, 4}});
    EXPECT_EQ(Picture(t.bmp), Rows({"#######", "#rrr##.", "#rr#...", "###....", "#......"}));
}

TEST(Canvas, PolygonEvenOddRule) {
    // A pentagram's centre is outside under even-odd.
    Board b(11, 11);
    b.c.Pen().SetStyle(psClear);
    b.c.Polygon({{5, 0}, {8, 10}, {0, 4}, {10, 4}, {2, 10}});
    EXPECT_EQ(b.bmp.ScanLine(6)[5], 0xFFFFFFu);
    EXPECT_EQ(b.bmp.ScanLine(2)[5], 0xFF0000u);
}

TEST(Canvas, EllipseStaysInsideItsBox) {
    Board b(9, 7);
    b.c.Ellipse(1, 1, 8, 6);
    EXPECT_EQ(Picture(b.bmp), Rows({".........",
                                    "..#####..",
                                    ".#rrrrr#.",
                                    ".#rrrrr#.",
                                    ".#rrrrr#.",
                                    "..#####..",
                                    "........."}));
}

TEST(Canvas, WidePenIsSolidWithRoundCaps) {
    Board b(9, 7);
    b.c.Pen().SetStyle(psDash);
    b.c.Pen().SetWidth(3);
    b.c.MoveTo(2, 3);
    b.c.LineTo(6, 3);
    EXPECT_EQ(Picture(b.bmp), Rows({".........",
                                    ".........",
                                    ".#######.",
                                    ".#######.",
                                    ".#######.",
                                    ".........",
                                    "........."}));
}

TEST(Canvas, HugeCoordinatesDrawTheVisiblePartAtOnce) {
    Board b(8, 8);
    b.c.MoveTo(-2000000000, 5);
    b.c.LineTo(2000000000, 5);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b.bmp.ScanLine(5)[x], 0u);
    EXPECT_EQ(b.bmp.ScanLine(4)[0], 0xFFFFFFu);
    // A steep far-away line crossing the surface, and ones that miss it.
    b.c.MoveTo(3, -2147483647);
    b.c.LineTo(3, 2147483647);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(b.bmp.ScanLine(y)[3], 0u);
    b.c.MoveTo(INT32_MIN, INT32_MIN);
    b.c.LineTo(INT32_MAX, INT32_MIN + 3);
    b.c.Pen().SetWidth(4);
    b.c.LineTo(INT32_MIN, INT32_MAX);
    b.c.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    b.c.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    b.c.Polygon({{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}});
    b.c.TextOut(INT32_MAX, INT32_MAX, "far");
    b.c.StretchDraw(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), b.bmp);
}

// A line that leaves the surface is walked with clipping arithmetic; inside the surface it must
// have exactly the pixels of the same line drawn whole on a larger surface.
TEST(Canvas, ClippedLineHasTheUnclippedLinesPixelsInside) {
    constexpr int kSize = 40, kPad = 30, kBig = kSize + 2 * kPad;
    TBitmap big(kBig, kBig), small(kSize, kSize);
    for (TBitmap* b : {&big, &small}) {
        b->Canvas().Pen().SetColor(clWhite);
        b->Canvas().Pen().SetMode(pmXor);  // drawing the line twice restores the surface
    }
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-kPad, kSize + kPad - 1);
    for (int i = 0; i < 3000; ++i) {
        const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        auto draw = [&] {
            big.Canvas().MoveTo(x0 + kPad, y0 + kPad);
            big.Canvas().LineTo(x1 + kPad, y1 + kPad);
            small.Canvas().MoveTo(x0, y0);
            small.Canvas().LineTo(x1, y1);
        };
        draw();
        int differ = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) differ += small.ScanLine(y)[x] != big.ScanLine(y + kPad)[x + kPad];
        ASSERT_EQ(differ, 0) << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
        draw();
    }
}

TEST(Canvas, SetPixelAndPixels) {
    Board b(3, 3);
    b.c.SetPixel(1, 2, clRed);
    b.c.SetPixel(5, 5, clRed);  // outside: ignored
    EXPECT_EQ(b.c.Pixels(1, 2), clRed);
    EXPECT_EQ(b.c.Pixels(-1, 0), TColor(-1));
    b.c.SetPixel(0, 0, clBtnFace);  // system colours resolve through the table
    EXPECT_EQ(b.c.Pixels(0, 0), ColorToRGB(clBtnFace));
}

TEST(Canvas, DrawAndStretchDraw) {
    TBitmap src(2, 2);
    src.Canvas().SetPixel(0, 0, clBlack);
    src.Canvas().SetPixel(1, 1, clRed);
    Board b(5, 4);
    b.c.Draw(-1, 3, src);  // only the source's top-right pixel lands
    b.c.Draw(3, 0, src);
    EXPECT_EQ(Picture(b.bmp), Rows({"...#.", "....r", ".....", "....."}));
    Board s(4, 4);
    s.c.StretchDraw(Rect(0, 0, 4, 4), src);
    EXPECT_EQ(Picture(s.bmp), Rows({"##..", "##..", "..rr", "..rr"}));
}

TEST(Canvas, TextBackgroundFollowsBrushStyle) {
    Board solid(60, 30);
    solid.c.Font().SetColor(clBlack);
    solid.c.Brush().SetColor(clBlue);
    const TSize ext = solid.c.TextExtent("Hi");
    ASSERT_GT(ext.cx, 0);
    ASSERT_GT(ext.cy, 0);
    solid.c.TextOut(2, 3, "Hi");
    EXPECT_EQ(solid.c.PenPos(), (TPoint{2 + ext.cx, 3}));
    // The cell is painted in the brush colour except where glyph ink lies; nothing outside.
    int back = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const bool in = x >= 2 && x < 2 + ext.cx && y >= 3 && y < 3 + ext.cy;
            const std::uint32_t px = solid.bmp.ScanLine(y)[x];
            if (in && px == 0x0000FFu) ++back;
            if (!in && px != 0xFFFFFFu) ++outside;
        }
    EXPECT_GT(back, ext.cx * ext.cy / 2);
    EXPECT_EQ(outside, 0);

    Board clear(60, 30);
    clear.c.Brush().SetStyle(bsClear);
    clear.c.Font().SetColor(clBlack);
    clear.c.TextOut(2, 3, "Hi");
    int ink = 0, blue = 0;
    for (auto px : clear.bmp.PixelData()) { ink += px != 0xFFFFFFu; blue += px == 0x0000FFu; }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(blue, 0);
}

TEST(Canvas, TextAlignmentMovesTheReferencePoint) {
    Board b(80, 40);
    b.c.Brush().SetColor(clBlue);
    const TSize ext = b.c.TextExtent("Ab");
    EXPECT_EQ(SetTextAlign(b.c.Handle(), TA_RIGHT | TA_BOTTOM), TA_LEFT | TA_TOP);
    b.c.TextOut(70, 35, "Ab");
    EXPECT_EQ(b.c.Pixels(70 - ext.cx, 35 - ext.cy), clBlue);
    EXPECT_EQ(b.c.Pixels(70, 35 - ext.cy), clWhite);
    EXPECT_EQ(b.c.Pixels(70 - ext.cx - 1, 35 - 1), clWhite);
}

TEST(Canvas, RepeatedTextOnlyBlitsCachedGlyphs) {
    Board b(100, 30);
    b.c.TextOut(0, 0, "12:30");
    const auto rasterised = GlyphRasterCount();
    for (int i = 0; i < 10; ++i) b.c.TextOut(0, 0, "12:30");
    EXPECT_EQ(GlyphRasterCount(), rasterised);
}

// Many distinct large glyphs stay within the cache's budget, and text drawn while glyphs are
// dropped and rasterised again looks the same as with a cache that keeps them all.
TEST(Canvas, GlyphCacheKeepsToItsBudget) {
    std::string text;
    for (char32_t cp = 0x410; cp < 0x450; ++cp) text += std::string{char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    text += "0123456789";
    auto draw = [&](TBitmap& bmp) {
        bmp.SetSize(3000, 120);
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect(Rect(0, 0, 3000, 120));
        bmp.Canvas().Font().SetHeight(-97);  // a size no other test uses: nothing of it is cached yet
        bmp.Canvas().TextOut(0, 0, text);
    };
    const std::size_t limit = GlyphCacheLimit();
    TBitmap all, trimmed;
    draw(all);
    SetGlyphCacheLimit(64 * 1024);
    EXPECT_LE(GlyphCacheBytes(), 64u * 1024);
    draw(trimmed);
    EXPECT_LE(GlyphCacheBytes(), 64u * 1024);
    SetGlyphCacheLimit(limit);
    EXPECT_TRUE(std::equal(all.PixelData().begin(), all.PixelData().end(), trimmed.PixelData().begin()));
}

TEST(Canvas, ExtremeFontHeightsAndWidths) {
    Board b(40, 20);
    b.c.Font().SetHeight(INT_MIN);  // its size is the largest the rasteriser is asked for
    EXPECT_GT(b.c.TextHeight("W"), 1000);
    // Thousands of glyphs at that size are wider than any int: the width saturates.
    const std::string wide(1200000, 'W');
    EXPECT_EQ(b.c.TextWidth(wide), INT_MAX);
    b.c.TextOut(-5, -5, wide);
    b.c.Font().SetHeight(INT_MAX);
    EXPECT_GT(b.c.TextHeight("W"), 1000);
}

TEST(Canvas, UnknownFontNameFallsBackToASansSerifFace) {
    Board b(100, 30);
    b.c.Font().SetName("No Such Font Family 12345");
    EXPECT_GT(b.c.TextWidth("abc"), 0);
    b.c.Font().SetName("MS Sans Serif");
    b.c.Font().SetHeight(-13);
    const int h13 = b.c.TextHeight("X");
    b.c.Font().SetHeight(-26);
    EXPECT_GT(b.c.TextHeight("X"), h13 * 3 / 2);
}

TEST(Canvas, DeviceCapsAndPrinter) {
    TBitmap bmp(10, 10);
    EXPECT_EQ(GetDeviceCaps(bmp.Canvas().Handle(), ASPECTX), 36);
    EXPECT_EQ(GetDeviceCaps(bmp.Canvas().Handle(), ASPECTY), 36);
    EXPECT_EQ(GetDeviceCaps(bmp.Canvas().Handle(), LOGPIXELSY), Screen().PixelsPerInch());
    EXPECT_EQ(GetDeviceCaps(Printer().Handle(), LOGPIXELSY), 300);
    // The chart knows the printer's canvas by its address: a document keeps it.
    TCanvas* const printer = &Printer().Canvas();
    EXPECT_EQ(printer->SurfaceWidth(), 0);  // no page until a document starts
    Printer().BeginDoc();
    EXPECT_EQ(&Printer().Canvas(), printer);
    EXPECT_EQ(printer->SurfaceWidth(), Printer().PageWidth());
    Printer().EndDoc();
    EXPECT_EQ(&Printer().Canvas(), printer);
    EXPECT_EQ(printer->SurfaceWidth(), 0);
}

TEST(Font, SizeHeightAndAssign) {
    TFont f;
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    f.SetPixelsPerInch(120);
    EXPECT_EQ(f.Height(), -13);  // the resolution only changes later conversions
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -17);
    f.SetStyle({fsBold, fsItalic});
    f.SetName("Serif");
    TFont g;
    int changes = 0;
    g.OnChange = [&](TObject*) { ++changes; };
    g.Assign(f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.Name(), "Serif");
    EXPECT_EQ(g.Height(), -17);
    EXPECT_EQ(g.PixelsPerInch(), 120);
    EXPECT_TRUE(g.Style().Contains(fsItalic));
}

}  // namespace
}  // namespace plotvane
