#pragma once
// A control (a chart, or a whole form) inside another toolkit's window: the third kind of host
// beside our X11 window and the headless one. The host gives the size and the device scale,
// feeds its input, shows the picture it is handed, and runs the message loop's timers and
// descriptor watches in its own event loop. Nothing here knows a toolkit.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/message_loop.h"
#include "platform/window_handle.h"

namespace plotvane {

// How the pixels of a TEmbedPicture lie in memory.
enum TEmbedPixelFormat : std::uint8_t {
    // 32-bit words 0x00RRGGBB in the machine's byte order, the top row first: what a toolkit
    // calls RGB32 or XRGB32 (Cairo's CAIRO_FORMAT_RGB24); the high byte is not alpha.
    epfXrgb32,
};

// The picture to show, valid until the next call into the host or the next paint. Its pixels are
// the control's own (or, for a form with children, the host's composition of them): the host
// uploads them once and copies nothing else.
struct TEmbedPicture {
    const std::uint8_t* Pixels = nullptr;
    int Width = 0, Height = 0;  // device pixels
    int Stride = 0;             // bytes from one row to the next
    TEmbedPixelFormat Format = epfXrgb32;
    double Scale = 1;  // device pixels per logical pixel
    bool Empty() const { return Pixels == nullptr || Width <= 0 || Height <= 0; }
};

// Modifier and button state of input, as a host reports it.
enum : unsigned {
    emShift = 1u << 0,
    emCtrl = 1u << 1,
    emAlt = 1u << 2,
    emLeft = 1u << 3,  // buttons held during the event (after a press, before its release)
    emRight = 1u << 4,
    emMiddle = 1u << 5,
};

// One embedded control. UI thread only; several hosts may share a loop.
class TEmbedHost {
public:
    // Makes the control's window (and its children's) here; a window it had elsewhere goes.
    explicit TEmbedHost(TWinControl& control, TMessageLoop& loop = MessageLoop());
    // Takes the control's window away; the control stays, windowless.
    ~TEmbedHost();
    TEmbedHost(const TEmbedHost&) = delete;
    TEmbedHost& operator=(const TEmbedHost&) = delete;

    TWinControl& Control() { return FControl; }
    TMessageLoop& Loop() { return FLoop; }

    // The area the host gives, in logical pixels, and its device pixels per logical pixel (2 on a
    // doubled screen). The control gets the area in device pixels and draws at that resolution
    // with the layout it has at scale 1 (TControl::SetDeviceScale): fonts, margins, pens and gaps
    // grow by the scale. Sizes below 1 count as 1 and scales outside 0.25..8 are clamped.
    void SetSize(int width, int height, double scale = 1);
    double Scale() const { return FScale; }

    // Paints what asked for a paint (this control or any other on the loop) and returns the
    // picture; the host calls it from its own paint handler.
    TEmbedPicture Picture();
    // As Picture, copied into a buffer the host owns (for a host that must draw into its own
    // surface); rows beyond the buffer or the picture are left alone. False for a format or a
    // stride that does not fit.
    bool RenderInto(std::uint8_t* pixels, int width, int height, int stride, TEmbedPixelFormat format = epfXrgb32);

    // Input, at logical positions in the host's area (fractions of a pixel allowed). A drag starts
    // where the button went down (a toolkit may merge the moves after it into one).
    void MouseDown(TMouseButton button, unsigned modifiers, double x, double y, bool doubleClick = false);
    void MouseMove(unsigned modifiers, double x, double y);
    void MouseUp(TMouseButton button, unsigned modifiers, double x, double y);
    // 120 per notch of a wheel, positive away from the user; a fine-grained device sends less.
    void Wheel(int delta, unsigned modifiers, double x, double y);
    void Enter();
    void Leave();
    // `key` is a virtual key (VK_HOME, 'A' ... 'Z', '0' ... '9', VK_F1 ...); `text` the character
    // the press types, 0 for none (CharacterOfKeysym in platform/keysyms.h gives the one our own
    // window sends): a printable one, Tab or Return follows the key as a character, as it does
    // there. True when the control used the key (the host passes it on otherwise).
    bool KeyDown(int key, unsigned modifiers, char text = 0);
    void KeyUp(int key, unsigned modifiers);
    void FocusIn();
    void FocusOut();

    // The host's side of the loop: when to wake next (-1: no timer runs) and what to watch, then
    // RunDue with the descriptors found ready. Changes to either are announced by OnLoopChanged.
    int MsToNextDeadline() const { return FLoop.MsToNextDeadline(); }
    std::vector<TLoopDescriptor> Descriptors() const { return FLoop.Descriptors(); }
    void RunDue(std::span<const TLoopDescriptor> ready = {});

    // The picture changed or wants painting in this rectangle (logical pixels): the host asks its
    // toolkit for a paint, and calls Picture there.
    std::function<void(const TRect&)> OnRepaint;
    // The pointer shape over the control: crDefault, crCross, and the chart's own crHand,
    // crZoomWindow, crZoomDrag and crZoomPosition (resources/cursors.h, whose pictures
    // Screen().Cursors holds): the host maps them to its toolkit's shapes.
    std::function<void(TCursor)> OnCursor;
    // A timer started or stopped, or a watch came or went: ask MsToNextDeadline and Descriptors
    // again. Raised after input and RunDue, never from inside the loop's walk.
    std::function<void()> OnLoopChanged;

    // For the embedded windows (platform/embed.cpp).
    void Changed(TWinControl& control, const TRect& devicePart);
    // A window goes: the pointer is no longer over it nor captured by it.
    void Forget(TWinControl& control);

private:
    TPoint Device(double x, double y) const;
    void Mouse(unsigned msg, unsigned keys, double x, double y);
    void AfterInput();
    TRect Logical(const TRect& device) const;

    TWinControl& FControl;
    TMessageLoop& FLoop;
    double FScale = 1;
    int FPainting = 0;  // Picture in progress: changes then are the picture the host is about to show
    TWinControl* FCapture = nullptr;  // gets the mouse from a press to the release of all buttons
    TWinControl* FHover = nullptr;    // the control the pointer is over
    int FWheelDelta = 0;
    bool FFirstMove = false;  // the next move is the first after a press
    double FPressX = 0, FPressY = 0;
    TBitmap FComposed;  // a form's children drawn into one picture
    std::optional<TMessageLoop::TClock::time_point> FLastDeadline;
    std::size_t FLastWatches = 0;
};

// The host a control's window belongs to, if it is embedded (its own, or an ancestor's).
TEmbedHost* EmbedHostOf(TWinControl& control);
// The window an embedded control gets from its host; null for a control that is not embedded.
std::unique_ptr<TWindowHandle> EmbeddedWindowFor(TWinControl& control);

}  // namespace plotvane
