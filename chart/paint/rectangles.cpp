// The rubber band, the zoom window and the host's rectangle capture: a rectangle drawn with the
// mouse, shown as an XOR outline straight on the control's canvas over the painted chart.
#include <algorithm>

#include "base/frame.h"
#include "chart/plotvane.h"

namespace plotvane {
namespace {
bool IsRectangleMode(TMouseActMode m) { return m == maRubberBand || m == maZoomWind || m == maZoomWindPos; }
}  // namespace

void TCustomPlotvane::StartRectangleCapture() {
    FPointer.Rectangles.Capture = msFirstCorner;
    FPointer.Rectangles.CaptureOutline.reset();
    ShowOutlines();
}

void TCustomPlotvane::CancelRectangleCapture() {
    FPointer.Rectangles.Capture = msNormal;
    FPointer.Rectangles.CaptureOutline.reset();
    ShowOutlines();
}

void TCustomPlotvane::ClampToChartArea(int& x, int& y) const {
    // Not std::clamp: an area of no width has its last column before its first.
    const TRect area = ChartArea();
    x = int(std::max<long long>(area.Left, std::min<long long>(x, area.LastColumn())));
    y = int(std::max<long long>(area.Top, std::min<long long>(y, area.LastRow())));
}

// Capture first, then the rubber band or zoom window.
void TCustomPlotvane::RectanglePress(TMouseButton button, int x, int y) {
    auto& r = FPointer.Rectangles;
    if (r.Capture == msFirstCorner) {
        if (button == mbRight) {
            r.Capture = msNormal;
        } else {
            r.First = r.Current = {x, y};
            r.Capture = msRectDraw;
        }
    }
    if (IsRectangleMode(FMouse.Action) && r.Zoom == zsNormal && button == mbLeft && InChartArea(x, y)) {
        r.Zoom = zsDrawWin;
        r.Anchor = r.Current = {x, y};
    }
}

void TCustomPlotvane::RectangleMove(int& x, int& y) {
    auto& r = FPointer.Rectangles;
    if (r.Capture == msRectDraw) {
        ClampToChartArea(x, y);
        r.Current = {x, y};
    }
    if (IsRectangleMode(FMouse.Action) && r.Zoom == zsDrawWin) ZoomWindowMove(x, y);
    if (r.Capture == msRectDraw) r.CaptureOutline = TRect{r.First.X, r.First.Y, r.Current.X, r.Current.Y};
    ShowOutlines();
}

void TCustomPlotvane::ZoomWindowMove(int& x, int& y) {
    auto& r = FPointer.Rectangles;
    int clampedY = y;
    ClampToChartArea(x, clampedY);
    if (FAspect.Isometric) {
        // A square in pixels, cut again by the clamping of y below.
        const long long dx = (long long)x - r.Anchor.X, dy = (long long)y - r.Anchor.Y;
        const bool sameSign = (dx > 0 && dy > 0) || (dx < 0 && dy < 0);
        const long long square = sameSign ? r.Anchor.Y + dx : r.Anchor.Y - dx;
        y = SaturatedInt(square);
    }
    ClampToChartArea(x, y);
    r.ZoomOutline = TRect{r.Anchor.X, r.Anchor.Y, x, y};
    r.Current = {x, y};
}

// Capture first, then the rubber band or zoom window.
void TCustomPlotvane::RectangleRelease(TMouseButton button, int x, int y) {
    auto& r = FPointer.Rectangles;
    if (r.Capture == msRectDraw) {
        if (button == mbRight) {
            r.Capture = msNormal;
        } else {
            r.Second = {x, y};
            r.Capture = msFinished;
        }
        r.CaptureOutline.reset();
    }
    const bool zoomEnds = IsRectangleMode(FMouse.Action) && r.Zoom == zsDrawWin;
    if (zoomEnds) {
        r.Zoom = zsNormal;
        r.ZoomOutline.reset();
    }
    // Erased whatever the button: the repaint after a zoom would cover it, but not while the host
    // keeps painting suspended, and a rubber band handler may draw on the canvas itself.
    ShowOutlines();
    if (!zoomEnds || button != mbLeft) return;
    if (r.Anchor.X == r.Current.X || r.Anchor.Y == r.Current.Y) return;
    ZoomToRectangle();
}

// Every flagged layer zooms to (or, for the rubber band, reports) the rectangle drawn, with one
// history entry and one paint for the lot.
void TCustomPlotvane::ZoomToRectangle() {
    const auto& r = FPointer.Rectangles;
    const TRect area = ChartArea();
    const long double Wp = area.LastColumn() - area.Left;
    const long double Hp = area.LastRow() - area.Top;
    if (FMouse.Action != maRubberBand) RecordShownView();
    // The user picked a stretch of x; a rubber band's handler may zoom to it, unseen by the chart.
    FFollow.On = false;
    TPaintBatch batch(*this);
    THistoryHold hold(*this);  // ends first: the entry is made before the paint
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        if (!FMouse.AffectsLayer[i]) continue;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        PixelToData(n, r.Anchor.X, r.Anchor.Y, x1, y1);
        PixelToData(n, r.Current.X, r.Current.Y, x2, y2);
        if (FMouse.Action != maZoomWind) {
            // The pair runs the way the axis runs.
            const double xLo = FXProps[i]->RangeLow(), xHi = FXProps[i]->RangeHigh();
            const double yLo = FYProps[i]->RangeLow(), yHi = FYProps[i]->RangeHigh();
            if ((x2 < x1 && xLo < xHi) || (x2 > x1 && xLo > xHi)) ExchangeDoubles(x1, x2);
            if ((y2 < y1 && yLo < yHi) || (y2 > y1 && yLo > yHi)) ExchangeDoubles(y1, y2);
        }
        long double yLow = y1, yHigh = y2;
        if (FAspect.Isometric && Wp + 1 != 0 && FAspect.X != 0) {
            const long double cy = ((long double)y1 + y2) / 2;
            const long double h = ((long double)x2 - x1) * (Hp + 1) / (Wp + 1) * FAspect.Y / FAspect.X / 2;
            yHigh = cy + h;
            yLow = cy - h;
        }
        if (FMouse.Action == maRubberBand) {
            if (OnRubberBand) OnRubberBand(this, n, x1, double(yLow), x2, double(yHigh));
        } else {
            SetLayerRanges(n, true, x1, yLow, x2, yHigh, false);
        }
    }
    if (OnZoomPan) OnZoomPan(this);
}

