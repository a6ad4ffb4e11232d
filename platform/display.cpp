/*
 * Keeps one TScreen as a function-local static; Cursors gives null for an unregistered number,
 * SetCursors replaces any earlier image, and SetCursor notifies only on an actual change.
 */
#include "platform/display.h"

namespace plotvane {

const TCursorImage* TScreen::Cursors(TCursor index) const {
    const auto it = FCursors.find(index);
    return it == FCursors.end() ? nullptr : &it->second;
}

void TScreen::SetCursors(TCursor index, TCursorImage image) { FCursors[index] = std::move(image); }

void TScreen::SetCursor(TCursor v) {
    if (v == FCursor) return;
    FCursor = v;
    if (OnCursorChange) OnCursorChange(v);
}

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace plotvane
