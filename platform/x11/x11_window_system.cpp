/*
 * Connects the platform's windowed controls to a real X11 display. TX11WindowSystem owns the
 * display connection and maps each X window id to the TX11Window handle that created it. Each
 * TX11Window makes one X window for its control, registers itself on creation and unregisters
 * before the window is destroyed. Run, ProcessMessages and the message box's own loop each fire
 * the shared message loop's due timers and pending paints, then read X events. Handle turns those
 * events into the platform's mouse, wheel, key, size and close messages. CreateX11WindowSystem
 * opens the display and refuses one shallower than 24 bits.
 */
#include "platform/x11/x11_window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/keysyms.h"
#include "platform/message_loop.h"

namespace plotvane {
namespace {

// A request that fails (focus on a window not yet on the screen, a window already gone) is not
// worth ending the program for, which is what Xlib's own handler does.
int ReportXError(Display* d, XErrorEvent* e) {
    char text[128] = {};
    XGetErrorText(d, e->error_code, text, sizeof text);
    // Xlib ignores the handler's return value; returning at all, instead of exiting, is what lets
    // the program go on.
    std::fprintf(stderr, "X error ignored: %s (request %d)\n", text, int(e->request_code));
    return 0;
}

// A steady clock, so a change of the wall clock cannot stretch or shrink the double-click interval
// measured with it.
std::uint64_t NowMs() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

class TX11WindowSystem;

class TX11Window : public TWindowHandle {
public:
    TX11Window(TX11WindowSystem& system, TWinControl& control);
    ~TX11Window() override;
    void BoundsChanged() override;
    void VisibleChanged() override;
    void CaptionChanged() override;
    void Invalidate() override;
    void Present() override;
    void PresentRect(const TRect& r) override;
    void SetFocus() override;

    TWinControl& Control() { return FControl; }
    Window Id() const { return FWindow; }
    // The user (through the window manager) gave the top-level window a new size: the control
    // takes it, without sending it back to the server.
    void Resized(int width, int height);

private:
    // The system outlives its windows: each window's destructor still calls back into it to
    // unregister.
    TX11WindowSystem& FSystem;
    TWinControl& FControl;
    Window FWindow = 0;
    // Set once in the constructor: top-level windows hang off the root, get window-manager hints,
    // and are the only ones Resized accepts sizes for.
    bool FTopLevel = false;
    // True only while Resized pushes the server's size into the control, so BoundsChanged does not
    // send that size back.
    bool FResizing = false;
};

class TX11WindowSystem : public TWindowSystem {
public:
    // Interns the atoms once and takes the screen's pixels per inch; cursor changes on the screen
    // are routed here until the destructor clears the hook.
    explicit TX11WindowSystem(Display* dpy) : FDisplay(dpy) {
        FScreen = DefaultScreen(dpy);
        FVisual = DefaultVisual(dpy, FScreen);
        FDepth = DefaultDepth(dpy, FScreen);
        FDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        FProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
        FUtf8 = XInternAtom(dpy, "UTF8_STRING", False);
        FNetWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
        Screen().SetPixelsPerInch(ReadPixelsPerInch());
        Screen().OnCursorChange = [this](TCursor c) { CursorChanged(c); };
    }
    ~TX11WindowSystem() override {
        // Cleared before the connection closes, so a cursor change during teardown cannot reach a
        // half-destroyed system.
        Screen().OnCursorChange = nullptr;
        // The cached cursors belong to this connection and must be freed before XCloseDisplay.
        for (auto& [k, c] : FCursors) XFreeCursor(FDisplay, c);
        XCloseDisplay(FDisplay);
    }

    std::unique_ptr<TWindowHandle> CreateWindowFor(TWinControl& control) override {
        return std::make_unique<TX11Window>(*this, control);
    }