// Brings the canvas from the outlines shown to those wanted. The capture and the zoom window
// pressed at one point share their rectangle: it is shown once, and stays while either lasts.
void TCustomPlotvane::ShowOutlines() {
    auto& r = FPointer.Rectangles;
    std::vector<TRect> wanted;
    for (const std::optional<TRect>& o : {r.CaptureOutline, r.ZoomOutline})
        if (o && std::ranges::find(wanted, o->Normalized()) == wanted.end()) wanted.push_back(o->Normalized());
    for (const TRect& s : r.Shown)
        if (std::ranges::find(wanted, s) == wanted.end()) XorOutline(s);
    for (const TRect& w : wanted)
        if (std::ranges::find(r.Shown, w) == r.Shown.end()) XorOutline(w);
    r.Shown = std::move(wanted);
}

void TCustomPlotvane::XorOutline(const TRect& r) {
    TCanvas& c = Canvas();
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    c.Pen().SetMode(pmCopy);
    c.Brush().SetStyle(bsSolid);
    // Shown at once, without a paint: the four edges, as far as the pen reaches.
    const TRect n = r.Normalized();
    const long long w = std::max(1, c.Pen().Width()) + 1;
    auto at = [&](long long v, int size) { return int(std::clamp<long long>(v, -1, (long long)size + 1)); };
    auto strip = [&](long long l, long long t, long long rr, long long b) {
        PresentRect({at(l, Width()), at(t, Height()), at(rr, Width()), at(b, Height())});
    };
    strip(n.Left - w, n.Top - w, (long long)n.Right + w, (long long)n.Top + w);
    strip(n.Left - w, (long long)n.Bottom - w, (long long)n.Right + w, (long long)n.Bottom + w);
    strip(n.Left - w, n.Top - w, (long long)n.Left + w, (long long)n.Bottom + w);
    strip((long long)n.Right - w, n.Top - w, (long long)n.Right + w, (long long)n.Bottom + w);
}

}  // namespace plotvane
