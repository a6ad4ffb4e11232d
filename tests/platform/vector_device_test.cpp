// A canvas with a vector device attached: each primitive reaches the device once, placed by the
// frame, with the platform's rules for its box; the pixels are left alone.
#include "platform/vector_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font_engine.h"
#include "platform/screen.h"
#include "platform/vector_documents.h"
#include "tests/platform/picture.h"
#include "tests/support/vector_recorder.h"

namespace plotvane {
namespace {

using Calls = std::vector<std::string>;

TEST(VectorDevice, PrimitivesGoToTheDeviceAtTheFramesOrigin) {
    TBitmap bmp(20, 10);
    bmp.Canvas().FillSolid({0, 0, 20, 10}, clWhite);
    const std::string blank = test::Picture(bmp);
    test::TVectorRecorder rec;
    TCanvas& c = bmp.Canvas();
    c.AttachVector(&rec, {{100, 50}, {100, 50, 120, 60}});
    EXPECT_TRUE(IsPrinterCanvas(c));
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(clRed);
    c.MoveTo(1, 2);
    c.LineTo(5, 2);
    c.Polyline({{0, 0}, {3, 3}, {6, 0}});
    c.Polygon({{0, 0}, {4, 0}, {2, 3}});
    c.Rectangle(2, 2, 6, 5);
    c.Ellipse(0, 0, 4, 4);
    c.SetPixel(7, 8, clBlue);
    c.FillSolid({1, 1, 3, 3}, clBlue);
    c.Pen().SetStyle(psClear);
    c.Rectangle(2, 2, 6, 5);  // without a pen one pixel smaller to the right and bottom
    c.Brush().SetStyle(bsClear);
    c.FillRect({0, 0, 5, 5});  // a clear brush fills nothing
    c.Draw(3, 4, TBitmap(2, 2));
    EXPECT_EQ(rec.Calls, (Calls{
                             "path w1 clip 100,50,120,60 101,52 105,52",
                             "path w1 clip 100,50,120,60 100,50 103,53 106,50",
                             "polygon 3 clip 100,50,120,60",
                             "closed w1 clip 100,50,120,60 100,50 104,50 102,53",
                             "fill 102,52,106,55",
                             "frame 102,52,106,55",
                             "ellipse pen fill 100,50,104,54",
                             "fill 107,58,108,59",
                             "fill 101,51,103,53",
                             "fill 102,52,105,54",
                             "image 2x2 103,54,105,56",
                         }));
    EXPECT_EQ(c.PenPos(), (TPoint{5, 2}));
    EXPECT_EQ(test::Picture(bmp), blank);
    // Detached, it draws pixels again and is no printer's.
    c.AttachVector(nullptr);
    EXPECT_FALSE(IsPrinterCanvas(c));
    c.SetPixel(0, 0, clBlack);
    EXPECT_EQ(c.Pixels(0, 0), clBlack);
}

// A canvas has its device's capabilities: a surface's while none is attached. A dashed path's
// pieces cannot go to a device that starts the pattern with each call.
TEST(VectorDevice, ACanvasHasTheCapabilitiesOfItsDevice) {
    auto same = [](const TDeviceCaps& a, const TDeviceCaps& b) {
        return a.Vector == b.Vector && a.FontRule == b.FontRule && a.Xor == b.Xor &&
               a.DashesRestartPerCall == b.DashesRestartPerCall;
    };
    TBitmap bmp(20, 10);
    TCanvas& c = bmp.Canvas();
    c.Pen().SetStyle(psDash);
    c.Brush().SetStyle(bsClear);
    EXPECT_TRUE(same(c.Caps(), kRasterCaps));
    EXPECT_TRUE(c.ClearDashPen());
    test::TVectorRecorder rec;
    c.AttachVector(&rec);
    EXPECT_TRUE(same(c.Caps(), kVectorCaps));
    EXPECT_FALSE(c.ClearDashPen());
    c.AttachVector(nullptr);
    EXPECT_TRUE(same(c.Caps(), kRasterCaps));
    EXPECT_TRUE(c.ClearDashPen());
    EXPECT_TRUE(same(Printer().Canvas().Caps(), kPrinterCaps));
}

TEST(VectorDevice, TextGoesAsTextAtItsAlignedBox) {
    TBitmap bmp(200, 50);
    test::TVectorRecorder rec;
    TCanvas& c = bmp.Canvas();
    c.AttachVector(&rec, {{10, 20}, {0, 0, 300, 300}});
    const int w = c.TextWidth("label");
    c.Brush().SetStyle(bsClear);
    SetTextAlign(c.Handle(), TA_RIGHT | TA_TOP);
    c.TextOut(100, 5, "label");
    SetTextAlign(c.Handle(), TA_LEFT | TA_TOP);
    c.Brush().SetColor(clWhite);  // a solid brush: the box is filled behind the text
    c.TextOut(0, 0, "x");
    ASSERT_EQ(rec.Calls.size(), 3u);
    EXPECT_EQ(rec.Calls[0], "text " + std::to_string(110 - w) + ",25 label");
    EXPECT_EQ(rec.Calls[1].rfind("fill 10,20,", 0), 0u) << rec.Calls[1];
    EXPECT_EQ(rec.Calls[2], "text 10,20 x");
    EXPECT_EQ(c.PenPos(), (TPoint{c.TextWidth("x"), 0}));
}

// Both pages hold the characters XML and Cairo accept; the rest is U+FFFD on both.
TEST(VectorDevice, PageCodePoints) {
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'A'},         {0x9, 0x9},           {0xA, 0xA},           {0xD, 0xD},
        {0x0, 0xFFFD},        {0x1, 0xFFFD},        {0x1F, 0xFFFD},       {0x20, 0x20},
        {0xD7FF, 0xD7FF},     {0xD800, 0xFFFD},     {0xDFFF, 0xFFFD},     {0xE000, 0xE000},
        {0xFDCF, 0xFDCF},     {0xFDD0, 0xFFFD},     {0xFDEF, 0xFFFD},     {0xFDF0, 0xFDF0},
        {0xFFFD, 0xFFFD},     {0xFFFE, 0xFFFD},     {0xFFFF, 0xFFFD},     {0x10000, 0x10000},
        {0x1FFFD, 0x1FFFD},   {0x1FFFE, 0xFFFD},    {0x1FFFF, 0xFFFD},    {0x10FFFE, 0xFFFD},
        {0x10FFFD, 0x10FFFD}, {0x110000, 0xFFFD},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PageCodePoint(in), out) << std::hex << unsigned(in);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A page of w x h canvas pixels, at 0.75 points a pixel (96 pixels per inch), drawn by `draw`.
std::string Page(TVectorFormat format, int w, int h, const std::function<void(TVectorDevice&)>& draw) {
    const std::string path = ::testing::TempDir() + "plotvane_vector_" + std::to_string(getpid()) + (format == vfSvg ? ".svg" : ".pdf");
    std::unique_ptr<TVectorDocument> doc = CreateVectorDocument(format, path, w * 0.75, h * 0.75, 0.75);
    draw(*doc);
    doc->Finish();
    return path;
}

// Points of paths are pixel centres, written exactly: -3 is -2.5, not -3.5 or -2.
TEST(VectorDevice, SvgPathsHoldThePixelCentresExactly) {
    const TVectorFrame frame{{0, 0}, {-100, -100, 100, 100}};
    const TPoint points[] = {{-3, -1}, {0, 0}, {7, -12}, {-2147483647 - 1, 2147483647}, {-1, 1}};
    const std::string svg = FileText(Page(vfSvg, 20, 20, [&](TVectorDevice& d) {
        d.StrokePath(frame, points, false, TPen());
        d.FillPolygon(frame, std::span(points, 3), clRed);
    }));
    EXPECT_NE(svg.find("d=\"M-2.5 -0.5L0.5 0.5 7.5 -11.5 -2147483647.5 2147483647.5 -0.5 1.5\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("d=\"M-2.5 -0.5L0.5 0.5 7.5 -11.5Z\""), std::string::npos) << svg;
}

// A styled thin pen's dashes on an SVG page are the screen's: 18 on 6 off, and so on.
TEST(VectorDevice, SvgDashesAreTheScreens) {
    const struct {
        TPenStyle Style;
        const char* Dashes;  // "" for none
    } cases[] = {
        {psSolid, ""}, {psDash, "18 6"}, {psDot, "3 3"}, {psDashDot, "9 6 3 6"}, {psDashDotDot, "9 3 3 3 3 3"},
    };
    const TVectorFrame frame{{0, 0}, {0, 0, 100, 100}};
    const TPoint points[] = {{1, 1}, {90, 1}};
    for (const auto& c : cases) {
        TPen pen;
        pen.SetStyle(c.Style);
        const std::string svg = FileText(Page(vfSvg, 100, 100, [&](TVectorDevice& d) { d.StrokePath(frame, points, false, pen); }));
        const std::size_t at = svg.find("stroke-dasharray=\"");
        if (!*c.Dashes) {
            EXPECT_EQ(at, std::string::npos) << svg;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << c.Dashes;
        EXPECT_EQ(svg.substr(at, svg.find('"', at + 18) - at + 1), std::string("stroke-dasharray=\"") + c.Dashes + "\"");
    }
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A thin line's sharp turn ends at its point's pixel on both pages, as on the screen: a mitre
// would run several pixels past the data's extreme. Spikes up to the pixel row 10.
TEST(VectorDevice, ThinLinesTurnWithinTheirPoints) {
    const TPoint sharp[] = {{5, 50}, {10, 10}, {15, 50}}, moderate[] = {{19, 40}, {30, 10}, {41, 40}};
    const TVectorFrame frame{{0, 0}, {0, 0, 50, 60}};
    auto draw = [&](TVectorDevice& d) {
        d.StrokePath(frame, sharp, false, TPen());
        d.StrokePath(frame, moderate, false, TPen());
    };
    struct Render { std::string what, command, png; };
    std::vector<Render> renders;
    if (VectorFormatAvailable(vfPdf)) {
        ASSERT_TRUE(Have("pdftoppm")) << "poppler-utils missing: run scripts/setup.sh";
        const std::string pdf = Page(vfPdf, 50, 60, draw);
        renders.push_back({"pdf", "pdftoppm -png -singlefile -aa no -aaVector no -r 96 " + pdf + " " + pdf, pdf + ".png"});
    }
    ASSERT_TRUE(Have("rsvg-convert")) << "librsvg2-bin missing: run scripts/setup.sh";
    const std::string svg = Page(vfSvg, 50, 60, draw);
    renders.push_back({"svg", "rsvg-convert -o " + svg + ".png " + svg, svg + ".png"});
    for (const auto& [what, command, png] : renders) {
        SCOPED_TRACE(what);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        TBitmap back;
        back.LoadFromFile(png);
        ASSERT_EQ(back.Width(), 50);
        int top = back.Height(), inked = 0;
        for (int y = 0; y < back.Height(); ++y)
            for (int x = 0; x < back.Width(); ++x)
                if ((back.ScanLine(y)[x] & 0xFF) < 0xF0) top = std::min(top, y), ++inked;
        EXPECT_GT(inked, 60);  // the lines are there
        EXPECT_EQ(top, 10);
    }
}

// Text the clip leaves out is left out of an SVG page, as of a PDF one: a thousand long names
// beyond the chart's edge make no file of megabytes.
// Shapes wholly beyond the clip are left out of an SVG; those that reach into it stay.
TEST(VectorDevice, SvgLeavesOutShapesOutsideTheClip) {
    const TVectorFrame frame{{10, 0}, {10, 0, 110, 40}};  // canvas columns 0..99, rows 0..39
    TPen wide;
    wide.SetWidth(9);
    const TColor red = clRed;
    const TPoint beyond[] = {{-60, 10}, {-20, 30}}, across[] = {{-60, 10}, {160, 30}}, nearby[] = {{-5, 10}, {-5, 30}},
                 below[] = {{10, 90}, {50, 45}};
    const struct {
        const char* What;
        std::function<void(TVectorDevice&)> Draw;
        bool Kept;
    } cases[] = {
        {"a path beyond the left edge", [&](TVectorDevice& d) { d.StrokePath(frame, beyond, false, TPen()); }, false},
        {"a path across", [&](TVectorDevice& d) { d.StrokePath(frame, across, false, TPen()); }, true},
        {"a wide path whose ink reaches in", [&](TVectorDevice& d) { d.StrokePath(frame, nearby, false, wide); }, true},
        {"a polygon below", [&](TVectorDevice& d) { d.FillPolygon(frame, below, red); }, false},
        {"a rectangle right of it", [&](TVectorDevice& d) { d.FillRect(frame, {100, 0, 120, 10}, red); }, false},
        {"a rectangle on its last column", [&](TVectorDevice& d) { d.FillRect(frame, {99, 0, 120, 10}, red); }, true},
        {"an outline above", [&](TVectorDevice& d) { d.StrokeRect(frame, {0, -30, 50, -12}, TPen()); }, false},
        {"an ellipse inside", [&](TVectorDevice& d) { d.Ellipse(frame, {10, 10, 20, 20}, nullptr, &red); }, true},
        {"an ellipse far off", [&](TVectorDevice& d) { d.Ellipse(frame, {-900, 10, -800, 20}, nullptr, &red); }, false},
    };
    for (const auto& k : cases) {
        const std::string svg = FileText(Page(vfSvg, 200, 100, k.Draw));
        const bool kept = svg.find("clip-path=") != std::string::npos;  // a shape opens its clip
        EXPECT_EQ(kept, k.Kept) << k.What << "\n" << svg;
    }
}

TEST(VectorDevice, SvgLeavesOutTextOutsideTheClip) {
    TFont font;
    font.SetHeight(-16);
    const std::shared_ptr<TFontFace> face = ResolveFontFace(font);
    const TVectorFrame frame{{10, 0}, {10, 0, 110, 40}};
    const std::string longText = std::string(2000, 'm') + "end";
    struct Case { int x, y; const std::string& text; std::size_t minChars, maxChars; };
    const std::string inside = "inside";
    const Case cases[] = {
        {0, 10, inside, 6, 6},        // all in
        {0, 100, inside, 0, 0},       // below
        {0, -100, inside, 0, 0},      // above
        {-3000, 10, inside, 0, 0},    // far left
        {3000, 10, inside, 0, 0},     // far right
        {-10000, 10, longText, 8, 30},  // across: the characters near the clip
        {50, 10, longText, 4, 20},    // from inside to far beyond
    };
    for (const Case& k : cases) {
        const std::string svg = FileText(Page(vfSvg, 200, 100, [&](TVectorDevice& d) { d.Text(frame, k.x, k.y, k.text, font, *face); }));
        const std::size_t open = svg.find("<text"), start = svg.find('>', open) + 1, end = svg.find("</text>");
        const std::size_t chars = open == std::string::npos ? 0 : end - start;
        EXPECT_GE(chars, k.minChars) << k.x << "," << k.y;
        EXPECT_LE(chars, k.maxChars) << k.x << "," << k.y << "\n" << svg;
        if (chars) {
            // One position a character.
            const std::size_t xs = svg.find(" x=\"", open) + 4;
            const std::string list = svg.substr(xs, svg.find('"', xs) - xs);
            EXPECT_EQ(std::size_t(std::count(list.begin(), list.end(), ' ')) + 1, chars);
        }
    }
}

}  // namespace
}  // namespace plotvane
