#pragma once
// What a canvas's device can do, for the drawing code to ask instead of which device it is.
#include <cstdint>

namespace plotvane {

// How text of a given point size gets its pixel height (ApplyPrinterFontRule).
enum TFontRule : std::uint8_t {
    frScreen,       // as the screen has it: the font's own resolution, nothing applied
    frScaledPage,   // a page laid out in the screen's pixels and scaled as a whole: the screen's height
    frPrinterPage,  // a page at the printer's resolution: the screen's height in its pixels
};

// What the device behind a canvas can do. Drawing code asks these, never which device it is.
struct TDeviceCaps {
    // The output is kept as shapes, to be printed or scaled: no pixel tricks. A bit-pattern marker
    // is drawn as lines that scale with the pen, no marker is stamped from a picture of one, and
    // the chart area is drawn in place rather than copied from a bitmap over the ground (so the
    // whole ground is filled, and the area's background stops short of its frame's last column
    // and row).
    bool Vector = false;
    TFontRule FontRule = frScreen;
    // Pen mode xor flips pixels; a device of shapes draws an xor pen as a plain one.
    bool Xor = true;
    // A styled pen's pattern starts afresh with each call, LineTo included, so that a path's
    // dashes cannot be drawn in pieces at the step the path has reached (ClearDashPen).
    bool DashesRestartPerCall = false;
};

// A pixel surface's, a vector device's (a PDF or SVG page, a picture at another resolution), and
// the printer page's.
inline constexpr TDeviceCaps kRasterCaps{};
inline constexpr TDeviceCaps kVectorCaps{true, frScaledPage, false, true};
inline constexpr TDeviceCaps kPrinterCaps{true, frPrinterPage, true, false};

}  // namespace plotvane
