// Dragging a text label and a crosshair in a real window with real X pointer events.
#include <gtest/gtest.h>

#include <functional>

#include "tests/x11/x11_harness.h"
#include "tests/x11/x11_window.h"

namespace plotvane {
namespace {

TEST(RealWindow, DraggingALabelAndACrossHair) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    test::TInstalledX11 x11(x.Display);
    ASSERT_TRUE(x11.Installed());
    test::TChartForm window("drag test", 400, 300);
    TForm& form = window.Form;
    TPlotvane* chart = window.Chart;
    chart->SetWindColor(clWhite);
    chart->Scale1X().SetRangeHigh(100);
    chart->Scale1Y().SetRangeHigh(100);
    TTextLabel& label = chart->TextLabel(1);
    label.SetMode(tlBox);
    label.SetVisible(true);
    label.SetCaption("Label");
    label.SetAttachToData(tlamNone);
    label.SetAlignment(taLeftJustify);
    label.SetColorBorder(clRed);
    label.SetPosX(250);
    label.SetPosY(200);
    TCrossHair& cross = chart->CrossHair1();
    cross.SetColor(clBlue);
    cross.SetMode(chVert);
    cross.SetPosX(20);  // column 118
    form.Show();
    WindowSystem().ProcessMessages();

    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = test::AwaitTopLevel(d, "drag test");
    ASSERT_NE(w, 0u);
    int sx = 0, sy = 0;
    Window child = 0;
    // sx and sy are the window's origin on the root window; xdotool moves the pointer in root
    // coordinates, so each window position gets them added.
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &sx, &sy, &child);
    // A plain move ends any drag; the first move with the button picks, the next one moves.
    auto drag = [&](int fromX, int fromY, int toX, int toY) {
        // The path is the start, one pixel to the right with the button already down (the move
        // that picks), and then the target.
        const std::pair<int, int> path[] = {{fromX, fromY}, {fromX + 1, fromY}, {toX, toY}};
        for (std::size_t i = 0; i < 3; ++i) {
            if (i == 1) test::XdoTool(x.Display, {"mousedown", "1"});
            const int px = path[i].first, py = path[i].second;
            test::XdoTool(x.Display, {"mousemove", "--sync", std::to_string(sx + px), std::to_string(sy + py)});
            // Waiting until the chart has seen each position means every move is handled before
            // the next xdotool step.
            EXPECT_TRUE(test::PumpUntil([&] { return chart->LastMousePos() == TPoint{px, py}; })) << px << "," << py;
        }
        test::XdoTool(x.Display, {"mouseup", "1"});
        WindowSystem().ProcessMessages();
    };
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().Font().Assign(label.Font());
    // The label's text height, read with the label's font, sets how many red pixels the box's edge
    // must have.
    const int th = probe.Canvas().TextHeight("Label");
    // Polls the window until `check` finds nothing wrong with it; returns what was last wrong.
    auto awaitWindow = [&](const std::function<std::string(XImage*)>& check) {
        std::string problem = "never read";
        // There are up to 100 reads, 20 ms apart after the first. The loop stops as soon as a
        // check finds nothing wrong.
        for (int attempt = 0; attempt < 100 && !problem.empty(); ++attempt) {
            WindowSystem().ProcessMessages();
            if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // If reading the window fails, the last problem found is kept.
            if (XImage* img = XGetImage(d, w, 0, 0, 400, 300, AllPlanes, ZPixmap)) {
                problem = check(img);
                XDestroyImage(img);
            }
        }
        return problem;
    };
    auto column = [](XImage* img, int col, int top, int bottom, unsigned long rgb) {
        int n = 0;
        // Only the low 24 bits are compared, so the top byte of the pixel value does not matter.
        for (int y = top; y < bottom; ++y) n += (XGetPixel(img, col, y) & 0xFFFFFF) == rgb;
        return n;
    };
    const unsigned long red = 0xFF0000, blue = 0x0000FF;
    // The box's left edge and the line, each at its new place and not at its old one.
    auto labelMoved = [&](XImage* img) -> std::string {
        // The box's left edge lies 4 pixels left of PosX. At 300 that is column 296, and every one
        // of its th+4 rows, from 120-th-2 to 121, must be red. The old edge is column 246.
        if (column(img, 296, 120 - th - 2, 122, red) != th + 4) return "no box at the new place";
        if (column(img, 246, 200 - th - 2, 202, red) != 0) return "box left at the old place";
        return "";
    };
    auto crossMoved = [&](XImage* img) -> std::string {
        // At least 200 of the 240 rows at column 250 must be blue. Column 118 is where the line
        // was before.
        if (column(img, 250, 20, 260, blue) < 200) return "no line at the new place";
        if (column(img, 118, 20, 260, blue) != 0) return "line left at the old place";
        return labelMoved(img);
    };

    chart->SetMouseAction(maDragLabel);
    drag(250, 200, 300, 120);
    // With tlamNone, the label's position equals the pixel where it was dropped.
    EXPECT_EQ(label.PosX(), 300.0);
    EXPECT_EQ(label.PosY(), 120.0);
    EXPECT_EQ(awaitWindow(labelMoved), "");
    chart->SetMouseAction(maDragCrossH);
    // The drag starts on the line's column, 118.
    drag(118, 150, 250, 150);
    EXPECT_EQ(chart->SelectedCrossHair(), 1);
    EXPECT_EQ(awaitWindow(crossMoved), "");
    XCloseDisplay(d);
}

}  // namespace
}  // namespace plotvane
