// A timer of this process ticking while its X11 message loop waits for events: the ticks come,
// the paints they ask for are shown, and events from the server are handled between them.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/timer.h"
#include "tests/support/thread_usage.h"
#include "tests/x11/x11_harness.h"
#include "tests/x11/x11_window.h"

namespace plotvane {
namespace {

TEST(RealWindow, TimerTicksWhileTheLoopWaitsForEvents) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running(), "Xvfb is not installed: the README's test command installs it");
    test::TInstalledX11 x11(x.Display);
    ASSERT_TRUE(x11.Installed());
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    {
        TForm form(nullptr);
        form.SetCaption("timer test");
        form.SetBounds(0, 0, 200, 100);
        bool closed = false;
        form.OnClose = [&](TObject*, TCloseAction& action) {
            closed = true;
            action = 0;  // stays on the screen, to be read back
            Application().Terminate();
        };
        form.Show();
        const Window w = test::AwaitTopLevel(d, "timer test");
        ASSERT_NE(w, 0u);

        int ticks = 0;
        TTimer timer(nullptr);
        timer.SetInterval(20);
        timer.OnTimer = [&](TObject*) {
            ++ticks;
            if (ticks == 2) {
                form.SetColor(clRed);
                form.Invalidate();
            }
            // Nothing but the timer wakes the loop until the close box, which only the server brings.
            if (ticks == 5) test::SendClose(d, w);
            if (ticks == 500) Application().Terminate();  // the close never came
        };
        const auto wallStart = std::chrono::steady_clock::now();
        const test::TThreadUsage before = test::ThreadUsage();
        Application().Run();
        const auto wall = std::chrono::steady_clock::now() - wallStart;
        const test::TThreadUsage after = test::ThreadUsage();
        EXPECT_TRUE(closed);
        EXPECT_GE(ticks, 5);
        test::ExpectWaited(before, after, wall, ticks);

        // The loop painted what the second tick asked for.
        TBitmap want;
        ComposeWindowPicture(form, want);
        EXPECT_EQ(want.Canvas().Pixels(10, 10), clRed);
        EXPECT_EQ(test::AwaitPicture(d, w, want), "");
    }
    XCloseDisplay(d);
}

}  // namespace
}  // namespace plotvane
