#pragma once
// The window system behind controls: a headless host here, a real one under the application.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/window_handle.h"

namespace plotvane {

class TApplication;

class TWindowSystem {
public:
    virtual ~TWindowSystem() = default;
    virtual std::unique_ptr<TWindowHandle> CreateWindowFor(TWinControl& control) = 0;
    // Delivers messages and timer ticks until the application is terminated or nothing is left
    // that could make one (no timer running, and on a display no window either). Between them it
    // waits without using the processor.
    virtual void Run(TApplication& app) = 0;
    // Raises the timers that are due, delivers what is pending and returns.
    virtual void ProcessMessages() = 0;
    // A modal information box with one OK button.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;
    // The application-wide cursor changed.
    virtual void CursorChanged(TCursor) {}
};

// Windows are pictures in memory: paints happen when messages are processed, message boxes
// are recorded, and tests deliver input with Post or with Perform on a control. Run returns once
// what is pending is delivered, unless a timer runs: then it waits for the ticks.
class THeadlessWindowSystem : public TWindowSystem {
public:
    std::unique_ptr<TWindowHandle> CreateWindowFor(TWinControl& control) override;
    void Run(TApplication& app) override;
    void ProcessMessages() override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;

    void Post(TWinControl& target, TMessage message);
    std::vector<std::string> MessageBoxes;  // texts shown, oldest first

private:
    friend class THeadlessWindow;
    struct Pending {
        TWinControl* Target;
        TMessage Message;
    };
    void Forget(TWinControl* control);
    std::deque<Pending> FQueue;
};

TWindowSystem& WindowSystem();
// Where a control asks first for its window: a host of controls in another toolkit's window
// answers for the controls it embeds and null for the rest. Registered by that host, so that
// the window systems need not know it.
using TEmbeddedWindowFactory = std::unique_ptr<TWindowHandle> (*)(TWinControl& control);
void SetEmbeddedWindowFactory(TEmbeddedWindowFactory factory);
// Installs another window system (the application's); returns the previous one.
std::unique_ptr<TWindowSystem> SetWindowSystem(std::unique_ptr<TWindowSystem> system);

// The picture a window tree shows: each windowed control's surface at its place in its parent.
void ComposeWindowPicture(TWinControl& root, TBitmap& out);

// Turns presses into double clicks the way the platform does: a second press of the same
// button within the double-click time and a 4 x 4 pixel box; a third press starts afresh.
class TClickTracker {
public:
    static constexpr std::uint64_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickBox = 4;
    bool IsDoubleClick(TMouseButton button, std::uint64_t timeMs, int x, int y);

private:
    bool FHavePress = false;
    TMouseButton FButton = mbLeft;
    std::uint64_t FTime = 0;
    int FX = 0, FY = 0;
};

}  // namespace plotvane
