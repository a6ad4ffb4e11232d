// The application in a real window on a private X server: size, fixed frame, the picture pixel
// for pixel against the off-screen rendering, and a clean end through the close box.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/x11/x11_harness.h"
#include "tests/x11/x11_window.h"

namespace plotvane {
namespace {

TEST(RealWindow, MainWindowShowsTheDiagramAndClosesCleanly) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running(), "Xvfb is not installed: the README's test command installs it");
    const auto started = std::chrono::steady_clock::now();
    const pid_t app = test::Spawn({TIMEDIAGRAM_PATH}, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = test::AwaitTopLevel(d, test::kMainCaption);
    ASSERT_NE(w, 0u) << "no window captioned " << test::kMainCaption;

    XWindowAttributes attrs;
    XGetWindowAttributes(d, w, &attrs);
    EXPECT_EQ(attrs.width, 895);
    EXPECT_EQ(attrs.height, 461);
    XSizeHints hints;
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, w, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    ASSERT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.min_width, 895);
    EXPECT_EQ(hints.max_width, 895);
    EXPECT_EQ(hints.min_height, 461);
    EXPECT_EQ(hints.max_height, 461);

    TBitmap want;
    test::MainWindowPicture(0, want);
    ASSERT_EQ(want.Width(), 895);
    EXPECT_EQ(test::AwaitPicture(d, w, want), "");
    // A measurement for the record, not a requirement of the test.
    const auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    RecordProperty("start_to_first_frame_ms", int(firstFrame.count()));
    std::printf("start-up to the first frame on the screen: %d ms\n", int(firstFrame.count()));

    EXPECT_EQ(test::CloseAndWait(d, w, app), std::optional<int>(0));
    XCloseDisplay(d);
}

}  // namespace
}  // namespace plotvane
