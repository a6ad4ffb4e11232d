// Dragging the diagram with real X events, and the cursor a real window shows.
#include <gtest/gtest.h>

#include "tests/x11/x11_harness.h"
#include "tests/x11/x11_window.h"

#include <X11/extensions/Xfixes.h>

namespace plotvane {
namespace {

TEST(RealWindow, DraggingMovesLayersOneAndTwo) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    const pid_t app = test::Spawn({TIMEDIAGRAM_PATH}, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = test::AwaitTopLevel(d, test::kMainCaption);
    ASSERT_NE(w, 0u);
    TBitmap before;
    test::MainWindowPicture(0, before);
    ASSERT_EQ(test::AwaitPicture(d, w, before), "");
    // Chart pixel (300, 200) lies at screen (364 + 8 + 300, 218 + 8 + 200). The first move with
    // the button held records the start; the second moves the diagram by 100 pixels.
    test::XdoTool(x.Display, {"mousemove", "--sync", "672", "426"});
    test::XdoTool(x.Display, {"mousedown", "1"});
    test::XdoTool(x.Display, {"mousemove", "--sync", "682", "426"});
    test::XdoTool(x.Display, {"mousemove", "--sync", "782", "426"});
    test::XdoTool(x.Display, {"mouseup", "1"});
    TBitmap after;
    test::MainWindowPicture(100, after);
    EXPECT_EQ(test::AwaitPicture(d, w, after), "");
    EXPECT_EQ(test::CloseAndWait(d, w, app), std::optional<int>(0));
    XCloseDisplay(d);
}

// Drags queued behind each other while the program is busy: every one pans its full distance,
// also when its moves reach the program in one read together with the presses and releases.
TEST(RealWindow, QueuedDragsEachPanTheirFullDistance) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    const pid_t app = test::Spawn({TIMEDIAGRAM_PATH}, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = test::AwaitTopLevel(d, test::kMainCaption);
    ASSERT_NE(w, 0u);
    TBitmap before;
    test::MainWindowPicture(0, before);
    ASSERT_EQ(test::AwaitPicture(d, w, before), "");
    // The stopped program reads every event of the three drags at once when it goes on.
    constexpr int kDrags = 3;
    std::vector<std::string> moves;
    for (int i = 0; i < kDrags; ++i)
        moves.insert(moves.end(), {"mousemove", "672", "426", "mousedown", "1", "mousemove", "682", "426", "mousemove",
                                   "732", "426", "mousemove", "782", "426", "mouseup", "1"});
    kill(app, SIGSTOP);
    test::XdoTool(x.Display, moves);
    XSync(d, False);
    kill(app, SIGCONT);
    TBitmap after;
    test::MainWindowPicture(100, after, kDrags);
    EXPECT_EQ(test::AwaitPicture(d, w, after), "");
    EXPECT_EQ(test::CloseAndWait(d, w, app), std::optional<int>(0));
    XCloseDisplay(d);
}

TEST(RealWindow, PanCursorIsTheHand) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    test::TInstalledX11 x11(x.Display);
    ASSERT_TRUE(x11.Installed());
    {
        test::TChartForm window("cursor test", 400, 300);
        TForm& form = window.Form;
        TPlotvane* chart = window.Chart;
        chart->SetMouseCursorFixed(false);
        chart->SetMouseAction(maPan);
        form.Show();
        WindowSystem().ProcessMessages();
        test::XdoTool(x.Display, {"mousemove", "--sync", "200", "150"});
        Display* d = XOpenDisplay(x.Display.c_str());
        ASSERT_NE(d, nullptr);
        int ev = 0, err = 0;
        ASSERT_TRUE(XFixesQueryExtension(d, &ev, &err));
        XFixesCursorImage* img = nullptr;
        for (int i = 0; i < 100; ++i) {
            WindowSystem().ProcessMessages();
            if (img) XFree(img);
            img = XFixesGetCursorImage(d);
            if (img && img->xhot == 12 && img->yhot == 3) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(Screen().Cursor(), 1);
        EXPECT_EQ(img->width, 32);
        EXPECT_EQ(img->xhot, 12);  // the hand's fingertip
        EXPECT_EQ(img->yhot, 3);
        XFree(img);
        XCloseDisplay(d);
    }
    Screen().SetCursor(crDefault);
}

TEST(RealWindow, MessageBoxWaitsForOk) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    test::TInstalledX11 x11(x.Display);
    ASSERT_TRUE(x11.Installed());
    // Someone presses Return once the box is on the screen.
    const pid_t presser = test::Spawn({test::FindProgram("xdotool"), "search", "--sync", "--name", "^Information$",
                                       "key", "--window", "%1", "Return"},
                                      x.Display);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(MessageDlg("Plotvane: Cannot share data with myself", mtInformation, {mbOK}, 0), mrOk);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    if (!test::WaitFor(presser, std::chrono::seconds(10))) kill(presser, SIGKILL);
}

}  // namespace
}  // namespace plotvane