    void Run(TApplication& app) override {
        while (!app.Terminated()) {
            // Timers fire first and their paints follow, so the windows are current before the
            // loop blocks.
            FLoop.FireDueTimers();
            PaintPending();
            // A timer handler or a paint may have terminated the application.
            if (app.Terminated()) break;
            // Without windows, timers and watched descriptors nothing could ever come.
            if (FWindows.empty() && !FLoop.Busy() && XPending(FDisplay) == 0) break;
            // False when the wait ended for a timer or a watched descriptor rather than an X
            // event; the loop goes round to fire it.
            if (!WaitForEvents()) continue;
            XEvent ev;
            XNextEvent(FDisplay, &ev);
            Handle(ev);
        }
    }

    void ProcessMessages() override {
        FLoop.FireDueTimers();
        // Timeout 0: only polls, never blocks.
        FLoop.WaitForInput(-1, 0);  // the watched descriptors that are ready
        // Drains every event already queued, then paints once, so several invalidations in one
        // batch give one paint.
        while (XPending(FDisplay)) {
            XEvent ev;
            XNextEvent(FDisplay, &ev);
            Handle(ev);
        }
        PaintPending();
    }

    void ShowMessageBox(const std::string& caption, const std::string& text) override;

    void CursorChanged(TCursor c) override {
        const Cursor cur = CursorFor(c);
        // The cursor is application-wide, so every registered window gets it; the flush shows it
        // without waiting for a later request.
        for (auto& [id, w] : FWindows) XDefineCursor(FDisplay, id, cur);
        XFlush(FDisplay);
    }

    // ---- Used by the windows ----
    TMessageLoop& Loop() { return FLoop; }
    Display* Dpy() const { return FDisplay; }
    int Depth() const { return FDepth; }
    Visual* Vis() const { return FVisual; }
    Window Root() const { return RootWindow(FDisplay, FScreen); }
    Atom DeleteWindowAtom() const { return FDeleteWindow; }
    Atom Utf8() const { return FUtf8; }
    Atom NetWmName() const { return FNetWmName; }
    void Register(Window id, TX11Window* w) { FWindows[id] = w; }
    void Unregister(Window id, TX11Window* w) {
        FWindows.erase(id);
        // A paint requested before destruction must not be delivered to a control whose window is
        // gone.
        FLoop.ForgetPaint(w->Control());
        if (FPointerWindow == id) FPointerWindow = 0;
    }
    Cursor CursorFor(TCursor c);
    unsigned long PixelOf(TColor c) const { return ColorToPixel(c); }

    // Copies a picture of 0x00RRGGBB words to a window: all of it, or the part `r` (already
    // inside the picture) to the same place.
    void Blit(Window id, const TBitmap& bmp) { Blit(id, bmp, {0, 0, bmp.Width(), bmp.Height()}); }
    void Blit(Window id, const TBitmap& bmp, const TRect& r) {
        if (bmp.Empty() || r.IsEmpty()) return;
        // The XImage wraps the bitmap's own pixels with 32 bits per pixel and a stride of width
        // times 4; nothing is copied.
        XImage* img = XCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, 0,
                                   reinterpret_cast<char*>(const_cast<std::uint32_t*>(bmp.PixelData().data())),
                                   unsigned(bmp.Width()), unsigned(bmp.Height()), 32, bmp.Width() * 4);
        if (!img) return;
        GC gc = DefaultGC(FDisplay, FScreen);
        // Source and destination are the same rectangle, so a part lands where it is in the
        // picture.
        XPutImage(FDisplay, id, gc, img, r.Left, r.Top, r.Left, r.Top, unsigned(r.Width()), unsigned(r.Height()));
        // XDestroyImage would otherwise free the pixel buffer.
        img->data = nullptr;  // the pixels are the bitmap's
        XDestroyImage(img);
        XFlush(FDisplay);
    }

private:
    int ReadPixelsPerInch() {
        if (const char* rms = XResourceManagerString(FDisplay)) {
            XrmInitialize();
            if (XrmDatabase db = XrmGetStringDatabase(rms)) {
                char* type = nullptr;
                XrmValue value;
                int ppi = 0;
                if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
                    ppi = int(std::lround(std::atof(value.addr)));
                XrmDestroyDatabase(db);
                if (ppi > 0) return ppi;
            }
        }
        // Fallback from the physical size: 1920 pixels over 508 mm gives 1920 * 25.4 / 508 = 96.
        const int mm = DisplayWidthMM(FDisplay, FScreen);
        // A server that reports no physical width gives 96.
        if (mm <= 0) return 96;
        return int(std::lround(DisplayWidth(FDisplay, FScreen) * 25.4 / mm));
    }

