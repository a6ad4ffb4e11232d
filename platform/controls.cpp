/*
 * Gives controls their published properties, bounds, fonts, focus, message handling and painting.
 * Perform builds a message and passes it to WndProc, which calls a WM handler, then a virtual
 * hook, then the user's event. TControl keeps position, size, device scale and a font that can
 * follow the parent's. TWinControl keeps its children and creates their window handles on demand.
 * Every TWinControl shares one focused-control pointer for the whole program. TCustomControl
 * paints onto a bitmap surface and can show a caller's picture without copying it until the
 * surface is next asked for.
 */
#include "platform/controls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/window_handle.h"

namespace plotvane {

// Each name list is in the same order as its enum's values, so a name's index is its value; the
// function-local static is built once, on the first call.
const TEnumType& AlignType() {
    static const TEnumType t{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}};
    return t;
}
const TEnumType& AnchorKindType() {
    static const TEnumType t{"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};
    return t;
}
const TEnumType& HelpTypeType() {
    static const TEnumType t{"THelpType", {"htKeyword", "htContext"}};
    return t;
}
const TEnumType& DragKindType() {
    static const TEnumType t{"TDragKind", {"dkDrag", "dkDock"}};
    return t;
}
const TEnumType& DragModeType() {
    static const TEnumType t{"TDragMode", {"dmManual", "dmAutomatic"}};
    return t;
}

// Each MK_ flag is tested on its own; a mask of 0 gives an empty set, and ssDouble is never set
// here.
TShiftState KeysToShiftState(unsigned keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_ALT) s.Include(ssAlt);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    return s;
}

// ---- TSizeConstraints ----

PLOTVANE_DEFINE_CLASS(TSizeConstraints, TPersistent)

