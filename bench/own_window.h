#pragma once
// The chart in our own X11 window: the reference a toolkit widget's repaint is held against when
// both end with the upload of the picture to the server (our window's paint puts its image to the
// server on the paint's thread, as a toolkit does with its backing store).
#include <memory>

#include "chart/plotvane.h"
#include "platform/window_system.h"
#include "platform/x11/x11_window_system.h"

namespace plotvane::bench {

class TOwnWindow {
public:
    // False when no display is open ($DISPLAY unset): the caller skips.
    bool Open() {
        if (!FSystem) {
            auto x11 = CreateX11WindowSystem();
            if (!x11) return false;
            FPrevious = SetWindowSystem(std::move(x11));
            FSystem = true;
        }
        return true;
    }
    // The chart as a top-level window of the given size, shown and painted once.
    void Show(TPlotvane& chart, int width, int height) {
        chart.SetBounds(0, 0, width, height);
        chart.HandleNeeded();
        chart.Repaint();
    }
    ~TOwnWindow() {
        if (FSystem) SetWindowSystem(std::move(FPrevious));
    }

private:
    bool FSystem = false;
    std::unique_ptr<TWindowSystem> FPrevious;
};

}  // namespace plotvane::bench
