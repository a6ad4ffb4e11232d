#pragma once
// A timer component that ticks on the UI thread, and the timer queue the message loops serve.
#include "platform/classes.h"

namespace plotvane {

// Raises OnTimer from the message loop (Application().Run(), ProcessMessages) about every
// Interval milliseconds while it is enabled and has a handler. Ticks missed while the loop was
// busy come as one. A handler may disable, change or delete its own timer or any other one.
class TTimer : public TComponent {
    PLOTVANE_CLASS(TTimer)
public:
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 24 * 60 * 60 * 1000;  // a day

    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    int Interval() const { return FInterval; }  // milliseconds, default 1000
    // Clamped to kMinInterval..kMaxInterval; a new value starts the interval afresh.
    void SetInterval(int ms);
    bool Enabled() const { return FEnabled; }
    // Enabling starts the interval afresh. Default: enabled.
    void SetEnabled(bool value);

    TNotifyEvent OnTimer;

private:
    int FInterval = 1000;
    bool FEnabled = true;
};

// For the message loops of the window systems; UI thread only.
// Raises OnTimer of each timer whose deadline has passed, once however many intervals it missed.
void FireDueTimers();
// Milliseconds until the next deadline, rounded up (0: one is due), or -1 when no timer runs.
int MsToNextTimer();

}  // namespace plotvane
