/*
 * Top-level forms and the application object. A TForm fills itself with its colour and reads its
 * designed layout from a text resource registered under its class name. After streaming it
 * rescales that layout to the screen's text size, and it routes keys to its active control, with
 * Tab and arrow navigation in tab order. TApplication tracks the main form; Run shows that form
 * and hands control to the window system until Terminate, which the main form's Close calls. The
 * headless window system's run loop lives here because it waits on the application's Terminated
 * flag.
 */
#include "platform/forms.h"

#include <algorithm>
#include <map>

#include "platform/message_loop.h"
#include "platform/streams.h"
#include "platform/sysutils.h"
#include "platform/window_system.h"

namespace plotvane {

const TEnumType& FormBorderStyleType() {
    static const TEnumType t{"TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
    return t;
}
const TEnumType& PositionType() {
    static const TEnumType t{"TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                           "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
    return t;
}

PLOTVANE_DEFINE_CLASS(TForm, TCustomControl)

void TForm::RegisterPublished(TClassBuilder<TForm>& b) {
    // The size of a form is its client size; the stream says so once.
    b.Int("Width", &TForm::Width, &TForm::SetWidth).NotStored();
    b.Int("Height", &TForm::Height, &TForm::SetHeight).NotStored();
    b.Enum("BorderStyle", FormBorderStyleType(), &TForm::BorderStyle, &TForm::SetBorderStyle, bsSizeable);
    b.String("Caption", &TForm::Caption, &TForm::SetCaption);
    b.Int("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
    b.Int("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
    b.Color("Color", &TForm::Color, &TForm::SetColor, clBtnFace);
    b.Bool("ParentFont", &TForm::ParentFont, &TForm::SetParentFont, false);
    b.Bool("OldCreateOrder", &TForm::OldCreateOrder, &TForm::SetOldCreateOrder);
    b.Enum("Position", PositionType(), &TForm::Position, &TForm::SetPosition, poDesigned);
    b.Component<TWinControl>("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl);
    b.Event("OnClose", &TForm::OnClose);
    b.Event("OnCreate", &TForm::OnCreate);
    b.Event("OnDestroy", &TForm::OnDestroy);
    b.Event("OnHide", &TForm::OnHide);
    b.Event("OnPaint", &TForm::OnPaint);
    b.Event("OnShow", &TForm::OnShow);
    // These two are the design-time values AfterStreamRead scales from.
    b.Int("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch);
    b.Int("TextHeight", &TForm::TextHeight, &TForm::SetTextHeight);
}

TForm::TForm(TComponent* owner) : TCustomControl(owner) {
    SetParentFont(false);  // a window has no parent to take a font from
    SetColor(clBtnFace);
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    // A form built in code counts as designed for this screen.
    FPixelsPerInch = Screen().PixelsPerInch();
}

TForm::~TForm() {
    // Runs while the form's controls and window still exist.
    if (OnDestroy) OnDestroy(this);
    // Controls on the form go before the form's own window.
    DestroyHandle();
}

void TForm::SetCaption(const std::string& v) {
    FCaption = v;
    if (TWindowHandle* h = WindowHandle()) h->CaptionChanged();
}

void TForm::SetActiveControl(TWinControl* v) {
    FActiveControl = v;
    // Without a window, Show gives the focus later.
    if (v && HandleAllocated()) v->SetFocus();
}

void TForm::InitForm() {
    // The stream is read first, so OnCreate sees the streamed children and properties.
    if (const std::string* text = FindFormResource(ClassName())) ReadComponentRes(*text, *this);
    if (OnCreate) OnCreate(this);
}

void TForm::AfterStreamRead() {
    // Designed for TextHeight at PixelsPerInch: on this screen text is that many times taller.
    if (FTextHeight <= 0 || FPixelsPerInch <= 0) return;
    // TextHeight 13 designed at 96 on a 192 screen gives 26, and ScaleBy(26, 13) doubles sizes and
    // font heights. The fields are then set to the screen values, so a second call scales nothing.
    const int screenText = MulDiv(FTextHeight, Screen().PixelsPerInch(), FPixelsPerInch);
    if (screenText > 0 && screenText != FTextHeight) ScaleBy(screenText, FTextHeight);
    FTextHeight = screenText;
    FPixelsPerInch = Screen().PixelsPerInch();
}

void TForm::ScaleBy(int m, int d) {
    // A zero or negative factor would collapse or flip the layout, so it is ignored.
    if (m <= 0 || d <= 0) return;
    // A lambda cannot name itself, so it takes itself as a parameter to recurse into windowed
    // children.
    auto scaleChildren = [&](auto& self, TWinControl& parent) -> void {
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl* c = parent.Controls(i);
            c->SetBounds(MulDiv(c->Left(), m, d), MulDiv(c->Top(), m, d), MulDiv(c->Width(), m, d),
                         MulDiv(c->Height(), m, d));
            // A control with ParentFont takes the parent's font, which has already been scaled.
            if (!c->ParentFont()) c->Font().SetHeight(MulDiv(c->Font().Height(), m, d));
            if (auto* w = dynamic_cast<TWinControl*>(c)) self(self, *w);
        }
    };
    // The form keeps its position; only its size and its children's bounds scale.
    SetBounds(Left(), Top(), MulDiv(Width(), m, d), MulDiv(Height(), m, d));
    Font().SetHeight(MulDiv(Font().Height(), m, d));
    scaleChildren(scaleChildren, *this);
}

void TForm::Show() {
    // The window exists before OnShow and the focus change; each direct child is invalidated so it
    // paints on first show.
    HandleNeeded();
    if (OnShow) OnShow(this);
    SetVisible(true);
    Invalidate();
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
    if (FActiveControl) FActiveControl->SetFocus();
}

void TForm::Hide() {
    // OnHide fires only for a visible form, once per showing.
    if (!Visible()) return;
    if (OnHide) OnHide(this);
    SetVisible(false);
}

void TForm::Close() {
    // OnClose may set the action to 0 to refuse; any other value hides the form and, for the main
    // form, ends the application.
    TCloseAction action = 1;  // caHide
    if (OnClose) OnClose(this, action);
    if (action == 0) return;
    Hide();
    if (Application().MainForm() == this) Application().Terminate();
}

void TForm::BoundsChanged() {
    const bool resized = Width() != Surface().Width() || Height() != Surface().Height();
    TCustomControl::BoundsChanged();
    // A larger window shows the new part of its picture: blank until the form paints it.
    if (resized) Invalidate();
}

void TForm::Paint() {
    // The background goes first, so OnPaint draws over it.
    Canvas().Brush().SetColor(Color());
    Canvas().FillRect(ClientRect());
    if (OnPaint) OnPaint(this);
}

namespace {
// Depth first: a parent comes before its children, and siblings are ordered by TabOrder, with ties
// keeping child order. A container that cannot take focus still contributes its children.
void CollectFocusable(TWinControl& parent, std::vector<TWinControl*>& out) {
    std::vector<TWinControl*> kids;
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i))) kids.push_back(w);
    std::stable_sort(kids.begin(), kids.end(), [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* w : kids) {
        if (w->TabStop() && w->CanFocus()) out.push_back(w);
        CollectFocusable(*w, out);
    }
}
}  // namespace

void TForm::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> order;
    CollectFocusable(*this, order);
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), current);
    // An unknown current starts at the last entry going forward, so the step wraps to the first;
    // going backward it starts at 0, so with 3 entries it lands on index 2.
    std::size_t i = it == order.end() ? (forward ? order.size() - 1 : 0) : std::size_t(it - order.begin());
    i = forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    FActiveControl = order[i];
    order[i]->SetFocus();
}

void TForm::DispatchKey(TMessage& m) {
    // The active control gets keys only while it has focus; otherwise the form handles them.
    TWinControl* target = FActiveControl && FActiveControl->Focused() ? FActiveControl : this;
    if (target != this && (m.Msg == WM_KEYDOWN || m.Msg == WM_CHAR)) {
        const int code = int(target->Perform(WM_GETDLGCODE, 0, 0));
        const int key = int(m.WParam);
        const bool shift = (unsigned(m.LParam) & MK_SHIFT) != 0;
        // Both the key press and its WM_CHAR are swallowed, so no tab character reaches the
        // control.
        if (key == VK_TAB && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
            if (m.Msg == WM_KEYDOWN) SelectNext(target, !shift);
            return;
        }
        // VK_LEFT, VK_UP, VK_RIGHT and VK_DOWN are consecutive; right and down move forward, left
        // and up backward.
        const bool arrow = m.Msg == WM_KEYDOWN && key >= VK_LEFT && key <= VK_DOWN;
        if (arrow && !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
            SelectNext(target, key == VK_RIGHT || key == VK_DOWN);
            return;
        }
    }
    target->WndProc(m);
}

// ---- TApplication ----

PLOTVANE_DEFINE_CLASS(TApplication, TComponent)

void TApplication::RegisterPublished(TClassBuilder<TApplication>&) {}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Forgets a freed main form, so Close and Run stop referring to it.
    if (operation == opRemove && component == FMainForm) FMainForm = nullptr;
}

