#pragma once
// Reading and closing real windows, and the pictures they should show.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/form1.h"
#include "tests/x11/x11_harness.h"
#include "platform/window_system.h"
#include "platform/x11/x11_window_system.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plotvane::test {

inline const char* const kMainCaption = "Glimmerod Time Zozaderu Vandorel 4";

inline Window FindTopLevel(Display* d, const std::string& name) {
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

inline Window AwaitTopLevel(Display* d, const std::string& name) {
    Window w = 0;
    for (int i = 0; i < 500 && !w; ++i) {
        w = FindTopLevel(d, name);
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return w;
}

// Polls the window until it shows `want`; returns the first difference left, or "".
inline std::string AwaitPicture(Display* d, Window w, const TBitmap& want) {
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

// What the window manager's close box sends.
inline void SendClose(Display* d, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
}

// The main window painted off screen at its designed resolution, with layers 1 and 2 moved
// as `drags` pans of `dx` pixels each move them.
inline void MainWindowPicture(int dx, TBitmap& picture, int drags = 1) {
    RegisterTimeDiagram();
    Screen().SetPixelsPerInch(120);
    auto* form = new TForm1(nullptr);
    form->InitForm();
    form->Show();
    TPlotvane& c = *form->Plotvane1;
    const double wp = 881 - 100 - 20;
    for (int drag = 0; drag < drags; ++drag)
        for (int layer : {1, 2}) {
            const double lo = c.XAxisProps(layer).RangeLow(), hi = c.XAxisProps(layer).RangeHigh();
            const double d = (hi - lo) * dx / wp;
            if (d != 0)
                c.SetLayerRanges(layer, false, lo - d, c.YAxisProps(layer).RangeLow(), hi - d,
                                 c.YAxisProps(layer).RangeHigh(), false);
        }
    WindowSystem().ProcessMessages();
    ComposeWindowPicture(*form, picture);
    delete form;
    Screen().SetPixelsPerInch(96);
}

// Closes a program's window through its close box and waits for the program to end; its exit
// status, none when it had to be killed.
inline std::optional<int> CloseAndWait(Display* d, Window w, pid_t app) {
    SendClose(d, w);
    const std::optional<int> status = WaitFor(app, std::chrono::seconds(10));
    if (!status) kill(app, SIGKILL);
    return status;
}

// Runs this process's message loop until `done` holds or about five seconds have passed.
inline bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 250; ++i) {
        WindowSystem().ProcessMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A window of this process holding one chart as large as itself; shown by the test.
struct TChartForm {
    bool Registered = (RegisterTimeDiagram(), true);  // before any component is made
    TForm Form{nullptr};
    TPlotvane* Chart;
    TChartForm(const std::string& caption, int width, int height) : Chart(new TPlotvane(&Form)) {
        Form.SetCaption(caption);
        Form.SetBounds(0, 0, width, height);
        Chart->SetParent(&Form);
        Chart->SetBounds(0, 0, width, height);
    }
};

// This process's window system on a private server, for the lifetime of a test.
class TInstalledX11 {
public:
    explicit TInstalledX11(const std::string& display) {
        setenv("DISPLAY", display.c_str(), 1);
        if (std::unique_ptr<TWindowSystem> x11 = CreateX11WindowSystem()) {
            FPrevious = SetWindowSystem(std::move(x11));
            FInstalled = true;
        }
    }
    ~TInstalledX11() {
        if (FInstalled) SetWindowSystem(std::move(FPrevious));
    }
    bool Installed() const { return FInstalled; }

private:
    std::unique_ptr<TWindowSystem> FPrevious;
    bool FInstalled = false;
};

}  // namespace plotvane::test
