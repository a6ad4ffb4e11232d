/*
 * Checks the small drawing and property objects the chart is built from: when the date/time label
 * and the layer-bound objects fire OnChange, how captions are cleaned, how DrawFrame paints each
 * style and thickness, when the printer font rule applies, and that ExchangeDoubles swaps raw
 * bits. Frames are checked by painting into a bitmap and spelling each pixel as a letter, so one
 * string comparison covers a whole frame. Only the printer test touches shared state, the global
 * printer canvas font, and it puts that font back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/crosshair.h"
#include "base/dtlabel.h"
#include "base/frame.h"
#include "base/textlabel.h"
#include "platform/bitmap.h"
#include "platform/screen.h"

namespace plotvane {
namespace {

// The handler counts a call only when the sender is the label itself, so a change reported with
// another sender would leave the count short.
TEST(BaseObjects, DTLabelNotifiesByItsRules) {
    TDTLabel d;
    d.SetDefaults();
    int changes = 0;
    d.OnChange = [&](TObject* sender) { changes += sender == &d; };
    d.SetDateSeparator('-');  // unchanged: ignored
    d.SetMonthName(true);
    d.SetDateForTime(dtOnePerDay);
    EXPECT_EQ(changes, 0);
    d.SetDateOrder(doDDMMYY);  // unchanged, still notifies
    d.SetTimeFormat(tfHHMMSS);
    EXPECT_EQ(changes, 2);
    d.SetDateSeparator('/');
    EXPECT_EQ(changes, 3);
    // These pin where the names sit in the enumeration tables; reordering the enumerators would
    // break them.
    EXPECT_EQ(TDateForTimeInfo().Values[2], "dtOnePerDay");
    EXPECT_EQ(TMouseActModeInfo().IndexOf("maZoomDrag"), 8);
}

TEST(BaseObjects, CrossHairAndTextLabelLayers) {
    TCrossHair ch;
    int changes = 0;
    ch.OnChange = [&](TObject*) { ++changes; };
    ch.SetLayer(0);
    EXPECT_EQ(ch.Layer(), 1);
    ch.SetLayer(17);
    EXPECT_EQ(ch.Layer(), 16);
    EXPECT_EQ(changes, 2);

    TTextLabel t;
    EXPECT_EQ(t.PosX(), 100.0);
    EXPECT_EQ(t.PosY(), 10.0);
    EXPECT_TRUE(t.Visible());
    EXPECT_EQ(t.Mode(), tlsimple);
    EXPECT_EQ(t.ColorBkg(), 0xC0C0C0);
    int labelChanges = 0;
    t.OnChange = [&](TObject*) { ++labelChanges; };
    // Unlike the crosshair, which clamps 0 to 1 and 17 to 16 and notifies for both, the text label
    // drops layers outside 1..16: it stays on layer 1 and sends nothing.
    t.SetLayer(0);
    t.SetLayer(17);
    EXPECT_EQ(t.Layer(), 1);
    EXPECT_EQ(labelChanges, 0);
    // Tab and carriage return each become a space, while the line feed stays.
    t.SetCaption(std::string("A\tB\r\nC"));
    EXPECT_EQ(t.Caption(), "A B \nC");
    TFont f;
    f.SetHeight(-20);
    t.SetFont(f);
    EXPECT_EQ(t.Font().Height(), -20);
    EXPECT_EQ(labelChanges, 2);
    f.SetHeight(-30);  // the label took a copy
    EXPECT_EQ(t.Font().Height(), -20);
    EXPECT_EQ(labelChanges, 2);
}

// Colours by letter: h highlight, l light, s shadow, d dark, n line, '.' untouched.
std::string FramePicture(TFrameStyle style, int w, int h, int thickness = 1) {
    // The corners given are the last pixels painted, inclusive, and the five colours follow the
    // order of the letters in the switch; pixels the frame leaves alone fall to the default and
    // read '.'.
    TBitmap bmp(w, h);
    DrawFrame(bmp.Canvas(), style, 0, 0, w - 1, h - 1, 0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0x808080, thickness);
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            switch (bmp.Canvas().Pixels(x, y)) {
                case 0x0000FF: out += 'h'; break;
                case 0x00FF00: out += 'l'; break;
                case 0xFF0000: out += 's'; break;
                case 0x000000: out += 'd'; break;
                case 0x808080: out += 'n'; break;
                default: out += '.';
            }
        }
        out += '\n';
    }
    return out;
}

TEST(Frame, Styles) {
    EXPECT_EQ(FramePicture(fsSimple, 10, 5), "nnnnnnnnnn\nn........n\nn........n\nn........n\nnnnnnnnnnn\n");
    // Raised: the outer ring is highlight at top and left and dark at bottom and right, the inner
    // ring light and shadow in the same places; the top row owns the top-right corner, the bottom
    // row the bottom-left one.
    EXPECT_EQ(FramePicture(fsRaised, 10, 10),
              "hhhhhhhhhh\n"
              "hlllllllld\n"
              "hl......sd\n"
              "hl......sd\n"
              "hl......sd\n"
              "hl......sd\n"
              "hl......sd\n"
              "hl......sd\n"
              "hssssssssd\n"
              "dddddddddd\n");
    // Lowered mirrors raised: shadow and dark at top and left, highlight and light at bottom and
    // right.
    EXPECT_EQ(FramePicture(fsLowered, 6, 6),
              "ssssss\n"
              "sddddh\n"
              "sd..lh\n"
              "sd..lh\n"
              "sllllh\n"
              "hhhhhh\n");
    // Lines of two pixels (a doubled screen): each ring twice, corners as at one pixel.
    EXPECT_EQ(FramePicture(fsRaised, 10, 10, 2),
              "hhhhhhhhhh\n"
              "hhhhhhhhhd\n"
              "hhlllllldd\n"
              "hhlllllsdd\n"
              "hhll..ssdd\n"
              "hhll..ssdd\n"
              "hhlsssssdd\n"
              "hhssssssdd\n"
              "hddddddddd\n"
              "dddddddddd\n");
    EXPECT_EQ(FramePicture(fsSimple, 6, 5, 2), "nnnnnn\nnnnnnn\nnn..nn\nnnnnnn\nnnnnnn\n");
    EXPECT_EQ(FramePicture(fsNone, 4, 4), "....\n....\n....\n....\n");
    EXPECT_EQ(FramePicture(TFrameStyle(9), 4, 4), "....\n....\n....\n....\n");
}

// An ordinary bitmap canvas keeps its font untouched, while the rule rewrites the printer canvas
// font's resolution and height; the printer font is saved and restored so later tests find it as
// before.
TEST(Frame, PrinterFontRuleActsOnThePrintersCanvasOnly) {
    TBitmap bmp(4, 4);
    TFont& screenFont = bmp.Canvas().Font();
    screenFont.SetHeight(-13);
    const int ppi = screenFont.PixelsPerInch();
    ApplyPrinterFontRule(bmp.Canvas(), 20);
    EXPECT_EQ(screenFont.Height(), -13);
    EXPECT_EQ(screenFont.PixelsPerInch(), ppi);
    TFont& printerFont = Printer().Canvas().Font();
    TFont saved;
    saved.Assign(printerFont);
    ApplyPrinterFontRule(Printer().Canvas(), 20);
    TFont onScreen;  // the printer's text keeps the pixel height it has on the screen
    onScreen.SetPixelsPerInch(Screen().PixelsPerInch());
    onScreen.SetSize(20);
    EXPECT_EQ(printerFont.Height(), onScreen.Height());
    EXPECT_EQ(printerFont.PixelsPerInch(), 300);
    printerFont.Assign(saved);
    // Any canvas with the printer page's capabilities gets the rule.
    bmp.Canvas().SetCaps(kPrinterCaps);
    bmp.Canvas().Handle()->PixelsPerInch = 300;
    ApplyPrinterFontRule(bmp.Canvas(), 20);
    EXPECT_EQ(screenFont.Height(), onScreen.Height());
    EXPECT_EQ(screenFont.PixelsPerInch(), 300);
}

TEST(Frame, ExchangeDoublesMovesBitPatterns) {
    double a = 1.5, b = -0.0;
    ExchangeDoubles(a, b);
    // Negative zero compares equal to 0.0, so only signbit shows that the sign moved.
    EXPECT_TRUE(std::signbit(a));
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 1.5);
    // A NaN with low payload bits set; NaN never compares equal, so its bits are read back through
    // memcpy.
    std::uint64_t payload = 0x7FF8000000012345ull, back;
    double n;
    std::memcpy(&n, &payload, 8);
    double other = 2;
    ExchangeDoubles(n, other);
    std::memcpy(&back, &other, 8);
    EXPECT_EQ(back, payload);
}

}  // namespace
}  // namespace plotvane
