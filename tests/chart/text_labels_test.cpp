/*
 * Tests for chart text labels, checked by rendering a 300 by 220 live chart and reading back pixel
 * colors to see where each label's box, underline, shadow and text land. TLabelChart builds the
 * chart, sets up labels in known colors and finds the extent of matching pixels. TMeasure gives
 * font metrics, from which the tests compute the expected rectangles. Each test builds a fresh
 * chart, configures labels, calls Render and then probes pixels. One test checks the font left on
 * the printer canvas, and one feeds extreme positions and offsets to show rendering still
 * completes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string_view>

#include "chart/plotvane.h"
#include "platform/screen.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

// A live chart on white, layer 1 spanning 0..200 by 0..100; labels come with a red border, a
// yellow background, a blue shadow and black text.
class TLabelChart : public test::TLiveChart {
public:
    // The margins are parameters so a test can show that unattached anchors do not move with them;
    // with the defaults the plot area runs from x 30 to 290 and y 20 to 200.
    explicit TLabelChart(int marginLeft = 30, int marginTop = 20) {
        SetBounds(0, 0, 300, 220);
        SetMarginLeft(marginLeft);
        SetMarginTop(marginTop);
        SetMarginRight(10);
        SetMarginBottom(20);
        SetWindColor(clWhite);
        Scale1X().SetRangeHigh(200);
        Scale1Y().SetRangeHigh(100);
        GoLive();
    }
    // Overrides every property the tests depend on, so a reused label index starts from the same
    // state. tlamNone makes x and y control pixels, and the returned reference lets a test change
    // more afterwards.
    TTextLabel& Label(int k, TTxtLblMode mode, const char* caption, double x, double y) {
        TTextLabel& t = TextLabel(k);
        t.SetMode(mode);
        t.SetVisible(true);
        t.SetCaption(caption);
        t.SetAttachToData(tlamNone);
        t.SetAlignment(taLeftJustify);
        t.SetPosX(x);
        t.SetPosY(y);
        t.SetColorBorder(clRed);
        t.SetColorBkg(clYellow);
        t.SetColorShadow(clBlue);
        t.Font().SetColor(clBlack);
        return t;
    }
    // The smallest rectangle holding every pixel that passes, right and bottom excluded.
    template <class P>
    TRect Extent(P pass, TRect within = {0, 0, 300, 220}) {
        // Starts inverted so that when no pixel passes, the result stays {INT_MAX, INT_MAX,
        // INT_MIN, INT_MIN}, which no drawn rectangle equals.
        TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = within.Top; y < within.Bottom; ++y)
            for (int x = within.Left; x < within.Right; ++x)
                if (pass(At(x, y))) r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
        return r;
    }
    // Exact match against one color over the whole bitmap.
    TRect Extent(TColor c) { return Extent([c](TColor p) { return p == c; }); }
};

// Text measured in a label's font, as the chart measures it.
struct TMeasure {
    explicit TMeasure(const TFont& font) {
        // A 1 by 1 bitmap suffices because only the canvas font's metrics are read, never its
        // pixels.
        bmp.SetSize(1, 1);
        bmp.Canvas().Font().Assign(font);
    }
    int Width(std::string_view s) { return bmp.Canvas().TextWidth(s); }
    int Height(std::string_view s) { return bmp.Canvas().TextHeight(s); }
    TBitmap bmp;
};

TEST(TextLabels, DrawnOnlyWhenOnVisibleAndOnADrawnLayer) {
    struct Case { TTxtLblMode mode; bool visible; bool layerDrawn; bool drawn; };
    for (Case k : {Case{tlBox, true, true, true}, Case{tlOff, true, true, false}, Case{tlBox, false, true, false},
                   Case{tlBox, true, false, false}}) {
        TLabelChart chart;
        chart.SetLayerDrawFlag(2, false);  // another layer's flag does not matter
        TTextLabel& t = chart.Label(7, k.mode, "Ab", 100, 60);
        t.SetVisible(k.visible);
        chart.SetLayerDrawFlag(1, k.layerDrawn);
        chart.Render();
        // A drawn box at anchor x 100 has its red border at column 96 (4 pixels of margin); with
        // nothing drawn Left stays INT_MAX, so only the first case expects true.
        EXPECT_EQ(chart.Extent(clRed).Left == 96, k.drawn) << int(k.mode) << k.visible << k.layerDrawn;
    }
}

TEST(TextLabels, BoxAroundTheAlignedBlock) {
    struct Case {
        TTxtLblAttachMode attach;
        TAlignment align;
        TVerticalAlignment valign;
        const char* caption;
        int marginLeft, marginTop;
    };
    const Case cases[] = {
        {tlamNone, taLeftJustify, vaTop, "Ab", 30, 20},
        {tlamNone, taLeftJustify, vaTop, "Ab", 60, 35},  // pixel anchors are control pixels
        {tlamXOnly, taRightJustify, vaBottom, "Ab", 30, 20},
        {tlamYOnly, taCenter, vaCenter, "Ab\nlonger line", 30, 20},
        {tlamBoth, taCenter, vaBottom, "x\ny\nz", 40, 30},
        {tlamNone, taRightJustify, vaCenter, "MM\nMMMMMM", 30, 20},
        {tlamNone, taCenter, vaTop, "\nbelow an empty line\n", 30, 20},
    };
    for (const Case& k : cases) {
        TLabelChart chart(k.marginLeft, k.marginTop);
        TTextLabel& t = chart.Label(3, tlBox, k.caption, 100, 50);
        t.SetAttachToData(k.attach);
        t.SetAlignment(k.align);
        t.SetVerticalAlignment(k.valign);
        chart.Render();
        int px, py;
        // Only an attached axis uses the data-to-pixel result; an unattached axis keeps 100 or 50
        // as a raw pixel.
        chart.DataToPixel(1, 100, 50, px, py);
        int x = k.attach == tlamXOnly || k.attach == tlamBoth ? px : 100;
        int y = k.attach == tlamYOnly || k.attach == tlamBoth ? py : 50;
        TMeasure m(t.Font());
        const std::string_view caption = k.caption;
        int n = 1, bw = 0;
        // Splits on newlines, counting lines in n and keeping the widest line in bw. For "\nbelow
        // an empty line\n" (21 chars), the pieces end at 0, 20 and 21, giving n = 3, with the
        // first and last lines empty.
        for (std::size_t from = 0, to; from <= caption.size(); from = to + 1, ++n) {
            to = std::min(caption.find('\n', from), caption.size());
            bw = std::max(bw, m.Width(caption.substr(from, to - from)));
            if (to == caption.size()) break;
        }
        // The height of the whole caption as one string serves as the per-line height, hence th *
        // n for the block.
        const int th = m.Height(caption);
        // y becomes the block's bottom edge. A top-aligned anchor is the block's top, so the
        // bottom is y + th * n; for example, th 13 and n 2 centered gives y + 13.
        y += k.valign == vaTop ? th * n : k.valign == vaCenter ? th * n / 2 : 0;
        // Centering uses integer halving, so bw 45 moves x left by 22.
        x -= k.align == taRightJustify ? bw : k.align == taCenter ? bw / 2 : 0;
        // The border sits 4 pixels outside the block horizontally and 2 vertically; right and
        // bottom are exclusive, matching Extent.
        EXPECT_EQ(chart.Extent(clRed), Rect(x - 4, y - th * n - 2, x + bw + 4, y + 2)) << k.caption << " " << int(k.attach);
    }
}

TEST(TextLabels, LinesAlignInsideTheBlock) {
    for (TAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
        TLabelChart chart;
        TTextLabel& t = chart.Label(1, tlsimple, "MM\nMMMMMM", 150, 60);
        t.SetTransparent(true);
        t.SetAlignment(a);
        t.SetVerticalAlignment(vaTop);
        chart.Render();
        const int th = TMeasure(t.Font()).Height(t.Caption());
        auto ink = [](TColor p) { return p != clWhite; };
        // Transparent mode leaves only glyph ink non-white. The two bands are one line height each
        // from the anchor row, and columns 31 to 288 stay inside the plot frame.
        const TRect first = chart.Extent(ink, Rect(31, 60, 289, 60 + th));
        const TRect second = chart.Extent(ink, Rect(31, 60 + th, 289, 60 + 2 * th));
        EXPECT_GE(first.Top, 60) << int(a);  // the first line's top is at the anchor
        switch (a) {
            case taLeftJustify: EXPECT_EQ(first.Left, second.Left); break;
            case taRightJustify: EXPECT_EQ(first.Right, second.Right); break;
            // Comparing sums of left and right avoids halving, and the tolerance of 2 absorbs
            // rounding of the centered offsets.
            default: EXPECT_LE(std::abs((first.Left + first.Right) - (second.Left + second.Right)), 2);
        }
        // The second line is three times as wide as the first, so unless left-justified it must
        // start further left.
        if (a != taLeftJustify) {
            EXPECT_LT(second.Left, first.Left);
        }
    }
}

TEST(TextLabels, ModesAndTransparency) {
    // Probes around a left-aligned one-line label whose block bottom is row 60, starting at column 100.
    struct Case { TTxtLblMode mode; bool transparent; TColor corner, margin, underline, shadow; };
    const Case cases[] = {
        {tlsimple, false, clYellow, clYellow, clYellow, clWhite}, {tlsimple, true, clWhite, clWhite, clWhite, clWhite},
        {tlBox, false, clRed, clYellow, clYellow, clWhite},       {tlBox, true, clRed, clWhite, clWhite, clWhite},
        {tlUnderline, false, clYellow, clYellow, clRed, clWhite}, {tlUnderline, true, clWhite, clWhite, clRed, clWhite},
        {tlShadow, false, clRed, clYellow, clYellow, clBlue},     {tlShadow, true, clRed, clYellow, clYellow, clBlue},
    };
    for (const Case& k : cases) {
        TLabelChart chart;
        TTextLabel& t = chart.Label(1, k.mode, "Ab", 100, 60);
        t.SetTransparent(k.transparent);
        t.SetShadowDx(3);
        t.SetShadowDy(3);
        chart.Render();
        TMeasure m(t.Font());
        const int bw = m.Width("Ab"), th = m.Height("Ab");
        const std::string what = std::to_string(int(k.mode)) + (k.transparent ? " transparent" : " opaque");
        // The box's top-left border pixel: 4 left of the anchor and 2 above the block top.
        EXPECT_EQ(chart.At(96, 60 - th - 2), k.corner) << what;
        EXPECT_EQ(chart.At(98, 60), k.margin) << what;
        EXPECT_EQ(chart.At(101, 60), k.underline) << what;
        EXPECT_EQ(chart.At(100 + bw, 60), k.mode == tlUnderline ? k.margin : k.underline) << what;  // ends before x + bw
        // The box's bottom-right border pixel (column 103 + bw, row 61) moved by the 3, 3 shadow
        // offset; per the table, shadow mode stays filled even when transparent.
        EXPECT_EQ(chart.At(100 + bw + 3 + 3, 61 + 3), k.shadow) << what;
    }
}

TEST(TextLabels, EmptyBoxOverlapAndTheFontLeftBehind) {
    TLabelChart chart;
    TTextLabel& low = chart.Label(1, tlBox, "", 100, 60);
    low.Font().SetHeight(-20);
    TTextLabel& high = chart.Label(2, tlBox, "", 102, 61);
    high.SetColorBkg(clBlue);
    high.Font().SetHeight(-20);
    high.SetColorBorder(0x00FF00);
    chart.Render();
    // Label 1 lies on top: its whole box is there, label 2 shows only where 1 does not cover it.
    const int th = TMeasure(low.Font()).Height("");
    // With empty captions bw is 0, so the box is just its 8-pixel-wide frame around a text height
    // taken from the 20-pixel font.
    EXPECT_EQ(chart.Extent(clRed), Rect(96, 60 - th - 2, 104, 62));
    EXPECT_EQ(chart.Extent(clYellow), Rect(97, 60 - th - 1, 103, 61));
    // Column 104 is past label 1's exclusive right edge but inside label 2's box, shifted 2 right,
    // so label 2's blue fill shows.
    EXPECT_EQ(chart.At(104, 61), clBlue);
    EXPECT_EQ(chart.Count(clBlack, Rect(96, 60 - th - 2, 110, 63)), 0);  // no text
    // The chart-area canvas keeps the last label's font for whatever is drawn next.
    EXPECT_EQ(chart.ChartBitmap().Canvas().Font().Height(), -20);
    // Changing label 2's font leaves the canvas at -20, because label 1 is drawn last and still
    // has height -20.
    high.Font().SetHeight(-9);
    chart.Render();
    EXPECT_EQ(chart.ChartBitmap().Canvas().Font().Height(), -20);
}

TEST(TextLabels, PrinterCanvasGetsThePrinterFontRule) {
    TLabelChart chart;
    TTextLabel& t = chart.Label(1, tlsimple, "Ab", 100, 60);
    t.Font().SetSize(10);
    // Offsets 0, 0 draw at the labels' own positions.
    chart.RenderTextLabels(Printer().Canvas(), 0, 0);  // no page: the font is all there is to see
    // The size at the screen's resolution, then the printer's resolution.
    TFont screenFont;
    screenFont.SetPixelsPerInch(Screen().PixelsPerInch());
    screenFont.SetSize(10);
    // The font's resolution switches to the printer's vertical dots per inch while its height
    // stays what 10 points is at screen resolution.
    EXPECT_EQ(Printer().Canvas().Font().PixelsPerInch(), GetDeviceCaps(Printer().Handle(), LOGPIXELSY));
    EXPECT_EQ(Printer().Canvas().Font().Height(), screenFont.Height());
}

TEST(TextLabels, HostilePositionsAndOffsets) {
    TLabelChart chart;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The last two values are the int limits, exercising conversion of positions to pixel
    // coordinates at their edges.
    const double values[] = {nan, inf, -inf, 1e300, -1e300, 2147483647.0, -2147483648.0};
    int k = 1;
    for (TTxtLblAttachMode attach : {tlamNone, tlamXOnly, tlamYOnly, tlamBoth})
        for (double v : values) {
            // Y gets the negated value, so each position pairs opposite extremes; odd k uses
            // shadow mode and even k underline.
            TTextLabel& t = chart.Label(k, k % 2 ? tlShadow : tlUnderline, "a\nbb\n\nccc", v, -v);
            t.SetAttachToData(attach);
            // k % 3 cycles through alignment and vertical alignment values 0 to 2.
            t.SetAlignment(TAlignment(k % 3));
            t.SetVerticalAlignment(TVerticalAlignment(k % 3));
            t.SetShadowDx(k % 2 ? INT_MAX : INT_MIN);
            t.SetShadowDy(INT_MIN);
            // k wraps back to 1 after kTextLabels, so if there are fewer labels than the 28
            // combinations, later settings overwrite earlier labels.
            k = k % kTextLabels + 1;
        }
    chart.Render();
    // (30, 20) is the plot area's top-left corner given the default margins.
    EXPECT_EQ(chart.At(30, 20), clBlack);  // the frame is still drawn over everything
}

}  // namespace
}  // namespace plotvane
