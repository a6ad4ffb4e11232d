#include "base/frame.h"

#include <algorithm>
#include <cstring>

#include "platform/screen.h"

namespace plotvane {

namespace {
// One ring of one-pixel lines, d pixels inside the frame's edges: the top and left in `upper`, the
// right and bottom in `lower`, each corner where a bevel puts it.
void Ring(TCanvas& c, int d, int L, int T, int R, int B, TColor upper, TColor lower) {
    c.Pen().SetColor(upper);
    c.MoveTo(L + d, B - d);
    c.LineTo(L + d, T + d);
    c.LineTo(R - d + 1, T + d);
    c.MoveTo(R - d, T + d + 1);
    c.Pen().SetColor(lower);
    c.LineTo(R - d, B - d);
    c.LineTo(L + d - 1, B - d);
}
}  // namespace

void DrawFrame(TCanvas& c, TFrameStyle style, int L, int T, int R, int B, TColor highlight, TColor light,
               TColor shadow, TColor dark, TColor line, int thickness) {
    const int t = std::max(1, thickness);
    if (style == fsSimple) {
        c.Pen().SetColor(line);
        for (int d = 0; d < t; ++d) {
            c.MoveTo(L + d, T + d);
            c.LineTo(L + d, B - d);
            c.LineTo(R - d, B - d);
            c.LineTo(R - d, T + d);
            c.LineTo(L + d, T + d);
        }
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
    for (int d = 0; d < t; ++d) Ring(c, d, L, T, R, B, c1, c2);
    for (int d = t; d < 2 * t; ++d) Ring(c, d, L, T, R, B, c3, c4);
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