    // Waits until the server has sent an event, the next timer is due or a watched descriptor is
    // ready (whose handler runs here); true when events are queued.
    bool WaitForEvents() {
        if (XPending(FDisplay) > 0) return true;  // also sends what our requests left buffered
        FLoop.WaitForInput(ConnectionNumber(FDisplay), FLoop.MsToNextDeadline());  // else the caller looks again
        // Events may have come during the wait; false means the wait ended for something else.
        return XPending(FDisplay) > 0;
    }

    void PaintPending() { FLoop.PaintPending(); }

    TX11Window* Find(Window id) {
        const auto it = FWindows.find(id);
        return it == FWindows.end() ? nullptr : it->second;
    }

    // Mod1 is taken as Alt. X's state holds the buttons as they were before the event.
    static unsigned Keys(unsigned state) {
        unsigned k = 0;
        if (state & ShiftMask) k |= MK_SHIFT;
        if (state & ControlMask) k |= MK_CONTROL;
        if (state & Mod1Mask) k |= MK_ALT;
        if (state & Button1Mask) k |= MK_LBUTTON;
        if (state & Button2Mask) k |= MK_MBUTTON;
        if (state & Button3Mask) k |= MK_RBUTTON;
        return k;
    }

    TForm* FormOf(TWinControl& c) {
        TWinControl* w = &c;
        while (w->Parent()) w = w->Parent();
        return dynamic_cast<TForm*>(w);
    }

    void Mouse(TX11Window& w, unsigned msg, unsigned keys, int x, int y) {
        TMessage m = MouseMessage(msg, keys, x, y);
        // Delivered at once through WndProc, not queued.
        w.Control().WndProc(m);
    }

    void Handle(XEvent& ev);

