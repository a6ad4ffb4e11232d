/*
 * Connects each TTimer to a message loop through its TLoopTimer link, which holds the interval and
 * the loop, and the loop raises the ticks. The constructor binds the link to the application's
 * loop. The setters restart or stop the link there, SetMessageLoop moves it, and the destructor
 * detaches it.
 */
#include "platform/timer.h"

#include <algorithm>

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TTimer, TComponent)

void TTimer::RegisterPublished(TClassBuilder<TTimer>& b) {
    b.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
    b.Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000);
    b.Event("OnTimer", &TTimer::OnTimer);
}

// FEnabled starts true, so starting at once is right. StartTimer both binds the link to the loop
// and starts its interval, which SetMessageLoop relies on too.
TTimer::TTimer(TComponent* owner) : TComponent(owner) { plotvane::MessageLoop().StartTimer(FLink); }

TTimer::~TTimer() {
    // Loop is null once its loop is gone, and then there is nothing to detach.
    if (FLink.Loop) FLink.Loop->DetachTimer(FLink);
}

void TTimer::SetInterval(int ms) {
    ms = std::clamp(ms, kMinInterval, kMaxInterval);
    // The comparison is made after clamping, so SetInterval(0) on a timer already at 1 does not
    // restart its interval.
    if (ms == FLink.IntervalMs) return;
    FLink.IntervalMs = ms;
    // A disabled timer only keeps the value, and uses it once it is enabled.
    if (FEnabled && FLink.Loop) FLink.Loop->StartTimer(FLink);
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    // With no loop only the flag changes; SetMessageLoop applies it later.
    if (!FLink.Loop) return;
    if (value) FLink.Loop->StartTimer(FLink);
    else FLink.Loop->StopTimer(FLink);
}

void TTimer::SetMessageLoop(TMessageLoop& loop) {
    if (FLink.Loop == &loop) return;
    if (FLink.Loop) FLink.Loop->DetachTimer(FLink);
    loop.StartTimer(FLink);
    // StartTimer is the call that attaches the link. A disabled timer is therefore stopped right
    // after it is attached, so it stays registered without running.
    if (!FEnabled) loop.StopTimer(FLink);
}

void FireDueTimers() { MessageLoop().FireDueTimers(); }

int MsToNextTimer() { return MessageLoop().MsToNextDeadline(); }

}  // namespace plotvane