void TSizeConstraints::RegisterPublished(TClassBuilder<TSizeConstraints>& b) {
    // The last argument of each registration matches the field's initial value; the setters turn a
    // negative limit into 0.
    b.Int("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0);
    b.Int("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0);
    b.Int("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0);
    b.Int("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0);
}

// A zero limit is skipped, and each minimum is applied before its maximum, so a maximum below the
// minimum wins: with MinWidth 100 and MaxWidth 50, a width of 30 becomes 100 and then 50.
void TSizeConstraints::Apply(int& width, int& height) const {
    if (FMinWidth > 0) width = std::max(width, FMinWidth);
    if (FMaxWidth > 0) width = std::min(width, FMaxWidth);
    if (FMinHeight > 0) height = std::max(height, FMinHeight);
    if (FMaxHeight > 0) height = std::min(height, FMaxHeight);
}

// ---- TControl ----

PLOTVANE_DEFINE_CLASS(TControl, TComponent)

void TControl::RegisterPublished(TClassBuilder<TControl>& b) {
    // These four setters all go through SetBounds, so a loaded value is clamped to non-negative
    // like any other; constraints are skipped while csLoading is set.
    b.Int("Left", &TControl::Left, &TControl::SetLeft);
    b.Int("Top", &TControl::Top, &TControl::SetTop);
    b.Int("Width", &TControl::Width, &TControl::SetWidth);
    b.Int("Height", &TControl::Height, &TControl::SetHeight);
    b.Int("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault, &CursorIdents());
    b.String("Hint", &TControl::Hint, &TControl::SetHint, std::string());
    b.Enum("HelpType", HelpTypeType(), &TControl::HelpType, &TControl::SetHelpType, htContext);
    b.String("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword, std::string());
    b.Int("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext, 0);
    b.Enum("Align", AlignType(), &TControl::Align, &TControl::SetAlign, alNone);
    // The anchor set is handed over as its bits; akLeft plus akTop matches FAnchors' initial
    // value.
    b.Enum("Anchors", AnchorKindType(), &TControl::Anchors, &TControl::SetAnchors, TAnchors{akLeft, akTop}.Bits());
    // The cast names the member-function type the builder takes: a non-const accessor returning a
    // reference.
    b.Object("Constraints", static_cast<TSizeConstraints& (TControl::*)()>(&TControl::Constraints));
    b.Color("Color", &TControl::Color, &TControl::SetColor, clWindow);
    b.Enum("DragKind", DragKindType(), &TControl::DragKind, &TControl::SetDragKind, dkDrag);
    b.Int("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag, &CursorIdents());
    b.Enum("DragMode", DragModeType(), &TControl::DragMode, &TControl::SetDragMode, dmManual);
    b.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
    // A font taken from the parent is the parent's to write.
    b.Object("Font", static_cast<TFont& (TControl::*)()>(&TControl::Font))
        .StoredWhen([](const TControl& c) { return !c.ParentFont(); });
    b.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
    // SetPopupMenu asks the menu for a free notification, so Notification clears this pointer when
    // the menu is removed.
    b.Component<TComponent>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    b.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
    b.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false);
    b.Bool("Visible", &TControl::Visible, &TControl::SetVisible, true);
    b.Event("OnCanResize", &TControl::OnCanResize);
    b.Event("OnClick", &TControl::OnClick);
    b.Event("OnContextPopup", &TControl::OnContextPopup);
    b.Event("OnDblClick", &TControl::OnDblClick);
    b.Event("OnDragDrop", &TControl::OnDragDrop);
    b.Event("OnDragOver", &TControl::OnDragOver);
    b.Event("OnEndDrag", &TControl::OnEndDrag);
    b.Event("OnMouseDown", &TControl::OnMouseDown);
    b.Event("OnMouseMove", &TControl::OnMouseMove);
    b.Event("OnMouseUp", &TControl::OnMouseUp);
    b.Event("OnMouseWheel", &TControl::OnMouseWheel);
    b.Event("OnMouseWheelDown", &TControl::OnMouseWheelDown);
    b.Event("OnMouseWheelUp", &TControl::OnMouseWheelUp);
    b.Event("OnResize", &TControl::OnResize);
    b.Event("OnStartDrag", &TControl::OnStartDrag);
}

// The lambda calls the virtual FontChanged when the font changes, so a derived override such as
// TWinControl's runs once construction is over.
TControl::TControl(TComponent* owner) : TComponent(owner) {
    FFont.OnChange = [this](TObject*) { FontChanged(); };
}

// Leaving the parent keeps a dangling pointer out of its FControls; clearing OnChange stops font
// changes made during the rest of destruction from reaching this control.
TControl::~TControl() {
    if (FParent) FParent->RemoveControl(this);
    FFont.OnChange = nullptr;
}

// The old parent lets go first; InsertControl then sets FParent and the device scale, and only
// after that is the parent's font copied, if ParentFont is set.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw EComponentError("A control cannot be its own parent");
    if (FParent) FParent->RemoveControl(this);
    if (parent) {
        parent->InsertControl(this);
        if (FParentFont) ParentFontChanged();
    }
}

// Example: at (10,10) 100x50, SetBounds(20,10,200,50) with OnCanResize setting ok to false keeps
// the width at 100 but still moves to left 20 and calls BoundsChanged, though not Resize; a size
// the handler changes through its references is used as it is.
void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!(FComponentState.Contains(csLoading))) FConstraints.Apply(width, height);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    if ((width != FWidth || height != FHeight) && !CanResize(width, height)) {
        width = FWidth;
        height = FHeight;
    }
    const bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    BoundsChanged();
    if (resized) Resize();
}

// The result starts true; the handler may change width and height through the references, and it
// vetoes by setting ok to false.
bool TControl::CanResize(int& width, int& height) {
    bool ok = true;
    if (OnCanResize) OnCanResize(this, width, height, ok);
    return ok;
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::SetVisible(bool v) { FVisible = v; }

// Setting true copies the parent's font at once; setting false keeps whatever font the control has
// now.
void TControl::SetParentFont(bool v) {
    FParentFont = v;
    if (v && FParent) ParentFontChanged();
}

// While FFontFromParent is set, FontChanged leaves FParentFont alone, so copying the parent's font
// does not count as the control's own font.
void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    FFontFromParent = true;
    FFont.Assign(FParent->Font());
    FFontFromParent = false;
    FParentFont = true;
}

void TControl::FontChanged() {
    // A font set on the control itself is its own from now on.
    if (!FFontFromParent) FParentFont = false;
    Invalidate();
}

// NaN and infinities give 1; any other value is clamped, so 10 becomes 8 and 0.1 becomes 0.25,
// which keeps later divisions by the scale away from zero.
void TControl::SetDeviceScale(double scale) {
    FDeviceScale = std::isfinite(scale) ? std::clamp(scale, 0.25, 8.0) : 1.0;
    Invalidate();
}

// Example: going from scale 1.5 to 2, a child at left 10 and width 20 maps left to
// round(10/1.5)=7, then 14; its right edge 30 maps to 20, then 40; its width becomes 26.
void TWinControl::SetDeviceScale(double scale) {
    const double was = DeviceScale();
    TControl::SetDeviceScale(scale);
    const double now = DeviceScale();
    // A child keeps its logical place: each of its edges, taken back to logical pixels at the
    // old scale (whole ones, as it was laid out), goes to the new scale, so that neighbours
    // stay neighbours.
    auto at = [&](long long device) {
        // Edges are summed in long long and the result is clamped to the int range, so a large
        // control cannot overflow.
        return int(std::clamp(std::round(std::round(double(device) / was) * now), double(INT_MIN), double(INT_MAX)));
    };
    // Every child gets the new scale, recursively for windowed children; its bounds move only when
    // the scale really changed, and they pass through constraints and CanResize like any other
    // SetBounds.
    for (TControl* c : FControls) {
        c->SetDeviceScale(now);
        if (now == was) continue;
        const int left = at(c->Left()), top = at(c->Top());
        auto extent = [](long long from, long long to) { return int(std::clamp(to - from, 0LL, (long long)INT_MAX)); };
        c->SetBounds(left, top, extent(left, at((long long)c->Left() + c->Width())),
                     extent(top, at((long long)c->Top() + c->Height())));
    }
}

// The canvas takes the new scale first, so the invalidation and the child moves made by the base
// call already draw at the new scale.
void TCustomControl::SetDeviceScale(double scale) {
    FSurface.Canvas().SetDeviceScale(scale);
    TWinControl::SetDeviceScale(scale);
}

void TControl::SetColor(TColor v) {
    FColor = v;
    Invalidate();
}

// The old menu stops notifying this control before the pointer is switched to the new one.
void TControl::SetPopupMenu(TComponent* v) {
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = v;
    if (v) v->FreeNotification(this);
}

// A menu being removed clears the pointer, so FPopupMenu never outlives the menu it names.
void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

// The message is handled at once; Result starts at 0 and stays 0 for a message no handler sets.
std::intptr_t TControl::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

// Only mouse and enter/leave messages are handled here; TWinControl::WndProc adds keys, focus and
// paint ahead of this.
void TControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_MOUSEMOVE: WMMouseMove(m); break;
        case WM_LBUTTONDOWN: WMButtonDown(m, mbLeft); break;
        case WM_RBUTTONDOWN: WMButtonDown(m, mbRight); break;
        case WM_MBUTTONDOWN: WMButtonDown(m, mbMiddle); break;
        case WM_LBUTTONUP: WMButtonUp(m, mbLeft); break;
        case WM_RBUTTONUP: WMButtonUp(m, mbRight); break;
        case WM_MBUTTONUP: WMButtonUp(m, mbMiddle); break;
        case WM_LBUTTONDBLCLK: WMButtonDblClk(m, mbLeft); break;
        case WM_RBUTTONDBLCLK: WMButtonDblClk(m, mbRight); break;
        case WM_MBUTTONDBLCLK: WMButtonDblClk(m, mbMiddle); break;
        case WM_MOUSEWHEEL: WMMouseWheel(m); break;
        case CM_MOUSEENTER: CMMouseEnter(m); break;
        case CM_MOUSELEAVE: CMMouseLeave(m); break;
        default: break;
    }
}

void TControl::WMMouseMove(TMessage& m) { MouseMove(KeysToShiftState(unsigned(m.WParam)), MessageX(m), MessageY(m)); }

// Only a left press arms FClicked, which WMButtonUp checks before raising Click.
void TControl::WMButtonDown(TMessage& m, TMouseButton button) {
    if (button == mbLeft) FClicked = true;
    MouseDown(button, KeysToShiftState(unsigned(m.WParam)), MessageX(m), MessageY(m));
}

// A release outside the client rectangle disarms FClicked without a click; Click is raised before
// MouseUp.
void TControl::WMButtonUp(TMessage& m, TMouseButton button) {
    // A click is a left press and release over the control.
    if (button == mbLeft && FClicked) {
        FClicked = false;
        if (ClientRect().Contains(MessageX(m), MessageY(m))) Click();
    }
    MouseUp(button, KeysToShiftState(unsigned(m.WParam)), MessageX(m), MessageY(m));
}

// DblClick comes before a MouseDown flagged ssDouble; FClicked is not armed, so the release that
// follows raises no Click.
void TControl::WMButtonDblClk(TMessage& m, TMouseButton button) {
    if (button == mbLeft) DblClick();
    MouseDown(button, KeysToShiftState(unsigned(m.WParam)).Include(ssDouble), MessageX(m), MessageY(m));
}

// Only the low 16 bits of WParam carry the key flags; a handled wheel sets Result to 1 for the
// caller of Perform.
void TControl::WMMouseWheel(TMessage& m) {
    if (DoMouseWheel(KeysToShiftState(unsigned(m.WParam) & 0xFFFF), WheelDelta(m), {MessageX(m), MessageY(m)}))
        m.Result = 1;
}

// These do nothing here; they are hooks for overrides.
void TControl::CMMouseEnter(TMessage&) {}
void TControl::CMMouseLeave(TMessage&) {}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// OnMouseWheel goes first; only if it leaves handled false does the sign of the delta pick Down or
// Up, and a delta of 0 raises neither.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint pos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, pos, handled);
    if (!handled) {
        if (wheelDelta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, shift, pos, handled);
        else if (wheelDelta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, shift, pos, handled);
    }
    return handled;
}

// ---- TWinControl ----

PLOTVANE_DEFINE_CLASS(TWinControl, TControl)

void TWinControl::RegisterPublished(TClassBuilder<TWinControl>& b) {
    // -1 matches FTabOrder's initial value.
    b.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1);
    b.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
    b.Event("OnEnter", &TWinControl::OnEnter);
    b.Event("OnExit", &TWinControl::OnExit);
    b.Event("OnKeyDown", &TWinControl::OnKeyDown);
    b.Event("OnKeyPress", &TWinControl::OnKeyPress);
    b.Event("OnKeyUp", &TWinControl::OnKeyUp);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

namespace {
// A function-local static: one focused control for the whole program, shared by every TWinControl.
TWinControl*& FocusedControl() {
    static TWinControl* focused = nullptr;
    return focused;
}
}  // namespace

// Focus is cleared first so the pointer never names a destroyed control. Each SetParent(nullptr)
// takes the last child out of FControls, which ends the loop, and destroys that child's handle
// before this one's.
TWinControl::~TWinControl() {
    if (FocusedControl() == this) FocusedControl() = nullptr;
    // Children leave before the window goes; they are destroyed by their owner.
    while (!FControls.empty()) FControls.back()->SetParent(nullptr);
    FHandle.reset();
}

// Children keep insertion order, and a new child takes its parent's device scale.
void TWinControl::InsertControl(TControl* c) {
    FControls.push_back(c);
    c->FParent = this;
    // A child shows on its parent's screen.
    if (c->DeviceScale() != DeviceScale()) c->SetDeviceScale(DeviceScale());
}

// The erase drops every copy of the pointer, and a windowed child loses its handle, and those of
// its children, when it is detached.
void TWinControl::RemoveControl(TControl* c) {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), c), FControls.end());
    c->FParent = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
}

