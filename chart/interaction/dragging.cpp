// Dragging a crosshair or a text label with the mouse: the nearest one is picked when the drag
// starts and then follows the mouse.
#include "chart/plotvane.h"

namespace plotvane {
namespace {
// Pixels may lie anywhere in the 32-bit range: a difference needs 33 bits and its square 66,
// which long double holds closely enough to rank candidates.
long double Squared(long long d) { return (long double)d * (long double)d; }
}  // namespace

void TCustomPlotvane::PickDragItem(int x, int y) {
    // No distance limit; ties go to the lower number.
    long double best = 1.7e308L;
    auto consider = [&best](long double d, int k, int& selected) {
        if (d < best) {
            best = d;
            selected = k;
        }
    };
    if (FMouse.Action == maDragCrossH) {
        FPointer.ItemDrag.CrossHair = 1;
        for (int k = 1; k <= kCrossHairs; ++k) {
            const TCrossHair& ch = *FCrossHairs[std::size_t(k)];
            const TCrossHMode m = ch.Mode();
            int px, py;
            DataToPixel(ch.Layer(), ch.PosX(), ch.PosY(), px, py);
            // A crosshair is near where its lines are.
            if (m == chVert || m == chBoth) consider(Squared((long long)px - x), k, FPointer.ItemDrag.CrossHair);
            if (m == chHoriz || m == chBoth) consider(Squared((long long)py - y), k, FPointer.ItemDrag.CrossHair);
        }
    } else if (FMouse.Action == maDragLabel) {
        FPointer.ItemDrag.TextLabel = 1;
        for (int k = 1; k <= kTextLabels; ++k) {
            const TTextLabel& t = *FTextLabels[std::size_t(k)];
            if (t.Mode() == tlOff || !t.Visible()) continue;
            const TPoint a = TextLabelAnchor(k);
            consider(Squared((long long)a.X - x) + Squared((long long)a.Y - y), k, FPointer.ItemDrag.TextLabel);
        }
    }
}

void TCustomPlotvane::DragItemStep(int x, int y) {
    if (FMouse.Action == maDragCrossH) {
        TCrossHair& ch = *FCrossHairs[std::size_t(FPointer.ItemDrag.CrossHair)];
        {
            // Both setters notify; the move repaints once, after both.
            TPaintBatch batch(*this);
            // An axis without extent has no inverse: that coordinate stays where it is.
            double dx = ch.PosX(), dy = ch.PosY();
            PixelToData(ch.Layer(), x, y, dx, dy);
            ch.SetPosX(dx);
            ch.SetPosY(dy);
        }
        if (OnCrossHairMove) OnCrossHairMove(this, ch);
    } else {
        TTextLabel& t = *FTextLabels[std::size_t(FPointer.ItemDrag.TextLabel)];
        {
            TPaintBatch batch(*this);
            double dx = t.PosX(), dy = t.PosY();
            PixelToData(t.Layer(), x, y, dx, dy);
            const TTxtLblAttachMode m = t.AttachToData();
            // Off the data, a position is kept in logical pixels.
            t.SetPosX(m == tlamXOnly || m == tlamBoth ? dx : x / DeviceScale());
            t.SetPosY(m == tlamYOnly || m == tlamBoth ? dy : y / DeviceScale());
        }
        if (OnTextLabelMove) OnTextLabelMove(this, t);
    }
}

}  // namespace plotvane
