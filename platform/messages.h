#pragma once
#include <cstdint>

namespace plotvane {

// Window messages as the platform numbers them.
inline constexpr unsigned WM_SIZE = 0x0005, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_PAINT = 0x000F,
                          WM_CLOSE = 0x0010, WM_GETDLGCODE = 0x0087, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
                          WM_CHAR = 0x0102, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                          WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                          WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
                          WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A;
inline constexpr unsigned CM_BASE = 0xB000, CM_MOUSEENTER = CM_BASE + 19, CM_MOUSELEAVE = CM_BASE + 20;

// Key state bits of mouse messages.
inline constexpr unsigned MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08,
                          MK_MBUTTON = 0x10, MK_ALT = 0x20;  // the last: our own, for the Alt key

// Answers to WM_GETDLGCODE.
inline constexpr int DLGC_WANTARROWS = 0x01, DLGC_WANTTAB = 0x02, DLGC_WANTALLKEYS = 0x04, DLGC_WANTCHARS = 0x80;

// Virtual key codes the dialog handling looks at.
inline constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
                     VK_ESCAPE = 0x1B, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
                     VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70;

struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// Mouse messages carry the key state in WParam and the client position in LParam.
inline TMessage MouseMessage(unsigned msg, unsigned keys, int x, int y) {
    return {msg, std::intptr_t(keys), std::intptr_t((std::uint32_t(std::uint16_t(y)) << 16) | std::uint16_t(x)), 0};
}
inline int MessageX(const TMessage& m) { return std::int16_t(std::uint32_t(m.LParam) & 0xFFFF); }
inline int MessageY(const TMessage& m) { return std::int16_t((std::uint32_t(m.LParam) >> 16) & 0xFFFF); }
// Wheel messages: the delta in the high word of WParam, keys in the low word.
inline TMessage WheelMessage(unsigned keys, int delta, int x, int y) {
    TMessage m = MouseMessage(WM_MOUSEWHEEL, keys, x, y);
    m.WParam = std::intptr_t((std::uint32_t(std::uint16_t(std::int16_t(delta))) << 16) | (keys & 0xFFFF));
    return m;
}
inline int WheelDelta(const TMessage& m) { return std::int16_t((std::uint32_t(m.WParam) >> 16) & 0xFFFF); }

}  // namespace plotvane