// The parent's window comes first. The parent's HandleNeeded also creates its children's windows,
// this one included, which is why FHandle is checked again before CreateWnd.
void TWinControl::HandleNeeded() {
    if (FHandle) return;
    if (FParent && !FParent->HandleAllocated()) {
        FParent->HandleNeeded();
        if (FHandle) return;  // the parent made ours with its own
    }
    CreateWnd();
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
}

// Children's windows go before this control's own.
void TWinControl::DestroyHandle() {
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    FHandle.reset();
}

// The window hears of the change only after the fields hold the new bounds.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    if (FHandle) FHandle->BoundsChanged();
}

// An unchanged value returns early, so the window is told only of real changes.
void TWinControl::SetVisible(bool v) {
    if (v == Visible()) return;
    TControl::SetVisible(v);
    if (FHandle) FHandle->VisibleChanged();
}

// Any invisible or disabled control on the way up the parent chain blocks focus.
bool TWinControl::CanFocus() const {
    for (const TWinControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const { return FocusedControl() == this; }

// The focus pointer moves before the messages are sent, so Focused() is already false for the old
// control in OnExit and true for this one in OnEnter; the old control's kill comes before this
// one's set.
void TWinControl::SetFocus() {
    TWinControl*& focused = FocusedControl();
    if (focused == this || !CanFocus()) return;
    TWinControl* old = focused;
    focused = this;
    if (old) old->Perform(WM_KILLFOCUS, 0, 0);
    Perform(WM_SETFOCUS, 0, 0);
    if (FHandle) FHandle->SetFocus();
}

// A press focuses before the mouse handling runs, so OnEnter comes before OnMouseDown; of the
// double-clicks, only the left one is listed here.
void TWinControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE: WMGetDlgCode(m); break;
        case WM_KEYDOWN: WMKeyDown(m); break;
        case WM_KEYUP: WMKeyUp(m); break;
        case WM_CHAR: WMChar(m); break;
        case WM_SETFOCUS: WMSetFocus(m); break;
        case WM_KILLFOCUS: WMKillFocus(m); break;
        case WM_PAINT: WMPaint(m); break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A press focuses a control that takes focus.
            if (FTabStop && !Focused()) SetFocus();
            TControl::WndProc(m);
            break;
        default: TControl::WndProc(m);
    }
}

