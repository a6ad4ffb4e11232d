// The chart's thirty text labels: one or more lines at an anchor, plain, boxed, underlined or
// with a drop shadow, drawn above the data.
#include <algorithm>
#include <string_view>

#include "base/frame.h"
#include "chart/plotvane.h"

namespace plotvane {
namespace {
// Calls f(line, index) for each line of a caption; a line feed belongs to no line.
template <class F>
void ForEachLine(std::string_view caption, F f) {
    for (std::size_t from = 0, i = 0;; ++i) {
        const std::size_t to = std::min(caption.find('\n', from), caption.size());
        f(caption.substr(from, to - from), (long long)i);
        if (to == caption.size()) return;
        from = to + 1;
    }
}
}  // namespace

TPoint TCustomPlotvane::TextLabelAnchor(int k) const {
    const TTextLabel& t = *FTextLabels[std::size_t(std::clamp(k, 1, kTextLabels))];
    const TTxtLblAttachMode m = t.AttachToData();
    int px = 0, py = 0;
    if (m != tlamNone) DataToPixel(t.Layer(), t.PosX(), t.PosY(), px, py);
    // A position not on the data is in logical pixels.
    return {m == tlamXOnly || m == tlamBoth ? px : Px(RoundToPixel(t.PosX())),
            m == tlamYOnly || m == tlamBoth ? py : Px(RoundToPixel(t.PosY()))};
}

void TCustomPlotvane::RenderTextLabels(TCanvas& c, int ox, int oy) {
    const TRect area = ChartArea();
    for (int k = kTextLabels; k >= 1; --k) {
        const TTextLabel& t = *FTextLabels[std::size_t(k)];
        if (t.Mode() == tlOff || !LayerDrawFlag(t.Layer()) || !t.Visible()) continue;
        const TPoint a = TextLabelAnchor(k);
        // Anchors are control pixels; the canvas starts at the chart area's corner.
        long long x = (long long)a.X + ox - area.Left;
        long long y = (long long)a.Y + oy - area.Top;
        c.Font().Assign(t.Font());
        ApplyPrinterFontRule(c, t.Font().Size());
        c.Pen().SetColor(t.ColorBorder());
        c.Pen().SetStyle(psSolid);
        c.Brush().SetColor(t.ColorBkg());
        c.Brush().SetStyle(t.Transparent() ? bsClear : bsSolid);

        const std::string_view caption = t.Caption();
        const long long n = std::count(caption.begin(), caption.end(), '\n') + 1;
        long long bw = 0;
        ForEachLine(caption, [&](std::string_view line, long long) { bw = std::max<long long>(bw, c.TextWidth(line)); });
        if (bw == 0) bw = c.TextWidth(caption);
        const long long th = c.TextHeight(caption);
        const long long blockH = th * n;

        // From here on y is the block's bottom and x its left edge.
        if (t.VerticalAlignment() == vaTop) y += blockH;
        else if (t.VerticalAlignment() == vaCenter) y += blockH / 2;
        if (t.Alignment() == taRightJustify) x -= bw;
        else if (t.Alignment() == taCenter) x -= bw / 2;

        const long long left = x - c.Px(4), top = y - blockH - c.Px(2), right = x + bw + c.Px(4), bottom = y + c.Px(2);
        auto box = [&](long long dx, long long dy) {
            c.Rectangle(LimitCoordinate(left + dx), LimitCoordinate(top + dy), LimitCoordinate(right + dx),
                        LimitCoordinate(bottom + dy));
        };
        switch (t.Mode()) {
            case tlsimple:
            case tlUnderline:
                if (!t.Transparent()) {
                    c.Pen().SetColor(t.ColorBkg());
                    box(0, 0);
                }
                if (t.Mode() == tlUnderline) {
                    c.Pen().SetColor(t.ColorBorder());
                    c.MoveTo(LimitCoordinate(x), LimitCoordinate(y));
                    c.LineTo(LimitCoordinate(x + bw), LimitCoordinate(y));
                }
                break;
            case tlBox: box(0, 0); break;
            case tlShadow:
                // Setting the colours makes the brush solid: both boxes are filled, transparent or not.
                c.Pen().SetColor(t.ColorShadow());
                c.Brush().SetColor(t.ColorShadow());
                box(c.Px(t.ShadowDx()), c.Px(t.ShadowDy()));
                c.Pen().SetColor(t.ColorBorder());
                c.Brush().SetColor(t.ColorBkg());
                box(0, 0);
                break;
            default: break;
        }

        if (n == 1) {
            c.TextOut(LimitCoordinate(x), LimitCoordinate(y - th), caption);
            continue;
        }
        ForEachLine(caption, [&](std::string_view line, long long i) {
            long long d = 0;
            if (t.Alignment() != taLeftJustify) {
                d = bw - c.TextWidth(line);
                if (t.Alignment() == taCenter) d /= 2;
            }
            c.TextOut(LimitCoordinate(x + d), LimitCoordinate(y - blockH + i * th), line);
        });
    }
}

}  // namespace plotvane
