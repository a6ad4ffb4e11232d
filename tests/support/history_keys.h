#pragma once
// The history keys as a host binds them in the chart's OnKeyDown (the chart has no keys of its
// own; the viewer binds Backspace and Alt+Left to Back, Alt+Right to Forward), and a walk through
// three views with them, as xdotool names the keys.
#include "chart/plotvane.h"

namespace plotvane::test {

// Binds the keys; a key the chart takes is cleared, any other left for the host to pass on.
inline void BindHistoryKeys(TPlotvane& c) {
    c.OnKeyDown = [&c](TObject*, int& key, TShiftState shift) {
        const bool alt = shift.Contains(ssAlt);
        if (key == VK_BACK || (alt && key == VK_LEFT)) c.HistoryBack();
        else if (alt && key == VK_RIGHT) c.HistoryForward();
        else return;
        key = 0;
    };
}

// Two more views after the one shown (whose left end is 0): 2..3 and 4..5 on layer 1.
inline void AddTwoViews(TPlotvane& c) {
    c.SetLayerRanges(1, true, 2, 0, 3, 1, false);
    c.SetLayerRanges(1, true, 4, 0, 5, 1, false);
}

struct THistoryKeyStep {
    const char* Keys;
    double Low;  // the view's left end after the key
};
inline constexpr THistoryKeyStep kHistoryKeySteps[] = {
    {"alt+Left", 2}, {"BackSpace", 0}, {"alt+Right", 2}, {"alt+Right", 4}, {"alt+Left", 2}};

}  // namespace plotvane::test