void TWinControl::WMGetDlgCode(TMessage& m) { m.Result = 0; }

// The shift state comes from LParam here, and the key is written back so a caller of WndProc with
// its own message sees a key that a handler changed or zeroed.
void TWinControl::WMKeyDown(TMessage& m) {
    int key = int(m.WParam);
    KeyDown(key, KeysToShiftState(unsigned(m.LParam)));
    m.WParam = key;
}
void TWinControl::WMKeyUp(TMessage& m) {
    int key = int(m.WParam);
    KeyUp(key, KeysToShiftState(unsigned(m.LParam)));
    m.WParam = key;
}
// Writing back through uint8_t keeps the key in 0..255: char(-23) becomes 233.
void TWinControl::WMChar(TMessage& m) {
    char key = char(m.WParam);
    KeyPress(key);
    m.WParam = std::uint8_t(key);
}
void TWinControl::WMSetFocus(TMessage&) {
    if (OnEnter) OnEnter(this);
}
void TWinControl::WMKillFocus(TMessage&) {
    if (OnExit) OnExit(this);
}
void TWinControl::WMPaint(TMessage&) {}

void TWinControl::KeyDown(int& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(int& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

// Once this control's own handling is done, each child copies the new font; ParentFontChanged
// returns at once for a child whose ParentFont is false.
void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (TControl* c : FControls) c->ParentFontChanged();
}

// ---- TCustomControl ----

PLOTVANE_DEFINE_CLASS(TCustomControl, TWinControl)

void TCustomControl::RegisterPublished(TClassBuilder<TCustomControl>&) {}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

// The handle goes while this class's surface still exists, before the base destructors run.
TCustomControl::~TCustomControl() { DestroyHandle(); }

// The surface takes the control's size before the base class makes the window.
void TCustomControl::CreateWnd() {
    FSurface.SetSize(Width(), Height());
    TWinControl::CreateWnd();
}

// Only with a window is the surface resized; without one, CreateWnd sizes it.
void TCustomControl::BoundsChanged() {
    // The picture shown keeps its place on a surface that grows or shrinks.
    SurfaceNeeded();
    if (HandleAllocated()) FSurface.SetSize(Width(), Height());
}

// The window shows the picture as it lies only if it exists, takes pictures, and the picture is
// non-empty and the surface's size. Otherwise any pending picture is dropped, so it is not copied
// later over this draw.
void TCustomControl::ShowPicture(const TBitmap& picture) {
    TWindowHandle* w = WindowHandle();
    if (w && w->TakesPicture() && picture.Width() == FSurface.Width() && picture.Height() == FSurface.Height() &&
        !picture.Empty()) {
        FShownFrom = &picture;
        return;
    }
    FShownFrom = nullptr;
    FSurface.Canvas().Draw(0, 0, picture);
}

void TCustomControl::TakeShownPicture() const {
    // std::exchange clears the pending pointer before the copy, so each pending picture is taken
    // at most once.
    const TBitmap& from = *std::exchange(FShownFrom, nullptr);
    // A picture that changed its size since is no longer the one shown: the surface keeps its own.
    if (from.Width() != FSurface.Width() || from.Height() != FSurface.Height()) return;
    // The picture's pixel data is copied in, starting at the surface's first scan line.
    std::copy(from.PixelData().begin(), from.PixelData().end(), FSurface.ScanLine(0));
}

void TCustomControl::Invalidate() {
    if (TWindowHandle* h = WindowHandle()) h->Invalidate();
}

// Paint draws onto the surface, and Present then shows it; without a window nothing is painted.
void TCustomControl::Repaint() {
    if (!HandleAllocated()) return;
    Paint();
    WindowHandle()->Present();
}

// The rectangle is clipped to the surface: (90,70,120,100) on a 100x80 surface becomes
// (90,70,100,80).
void TCustomControl::PresentRect(const TRect& r) {
    if (!HandleAllocated()) return;
    const TRect part = r.Normalized().Intersect({0, 0, FSurface.Width(), FSurface.Height()});
    if (!part.IsEmpty()) WindowHandle()->PresentRect(part);
}

// A paint message paints and presents at once, through Repaint.
void TCustomControl::WMPaint(TMessage&) { Repaint(); }

void TCustomControl::Paint() {}

}  // namespace plotvane
