#pragma once
// Controls: bounds, visibility, font and colour, mouse and key messages, windows and canvases.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/classes.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/types.h"

namespace plotvane {

class TWinControl;
class TWindowHandle;

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
PLOTVANE_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
enum TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum THelpType : std::uint8_t { htKeyword, htContext };
enum TDragKind : std::uint8_t { dkDrag, dkDock };
enum TDragMode : std::uint8_t { dmManual, dmAutomatic };
enum TDragState : std::uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

const TEnumType& AlignType();
const TEnumType& AnchorKindType();
const TEnumType& HelpTypeType();
const TEnumType& DragKindType();
const TEnumType& DragModeType();

TShiftState KeysToShiftState(unsigned keys);

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// Size limits of a control; 0 means none.
class TSizeConstraints : public TPersistent {
    PLOTVANE_CLASS(TSizeConstraints)
public:
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int v) { FMaxHeight = std::max(v, 0); Changed(); }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int v) { FMaxWidth = std::max(v, 0); Changed(); }
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int v) { FMinHeight = std::max(v, 0); Changed(); }
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int v) { FMinWidth = std::max(v, 0); Changed(); }
    void Apply(int& width, int& height) const;
    TNotifyEvent OnChange;

private:
    void Changed() { if (OnChange) OnChange(this); }
    int FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

class TControl : public TComponent {
    PLOTVANE_CLASS(TControl)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    // Every change of position or size comes through here.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    int ClientWidth() const { return FWidth; }
    int ClientHeight() const { return FHeight; }

    // Device pixels per logical pixel of the screen the control shows on (2 on a doubled screen),
    // set by the host that shows it, for its children too. Its bounds stay device pixels; what it
    // draws keeps its logical sizes (TCanvas::SetDeviceScale), so that the layout stays the same.
    double DeviceScale() const { return FDeviceScale; }
    virtual void SetDeviceScale(double scale);
    // A size of `logical` pixels in device pixels: `logical` itself at scale 1.
    int Px(int logical) const { return FDeviceScale == 1 ? logical : TCanvas::ScaledPx(logical, FDeviceScale); }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }

    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v) { FCursor = v; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v) { FHint = v; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v) { FShowHint = v; }
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool v) { FParentShowHint = v; }
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType v) { FHelpType = v; }
    const std::string& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const std::string& v) { FHelpKeyword = v; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int v) { FHelpContext = v; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v) { FAlign = v; }
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors v) { FAnchors = v; }
    TSizeConstraints& Constraints() { return FConstraints; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind v) { FDragKind = v; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor v) { FDragCursor = v; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode v) { FDragMode = v; }
    TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* v);

    // Sends a message through the control's dispatch and returns its result.
    std::intptr_t Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);
    virtual void WndProc(TMessage& message);
    virtual void Invalidate() {}

    TNotifyEvent OnClick, OnDblClick, OnResize;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelUp, OnMouseWheelDown;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;
    TCanResizeEvent OnCanResize;
    TContextPopupEvent OnContextPopup;

protected:
    // The mouse hooks; their default handling raises the events.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);

    // Message handlers; an override may call the inherited one first.
    virtual void WMMouseMove(TMessage& message);
    virtual void WMButtonDown(TMessage& message, TMouseButton button);
    virtual void WMButtonUp(TMessage& message, TMouseButton button);
    virtual void WMButtonDblClk(TMessage& message, TMouseButton button);
    virtual void WMMouseWheel(TMessage& message);
    virtual void CMMouseEnter(TMessage& message);
    virtual void CMMouseLeave(TMessage& message);

    virtual bool CanResize(int& width, int& height);
    virtual void Resize();
    virtual void BoundsChanged() {}
    virtual void FontChanged();
    void ParentFontChanged();
    void Notification(TComponent* component, TOperation operation) override;

    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;

private:
    friend class TWinControl;
    TWinControl* FParent = nullptr;
    double FDeviceScale = 1;
    bool FVisible = true, FEnabled = true;
    TFont FFont;
    bool FParentFont = true;
    bool FFontFromParent = false;
    TColor FColor = clWindow;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    THelpType FHelpType = htContext;
    std::string FHelpKeyword;
    int FHelpContext = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TSizeConstraints FConstraints;
    TDragKind FDragKind = dkDrag;
    TCursor FDragCursor = crDrag;
    TDragMode FDragMode = dmManual;
    TComponent* FPopupMenu = nullptr;
    bool FClicked = false;
};

// A control with a window of its own: children, focus, keys.
class TWinControl : public TControl {
    PLOTVANE_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls[std::size_t(index)]; }

    bool HandleAllocated() const { return FHandle != nullptr; }
    // Creates the window (and those of the children) when it does not exist yet.
    void HandleNeeded();
    void DestroyHandle();
    TWindowHandle* WindowHandle() const { return FHandle.get(); }

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v) { FTabStop = v; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int v) { FTabOrder = v; }
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetDeviceScale(double scale) override;
    void WndProc(TMessage& message) override;

    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter, OnExit;

protected:
    // Makes the window; overrides call the inherited one first, then act on the new window.
    virtual void CreateWnd();
    virtual void KeyDown(int& key, TShiftState shift);
    virtual void KeyUp(int& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void WMGetDlgCode(TMessage& message);
    virtual void WMKeyDown(TMessage& message);
    virtual void WMKeyUp(TMessage& message);
    virtual void WMChar(TMessage& message);
    virtual void WMSetFocus(TMessage& message);
    virtual void WMKillFocus(TMessage& message);
    virtual void WMPaint(TMessage& message);
    void FontChanged() override;

private:
    friend class TControl;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    std::vector<TControl*> FControls;
    std::unique_ptr<TWindowHandle> FHandle;
    bool FTabStop = false;
    int FTabOrder = -1;
};

// A windowed control that paints itself onto its own canvas.
class TCustomControl : public TWinControl {
    PLOTVANE_CLASS(TCustomControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;

    // Draws on the picture that stands for the window; nothing shows before the window exists.
    TCanvas& Canvas() {
        SurfaceNeeded();
        return FSurface.Canvas();
    }
    const TBitmap& Surface() const {
        SurfaceNeeded();
        return FSurface;
    }
    // What the window shows: the surface, or the picture last handed to ShowPicture while the
    // surface has taken no copy of it. For a host that shows it; it does not copy.
    const TBitmap& ShownPicture() const { return FShownFrom ? *FShownFrom : FSurface; }
    // Asks the window system for a paint later.
    void Invalidate() override;
    // Paints now and shows the result.
    void Repaint();
    // Shows a part of the canvas drawn outside a paint; nothing before the window exists.
    void PresentRect(const TRect& r);
    void SetDeviceScale(double scale) override;

protected:
    virtual void Paint();
    void CreateWnd() override;
    void WMPaint(TMessage& message) override;
    void BoundsChanged() override;
    // Puts a picture of the control's size on the surface, as Canvas().Draw(0, 0, picture) does.
    // A window that shows the picture where it lies (an embedded one, whose host uploads it)
    // gets it without that copy: the surface takes its copy only when it is next asked for
    // (Canvas, Surface), so `picture` must stay as it is until then or the next ShowPicture.
    void ShowPicture(const TBitmap& picture);

private:
    void SurfaceNeeded() const {
        if (FShownFrom) TakeShownPicture();
    }
    void TakeShownPicture() const;
    mutable TBitmap FSurface;
    mutable const TBitmap* FShownFrom = nullptr;  // the picture shown, not yet on the surface
};

}  // namespace plotvane
