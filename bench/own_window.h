#pragma once
// The chart in our own X11 window: a reference that, like a widget's repaint, ends with the picture
// leaving the chart (our window puts it to the server with XPutImage, on the paint's thread).
#include <memory>

#include "chart/plotvane.h"
#include "platform/window_system.h"
#include "platform/x11/x11_window_system.h"

namespace plotvane::bench {

class TOwnWindow {
public:
    // False when no display is open ($DISPLAY unset): the caller skips.
    bool Open() {
        if (!FOpen) {
            if (!Cache()) Cache() = CreateX11WindowSystem();
            if (!Cache()) return false;
            FPrevious = SetWindowSystem(std::move(Cache()));
            FOpen = true;
        }
        return true;
    }
    // The chart as a top-level window of the given size, shown and painted once.
    void Show(TPlotvane& chart, int width, int height) {
        chart.SetBounds(0, 0, width, height);
        chart.HandleNeeded();
        chart.Repaint();
    }
    // The window system goes back to what it was; the display stays open for the next benchmark.
    ~TOwnWindow() {
        if (FOpen) Cache() = SetWindowSystem(std::move(FPrevious));
    }

private:
    // Never destroyed: at the program's end the screen it tells about may be gone already.
    static std::unique_ptr<TWindowSystem>& Cache() {
        static auto* x11 = new std::unique_ptr<TWindowSystem>;
        return *x11;
    }
    bool FOpen = false;
    std::unique_ptr<TWindowSystem> FPrevious;
};

}  // namespace plotvane::bench
