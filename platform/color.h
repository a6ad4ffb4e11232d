/*
 * Defines the colour word used across the platform and its named constants. A TColor is either an
 * RGB value with red in the low byte, or a system colour whose high byte is 0xFF and whose low
 * byte indexes a fixed table in ColorToRGB. The pixel helpers swap red and blue so that colours
 * can move into and out of pixel buffers. The identifier functions map names to values and back
 * for property streams.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plotvane {

// 0x00BBGGRR for an RGB colour; 0xFF0000nn for system colour nn.
using TColor = std::int32_t;

// Red fills bits 0–7, green bits 8–15 and blue bits 16–23. For example, RGB(0, 120, 215) gives
// 0x00D77800.
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TColor(r | (g << 8) | (b << 16));
}

// ColorToRGB treats any value with this high byte as a system colour and uses the low byte as the
// table index.
inline constexpr TColor clSystemColor = TColor(0xFF000000u);

inline constexpr TColor clScrollBar = clSystemColor | 0x00;
inline constexpr TColor clBackground = clSystemColor | 0x01;
inline constexpr TColor clActiveCaption = clSystemColor | 0x02;
inline constexpr TColor clInactiveCaption = clSystemColor | 0x03;
inline constexpr TColor clMenu = clSystemColor | 0x04;
inline constexpr TColor clWindow = clSystemColor | 0x05;
inline constexpr TColor clWindowFrame = clSystemColor | 0x06;
inline constexpr TColor clMenuText = clSystemColor | 0x07;
inline constexpr TColor clWindowText = clSystemColor | 0x08;
inline constexpr TColor clCaptionText = clSystemColor | 0x09;
inline constexpr TColor clActiveBorder = clSystemColor | 0x0A;
inline constexpr TColor clInactiveBorder = clSystemColor | 0x0B;
inline constexpr TColor clAppWorkSpace = clSystemColor | 0x0C;
inline constexpr TColor clHighlight = clSystemColor | 0x0D;
inline constexpr TColor clHighlightText = clSystemColor | 0x0E;
inline constexpr TColor clBtnFace = clSystemColor | 0x0F;
inline constexpr TColor clBtnShadow = clSystemColor | 0x10;
inline constexpr TColor clGrayText = clSystemColor | 0x11;
inline constexpr TColor clBtnText = clSystemColor | 0x12;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 0x13;
inline constexpr TColor clBtnHighlight = clSystemColor | 0x14;
inline constexpr TColor cl3DDkShadow = clSystemColor | 0x15;
inline constexpr TColor cl3DLight = clSystemColor | 0x16;
inline constexpr TColor clInfoText = clSystemColor | 0x17;
inline constexpr TColor clInfoBk = clSystemColor | 0x18;
inline constexpr TColor clHotLight = clSystemColor | 0x1A;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 0x1B;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 0x1C;
inline constexpr TColor clMenuHighlight = clSystemColor | 0x1D;
inline constexpr TColor clMenuBar = clSystemColor | 0x1E;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
// clLtGray has the same value as clSilver, and clDkGray the same as clGray. Because ColorToIdent
// returns the first name in its table, these two are written back as clSilver and clGray.
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
// Neither high byte here is 0xFF, so ColorToRGB treats these as RGB values and keeps the low 24
// bits: clNone becomes 0xFFFFFF and clDefault becomes 0x000000.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// Resolves system colours through the one table; returns 0x00BBGGRR.
TColor ColorToRGB(TColor color);

// The 0x00RRGGBB word our pixel buffers hold.
inline std::uint32_t ColorToPixel(TColor color) {
    // System colours are resolved first, then red and blue trade places. For example, clRed
    // 0x0000FF becomes pixel 0xFF0000.
    const std::uint32_t c = std::uint32_t(ColorToRGB(color));
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// Undoes the swap. Any high byte in px is dropped, so the result is always a plain RGB colour and
// never a system colour.
inline TColor PixelToColor(std::uint32_t px) {
    return TColor(((px & 0xFF) << 16) | (px & 0xFF00) | ((px >> 16) & 0xFF));
}

// Colour identifiers as they appear in property streams ("clMoneyGreen").
std::optional<TColor> IdentToColor(std::string_view ident);
// Returns nothing for a value without a name, such as RGB(1, 2, 3).
std::optional<std::string> ColorToIdent(TColor color);

}  // namespace plotvane
