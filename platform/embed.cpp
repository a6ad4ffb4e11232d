/*
 * Runs a control tree inside another toolkit's window. A TEmbedHost registers its root and
 * installs a factory that gives each control under that root a TEmbedWindow, whose invalidations
 * come back through OnRepaint in logical coordinates. Pointer, key and focus events become the
 * library's messages for the control under the pointer or holding capture, and Picture paints what
 * is pending and hands out the pixels. After each event, AfterInput tells OnLoopChanged when the
 * loop's next deadline or descriptor count moved.
 */
#include "platform/embed.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/forms.h"
#include "platform/keysyms.h"
#include "platform/window_handle.h"
#include "platform/window_system.h"

namespace plotvane {
namespace {

// One host per root control, so EmbedHostOf finds it from any descendant.
std::map<TWinControl*, TEmbedHost*>& Hosts() {
    static std::map<TWinControl*, TEmbedHost*> hosts;
    return hosts;
}

// The host the pointer was last over: the application-wide cursor is its cursor.
TEmbedHost*& PointerHost() {
    static TEmbedHost* host = nullptr;
    return host;
}

TWinControl& RootOf(TWinControl& c) {
    TWinControl* w = &c;
    while (w->Parent()) w = w->Parent();
    return *w;
}

// A control's place in its root's picture.
TPoint OriginIn(TWinControl& c) {
    // Sums Left and Top up to the root, leaving out the root's own place: a child at (10, 5) in a
    // panel at (100, 50) is at (110, 55).
    TPoint p{0, 0};
    for (TWinControl* w = &c; w->Parent(); w = w->Parent()) {
        p.X += w->Left();
        p.Y += w->Top();
    }
    return p;
}

class TEmbedWindow : public TWindowHandle {
public:
    TEmbedWindow(TEmbedHost& host, TWinControl& control) : FHost(host), FControl(control) {}
    // Drops the control's queued paint and the host's capture and hover pointers to it.
    ~TEmbedWindow() override {
        FHost.Loop().ForgetPaint(FControl);
        FHost.Forget(FControl);
    }
    void BoundsChanged() override { Invalidate(); }
    // Showing or hiding changes what lies beneath, so the whole root is reported.
    void VisibleChanged() override { FHost.Changed(RootOf(FControl), RootOf(FControl).ClientRect()); }
    void Invalidate() override {
        FHost.Loop().RequestPaint(FControl);
        FHost.Changed(FControl, FControl.ClientRect());
    }
    void Present() override { FHost.Changed(FControl, FControl.ClientRect()); }
    // The host shows the control's picture itself (Picture) when it is the only one.
    bool TakesPicture() const override { return &FControl == &FHost.Control() && FControl.ControlCount() == 0; }
    void PresentRect(const TRect& r) override { FHost.Changed(FControl, r); }

private:
    TEmbedHost& FHost;
    TWinControl& FControl;
};

// Turns the embedding API's modifier bits into the MK_ key state of mouse and key messages.
unsigned Keys(unsigned modifiers) {
    unsigned k = 0;
    if (modifiers & emShift) k |= MK_SHIFT;
    if (modifiers & emCtrl) k |= MK_CONTROL;
    if (modifiers & emAlt) k |= MK_ALT;
    if (modifiers & emLeft) k |= MK_LBUTTON;
    if (modifiers & emRight) k |= MK_RBUTTON;
    if (modifiers & emMiddle) k |= MK_MBUTTON;
    return k;
}

unsigned ButtonBit(TMouseButton b) { return b == mbLeft ? MK_LBUTTON : b == mbRight ? MK_RBUTTON : MK_MBUTTON; }

// Coordinates of our messages are 16-bit; a host's pointer far outside stays far outside.
int Clamp16(long v) { return int(std::clamp<long>(v, -32768, 32767)); }

}  // namespace

TEmbedHost* EmbedHostOf(TWinControl& control) {
    const auto it = Hosts().find(&RootOf(control));
    return it == Hosts().end() ? nullptr : it->second;
}

// The factory the host installs; null for a control whose root has no host.
std::unique_ptr<TWindowHandle> EmbeddedWindowFor(TWinControl& control) {
    TEmbedHost* host = EmbedHostOf(control);
    if (!host) return nullptr;
    return std::make_unique<TEmbedWindow>(*host, control);
}

TEmbedHost::TEmbedHost(TWinControl& control, TMessageLoop& loop) : FControl(control), FLoop(loop) {
    // operator[] makes the slot, so a second host for the same root finds it filled and throws.
    TEmbedHost*& slot = Hosts()[&control];
    if (slot) throw Exception("the control is embedded already");
    slot = this;
    SetEmbeddedWindowFactory(&EmbeddedWindowFor);
    // A handle made before the factory was installed is destroyed so that it is made again; a form
    // is shown, and anything else just gets its handle.
    if (FControl.HandleAllocated()) FControl.DestroyHandle();
    if (auto* form = dynamic_cast<TForm*>(&FControl)) form->Show();
    else FControl.HandleNeeded();
    // The chart sets the application's cursor; the host the pointer is over shows it.
    static bool hooked = false;
    // The cursor hook is installed once per process and calls the handler it replaces first.
    if (!std::exchange(hooked, true))
        Screen().OnCursorChange = [previous = Screen().OnCursorChange](TCursor c) {
            if (previous) previous(c);
            if (TEmbedHost* h = PointerHost(); h && h->OnCursor) h->OnCursor(c);
        };
    FLastDeadline = FLoop.NextDeadline();
    FLastWatches = FLoop.Descriptors().size();
}

TEmbedHost::~TEmbedHost() {
    if (PointerHost() == this) PointerHost() = nullptr;
    FControl.DestroyHandle();
    Hosts().erase(&FControl);
}

void TEmbedHost::SetSize(int width, int height, double scale) {
    // A non-finite scale becomes 1, any other is held to 0.25 to 8; each side is at least one
    // logical pixel, so 300 by 200 at 1.5 is 450 by 300 device pixels.
    FScale = std::isfinite(scale) ? std::clamp(scale, 0.25, 8.0) : 1.0;
    const int w = int(std::lround(std::max(1, width) * FScale)), h = int(std::lround(std::max(1, height) * FScale));
    if (FControl.DeviceScale() != FScale) FControl.SetDeviceScale(FScale);
    if (w != FControl.Width() || h != FControl.Height()) FControl.SetBounds(0, 0, w, h);
    FControl.Invalidate();
    if (auto* form = dynamic_cast<TForm*>(&FControl))
        for (int i = 0; i < form->ControlCount(); ++i) form->Controls(i)->Invalidate();
}

void TEmbedHost::Forget(TWinControl& control) {
    if (FCapture == &control) FCapture = nullptr;
    if (FHover == &control) FHover = nullptr;
}

// Rounds outward so that a partly covered logical pixel is included: device 3 to 7 at scale 2 is 1
// to 4.
TRect TEmbedHost::Logical(const TRect& d) const {
    return {int(std::floor(d.Left / FScale)), int(std::floor(d.Top / FScale)), int(std::ceil(d.Right / FScale)),
            int(std::ceil(d.Bottom / FScale))};
}

void TEmbedHost::Changed(TWinControl& control, const TRect& part) {
    // Inside Picture the change is what the host is about to show.
    if (FPainting || !OnRepaint) return;
    const TPoint o = OriginIn(control);
    OnRepaint(Logical({part.Left + o.X, part.Top + o.Y, part.Right + o.X, part.Bottom + o.Y}));
}

TEmbedPicture TEmbedHost::Picture() {
    // FPainting is a counter that Changed checks; it is lowered on an exception too before that is
    // passed on.
    ++FPainting;
    try {
        FLoop.PaintPending();
    } catch (...) {
        --FPainting;
        throw;
    }
    --FPainting;
    const TBitmap* shown = nullptr;
    auto* own = dynamic_cast<TCustomControl*>(&FControl);
    // A custom control with no children shows its own picture; anything else is composed into
    // FComposed, a member, so the picture handed out points into the host's bitmap rather than a
    // local one.
    if (own && FControl.ControlCount() == 0) shown = &own->ShownPicture();
    else {
        // A form: its colour under its children's pictures.
        FComposed.SetSize(FControl.Width(), FControl.Height());
        FComposed.Canvas().Brush().SetColor(FControl.Color());
        FComposed.Canvas().FillRect(FControl.ClientRect());
        ComposeWindowPicture(FControl, FComposed);
        shown = &FComposed;
    }
    AfterInput();
    if (shown->Empty()) return {};
    return {reinterpret_cast<const std::uint8_t*>(shown->PixelData().data()), shown->Width(), shown->Height(),
            shown->Width() * 4, epfXrgb32, FScale};
}

bool TEmbedHost::RenderInto(std::uint8_t* pixels, int width, int height, int stride, TEmbedPixelFormat format) {
    // Rejects a null buffer, another format, a negative size or rows narrower than width * 4
    // bytes; only the overlap of the two sizes is copied.
    if (!pixels || format != epfXrgb32 || width < 0 || height < 0 || stride < width * 4) return false;
    const TEmbedPicture p = Picture();
    const int w = std::min(width, p.Width), h = std::min(height, p.Height);
    for (int y = 0; y < h; ++y)
        std::copy_n(p.Pixels + std::size_t(y) * std::size_t(p.Stride), std::size_t(w) * 4,
                    pixels + std::size_t(y) * std::size_t(stride));
    return true;
}

TPoint TEmbedHost::Device(double x, double y) const {
    // Floors to device pixels, 10.4 at 1.5 giving 15; NaN and infinities go to -32768, and values
    // are held to 16 bits before the cast.
    const double dx = std::isfinite(x) ? std::floor(x * FScale) : -32768, dy = std::isfinite(y) ? std::floor(y * FScale) : -32768;
    return {Clamp16(long(std::clamp(dx, -32768.0, 32767.0))), Clamp16(long(std::clamp(dy, -32768.0, 32767.0)))};
}

namespace {
// The windowed child of `root` under a point of it (in its coordinates), deepest first.
TWinControl* TargetAt(TWinControl& root, TPoint& p) {
    TWinControl* at = &root;
    for (bool found = true; found;) {
        found = false;
        // From the last child back, so a later sibling wins where siblings overlap; p moves into
        // each found child's coordinates.
        for (int i = at->ControlCount() - 1; i >= 0; --i) {
            auto* w = dynamic_cast<TWinControl*>(at->Controls(i));
            if (w && w->Visible() && w->BoundsRect().Contains(p.X, p.Y)) {
                p.X -= w->Left();
                p.Y -= w->Top();
                at = w;
                found = true;
                break;
            }
        }
    }
    return at;
}
}  // namespace

void TEmbedHost::Mouse(unsigned msg, unsigned keys, double x, double y) {
    PointerHost() = this;
    TPoint p = Device(x, y);
    // A captured control gets every event in its own coordinates, even outside it; otherwise the
    // control under the point does.
    TWinControl* target = FCapture;
    if (target) {
        const TPoint o = OriginIn(*target);
        p.X -= o.X;
        p.Y -= o.Y;
    } else {
        target = TargetAt(FControl, p);
        if (target != FHover) {
            if (FHover) FHover->Perform(CM_MOUSELEAVE, 0, 0);
            FHover = target;
            target->Perform(CM_MOUSEENTER, 0, 0);
        }
    }
    TMessage m = msg == WM_MOUSEWHEEL ? WheelMessage(keys, FWheelDelta, p.X, p.Y) : MouseMessage(msg, keys, p.X, p.Y);
    target->WndProc(m);
}

void TEmbedHost::MouseDown(TMouseButton button, unsigned modifiers, double x, double y, bool doubleClick) {
    static constexpr unsigned down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr unsigned dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    Mouse((doubleClick ? dbl : down)[button], Keys(modifiers) | ButtonBit(button), x, y);
    // The control pressed on keeps the pointer until every button is up.
    if (!FCapture) FCapture = FHover;
    FFirstMove = true;
    FPressX = x;
    FPressY = y;
    AfterInput();
}

void TEmbedHost::MouseMove(unsigned modifiers, double x, double y) {
    // A drag starts at its first move, and a toolkit that merges moves may send no other before
    // the release: the drag starts where the button went down, and pans by the distance dragged.
    if (std::exchange(FFirstMove, false) && (x != FPressX || y != FPressY))
        Mouse(WM_MOUSEMOVE, Keys(modifiers), FPressX, FPressY);
    Mouse(WM_MOUSEMOVE, Keys(modifiers), x, y);
    AfterInput();
}

void TEmbedHost::MouseUp(TMouseButton button, unsigned modifiers, double x, double y) {
    static constexpr unsigned up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    // keys leave out the released button; capture ends only when no button stays down, so
    // releasing the right button while the left is held keeps it.
    const unsigned keys = Keys(modifiers) & ~ButtonBit(button);
    Mouse(up[button], keys, x, y);
    if (!(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) FCapture = nullptr;
    AfterInput();
}

void TEmbedHost::Wheel(int delta, unsigned modifiers, double x, double y) {
    // Clamped to 16 bits like the coordinates.
    FWheelDelta = std::clamp(delta, -32768, 32767);
    Mouse(WM_MOUSEWHEEL, Keys(modifiers), x, y);
    AfterInput();
}

void TEmbedHost::Enter() {
    PointerHost() = this;
    AfterInput();
}

void TEmbedHost::Leave() {
    // During a drag the hovered control keeps its hover past the host's edge.
    if (FHover && !FCapture) {
        TWinControl* h = std::exchange(FHover, nullptr);
        h->Perform(CM_MOUSELEAVE, 0, 0);
    }
    AfterInput();
}

bool TEmbedHost::KeyDown(int key, unsigned modifiers, char text) {
    TMessage m{WM_KEYDOWN, key, std::intptr_t(Keys(modifiers)), 0};
    // A form routes keys through DispatchKey, and any other root takes the message itself; WM_CHAR
    // follows only for text SendsCharacter passes.
    if (auto* form = dynamic_cast<TForm*>(&FControl)) form->DispatchKey(m);
    else FControl.WndProc(m);
    if (text && SendsCharacter(text)) {
        TMessage ch{WM_CHAR, std::uint8_t(text), std::intptr_t(Keys(modifiers)), 0};
        if (auto* form = dynamic_cast<TForm*>(&FControl)) form->DispatchKey(ch);
        else FControl.WndProc(ch);
    }
    AfterInput();
    return m.WParam == 0;  // a handler that takes a key clears it
}

void TEmbedHost::KeyUp(int key, unsigned modifiers) {
    TMessage m{WM_KEYUP, key, std::intptr_t(Keys(modifiers)), 0};
    if (auto* form = dynamic_cast<TForm*>(&FControl)) form->DispatchKey(m);
    else FControl.WndProc(m);
    AfterInput();
}

void TEmbedHost::FocusIn() {
    auto* form = dynamic_cast<TForm*>(&FControl);
    TWinControl* target = form && form->ActiveControl() ? form->ActiveControl() : &FControl;
    // A target that already has focus gets WM_SETFOCUS again to see focus come back; otherwise
    // SetFocus moves it there.
    if (target->Focused()) target->Perform(WM_SETFOCUS, 0, 0);
    else target->SetFocus();
    AfterInput();
}

void TEmbedHost::FocusOut() {
    auto* form = dynamic_cast<TForm*>(&FControl);
    TWinControl* target = form && form->ActiveControl() ? form->ActiveControl() : &FControl;
    if (target->Focused()) target->Perform(WM_KILLFOCUS, 0, 0);
    AfterInput();
}

// Runs the loop's work for the ready descriptors, then reports any change in its waiting.
void TEmbedHost::RunDue(std::span<const TLoopDescriptor> ready) {
    FLoop.RunDue(ready);
    AfterInput();
}

void TEmbedHost::AfterInput() {
    const auto deadline = FLoop.NextDeadline();
    const std::size_t watches = FLoop.Descriptors().size();
    // Calls OnLoopChanged only when the deadline or the number of descriptors changed since last
    // reported.
    if (deadline == FLastDeadline && watches == FLastWatches) return;
    FLastDeadline = deadline;
    FLastWatches = watches;
    if (OnLoopChanged) OnLoopChanged();
}

}  // namespace plotvane
