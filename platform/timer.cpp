#include "platform/timer.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace plotvane {
namespace {

using TClock = std::chrono::steady_clock;

TClock::duration IntervalOf(const TTimer& t) { return std::chrono::milliseconds(t.Interval()); }

// The enabled timers and their deadlines, one list for every window system. A timer stopped
// while handlers run only has its entry cleared, so that the walk over the list stays valid;
// the outermost walk erases cleared entries when it ends.
class TTimerQueue {
public:
    void Start(TTimer* timer) {
        const TClock::time_point deadline = TClock::now() + IntervalOf(*timer);
        for (Entry& e : FEntries)
            if (e.Timer == timer) {
                e.Deadline = deadline;
                e.Armed = true;
                return;
            }
        FEntries.push_back({timer, deadline, true});
    }

    void Stop(TTimer* timer) {
        for (Entry& e : FEntries)
            if (e.Timer == timer) e.Timer = nullptr;
        Sweep();
    }

    void FireDue() {
        // One instant for the whole walk: a deadline that passes while handlers run waits for the
        // next walk, so slow handlers cannot keep this one going.
        const TClock::time_point now = TClock::now();
        ++FFiring;
        struct TEndWalk {
            TTimerQueue& Queue;
            ~TEndWalk() {
                --Queue.FFiring;
                Queue.Sweep();
            }
        } endWalk{*this};
        // By index: a handler may add entries (moving the list) or clear them.
        for (std::size_t i = 0; i < FEntries.size(); ++i) {
            Entry& e = FEntries[i];
            TTimer* timer = e.Timer;
            if (!timer) continue;
            if (!timer->OnTimer) {
                e.Armed = false;
                continue;
            }
            if (!e.Armed) {
                e.Armed = true;
                e.Deadline = now + IntervalOf(*timer);
                continue;
            }
            if (e.Deadline > now) continue;
            // Keep the rhythm; a loop that fell behind gets one tick and the next a whole interval on.
            e.Deadline += IntervalOf(*timer);
            if (e.Deadline <= now) e.Deadline = now + IntervalOf(*timer);
            // A copy: the handler may delete the timer, and its OnTimer with it.
            const TNotifyEvent handler = timer->OnTimer;
            handler(timer);
        }
    }

    int MsToNext() const {
        const TClock::time_point now = TClock::now();
        std::optional<TClock::duration> soonest;
        for (const Entry& e : FEntries) {
            if (!e.Timer || !e.Timer->OnTimer) continue;
            const TClock::duration left = e.Armed ? e.Deadline - now : IntervalOf(*e.Timer);
            if (!soonest || left < *soonest) soonest = left;
        }
        if (!soonest) return -1;
        if (*soonest <= TClock::duration::zero()) return 0;
        // Rounded up: a wait that ends just before the deadline would only have to wait again.
        return int(std::chrono::ceil<std::chrono::milliseconds>(*soonest).count());
    }

private:
    struct Entry {
        TTimer* Timer;  // null: stopped while handlers ran
        TClock::time_point Deadline;
        bool Armed;  // false while the timer has no handler: its interval starts when it gets one
    };
    void Sweep() {
        if (FFiring == 0) std::erase_if(FEntries, [](const Entry& e) { return !e.Timer; });
    }
    std::vector<Entry> FEntries;
    int FFiring = 0;
};

TTimerQueue& Queue() {
    static TTimerQueue* queue = new TTimerQueue;  // outlives timers destroyed at exit
    return *queue;
}

}  // namespace

PLOTVANE_DEFINE_CLASS(TTimer, TComponent)

void TTimer::RegisterPublished(TClassBuilder<TTimer>& b) {
    b.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
    b.Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000);
    b.Event("OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Queue().Start(this); }

TTimer::~TTimer() { Queue().Stop(this); }

void TTimer::SetInterval(int ms) {
    ms = std::clamp(ms, kMinInterval, kMaxInterval);
    if (ms == FInterval) return;
    FInterval = ms;
    if (FEnabled) Queue().Start(this);
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    if (value) Queue().Start(this);
    else Queue().Stop(this);
}

void FireDueTimers() { Queue().FireDue(); }

int MsToNextTimer() { return Queue().MsToNext(); }

}  // namespace plotvane
