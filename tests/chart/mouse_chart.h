#pragma once
// The main window's chart, live, driven with the messages a window delivers.
#include <array>

#include "chart/plotvane.h"

namespace plotvane::test {

class TMouseChart : public TPlotvane {
public:
    TMouseChart() : TPlotvane(nullptr) {
        SetBounds(8, 8, 881, 449);
        SetMarginLeft(100);
        SetMarginRight(20);
        SetMarginTop(20);
        SetMarginBottom(40);
        Scale1X().SetRangeHigh(0.2);
        Scale1Y().SetRangeHigh(10);
        Scale2Y().SetRangeHigh(50);
        SetMouseAction(maPan);
        SetMouseAffectsLayer(2, true);
        FPaintSuspended = false;
    }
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

}  // namespace plotvane::test
