#pragma once
// The main window's chart, live, panned with the mouse over layers 1 and 2.
#include "tests/support/live_chart.h"

namespace plotvane::test {

class TMouseChart : public TLiveChart {
public:
    TMouseChart() {
        MainWindowGeometry(*this);
        Scale1X().SetRangeHigh(0.2);
        Scale1Y().SetRangeHigh(10);
        Scale2Y().SetRangeHigh(50);
        SetMouseAction(maPan);
        SetMouseAffectsLayer(2, true);
        GoLive();
    }
    // True when the chart took the step.
    bool Wheel(int delta, int x, int y, unsigned keys = 0) {
        TMessage m = WheelMessage(keys, delta, x, y);
        WndProc(m);
        return m.Result != 0;
    }
};

}  // namespace plotvane::test
