#include "base/frame.h"

#include <cstring>

#include "platform/screen.h"

namespace plotvane {

void DrawFrame(TCanvas& c, TFrameStyle style, int L, int T, int R, int B, TColor highlight, TColor light,
               TColor shadow, TColor dark, TColor line) {
    if (style == fsSimple) {
        c.Pen().SetColor(line);
        c.MoveTo(L, T);
        c.LineTo(L, B);
        c.LineTo(R, B);
        c.LineTo(R, T);
        c.LineTo(L, T);
        return;
    }
    TColor c1, c2, c3, c4;
    switch (style) {
        case fsLowered: c1 = shadow; c2 = highlight; c3 = dark; c4 = light; break;
        case fsRaised: c1 = highlight; c2 = dark; c3 = light; c4 = shadow; break;
        case fsEmbossed: c1 = highlight; c2 = shadow; c3 = shadow; c4 = highlight; break;
        case fsEngraved: c1 = shadow; c2 = highlight; c3 = highlight; c4 = shadow; break;
        default: return;
    }
    c.Pen().SetColor(c1);
    c.MoveTo(L, B);
    c.LineTo(L, T);
    c.LineTo(R + 1, T);
    c.MoveTo(R, T + 1);
    c.Pen().SetColor(c2);
    c.LineTo(R, B);
    c.LineTo(L - 1, B);
    c.Pen().SetColor(c3);
    c.MoveTo(L + 1, B - 1);
    c.LineTo(L + 1, T + 1);
    c.LineTo(R, T + 1);
    c.MoveTo(R - 1, T + 2);
    c.Pen().SetColor(c4);
    c.LineTo(R - 1, B - 1);
    c.LineTo(L, B - 1);
}

void ExchangeDoubles(double& a, double& b) {
    unsigned char ta[sizeof(double)], tb[sizeof(double)];
    std::memcpy(ta, &a, sizeof a);
    std::memcpy(tb, &b, sizeof b);
    std::memcpy(&a, tb, sizeof a);
    std::memcpy(&b, ta, sizeof b);
}

void ApplyPrinterFontRule(TCanvas& canvas, int sourceSize) {
    TFont& f = canvas.Font();
    switch (canvas.Caps().FontRule) {
        case frScreen: return;
        case frScaledPage:
            // The page is laid out in the screen's pixels and scaled as a whole, so the text's
            // height is the one it has on the screen: the size through the font's own resolution,
            // as the screen takes it. Through the screen's resolution, text would outgrow its
            // place wherever fonts and screen differ (8 points: 11 pixels on the screen, 13 at
            // 120 ppi).
            f.SetSize(sourceSize);
            return;
        case frPrinterPage:
            f.SetPixelsPerInch(Screen().PixelsPerInch());
            f.SetSize(sourceSize);
            f.SetPixelsPerInch(GetDeviceCaps(canvas.Handle(), LOGPIXELSY));
            return;
    }
}

}  // namespace plotvane
