/*
 * Checks colour conversions: system colours resolve to fixed RGB values, pixel values and colours
 * convert both ways, and identifier lookup works by name in either direction, giving nullopt where
 * no name or colour matches.
 */
#include "platform/color.h"

#include <gtest/gtest.h>

namespace plotvane {
namespace {

TEST(Color, SystemAndNamedColours) {
    EXPECT_EQ(ColorToRGB(clMoneyGreen), 0xC0DCC0);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(TColor(0xFF0000FFu)), clBlack);  // an unknown system colour
    EXPECT_EQ(ColorToPixel(clRed), 0xFF0000u);
    EXPECT_EQ(PixelToColor(0x0000FFu), clBlue);
    EXPECT_EQ(IdentToColor("clSkyBlue"), clSkyBlue);
    // Lookup ignores case, so an all lower-case spelling still finds the colour.
    EXPECT_EQ(IdentToColor("clgraytext"), clGrayText);
    EXPECT_EQ(IdentToColor("clNoSuchColour"), std::nullopt);
    EXPECT_EQ(ColorToIdent(clSilver), "clSilver");
    EXPECT_EQ(ColorToIdent(clBtnShadow), "clBtnShadow");
    EXPECT_EQ(ColorToIdent(0x123456), std::nullopt);
}

}  // namespace
}  // namespace plotvane
