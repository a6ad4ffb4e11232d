#pragma once
// Keys as our own X11 window hands them to a control (read with X11's own key translation), so
// that an embedding host can be held to the same: the key, then its character when it types one
// that goes on (printable, Tab, Return; never Escape, Backspace or Ctrl+letter).
#include <string>

#include "chart/plotvane.h"

namespace plotvane::test {

struct TTypedKey {
    const char* Keys;  // as xdotool names them
    const char* Got;   // what the control gets, as KeyRecorder writes it
};
inline constexpr TTypedKey kTypedKeys[] = {
    {"Tab", "key 9, char 9"},
    {"shift+Tab", "key 9 shift"},
    {"Return", "key 13, char 13"},
    {"KP_Enter", "key 13, char 13"},
    {"ctrl+Return", "key 13 ctrl, char 13"},
    {"Escape", "key 27"},
    {"BackSpace", "key 8"},
    {"Delete", "key 46, char 127"},
    {"Home", "key 36"},
    {"alt+Left", "key 37 alt"},
    {"a", "key 65, char 97"},
    {"shift+a", "key 65 shift, char 65"},
    {"alt+a", "key 65 alt, char 97"},
    {"ctrl+a", "key 65 ctrl"},
    {"ctrl+8", "key 56 ctrl, char 127"},
    {"question", "key 63 shift, char 63"},
};

// Records the keys and characters a chart gets, taking none of them; `Take()` returns the record
// and starts a new one.
class TKeyRecorder {
public:
    explicit TKeyRecorder(TPlotvane& c) {
        c.OnKeyDown = [this](TObject*, int& key, TShiftState shift) {
            if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return;  // the modifiers' own presses
            Add("key " + std::to_string(key) + (shift.Contains(ssShift) ? " shift" : "") +
                (shift.Contains(ssCtrl) ? " ctrl" : "") + (shift.Contains(ssAlt) ? " alt" : ""));
        };
        c.OnKeyPress = [this](TObject*, char& ch) { Add("char " + std::to_string(int(static_cast<unsigned char>(ch)))); };
    }
    std::string Take() { return std::exchange(FGot, ""); }
    const std::string& Got() const { return FGot; }

private:
    void Add(const std::string& s) { FGot += (FGot.empty() ? "" : ", ") + s; }
    std::string FGot;
};

}  // namespace plotvane::test
