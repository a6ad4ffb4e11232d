#pragma once
// What the mouse is doing on a chart: a drag and where it started, the rubber band, zoom window
// and rectangle capture, a burst of wheel steps, and the last position.
#include <array>
#include <optional>
#include <vector>

#include "base/layers.h"
#include "platform/classes.h"
#include "platform/types.h"

namespace plotvane {

PLOTVANE_ENUM(TZoomState, zsNormal, zsDrawWin)
PLOTVANE_ENUM(TMouseBoxState, msNormal, msFirstCorner, msRectDraw, msFinished)

struct TPointerState {
    // The crosshair and the label that the last crosshair or label drag picked.
    struct TItemDrag {
        int CrossHair = 1;
        int TextLabel = 1;
    } ItemDrag;
    // The rubber band or zoom window and the host's rectangle capture, in control pixels.
    struct TRectangles {
        TZoomState Zoom = zsNormal;
        TPoint Anchor{}, Current{};  // the capture moves Current too
        TMouseBoxState Capture = msNormal;
        TPoint First{}, Second{};
        // What each would show now, from its first corner to Current.
        std::optional<TRect> ZoomOutline, CaptureOutline;
        // What is inverted on the canvas: each different outline once, since a second XOR of the
        // same one would take it away. A paint covers them, so it forgets them.
        std::vector<TRect> Shown;
    } Rectangles;
    // A drag counts every step from where it started, in pixels and in each layer's ranges.
    struct TDragStart {
        int X = 0, Y = 0;
        double XLow = 0, XHigh = 0, YLow = 0, YHigh = 0;
    };
    bool DragStarted = false;
    std::array<TDragStart, kLayers + 1> DragStart{};
    bool DblClickPending = false;
    // The press went to a legend entry: no drag follows it.
    bool LegendPress = false;
    // In pixels, and in the data coordinates of the mouse layer.
    int LastMouseX = 0, LastMouseY = 0;
    double LastDataX = 0, LastDataY = 0;
    // Wheel steps at one place, with no other range change between them, make one burst.
    struct TWheelBurst {
        bool Active = false;
        int X = 0, Y = 0;
    } WheelBurst;
};

}  // namespace plotvane
