// timediagram with three panels in a real window: a drag in the middle panel pans all three by
// the same time, and a drag of the border between two panels shares their height otherwise; the
// window shows what the same viewer shows off screen after the same gestures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "app/viewer.h"
#include "tests/x11/x11_harness.h"
#include "tests/x11/x11_window.h"

namespace plotvane {
namespace {

// The form's pixel (x, y) on the screen: the window stands where its stream puts it.
constexpr int kFormX = 364, kFormY = 218;

// Builds in this process the same viewer the spawned program shows, from the same file and
// arguments, so that its composed picture is what the real window must show pixel for pixel.
struct TOffScreenPanels {
    TOffScreenPanels(const std::string& file, const std::vector<std::string>& args) {
        RegisterTimeDiagram();
        // 120 pixels per inch matches the Xvfb server's -dpi 120, so both sides lay out the panels
        // alike.
        Screen().SetPixelsPerInch(120);
        Form.InitForm();
        TViewerOptions options;
        TakeViewerOptions(args, options);
        const TCsvData data = ReadCsvFile(file);
        Viewer = std::make_unique<TViewer>(Form, *Form.Plotvane1, data, file, options);
        Form.Show();
        // Shown and pumped before any picture is composed, so the first paint has been done.
        WindowSystem().ProcessMessages();
    }
    ~TOffScreenPanels() { Screen().SetPixelsPerInch(96); }
    // at() throws for a panel that does not exist instead of reading past the panes.
    TCustomPlotvane& Chart(std::size_t k) { return *Viewer->Panes().at(k).Chart; }
    void Picture(TBitmap& p) { ComposeWindowPicture(Form, p); }
    // Declared before Viewer so it is destroyed after it: the viewer holds a reference to this
    // form.
    TForm1 Form{nullptr};
    std::unique_ptr<TViewer> Viewer;
};

TEST(RealWindow, ThreePanelsPanTogetherAndTheirBorderDragsTheirHeights) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    // The process id keeps parallel test runs from writing the same file.
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_x11_panels_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "signals.csv").string();
    {
        std::ofstream out(file);
        out << "time,temp,pressure,current,voltage\n";
        // 201 rows, a minute apart, with smooth curves, so every panel has a visible line to
        // compare.
        for (int i = 0; i <= 200; ++i)
            out << 1700000000 + 60 * i << "," << 20 + 5 * std::sin(i / 20.0) << "," << 101300 + 200 * std::cos(i / 35.0)
                << "," << 0.5 + 0.3 * std::sin(i / 5.0) << "," << 230 + 3 * std::sin(i / 12.0) << "\n";
    }
    // Three --panel options, the last with two columns, give the three panels checked below; the
    // same list goes to the spawned program and to the off-screen viewer.
    const std::vector<std::string> args = {"--panel", "temp", "--panel", "pressure", "--panel", "current,voltage"};
    std::vector<std::string> argv{TIMEDIAGRAM_PATH, file};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t app = test::Spawn(argv, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = test::AwaitTopLevel(d, "signals.csv");
    ASSERT_NE(w, 0u);
    TOffScreenPanels v(file, args);
    ASSERT_EQ(v.Viewer->Panes().size(), 3u);
    TBitmap shown;
    v.Picture(shown);
    EXPECT_EQ(test::AwaitPicture(d, w, shown), "");

    // A drag of 100 pixels to the right in the middle panel.
    TCustomPlotvane& middle = v.Chart(1);
    // A point inside the middle chart's plot area, in the chart's own coordinates.
    const int cx = middle.ChartArea().Left + 200, cy = middle.ChartArea().Top + 20;
    // Screen position = form's screen position + chart's place in the form + point; with a chart
    // at Top 150 and cy 30, sy is 218 + 150 + 30 = 398.
    const int sx = kFormX + middle.Left() + cx, sy = kFormY + middle.Top() + cy;
    const double before = v.Chart(0).XAxisProps(1).RangeLow();
    test::XdoTool(x.Display, {"mousemove", "--sync", std::to_string(sx), std::to_string(sy)});
    test::XdoTool(x.Display, {"mousedown", "1"});
    test::XdoTool(x.Display, {"mousemove", "--sync", std::to_string(sx + 10), std::to_string(sy)});
    test::XdoTool(x.Display, {"mousemove", "--sync", std::to_string(sx + 110), std::to_string(sy)});
    test::XdoTool(x.Display, {"mouseup", "1"});
    // The pointer leaves the window; the off-screen replay mirrors this with CM_MOUSELEAVE.
    test::XdoTool(x.Display, {"mousemove", "--sync", "5", "5"});
    // The same press, moves and release replayed off screen in chart coordinates, so both viewers
    // end in the same state.
    middle.Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, cx, cy).LParam);
    middle.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MouseMessage(0, 0, cx, cy).LParam);
    middle.Perform(WM_MOUSEMOVE, MK_LBUTTON, MouseMessage(0, 0, cx + 10, cy).LParam);
    middle.Perform(WM_MOUSEMOVE, MK_LBUTTON, MouseMessage(0, 0, cx + 110, cy).LParam);
    middle.Perform(WM_LBUTTONUP, 0, MouseMessage(0, 0, cx + 110, cy).LParam);
    middle.Perform(CM_MOUSELEAVE, 0, 0);
    const double panned = v.Chart(1).XAxisProps(1).RangeLow();
    // A drag to the right shows earlier times, so the low end of the range falls.
    EXPECT_LT(panned, before);
    // The other panels must hold exactly the same low end, not merely a close one.
    for (std::size_t k : {0u, 2u}) EXPECT_EQ(v.Chart(k).XAxisProps(1).RangeLow(), panned) << k;
    v.Picture(shown);
    EXPECT_EQ(test::AwaitPicture(d, w, shown), "");

    // The border between the first two panels, 40 rows down.
    TCustomPlotvane& top = v.Chart(0);
    // Half the border gap below the top chart, in form coordinates: the press lands between the
    // panels, not in a chart.
    const int border = top.Top() + top.Height() + TViewerPanels::kBorder / 2, bx = 300;
    const int height = top.Height();
    test::XdoTool(x.Display, {"mousemove", "--sync", std::to_string(kFormX + bx), std::to_string(kFormY + border)});
    test::XdoTool(x.Display, {"mousedown", "1"});
    test::XdoTool(x.Display, {"mousemove", "--sync", std::to_string(kFormX + bx), std::to_string(kFormY + border + 40)});
    test::XdoTool(x.Display, {"mouseup", "1"});
    // The gap belongs to the form, so the off-screen gesture is sent to the form rather than to a
    // chart.
    v.Form.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MouseMessage(0, 0, bx, border).LParam);
    v.Form.Perform(WM_MOUSEMOVE, MK_LBUTTON, MouseMessage(0, 0, bx, border + 40).LParam);
    v.Form.Perform(WM_LBUTTONUP, 0, MouseMessage(0, 0, bx, border + 40).LParam);
    // The top panel grows by the 40 rows dragged, within a pixel of rounding.
    EXPECT_NEAR(top.Height(), height + 40, 1);
    v.Picture(shown);
    EXPECT_EQ(test::AwaitPicture(d, w, shown), "");

    // Exit status 0 through the close box; none means the program had to be killed.
    EXPECT_EQ(test::CloseAndWait(d, w, app), std::optional<int>(0));
    XCloseDisplay(d);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plotvane
