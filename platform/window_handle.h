#pragma once
// What a control asks of its window; the window system behind it makes one for each windowed
// control (platform/window_system.h).
#include "platform/types.h"

namespace plotvane {

// One window of a windowed control.
class TWindowHandle {
public:
    virtual ~TWindowHandle() = default;
    virtual void BoundsChanged() = 0;
    virtual void VisibleChanged() = 0;
    virtual void CaptionChanged() {}
    // A paint is wanted; the window system sends WM_PAINT later.
    virtual void Invalidate() = 0;
    // The control's surface holds a new picture to show.
    virtual void Present() = 0;
    // True when the window shows a control's picture where it lies (TCustomControl::ShowPicture)
    // rather than from the surface: its host copies it once, to its own screen, and the surface
    // needs no copy of its own.
    virtual bool TakesPicture() const { return false; }
    // Only a part of the surface changed (drawing straight on the control's canvas, such as an
    // XOR outline): show that part now.
    virtual void PresentRect(const TRect&) { Present(); }
    virtual void SetFocus() {}
};

}  // namespace plotvane
