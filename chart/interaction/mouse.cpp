// Mouse actions: panning, zoom dragging, the double-click guard, cursors and mouse reports.
#include <cmath>

#include "chart/plotvane.h"
#include "platform/screen.h"
#include "resources/cursors.h"

namespace plotvane {
namespace {
bool IsPan(TMouseActMode m) { return m == maPan || m == maPanHoriz || m == maPanVert; }
bool IsDragMode(TMouseActMode m) { return IsPan(m) || m == maZoomDrag || m == maDragCrossH || m == maDragLabel; }
}  // namespace

void TCustomPlotvane::WMMouseMove(TMessage& m) {
    TCustomControl::WMMouseMove(m);
    const int x = MessageX(m), y = MessageY(m);
    double dx = 0, dy = 0;
    PixelToData(FMouse.Layer, x, y, dx, dy);
    if (OnMouseMoveInChart) OnMouseMoveInChart(this, InChartArea(x, y), KeysToShiftState(unsigned(m.WParam)), dx, dy);
}

void TCustomPlotvane::CMMouseEnter(TMessage& m) {
    TCustomControl::CMMouseEnter(m);
    if (OnMouseEnter) OnMouseEnter(this);
}

void TCustomPlotvane::CMMouseLeave(TMessage& m) {
    TCustomControl::CMMouseLeave(m);
    if (OnMouseLeave) OnMouseLeave(this);
}

// Whichever of MouseDown or MouseUp comes next consumes this flag: it clears it and returns
// without doing anything else.
void TCustomPlotvane::DblClick() {
    FPointer.DblClickPending = true;
    TCustomControl::DblClick();
}

void TCustomPlotvane::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The second press of a double click does nothing.
    if (FPointer.DblClickPending) {
        FPointer.DblClickPending = false;
        return;
    }
    TCustomControl::MouseDown(button, shift, x, y);
    // A click on a legend entry hides or shows its series (with Shift: shows it alone).
    if (button == mbLeft && FLegend->Visible()) {
        const int series = FLegend->SeriesAt(FControlBitmap.Canvas(), ChartArea(), x, y);
        if (series >= 0) {
            FPointer.LegendPress = true;
            ToggleSeriesFromLegend(series, shift.Contains(ssShift));
            return;
        }
    }
    RectanglePress(button, x, y);
}

void TCustomPlotvane::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (FPointer.DblClickPending) {
        FPointer.DblClickPending = false;
        return;
    }
    TCustomControl::MouseUp(button, shift, x, y);
    if (FPointer.LegendPress) {
        FPointer.LegendPress = false;
        return;
    }
    RectangleRelease(button, x, y);
    // Each release in a pan or zoom-drag mode pushes the current ranges, even when the mouse never
    // moved.
    if (IsPan(FMouse.Action) || FMouse.Action == maZoomDrag) PushRangeHistory();
}

void TCustomPlotvane::MouseMove(TShiftState shift, int x, int y) {
    FPointer.LastMouseX = x;
    FPointer.LastMouseY = y;
    TCustomControl::MouseMove(shift, x, y);
    RectangleMove(x, y);  // may clamp the position for the rest of the move
    if (IsDragMode(FMouse.Action) && !FPointer.LegendPress) {
        // With the button up, the next move that holds it starts a new drag and takes a fresh
        // snapshot.
        if (!shift.Contains(ssLeft)) {
            FPointer.DragStarted = false;
        } else if (!FPointer.DragStarted) {
            // The drag starts at the first move with the button held; every step counts from here.
            for (int n = 1; n <= kLayers; ++n) {
                const std::size_t i = std::size_t(n);
                FPointer.DragStart[i] = {x, y, FXProps[i]->RangeLow(), FXProps[i]->RangeHigh(), FYProps[i]->RangeLow(),
                                 FYProps[i]->RangeHigh()};
            }
            FPointer.DragStarted = true;
            // The shown view is recorded before any step changes the ranges.
            if (IsPan(FMouse.Action) || FMouse.Action == maZoomDrag) RecordShownView();
            // The first move only picks the item; it moves from the second move on.
            PickDragItem(x, y);
        } else if (FMouse.Action == maDragCrossH || FMouse.Action == maDragLabel) {
            DragItemStep(x, y);  // anywhere, the chart area's outside too
        } else if (InChartArea(x, y)) {
            if (IsPan(FMouse.Action)) PanStep(x, y);
            else if (FMouse.Action == maZoomDrag) ZoomDragStep(x, y);
        }
    }
    // LastDataX and LastDataY keep the last position inside the chart area.
    if (InChartArea(x, y)) PixelToData(FMouse.Layer, x, y, FPointer.LastDataX, FPointer.LastDataY);
    SetActionCursor(x, y);
}

