#pragma once
// A timer component that ticks on the UI thread, raised by the message loop it belongs to.
#include "platform/classes.h"
#include "platform/message_loop.h"

namespace plotvane {

// Raises OnTimer from its message loop (MessageLoop(), which Application().Run() and
// ProcessMessages run, unless SetMessageLoop names another) about every Interval milliseconds
// while it is enabled and has a handler. Ticks missed while the loop was busy come as one. A
// handler may disable, change or delete its own timer or any other one.
class TTimer : public TComponent {
    PLOTVANE_CLASS(TTimer)
public:
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 24 * 60 * 60 * 1000;  // a day

    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    int Interval() const { return FLink.IntervalMs; }  // milliseconds, default 1000
    // Clamped to kMinInterval..kMaxInterval; a new value starts the interval afresh.
    void SetInterval(int ms);
    bool Enabled() const { return FEnabled; }
    // Enabling starts the interval afresh. Default: enabled.
    void SetEnabled(bool value);

    // Moves the timer to another loop; an enabled one starts its interval afresh there.
    void SetMessageLoop(TMessageLoop& loop);
    TMessageLoop* MessageLoop() const { return FLink.Loop; }  // null once its loop is gone

    TNotifyEvent OnTimer;

private:
    bool FEnabled = true;
    TLoopTimer FLink{this, &OnTimer};
};

// MessageLoop().FireDueTimers() and MessageLoop().MsToNextDeadline(), for the hosts of the
// application's loop; UI thread only.
void FireDueTimers();
int MsToNextTimer();

}  // namespace plotvane
