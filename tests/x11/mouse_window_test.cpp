// Dragging the diagram with real X events, and the cursor a real window shows.
#include <gtest/gtest.h>

#include "app/form1.h"
#include "platform/window_system.h"
#include "platform/x11/x11_window_system.h"
#include "tests/x11/x11_harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace plotvane {
namespace {

Window FindTopLevel(Display* d, const std::string& name) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(d, children[i], &title) && title) {
                if (name == title) found = children[i];
                XFree(title);
            }
        }
        if (children) XFree(children);
    }
    return found;
}

// Polls the window until it shows `want`; returns the first difference left, or "".
std::string AwaitPicture(Display* d, Window w, const TBitmap& want) {
    std::string mismatch = "never read";
    for (int attempt = 0; attempt < 100 && !mismatch.empty(); ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XImage* img = XGetImage(d, w, 0, 0, unsigned(want.Width()), unsigned(want.Height()), AllPlanes, ZPixmap);
        mismatch.clear();
        for (int y = 0; y < want.Height() && mismatch.empty() && img; ++y)
            for (int x = 0; x < want.Width(); ++x)
                if ((XGetPixel(img, x, y) & 0xFFFFFF) != want.ScanLine(y)[x]) {
                    mismatch = "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    break;
                }
        if (img) XDestroyImage(img);
    }
    return mismatch;
}

// The main window painted off screen, with layers 1 and 2 moved as a pan of `dx` pixels moves them.
void PannedReference(int dx, TBitmap& picture) {
    RegisterTimeDiagram();
    Screen().SetPixelsPerInch(120);
    auto* form = new TForm1(nullptr);
    form->InitForm();
    form->Show();
    TPlotvane& c = *form->Plotvane1;
    const double wp = 881 - 100 - 20;
    for (int layer : {1, 2}) {
        const double lo = c.XAxisProps(layer).RangeLow(), hi = c.XAxisProps(layer).RangeHigh();
        const double d = (hi - lo) * dx / wp;
        c.SetLayerRanges(layer, false, lo - d, c.YAxisProps(layer).RangeLow(), hi - d, c.YAxisProps(layer).RangeHigh(), false);
    }
    WindowSystem().ProcessMessages();
    ComposeWindowPicture(*form, picture);
    delete form;
    Screen().SetPixelsPerInch(96);
}

void XdoTool(const std::string& display, std::vector<std::string> args) {
    args.insert(args.begin(), test::FindProgram("xdotool"));
    const pid_t p = test::Spawn(args, display);
    test::WaitFor(p, std::chrono::seconds(5));
}

TEST(RealWindow, DraggingMovesLayersOneAndTwo) {
    test::TXvfb x;
    if (!x.Running() || test::FindProgram("xdotool").empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed: the README's test command installs them";
    const pid_t app = test::Spawn({TIMEDIAGRAM_PATH}, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    Window w = 0;
    for (int i = 0; i < 500 && !w; ++i) {
        w = FindTopLevel(d, "Glimmerod Time Zozaderu Vandorel 4");
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(w, 0u);
    TBitmap before;
    PannedReference(0, before);
    ASSERT_EQ(AwaitPicture(d, w, before), "");
    // Chart pixel (300, 200) lies at screen (364 + 8 + 300, 218 + 8 + 200). The first move with
    // the button held records the start; the second moves the diagram by 100 pixels.
    XdoTool(x.Display, {"mousemove", "--sync", "672", "426"});
    XdoTool(x.Display, {"mousedown", "1"});
    XdoTool(x.Display, {"mousemove", "--sync", "682", "426"});
    XdoTool(x.Display, {"mousemove", "--sync", "782", "426"});
    XdoTool(x.Display, {"mouseup", "1"});
    TBitmap after;
    PannedReference(100, after);
    EXPECT_EQ(AwaitPicture(d, w, after), "");
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
    const std::optional<int> status = test::WaitFor(app, std::chrono::seconds(10));
    if (!status) kill(app, SIGKILL);
    EXPECT_EQ(status, std::optional<int>(0));
    XCloseDisplay(d);
}

TEST(RealWindow, PanCursorIsTheHand) {
    test::TXvfb x;
    if (!x.Running() || test::FindProgram("xdotool").empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed: the README's test command installs them";
    setenv("DISPLAY", x.Display.c_str(), 1);
    std::unique_ptr<TWindowSystem> x11 = CreateX11WindowSystem();
    ASSERT_TRUE(x11);
    auto previous = SetWindowSystem(std::move(x11));
    {
        RegisterTimeDiagram();
        TForm form(nullptr);
        form.SetCaption("cursor test");
        form.SetBounds(0, 0, 400, 300);
        auto* chart = new TPlotvane(&form);
        chart->SetParent(&form);
        chart->SetBounds(0, 0, 400, 300);
        chart->SetMouseCursorFixed(false);
        chart->SetMouseAction(maPan);
        form.Show();
        WindowSystem().ProcessMessages();
        XdoTool(x.Display, {"mousemove", "--sync", "200", "150"});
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
    SetWindowSystem(std::move(previous));
}

}  // namespace
}  // namespace plotvane