void TCustomPlotvane::PanStep(int x, int y) {
    {
        TPaintBatch batch(*this);
        TUserXMove userMove(*this);
        const TRect area = ChartArea();
        // These are the pixel extents of the chart area. The zero checks below skip an axis whose
        // extent is zero, to avoid a division by zero.
        const long double Wp = area.LastColumn() - area.Left;
        const long double Hp = area.LastRow() - area.Top;
        for (int n = 1; n <= kLayers; ++n) {
            const std::size_t i = std::size_t(n);
            if (!FMouse.AffectsLayer[i]) continue;
            const auto& s = FPointer.DragStart[i];
            const TScaleProps& xp = *FXProps[i];
            const TScaleProps& yp = *FYProps[i];
            long double xLo = xp.RangeLow(), xHi = xp.RangeHigh(), yLo = yp.RangeLow(), yHi = yp.RangeHigh();
            if (FMouse.Action != maPanVert && Wp != 0) {
                if (xp.Logarithmic()) {
                    const long double k = std::exp(std::log(xHi / xLo) * (s.X - x) / Wp);
                    xLo = s.XLow * k;
                    xHi = s.XHigh * k;
                } else {
                    // For a linear axis the shift is the range width times the fraction of the
                    // area dragged. For example, range 0..10, Wp 100, moving 20 pixels right gives
                    // d = 2 and a range of -2..8: the data follows the mouse.
                    const long double d = (xHi - xLo) * (x - s.X) / Wp;
                    xLo = s.XLow - d;
                    xHi = s.XHigh - d;
                }
            }
            if (FMouse.Action != maPanHoriz && Hp != 0) {
                // For a logarithmic axis both ends are scaled by the same factor. For example,
                // range 1..100, Hp 100, moving 50 pixels down gives k = 10 and a range of
                // 10..1000. Because pixel y grows downward, y uses (y - s.Y) where x uses (s.X -
                // x).
                if (yp.Logarithmic()) {
                    const long double k = std::exp(std::log(yHi / yLo) * (y - s.Y) / Hp);
                    yLo = s.YLow * k;
                    yHi = s.YHigh * k;
                } else {
                    const long double d = (yHi - yLo) * (y - s.Y) / Hp;
                    yLo = s.YLow + d;
                    yHi = s.YHigh + d;
                }
            }
            SetLayerRanges(n, false, xLo, yLo, xHi, yHi, true);
        }
    }
    // The event fires after the batch's scope has closed, so it sees the ranges already applied.
    if (OnZoomPan) OnZoomPan(this);
}

void TCustomPlotvane::ZoomDragStep(int x, int y) {
    {
        TPaintBatch batch(*this);
        TUserXMove userMove(*this);
        // Dragging right shrinks the x range and dragging down widens the y range, both relative
        // to the control's size. For example, Width 400 and a 100-pixel move right give fx = 0.75.
        // Every layer uses layer 1's start point because the mouse position is the same for all of
        // them.
        const long double fx = 1 - (long double)(x - FPointer.DragStart[1].X) / Width();
        const long double fy = FAspect.Isometric ? fx : 1 + (long double)(y - FPointer.DragStart[1].Y) / Height();
        for (int n = 1; n <= kLayers; ++n) {
            const std::size_t i = std::size_t(n);
            if (!FMouse.AffectsLayer[i]) continue;
            const auto& s = FPointer.DragStart[i];
            // Each layer zooms about the centre of its range at the start of the drag, so the
            // centre stays fixed.
            const long double cx = ((long double)s.XHigh + s.XLow) / 2, cy = ((long double)s.YHigh + s.YLow) / 2;
            const long double hx = ((long double)s.XHigh - s.XLow) * fx / 2, hy = ((long double)s.YHigh - s.YLow) * fy / 2;
            SetLayerRanges(n, false, cx - hx, cy - hy, cx + hx, cy + hy, true);
        }
    }
    if (OnZoomPan) OnZoomPan(this);
}

void TCustomPlotvane::SetActionCursor(int x, int y) {
    TCursor c;
    // Outside the chart area, or with CursorFixed set, the cursor is always the default.
    if (!InChartArea(x, y) || FMouse.CursorFixed) c = crDefault;
    else
        switch (FMouse.Action) {
            case maNone: c = crCross; break;
            case maPan:
            case maPanHoriz:
            case maPanVert: c = crHand; break;
            case maZoomWind: c = crZoomWindow; break;
            case maZoomWindPos: c = crZoomPosition; break;
            case maZoomDrag: c = crZoomDrag; break;
            case maRubberBand:
            case maDragCrossH:
            case maDragLabel: c = crDefault; break;
            default: return;  // zoom and rotation leave the cursor as it is
        }
    Screen().SetCursor(c);
}

}  // namespace plotvane