void TApplication::Run() {
    // Cleared so Run can start again after an earlier Terminate.
    FTerminated = false;
    // A host with timers alone (polling a source, no window) has a loop to run too.
    if (FMainForm) FMainForm->Show();
    WindowSystem().Run(*this);
}

void TApplication::ProcessMessages() { WindowSystem().ProcessMessages(); }

TApplication& Application() {
    // Never deleted, so it outlives every form at exit.
    static TApplication* app = new TApplication(nullptr);  // lives as long as the process
    return *app;
}

namespace {
std::map<std::string, std::string, std::less<>>& Resources() {
    // Built on first use, so a registration from another file's static initialiser finds it ready;
    // std::less<> lets a string_view look it up without making a string.
    static std::map<std::string, std::string, std::less<>> resources;
    return resources;
}
}  // namespace

void RegisterFormResource(const std::string& className, std::string text) { Resources()[className] = std::move(text); }

const std::string* FindFormResource(std::string_view className) {
    const auto it = Resources().find(className);
    // Map nodes are stable, so the pointer stays valid; registering the same class again changes
    // the text it points at.
    return it == Resources().end() ? nullptr : &it->second;
}

int MessageDlg(const std::string& message, TMsgDlgType, TMsgDlgButtons, int) {
    // The type, buttons and help context are ignored, and the result is always mrOk; the title is
    // the main form's caption or empty.
    WindowSystem().ShowMessageBox(Application().MainForm() ? Application().MainForm()->Caption() : std::string(), message);
    return mrOk;
}

// Defined beside the application, whose end it waits for.
void THeadlessWindowSystem::Run(TApplication& app) {
    // No window system sends anything: only timers and watched descriptors make more messages, so
    // the loop waits for them alone.
    TMessageLoop& loop = MessageLoop();
    for (;;) {
        ProcessMessages();
        // Ends when the application is terminated or when the loop has nothing left to wait for.
        if (app.Terminated() || !loop.Busy()) return;
        loop.WaitForInput(-1, loop.MsToNextDeadline());
    }
}

}  // namespace plotvane
