#pragma once
// The screen as the whole process sees it, below the canvases that measure by its resolution and
// the controls that show its cursors.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace plotvane {

using TCursor = int;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                         crSizeAll = -22, crHandPoint = -21, crHourGlass = -11, crDrag = -12;

// A two-colour cursor picture: And and Xor planes, one byte per pixel (0 or 1), row by row.
struct TCursorImage {
    int Width = 0, Height = 0;
    int HotX = 0, HotY = 0;
    std::vector<std::uint8_t> AndMask, XorMask;
};

// The process-wide screen: resolution, registered cursors and the application-wide cursor.
class TScreen {
public:
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { if (v > 0) FPixelsPerInch = v; }

    // Registered cursors by number; null when none is registered there.
    const TCursorImage* Cursors(TCursor index) const;
    void SetCursors(TCursor index, TCursorImage image);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);
    // The window system hears of cursor changes here.
    std::function<void(TCursor)> OnCursorChange;

private:
    int FPixelsPerInch = 96;
    TCursor FCursor = crDefault;
    std::map<TCursor, TCursorImage> FCursors;
};

TScreen& Screen();

}  // namespace plotvane
