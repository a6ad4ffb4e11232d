#include "platform/timer.h"

#include <algorithm>

#include "platform/message_loop.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TTimer, TComponent)

void TTimer::RegisterPublished(TClassBuilder<TTimer>& b) {
    b.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
    b.Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000);
    b.Event("OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), FLoop(&plotvane::MessageLoop()) { FLoop->StartTimer(this); }

TTimer::~TTimer() {
    if (FLoop) FLoop->StopTimer(this);
}

void TTimer::SetInterval(int ms) {
    ms = std::clamp(ms, kMinInterval, kMaxInterval);
    if (ms == FInterval) return;
    FInterval = ms;
    if (FEnabled && FLoop) FLoop->StartTimer(this);
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    if (!FLoop) return;
    if (value) FLoop->StartTimer(this);
    else FLoop->StopTimer(this);
}

void TTimer::SetMessageLoop(TMessageLoop& loop) {
    if (FLoop == &loop) return;
    if (FLoop) FLoop->StopTimer(this);
    FLoop = &loop;
    if (FEnabled) FLoop->StartTimer(this);
}

void FireDueTimers() { MessageLoop().FireDueTimers(); }

int MsToNextTimer() { return MessageLoop().MsToNextDeadline(); }

}  // namespace plotvane
