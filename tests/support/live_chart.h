#pragma once
// A chart as it stands once its window exists, without a window: painting on, painted on
// request, driven with the messages a window delivers, read back from its control bitmap.
// Shared by the chart tests and the benchmarks.
#include <array>
#include <vector>

#include "chart/plotvane.h"

namespace plotvane::test {

class TLiveChart : public TPlotvane {
public:
    // Not live yet: set it up first, so that the setters paint nothing, then GoLive.
    TLiveChart() : TPlotvane(nullptr) {}
    // At (0, 0) with this size, and live.
    TLiveChart(int width, int height) : TLiveChart() {
        SetBounds(0, 0, width, height);
        GoLive();
    }

    // Painting on, as when the window is made.
    void GoLive() { FPaintSuspended = false; }
    void Render() { Paint(); }
    // The paints that rendered; those the suspended flag stops do not count.
    int Paints = 0;

    void Move(int x, int y, unsigned keys = MK_LBUTTON) { Perform(WM_MOUSEMOVE, keys, MouseMessage(0, 0, x, y).LParam); }
    void Down(int x, int y, TMouseButton b = mbLeft) {
        const unsigned msg = b == mbLeft ? WM_LBUTTONDOWN : b == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        Perform(msg, b == mbLeft ? MK_LBUTTON : b == mbRight ? MK_RBUTTON : MK_MBUTTON, MouseMessage(0, 0, x, y).LParam);
    }
    void Up(int x, int y, TMouseButton b = mbLeft) {
        const unsigned msg = b == mbLeft ? WM_LBUTTONUP : b == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP;
        Perform(msg, 0, MouseMessage(0, 0, x, y).LParam);
    }

    TColor At(int x, int y) { return ControlBitmap().Canvas().Pixels(x, y); }
    // Every pixel of the control as the last paint left it, row by row.
    std::vector<TColor> Shown() {
        std::vector<TColor> out;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) out.push_back(At(x, y));
        return out;
    }
    // How many pixels of `r` (right and bottom excluded) have colour `c`.
    int Count(TColor c, TRect r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += At(x, y) == c;
        return n;
    }
    // x low, x high, y low, y high.
    std::array<double, 4> Ranges(int layer) {
        return {XAxisProps(layer).RangeLow(), XAxisProps(layer).RangeHigh(), YAxisProps(layer).RangeLow(),
                YAxisProps(layer).RangeHigh()};
    }

protected:
    void Paint() override {
        if (!PaintSuspended()) ++Paints;
        TPlotvane::Paint();
    }
};

// The main window's chart geometry: 881 x 449, margins 100, 20, 20, 40.
inline void MainWindowGeometry(TCustomPlotvane& c, int left = 8, int top = 8) {
    c.SetBounds(left, top, 881, 449);
    c.SetMarginLeft(100);
    c.SetMarginRight(20);
    c.SetMarginTop(20);
    c.SetMarginBottom(40);
}

}  // namespace plotvane::test
