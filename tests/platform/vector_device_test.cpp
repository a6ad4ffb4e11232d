// A canvas with a vector device attached: each primitive reaches the device once, placed by the
// frame, with the platform's rules for its box; the pixels are left alone.
#include "platform/vector_device.h"

#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/screen.h"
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

}  // namespace
}  // namespace plotvane
