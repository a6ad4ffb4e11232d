/*
 * Provides the headless window system that is installed by default. Its windows do nothing except
 * turn Invalidate into paint requests on the message loop, and posted messages wait in a queue
 * until ProcessMessages delivers them. It also keeps the replaceable installed system and an
 * optional embedded-window factory that CreateWnd tries first. Beyond that, it composes a control
 * tree's picture from its custom controls' surfaces and detects double clicks.
 */
#include "platform/window_system.h"

#include <algorithm>

#include "platform/message_loop.h"

namespace plotvane {

class THeadlessWindow : public TWindowHandle {
public:
    THeadlessWindow(THeadlessWindowSystem& system, TWinControl& control) : FSystem(system), FControl(control) {}
    // Drops the control's pending paint and queued messages, so none of them reaches a destroyed
    // control.
    ~THeadlessWindow() override { FSystem.Forget(&FControl); }
    void BoundsChanged() override {}
    void VisibleChanged() override {}
    // The paint happens later, in the PaintPending step of ProcessMessages.
    void Invalidate() override { MessageLoop().RequestPaint(FControl); }
    void Present() override {}

private:
    THeadlessWindowSystem& FSystem;
    TWinControl& FControl;
};

std::unique_ptr<TWindowHandle> THeadlessWindowSystem::CreateWindowFor(TWinControl& control) {
    return std::make_unique<THeadlessWindow>(*this, control);
}

void THeadlessWindowSystem::Forget(TWinControl* control) {
    MessageLoop().ForgetPaint(*control);
    FQueue.erase(std::remove_if(FQueue.begin(), FQueue.end(), [&](const Pending& p) { return p.Target == control; }),
                 FQueue.end());
}

// Only the pointer is kept; Forget is what removes it when the target's window goes.
void THeadlessWindowSystem::Post(TWinControl& target, TMessage message) { FQueue.push_back({&target, message}); }

void THeadlessWindowSystem::ProcessMessages() {
    // Timers and input first, then the paints they asked for, as a real loop would.
    TMessageLoop& loop = MessageLoop();
    loop.FireDueTimers();
    // Only collects what is ready now, between the timers and the queued messages.
    loop.WaitForInput(-1, 0);  // the watched descriptors that are ready
    while (!FQueue.empty()) {
        // The message is copied and popped before delivery. Messages that WndProc posts are then
        // delivered in this same pass, and a Forget from inside WndProc cannot erase the message
        // being handled.
        Pending p = FQueue.front();
        FQueue.pop_front();
        p.Target->WndProc(p.Message);
    }
    // Paints come last, so they include everything the timers, input and messages changed.
    loop.PaintPending();
}

// The caption is ignored; the texts are kept in order, to be inspected.
void THeadlessWindowSystem::ShowMessageBox(const std::string&, const std::string& text) { MessageBoxes.push_back(text); }

namespace {
std::unique_ptr<TWindowSystem>& Installed() {
    // The headless default exists from first use, so WindowSystem() always has a system to return.
    static std::unique_ptr<TWindowSystem> system = std::make_unique<THeadlessWindowSystem>();
    return system;
}
}  // namespace

TWindowSystem& WindowSystem() { return *Installed(); }

namespace {
TEmbeddedWindowFactory& EmbeddedFactory() {
    // Null means no host makes embedded windows.
    static TEmbeddedWindowFactory factory = nullptr;
    return factory;
}
}  // namespace

void SetEmbeddedWindowFactory(TEmbeddedWindowFactory factory) { EmbeddedFactory() = factory; }

// Defined here, beside the window systems, so that controls need not know them.
// A control embedded in another toolkit's window gets its window from its host.
void TWinControl::CreateWnd() {
    if (TEmbeddedWindowFactory embedded = EmbeddedFactory()) FHandle = embedded(*this);
    // The window system also serves an embedded control whose factory returned no window.
    if (!FHandle) FHandle = WindowSystem().CreateWindowFor(*this);
}

std::unique_ptr<TWindowSystem> SetWindowSystem(std::unique_ptr<TWindowSystem> system) {
    std::unique_ptr<TWindowSystem> old = std::move(Installed());
    // A null argument brings back a fresh headless system. The previous system goes to the caller,
    // which can install it again.
    Installed() = system ? std::move(system) : std::make_unique<THeadlessWindowSystem>();
    return old;
}

namespace {
void ComposeInto(TWinControl& control, TCanvas& out, int x, int y) {
    // A parent's surface is drawn before its children, and children in index order, so later ones
    // cover earlier ones. Hidden or non-windowed children, together with everything under them,
    // are skipped.
    if (auto* cc = dynamic_cast<TCustomControl*>(&control)) out.Draw(x, y, cc->Surface());
    for (int i = 0; i < control.ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(control.Controls(i)); child && child->Visible())
            ComposeInto(*child, out, x + child->Left(), y + child->Top());
}
}  // namespace

void ComposeWindowPicture(TWinControl& root, TBitmap& out) {
    // The picture covers only the root's own bounds, and children that reach outside them are cut
    // off.
    out.SetSize(root.Width(), root.Height());
    ComposeInto(root, out.Canvas(), 0, 0);
}

bool TClickTracker::IsDoubleClick(TMouseButton button, std::uint64_t timeMs, int x, int y) {
    // The subtraction is unsigned, so a time earlier than the first press wraps to a huge value
    // and does not count. The distance is checked per axis against half the box.
    const bool dbl = FHavePress && button == FButton && timeMs - FTime <= kDoubleClickMs &&
                     std::abs(x - FX) <= kDoubleClickBox / 2 && std::abs(y - FY) <= kDoubleClickBox / 2;
    // A double click consumes its first press, so a third quick press starts a new pair instead of
    // making a second double click.
    FHavePress = !dbl;
    FButton = button;
    FTime = timeMs;
    FX = x;
    FY = y;
    return dbl;
}

}  // namespace plotvane
