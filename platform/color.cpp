#include "platform/color.h"

#include <array>

#include "platform/sysutils.h"

namespace plotvane {
namespace {

// Default system colours of the desktop we emulate, indexed by system colour number.
constexpr std::array<TColor, 31> kSystemColors = {
    RGB(200, 200, 200),  // 0x00 scroll bar
    RGB(0, 0, 0),        // 0x01 background
    RGB(153, 180, 209),  // 0x02 active caption
    RGB(191, 205, 219),  // 0x03 inactive caption
    RGB(240, 240, 240),  // 0x04 menu
    RGB(255, 255, 255),  // 0x05 window
    RGB(100, 100, 100),  // 0x06 window frame
    RGB(0, 0, 0),        // 0x07 menu text
    RGB(0, 0, 0),        // 0x08 window text
    RGB(0, 0, 0),        // 0x09 caption text
    RGB(180, 180, 180),  // 0x0A active border
    RGB(244, 247, 252),  // 0x0B inactive border
    RGB(171, 171, 171),  // 0x0C application workspace
    RGB(0, 120, 215),    // 0x0D highlight
    RGB(255, 255, 255),  // 0x0E highlight text
    RGB(240, 240, 240),  // 0x0F button face
    RGB(160, 160, 160),  // 0x10 button shadow
    RGB(109, 109, 109),  // 0x11 gray text
    RGB(0, 0, 0),        // 0x12 button text
    RGB(0, 0, 0),        // 0x13 inactive caption text
    RGB(255, 255, 255),  // 0x14 button highlight
    RGB(105, 105, 105),  // 0x15 3D dark shadow
    RGB(227, 227, 227),  // 0x16 3D light
    RGB(0, 0, 0),        // 0x17 info text
    RGB(255, 255, 225),  // 0x18 info background
    RGB(0, 0, 0),        // 0x19 unused
    RGB(0, 102, 204),    // 0x1A hot light
    RGB(185, 209, 234),  // 0x1B gradient active caption
    RGB(215, 228, 242),  // 0x1C gradient inactive caption
    RGB(51, 153, 255),   // 0x1D menu highlight
    RGB(240, 240, 240),  // 0x1E menu bar
};

struct NamedColor {
    TColor color;
    const char* name;
};

// Order matters for ColorToIdent: the first name of a value wins.
constexpr NamedColor kNamedColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"},
    {clOlive, "clOlive"}, {clNavy, "clNavy"}, {clPurple, "clPurple"},
    {clTeal, "clTeal"}, {clGray, "clGray"}, {clSilver, "clSilver"},
    {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"},
    {clWhite, "clWhite"}, {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"}, {clMedGray, "clMedGray"}, {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"},
};

}  // namespace

TColor ColorToRGB(TColor color) {
    const std::uint32_t c = std::uint32_t(color);
    if ((c & 0xFF000000u) == 0xFF000000u) {
        const std::uint32_t index = c & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
    }
    return TColor(c & 0x00FFFFFFu);
}

std::optional<TColor> IdentToColor(std::string_view ident) {
    for (const auto& nc : kNamedColors)
        if (SameText(ident, nc.name)) return nc.color;
    return std::nullopt;
}

std::optional<std::string> ColorToIdent(TColor color) {
    for (const auto& nc : kNamedColors)
        if (nc.color == color) return std::string(nc.name);
    return std::nullopt;
}

}  // namespace plotvane
