// The chart area's background (colour, image, coloured area) and the grid.
#include <algorithm>
#include <cmath>

#include "base/frame.h"
#include "chart/plotvane.h"

namespace plotvane {
namespace {

// Base-10 logarithm and power in long double, so the grid's decade arithmetic keeps more precision
// than the pixel mapping needs.
long double Log10(long double v) { return std::log(v) / std::log(10.0L); }
long double Pow10(long double k) { return std::pow(10.0L, k); }

}  // namespace

// The bitmap is sized before anything else reads its width and height, and ChartArea gives the
// offset that turns the mapper's pixels into canvas pixels at ox, oy.
void TCustomPlotvane::RenderBackground(TCanvas& c, int ox, int oy) {
    // A printed or scaled page leaves out the area's last column and row.
    const TSize size = ChartBitmapSize(c.Caps().Vector ? 1 : 0);
    FChartBitmap.SetSize(size.cx, size.cy);
    const TRect area = ChartArea();
    const int W = FChartBitmap.Width(), H = FChartBitmap.Height();
    c.Pen().SetStyle(psSolid);
    c.Pen().SetMode(pmCopy);
    c.Brush().SetColor(FLook.ChartColor);
    c.Pen().SetColor(FLook.ChartFrameColor);
    const TBakGndImg& bg = *FBackGroundImg;
    // With no image named, the frame is drawn in the chart colour, then the coloured area on top
    // of it.
    if (bg.Name().empty()) {
        c.Rectangle(ox, oy, ox + W, oy + H);
        c.Brush().SetColor(bg.AreaColor());
        c.Pen().SetColor(bg.AreaColor());
        int L, T, R, B;
        // The area's corners are given in layer 1's data units; ClampPixel keeps a corner far off
        // the axes on pixels the canvas can draw.
        DataToPixel(1, bg.AreaLeft(), bg.AreaTop(), L, T);
        DataToPixel(1, bg.AreaRight(), bg.AreaBottom(), R, B);
        ClampPixel(L, T);
        ClampPixel(R, B);
        // Mapped pixels count from the client's origin; the canvas counts from ox, oy. For
        // example, with area.Left 40, ox 0 and L 100, the stripe's edge lands at 60.
        L += ox - area.Left;
        R += ox - area.Left;
        T += oy - area.Top;
        B += oy - area.Top;
        const int left = ox, top = oy, right = ox + W, bottom = oy + H;
        switch (bg.AreaMode()) {
            case bamNone: break;
            case bamLeft: c.Rectangle(left, top, L, bottom); break;
            case bamRight: c.Rectangle(R, top, right, bottom); break;
            case bamTop: c.Rectangle(left, top, right, T); break;
            case bamBottom: c.Rectangle(left, B, right, bottom); break;
            case bamVStripe: c.Rectangle(L, top, R, bottom); break;
            case bamHStripe: c.Rectangle(left, T, right, B); break;
            case bamRect: c.Rectangle(L, T, R, B); break;
        }
        return;
    }
    // A name left unchanged is not loaded again, so a repaint costs only the drawing.
    try {
        FImageBitmap.LoadFromFileIfChanged(bg.Name());
    } catch (const Exception&) {
        c.Rectangle(ox, oy, ox + W, oy + H);
        // Forget the name: later paints show the area settings instead of failing again.
        FBackGroundImg->SetName("");
        return;
    }
    const int iw = FImageBitmap.Width(), ih = FImageBitmap.Height();
    switch (bg.FillMode()) {
        case bfSimple:
            c.Rectangle(ox, oy, ox + W, oy + H);
            c.StretchDraw(Rect(ox, oy, ox + iw, oy + ih), FImageBitmap);
            break;
        case bfStretch: c.StretchDraw(Rect(ox, oy, ox + W, oy + H), FImageBitmap); break;
        case bfTile: {
            if (iw <= 0 || ih <= 0) break;
            // Tiles per row and column, rounded up: W 250 and iw 100 give 3, the last tile cut off
            // by the bitmap's edge.
            const int nx = (W - 1) / iw + 1, ny = (H - 1) / ih + 1;
            for (int i = 1; i <= nx; ++i)
                for (int j = 1; j <= ny; ++j)
                    c.StretchDraw(Rect(ox + iw * (i - 1), oy + ih * (j - 1), ox + iw * i, oy + ih * j), FImageBitmap);
            break;
        }
    }
}

// Gives the grid value after v. A step d of 0 follows the scale's ticks by index, a positive step
// (or a linear axis) adds |d|, and on a logarithmic axis d -1 walks decades, d -2 walks 1, 2, 5,
// and other negative steps walk each integer mantissa.
long double TCustomPlotvane::NextGridValue(bool logarithmic, int index, bool vertical, long double d, long double v) {
    const std::size_t L = std::size_t(FMouse.Layer);
    if (d == 0) {
        const TScale& s = vertical ? *FYScales[L] : *FXScales[L];
        if (index >= 1 && index <= s.NumTicks()) return s.TickValue(index);
        const TScaleProps& p = vertical ? static_cast<const TScaleProps&>(*FYProps[L]) : *FXProps[L];
        // Past the last tick this returns the range's upper end, which stops the caller's x < xhi
        // walk.
        return std::max(p.RangeLow(), p.RangeHigh());
    }
    if (!logarithmic || d > 0) return v + std::fabs(d);
    if (d == -1) return v * 10;
    long double g = Log10(v);
    // Without the snap, 1000 could give a log of 2.9999999, so k would be 2 and m 10, and the next
    // value would be 1100 instead of 2000.
    if (std::fabs(g - std::nearbyint(g)) < 1e-14L) g = std::nearbyint(g);
    const long double k = std::floor(g);
    const long double m = std::nearbyint(Pow10(g - k));
    // Worked: v 300 gives k 2 and m 3, so d -2 yields 1000 and d -3 yields 400.
    if (d == -2) return (m == 1 ? 2 : m == 2 ? 5 : 10) * Pow10(k);
    return (m + 1) * Pow10(k);
}

void TCustomPlotvane::RenderGrid(TCanvas& c, int ox, int oy) {
    const int lay = FMouse.Layer;
    const std::size_t L = std::size_t(lay);
    const TScaleProps& hx = *FXProps[L];
    const TScaleProps& vx = *FYProps[L];
    c.Brush().SetColor(FLook.ChartColor);
    long double xlo = hx.RangeLow(), xhi = hx.RangeHigh(), ylo = vx.RangeLow(), yhi = vx.RangeHigh();
    // The walks step upward, so a reversed range is put in order first.
    if (xlo > xhi) std::swap(xlo, xhi);
    if (ylo > yhi) std::swap(ylo, yhi);
    // The first grid value at or above lo. For example, lo 2.3 with step 0.5 gives 2.5, and lo 30
    // with d -2 on a log axis gives 50.
    auto start = [&](long double d, long double lo, const TScaleProps& p, const TScale& s) -> long double {
        if (d == 0) return s.NumTicks() > 0 ? s.TickValue(1) : lo;
        if (!p.Logarithmic() || d > 0) return std::ceil(lo / d) * d;
        const long double lg = Log10(lo);
        if (d == -1) return Pow10(std::ceil(lg));
        const long double k = std::floor(lg);
        const long double t = std::nearbyint(Pow10(lg - k));
        if (d == -2) return (t <= 2 ? 2 : t <= 5 ? 5 : 10) * Pow10(k);
        if (d == -3) return t * Pow10(k);
        return lo;
    };
    const long double x0 = start(FLook.GridDx, xlo, hx, *FXScales[L]);
    const long double y0 = start(FLook.GridDy, ylo, vx, *FYScales[L]);
    const TRect area = ChartArea();
    // On a vector page the area's outline stands one column and row short of the frame drawn at
    // the end, and a line's square cap reaches half a pixel past its end: lines there end short
    // of that outline, or they show over it as a notch at any zoom. The screen's lines end on
    // the frame, which covers them.
    const bool vector = c.Caps().Vector;
    const int lastX = FChartBitmap.Width() - 2, lastY = FChartBitmap.Height() - 2;
    auto point = [&](long double x, long double y, int& px, int& py) {
        DataToPixel(lay, double(x), double(y), px, py);
        if (vector) {
            px = std::clamp(px - area.Left, 0, std::max(0, lastX));
            py = std::clamp(py - area.Top, 0, std::max(0, lastY));
            px += ox;
            py += oy;
            return;
        }
        px += ox - area.Left;
        py += oy - area.Top;
    };
    // The walks end at the range's end or after 1000 points or lines; a step that makes no
    // progress cannot hang the paint, and neither can an empty inner walk.
    constexpr int kLimit = 1000, kWalkLimit = 100000;
    auto vertical = [&] {
        int lines = 0, n = 1;
        // n starts at 1 because x0 was tick 1, so the first ++n asks for tick 2.
        for (long double x = x0; x < xhi && lines < kLimit; x = NextGridValue(hx.Logarithmic(), ++n, false, FLook.GridDx, x)) {
            int px, py;
            point(x, vx.RangeLow(), px, py);
            c.MoveTo(px, py);
            point(x, vx.RangeHigh(), px, py);
            c.LineTo(px, py);
            ++lines;
        }
    };
    auto horizontal = [&] {
        int lines = 0, n = 1;
        for (long double y = y0; y < yhi && lines < kLimit; y = NextGridValue(vx.Logarithmic(), ++n, true, FLook.GridDy, y)) {
            int px, py;
            point(hx.RangeLow(), y, px, py);
            c.MoveTo(px, py);
            point(hx.RangeHigh(), y, px, py);
            c.LineTo(px, py);
            ++lines;
        }
    };
    c.Pen().SetColor(FLook.GridColor);
    // Only the dotted styles change the pen; it is set back to solid at the end so later drawing
    // on this canvas is not dotted.
    const bool dotted = FLook.GridStyle == gsHorizDotLines || FLook.GridStyle == gsVertDotLines || FLook.GridStyle == gsDotLines;
    c.Pen().SetStyle(dotted ? psDot : psSolid);
    switch (FLook.GridStyle) {
        case gsPoints: {
            int points = 0, walks = 0, nx = 1;
            // The point cap counts across both loops, so a dense grid stops partway through a
            // column, not a full row later.
            for (long double x = x0; x < xhi && points < kLimit && walks < kWalkLimit;
                 x = NextGridValue(hx.Logarithmic(), ++nx, false, FLook.GridDx, x), ++walks) {
                // The tick index starts again for each column, since every column walks the same y
                // values from y0.
                int ny = 1;
                for (long double y = y0; y < yhi && points < kLimit;
                     y = NextGridValue(vx.Logarithmic(), ++ny, true, FLook.GridDy, y)) {
                    int px, py;
                    point(x, y, px, py);
                    c.SetPixel(px, py, FLook.GridColor);
                    ++points;
                }
            }
            break;
        }
        case gsVertLines:
        case gsVertDotLines: vertical(); break;
        case gsHorizLines:
        case gsHorizDotLines: horizontal(); break;
        case gsLines:
        case gsDotLines:
            vertical();
            horizontal();
            break;
        default: break;
    }
    if (dotted) c.Pen().SetStyle(psSolid);
}

}  // namespace plotvane
