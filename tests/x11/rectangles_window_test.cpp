// The zoom window's outline in a real window: drawn while the button is held, gone after.
#include <gtest/gtest.h>

#include <functional>

#include "tests/chart/outline.h"
#include "tests/x11/x11_harness.h"
#include "tests/x11/x11_window.h"

// Xlib names a window state so; here it is the chart's.
#undef ZoomState

namespace plotvane {
namespace {

// Formats a point for failure messages.
std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

TEST(RealWindow, ZoomWindowOutlineIsLiveAndLeavesNoPixel) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    // Makes this process's own window system draw on the private server, so its chart can be read
    // back from the screen; the previous one is put back when this ends.
    test::TInstalledX11 x11(x.Display);
    ASSERT_TRUE(x11.Installed());
    {
        test::TChartForm window("zoom window test", 480, 360);
        TForm& form = window.Form;
        TPlotvane* chart = window.Chart;
        chart->SetGridStyle(gsLines);
        chart->Scale1X().SetRangeHigh(10);
        chart->Scale1Y().SetRangeHigh(10);
        chart->SetMouseAffectsLayer(1, true);
        chart->SetMouseAction(maZoomWind);
        form.Show();
        WindowSystem().ProcessMessages();
        Display* d = XOpenDisplay(x.Display.c_str());
        ASSERT_NE(d, nullptr);
        const Window w = test::AwaitTopLevel(d, "zoom window test");
        ASSERT_NE(w, 0u);
        // The picture with no outline: every expected picture below is built from it.
        const std::unique_ptr<TBitmap> before = test::CopyOf(chart->Surface());
        ASSERT_EQ(test::AwaitPicture(d, w, *before), "");
        // Moves the real pointer, then pumps this process's loop until the chart has seen that
        // very position, so the checks that follow see a handled event; false after about five
        // seconds.
        auto moveTo = [&](int px, int py) {
            test::XdoTool(x.Display, {"mousemove", "--sync", std::to_string(px), std::to_string(py)});
            return test::PumpUntil([&] { return chart->LastMousePos() == TPoint{px, py}; });
        };

        // Press, move in steps: each step's outline is on the screen, and only it.
        double x150 = 0, y100 = 0, x380 = 0, y280 = 0;
        // The corners' data values are taken before the zoom changes the pixel mapping; the zoom
        // must land exactly on them.
        chart->PixelToData(1, 150, 100, x150, y100);
        chart->PixelToData(1, 380, 280, x380, y280);
        ASSERT_TRUE(moveTo(150, 100));
        test::XdoTool(x.Display, {"mousedown", "1"});
        ASSERT_TRUE(test::PumpUntil([&] { return chart->ZoomState() == zsDrawWin; }));
        for (TPoint p : {TPoint{200, 150}, TPoint{300, 250}, TPoint{380, 280}}) {
            ASSERT_TRUE(moveTo(p.X, p.Y));
            // Only the latest outline may be on the screen: each earlier step's outline must have
            // been erased.
            EXPECT_EQ(test::AwaitPicture(d, w, *test::WithOutlines(*before, {{150, 100, p.X, p.Y}})), "")
                << "button held at " << At(p.X, p.Y);
        }
        // Release: zoomed, and the window shows exactly what a fresh paint shows.
        test::XdoTool(x.Display, {"mouseup", "1"});
        ASSERT_TRUE(test::PumpUntil([&] { return chart->ZoomState() == zsNormal; }));
        EXPECT_DOUBLE_EQ(chart->Scale1X().RangeLow(), x150);
        EXPECT_DOUBLE_EQ(chart->Scale1X().RangeHigh(), x380);
        EXPECT_DOUBLE_EQ(chart->Scale1Y().RangeLow(), y100);
        EXPECT_DOUBLE_EQ(chart->Scale1Y().RangeHigh(), y280);
        const std::unique_ptr<TBitmap> zoomed = test::CopyOf(chart->Surface());
        chart->Repaint();
        // A fresh paint equals what the screen held, so the released outline left no pixel behind.
        EXPECT_EQ(test::FirstDifference(chart->Surface(), *zoomed), "");
        EXPECT_EQ(test::AwaitPicture(d, w, *zoomed), "");

        // A right-button cancel puts back the very picture of before the drag.
        const auto ranges = std::array{chart->Scale1X().RangeLow(), chart->Scale1X().RangeHigh(),
                                       chart->Scale1Y().RangeLow(), chart->Scale1Y().RangeHigh()};
        // The second drag runs up and to the right, the corners in the other order.
        ASSERT_TRUE(moveTo(120, 300));
        test::XdoTool(x.Display, {"mousedown", "1"});
        ASSERT_TRUE(test::PumpUntil([&] { return chart->ZoomState() == zsDrawWin; }));
        ASSERT_TRUE(moveTo(250, 200));
        ASSERT_TRUE(moveTo(400, 60));
        EXPECT_EQ(test::AwaitPicture(d, w, *test::WithOutlines(*zoomed, {{120, 300, 400, 60}})), "");
        // A right click while the left button is held cancels the zoom window.
        test::XdoTool(x.Display, {"mousedown", "3", "mouseup", "3"});
        ASSERT_TRUE(test::PumpUntil([&] { return chart->ZoomState() == zsNormal; }));
        EXPECT_EQ(test::AwaitPicture(d, w, *zoomed), "");
        // Releasing the left button after a cancel must neither zoom nor redraw an outline.
        test::XdoTool(x.Display, {"mouseup", "1"});
        ASSERT_TRUE(moveTo(130, 310));  // events come in order: the release has been handled
        EXPECT_EQ(test::AwaitPicture(d, w, *zoomed), "");
        // The ranges are exactly those from before the cancelled drag.
        EXPECT_EQ(ranges, (std::array{chart->Scale1X().RangeLow(), chart->Scale1X().RangeHigh(),
                                      chart->Scale1Y().RangeLow(), chart->Scale1Y().RangeHigh()}));
        XCloseDisplay(d);
    }
    // Sets the screen's cursor back to the default once the form is gone.
    Screen().SetCursor(crDefault);
}

}  // namespace
}  // namespace plotvane