    TMessageLoop& FLoop = MessageLoop();
    Display* FDisplay;
    int FScreen = 0;
    Visual* FVisual = nullptr;
    int FDepth = 24;
    Atom FDeleteWindow = 0, FProtocols = 0, FUtf8 = 0, FNetWmName = 0;
    // Only events for ids in this map are handled; everything else (such as a message box window)
    // falls through Find.
    std::map<Window, TX11Window*> FWindows;
    std::map<TCursor, Cursor> FCursors;
    TClickTracker FClicks;
    // The window the pointer last entered; cleared when that window unregisters.
    Window FPointerWindow = 0;
    // Whether the last handled event was a motion; this is what lets a press end a run of moves.
    bool FAfterMotion = false;
};

void TX11WindowSystem::Handle(XEvent& ev) {
    // Returns the previous value and records this event's type, so afterMotion is true only when
    // the event before this one was a motion.
    const bool afterMotion = std::exchange(FAfterMotion, ev.type == MotionNotify);
    TX11Window* w = Find(ev.xany.window);
    if (!w) return;
    switch (ev.type) {
        case Expose:
            // Show the last picture again; only a paint request renders anew.
            if (ev.xexpose.count == 0) {
                auto* cc = dynamic_cast<TCustomControl*>(&w->Control());
                // A control with no picture yet is left to its next paint.
                if (cc && !cc->Surface().Empty()) Blit(w->Id(), cc->Surface());
            }
            break;
        case ButtonPress: {
            const auto& b = ev.xbutton;
            // X reports wheel notches as buttons 4 (up) and 5 (down); each becomes one wheel
            // message of +120 or -120.
            if (b.button == Button4 || b.button == Button5) {
                const TMessage m = WheelMessage(Keys(b.state), b.button == Button4 ? 120 : -120, b.x, b.y);
                TMessage copy = m;
                w->Control().WndProc(copy);
                break;
            }
            // Any other button number, such as a side button, is treated as the middle one.
            const TMouseButton button = b.button == Button1 ? mbLeft : b.button == Button3 ? mbRight : mbMiddle;
            // Added because X's state does not yet include the button being pressed.
            const unsigned bit = button == mbLeft ? MK_LBUTTON : button == mbRight ? MK_RBUTTON : MK_MBUTTON;
            // Root coordinates, so the 4 x 4 box is measured on the screen, not within one window.
            const bool dbl = FClicks.IsDoubleClick(button, NowMs(), b.x_root, b.y_root);
            const unsigned down = button == mbLeft ? WM_LBUTTONDOWN : button == mbRight ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
            const unsigned dblMsg = button == mbLeft ? WM_LBUTTONDBLCLK : button == mbRight ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK;
            Mouse(*w, dbl ? dblMsg : down, Keys(b.state) | bit, b.x, b.y);
            break;
        }
        case ButtonRelease: {
            const auto& b = ev.xbutton;
            // The release of a wheel notch carries nothing further.
            if (b.button == Button4 || b.button == Button5) break;
            const TMouseButton button = b.button == Button1 ? mbLeft : b.button == Button3 ? mbRight : mbMiddle;
            const unsigned bit = button == mbLeft ? MK_LBUTTON : button == mbRight ? MK_RBUTTON : MK_MBUTTON;
            const unsigned up = button == mbLeft ? WM_LBUTTONUP : button == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP;
            // Removed because X's state still includes the button being released.
            Mouse(*w, up, Keys(b.state) & ~bit, b.x, b.y);
            break;
        }
        case MotionNotify: {
            // Only the newest position of a run of moves matters, but the first move after a press
            // starts a drag, so it is delivered by itself; any other event ends a run.
            XEvent next;
            // Swallows the queued moves for the same window, leaving ev as the newest; stops at
            // the first other event or window.
            while (afterMotion && XEventsQueued(FDisplay, QueuedAfterReading) > 0) {
                XPeekEvent(FDisplay, &next);
                if (next.type != MotionNotify || next.xany.window != ev.xany.window) break;
                XNextEvent(FDisplay, &ev);
            }
            Mouse(*w, WM_MOUSEMOVE, Keys(ev.xmotion.state), ev.xmotion.x, ev.xmotion.y);
            break;
        }
        case ConfigureNotify: {
            // Only the last of a run of sizes matters: a drag of the frame sends many.
            XEvent next;
            while (XCheckTypedWindowEvent(FDisplay, ev.xany.window, ConfigureNotify, &next)) ev = next;
            // Resized ignores child windows and sizes the control already has.
            w->Resized(ev.xconfigure.width, ev.xconfigure.height);
            break;
        }
        case EnterNotify:
            FPointerWindow = w->Id();
            w->Control().Perform(CM_MOUSEENTER, 0, 0);
            break;
        case LeaveNotify:
            w->Control().Perform(CM_MOUSELEAVE, 0, 0);
            break;
        case KeyPress:
        case KeyRelease: {
            char buf[8] = {};
            KeySym sym = 0;
            // Buffer of 8 with at most 7 bytes written, so the text stays terminated; n counts the
            // bytes produced.
            const int n = XLookupString(&ev.xkey, buf, sizeof buf - 1, &sym, nullptr);
            TForm* form = FormOf(w->Control());
            // Keys go to the form of the window's tree; a tree without a form receives none.
            if (!form) break;
            TMessage key{ev.type == KeyPress ? WM_KEYDOWN : WM_KEYUP, VirtualKeyOfKeysym(sym), std::intptr_t(Keys(ev.xkey.state)), 0};
            form->DispatchKey(key);
            // The character follows its key-down, only on a press producing exactly one byte that
            // SendsCharacter accepts.
            if (ev.type == KeyPress && n == 1 && SendsCharacter(buf[0])) {
                TMessage ch{WM_CHAR, std::uint8_t(buf[0]), std::intptr_t(Keys(ev.xkey.state)), 0};
                form->DispatchKey(ch);
            }
            break;
        }
        case ClientMessage:
            // The window manager's close box: only a form acts on it, and the window stays until
            // the form closes.
            if (Atom(ev.xclient.data.l[0]) == FDeleteWindow)
                if (auto* form = dynamic_cast<TForm*>(&w->Control())) form->Close();
            break;
        default: break;
    }
}

Cursor TX11WindowSystem::CursorFor(TCursor c) {
    // One X cursor per platform cursor, made on first use and kept until the destructor frees it.
    if (auto it = FCursors.find(c); it != FCursors.end()) return it->second;
    Cursor cur = 0;
    if (const TCursorImage* img = Screen().Cursors(c)) {
        // Two planes: the mask shows where the cursor is opaque, the source picks black or white.
        const int bytesPerRow = (img->Width + 7) / 8;
        std::vector<char> source(std::size_t(bytesPerRow * img->Height), 0), mask(source.size(), 0);
        for (int y = 0; y < img->Height; ++y)
            for (int x = 0; x < img->Width; ++x) {
                const std::size_t i = std::size_t(y * img->Width + x);
                const std::size_t byte = std::size_t(y * bytesPerRow + x / 8);
                // Least significant bit first: x = 10 sets bit value 4 in byte 1 of its row.
                const char bit = char(1 << (x % 8));
                // A zero AndMask entry is opaque; a non-zero XorMask entry leaves the source bit
                // clear, which shows white.
                if (!img->AndMask[i]) {
                    mask[byte] |= bit;
                    if (!img->XorMask[i]) source[byte] |= bit;  // black
                }
            }
        Pixmap src = XCreateBitmapFromData(FDisplay, Root(), source.data(), unsigned(img->Width), unsigned(img->Height));
        Pixmap msk = XCreateBitmapFromData(FDisplay, Root(), mask.data(), unsigned(img->Width), unsigned(img->Height));
        XColor black{}, white{};
        white.red = white.green = white.blue = 0xFFFF;
        // Source bits of 1 take the foreground (black), 0 the background (white), only where the
        // mask is set.
        cur = XCreatePixmapCursor(FDisplay, src, msk, &black, &white, unsigned(img->HotX), unsigned(img->HotY));
        // The cursor keeps its own copy, so the pixmaps can go at once.
        XFreePixmap(FDisplay, src);
        XFreePixmap(FDisplay, msk);
    } else {
        // Cursors without a picture map to cursor-font shapes; any other one gets the left
        // pointer.
        unsigned shape = XC_left_ptr;
        switch (c) {
            case crCross: shape = XC_crosshair; break;
            case crIBeam: shape = XC_xterm; break;
            case crHandPoint: shape = XC_hand2; break;
            case crSizeAll: shape = XC_fleur; break;
            case crHourGlass: shape = XC_watch; break;
            default: break;
        }
        cur = XCreateFontCursor(FDisplay, shape);
    }
    FCursors[c] = cur;
    return cur;
}

TX11Window::TX11Window(TX11WindowSystem& system, TWinControl& control) : FSystem(system), FControl(control) {
    Display* d = system.Dpy();
    auto* form = dynamic_cast<TForm*>(&control);
    // A form, a control without a parent or one whose parent has no window becomes a top-level
    // window under the root.
    FTopLevel = form != nullptr || !control.Parent() || !control.Parent()->WindowHandle();
    // Child windows nest in the parent's X window, so they move and clip with it.
    const Window parent = FTopLevel ? system.Root() : static_cast<TX11Window*>(control.Parent()->WindowHandle())->Id();
    // X refuses a zero width or height, so an empty control gets a 1 x 1 window.
    const unsigned w = unsigned(std::max(1, control.Width())), h = unsigned(std::max(1, control.Height()));
    FWindow = XCreateSimpleWindow(d, parent, control.Left(), control.Top(), w, h, 0, 0, system.PixelOf(control.Color()));
    XSelectInput(d, FWindow,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                     LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    system.Register(FWindow, this);
    // The new window takes the current application-wide cursor; later changes come through
    // CursorChanged.
    XDefineCursor(d, FWindow, system.CursorFor(Screen().Cursor()));
    if (FTopLevel) {
        Atom del = system.DeleteWindowAtom();
        XSetWMProtocols(d, FWindow, &del, 1);
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = USPosition | PPosition | PSize;
        hints->x = control.Left();
        hints->y = control.Top();
        hints->width = int(w);
        hints->height = int(h);
        // A window with a single border keeps the size it was designed with.
        if (form && form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin) {
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = hints->max_width = int(w);
            hints->min_height = hints->max_height = int(h);
        }
        XSetWMNormalHints(d, FWindow, hints);
        XFree(hints);
        CaptionChanged();
    }
    // Top-level windows are not mapped here; they appear when VisibleChanged maps them.
    if (control.Visible() && !FTopLevel) XMapWindow(d, FWindow);
    XFlush(d);
}

TX11Window::~TX11Window() {
    // Unregistering first means events that still arrive for this id are dropped by Find.
    FSystem.Unregister(FWindow, this);
    XDestroyWindow(FSystem.Dpy(), FWindow);
    XFlush(FSystem.Dpy());
}

void TX11Window::Resized(int width, int height) {
    // A size equal to the control's, such as 800 x 600 when it already is 800 x 600, changes
    // nothing.
    if (!FTopLevel || (width == FControl.Width() && height == FControl.Height())) return;
    FResizing = true;
    FControl.SetBounds(FControl.Left(), FControl.Top(), width, height);
    FResizing = false;
}

void TX11Window::BoundsChanged() {
    // The size came from the server; echoing it back would fight the window manager's drag.
    if (FResizing) return;
    XMoveResizeWindow(FSystem.Dpy(), FWindow, FControl.Left(), FControl.Top(), unsigned(std::max(1, FControl.Width())),
                      unsigned(std::max(1, FControl.Height())));
}

void TX11Window::VisibleChanged() {
    if (FControl.Visible()) XMapWindow(FSystem.Dpy(), FWindow);
    else XUnmapWindow(FSystem.Dpy(), FWindow);
    XFlush(FSystem.Dpy());
}

void TX11Window::CaptionChanged() {
    auto* form = dynamic_cast<TForm*>(&FControl);
    if (!form) return;
    const std::string& title = form->Caption();
    Display* d = FSystem.Dpy();
    XStoreName(d, FWindow, title.c_str());
    XChangeProperty(d, FWindow, FSystem.NetWmName(), FSystem.Utf8(), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

// Only queues a paint on the message loop; the paint happens at its next PaintPending.
void TX11Window::Invalidate() { FSystem.Loop().RequestPaint(FControl); }

void TX11Window::Present() {
    if (auto* cc = dynamic_cast<TCustomControl*>(&FControl)) FSystem.Blit(FWindow, cc->Surface());
}

void TX11Window::PresentRect(const TRect& r) {
    if (auto* cc = dynamic_cast<TCustomControl*>(&FControl)) FSystem.Blit(FWindow, cc->Surface(), r);
}

// Focus on a window not yet viewable fails with an X error that ReportXError logs rather than
// ending the program.
void TX11Window::SetFocus() { XSetInputFocus(FSystem.Dpy(), FWindow, RevertToParent, CurrentTime); }

// A small modal box: the text above an OK button; Return, Escape, the button or the close box end it.
void TX11WindowSystem::ShowMessageBox(const std::string& caption, const std::string& text) {
    TBitmap picture;
    TFont font;
    font.SetHeight(-13);
    picture.Canvas().Font().Assign(font);
    const int tw = picture.Canvas().TextWidth(text), th = picture.Canvas().TextHeight(text);
    // The text gets 24 pixels each side and the box is at least 220 wide: text 300 wide gives W =
    // 348.
    const int W = std::max(220, tw + 48), H = th + 80;
    // An 80 x 26 button centred 14 pixels above the bottom: W = 348 gives Left 134 and Right 214.
    const TRect button{W / 2 - 40, H - 40, W / 2 + 40, H - 14};
    picture.SetSize(W, H);
    TCanvas& c = picture.Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(Rect(0, 0, W, H));
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(clWindowText);
    c.TextOut(24, 20, text);
    c.Pen().SetColor(clBtnShadow);
    c.Brush().SetColor(clBtnFace);
    c.Rectangle(button);
    c.Brush().SetStyle(bsClear);
    c.TextOut(button.Left + (int(button.Width()) - c.TextWidth("OK")) / 2, button.Top + (int(button.Height()) - th) / 2, "OK");

    // The box is drawn once into picture and copied to the window on each Expose.
    Window win = XCreateSimpleWindow(FDisplay, Root(), 200, 200, unsigned(W), unsigned(H), 0, 0, PixelOf(clBtnFace));
    XSelectInput(FDisplay, win, ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask);
    Atom del = FDeleteWindow;
    XSetWMProtocols(FDisplay, win, &del, 1);
    const std::string title = caption.empty() ? "Information" : caption;
    XStoreName(FDisplay, win, title.c_str());
    XChangeProperty(FDisplay, win, FNetWmName, FUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    // Marked transient for the registered window with the lowest id, so the window manager keeps
    // it with the application.
    if (!FWindows.empty()) XSetTransientForHint(FDisplay, win, FWindows.begin()->first);
    XMapRaised(FDisplay, win);
    bool done = false;
    while (!done) {
        // Timers go on ticking behind the box, and the paints they ask for are shown.
        FLoop.FireDueTimers();
        PaintPending();
        // False when a timer woke the wait; the loop fires it and paints before waiting again.
        if (!WaitForEvents()) continue;
        XEvent ev;
        XNextEvent(FDisplay, &ev);
        if (ev.xany.window != win) {
            // Other windows keep showing their pictures; their input waits.
            if (ev.type == Expose) Handle(ev);
            continue;
        }
        switch (ev.type) {
            case Expose: Blit(win, picture); break;
            // Ends only on a release inside the button; presses and releases elsewhere are
            // ignored.
            case ButtonRelease: done = button.Contains(ev.xbutton.x, ev.xbutton.y); break;
            case KeyPress: {
                // Index 0 is the unshifted symbol, so modifiers do not change which keys end the
                // box.
                const KeySym sym = XLookupKeysym(&ev.xkey, 0);
                done = sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space;
                break;
            }
            case ClientMessage: done = Atom(ev.xclient.data.l[0]) == FDeleteWindow; break;
            default: break;
        }
    }
    // Destroyed after the loop; the events still queued for it are dropped by Handle's Find.
    XDestroyWindow(FDisplay, win);
    XFlush(FDisplay);
}

}  // namespace

std::unique_ptr<TWindowSystem> CreateX11WindowSystem() {
    // A null name makes Xlib use the DISPLAY environment variable.
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    // Installed process-wide before any request, so even the first failure is reported rather than
    // fatal.
    XSetErrorHandler(ReportXError);
    const int screen = DefaultScreen(dpy);
    // The pictures' 32-bit words go straight into XImage, which needs a 24-bit or deeper visual;
    // otherwise the connection is closed and null returned.
    if (DefaultDepth(dpy, screen) < 24) {
        XCloseDisplay(dpy);
        return nullptr;  // our pictures are 24-bit true colour
    }
    return std::make_unique<TX11WindowSystem>(dpy);
}

}  // namespace plotvane
