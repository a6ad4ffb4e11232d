// The application in a real window on a private X server: size, fixed frame, the picture pixel
// for pixel against the off-screen rendering, and a clean end through the close box.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/form1.h"
#include "platform/window_system.h"
#include "tests/x11/x11_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plotvane {
namespace {

const char* const kCaption = "Glimmerod Time Zozaderu Vandorel 4";

Window FindTopLevel(Display* d, const char* name) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(d, children[i], &title) && title) {
                if (std::string(title) == name) found = children[i];
                XFree(title);
            }
        }
        if (children) XFree(children);
    }
    return found;
}

// The main window as the headless host paints it, at the same resolution.
void Reference(TBitmap& picture) {
    RegisterTimeDiagram();
    Screen().SetPixelsPerInch(120);
    auto* form = new TForm1(nullptr);
    form->InitForm();
    form->Show();
    WindowSystem().ProcessMessages();
    ComposeWindowPicture(*form, picture);
    delete form;
    Screen().SetPixelsPerInch(96);
}

TEST(RealWindow, MainWindowShowsTheDiagramAndClosesCleanly) {
    test::TXvfb x;
    if (!x.Running()) GTEST_SKIP() << "Xvfb is not installed: the README's test command installs it";
    const auto started = std::chrono::steady_clock::now();
    const pid_t app = test::Spawn({TIMEDIAGRAM_PATH}, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    Window w = 0;
    for (int i = 0; i < 500 && !w; ++i) {
        w = FindTopLevel(d, kCaption);
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(w, 0u) << "no window captioned " << kCaption;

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
    Reference(want);
    ASSERT_EQ(want.Width(), 895);
    std::string mismatch = "never read";
    for (int attempt = 0; attempt < 100; ++attempt) {
        XImage* img = XGetImage(d, w, 0, 0, 895, 461, AllPlanes, ZPixmap);
        mismatch.clear();
        for (int y = 0; y < 461 && mismatch.empty() && img; ++y)
            for (int x2 = 0; x2 < 895; ++x2)
                if ((XGetPixel(img, x2, y) & 0xFFFFFF) != want.ScanLine(y)[x2]) {
                    mismatch = "first difference at (" + std::to_string(x2) + ", " + std::to_string(y) + ")";
                    break;
                }
        if (img) XDestroyImage(img);
        if (mismatch.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(mismatch, "");
    // A measurement for the record, not a requirement of the test.
    const auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    RecordProperty("start_to_first_frame_ms", int(firstFrame.count()));
    std::printf("start-up to the first frame on the screen: %d ms\n", int(firstFrame.count()));

    // The window manager's close box: a WM_DELETE_WINDOW message.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
    const std::optional<int> status = test::WaitFor(app, std::chrono::seconds(10));
    if (!status) kill(app, SIGKILL);
    EXPECT_EQ(status, std::optional<int>(0));
    XCloseDisplay(d);
}

}  // namespace
}  // namespace plotvane
