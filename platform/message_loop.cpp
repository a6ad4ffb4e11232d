#include "platform/message_loop.h"

#include <poll.h>

#include <algorithm>
#include <atomic>

#include "platform/controls.h"

namespace plotvane {
namespace {

TMessageLoop::TClock::duration IntervalOf(const TLoopTimer& t) { return std::chrono::milliseconds(t.IntervalMs); }
bool Ticks(const TLoopTimer& t) { return t.OnTimer && *t.OnTimer; }

}  // namespace

TMessageLoop::TMessageLoop() = default;

TMessageLoop::~TMessageLoop() {
    for (TTimerEntry& e : FTimers)
        if (e.Timer) e.Timer->Loop = nullptr;
    for (TLoopWatch* w : FWatches) w->Loop = nullptr;
}

// A stopped timer keeps its entry, so that the loop can tell it when it goes. One detached while
// handlers run only has its entry cleared, so that the walk over the list stays valid; the
// outermost walk erases cleared entries when it ends.
void TMessageLoop::StartTimer(TLoopTimer& timer) {
    timer.Loop = this;
    const TClock::time_point deadline = TClock::now() + IntervalOf(timer);
    for (TTimerEntry& e : FTimers)
        if (e.Timer == &timer) {
            e.Deadline = deadline;
            e.Running = e.Armed = true;
            return;
        }
    FTimers.push_back({&timer, deadline, true, true});
}

void TMessageLoop::StopTimer(TLoopTimer& timer) {
    for (TTimerEntry& e : FTimers)
        if (e.Timer == &timer) e.Running = false;
}

void TMessageLoop::DetachTimer(TLoopTimer& timer) {
    for (TTimerEntry& e : FTimers)
        if (e.Timer == &timer) e.Timer = nullptr;
    timer.Loop = nullptr;
    SweepTimers();
}

void TMessageLoop::SweepTimers() {
    if (FFiring == 0) std::erase_if(FTimers, [](const TTimerEntry& e) { return !e.Timer; });
}

void TMessageLoop::FireDueTimers() {
    // One instant for the whole walk: a deadline that passes while handlers run waits for the
    // next walk, so slow handlers cannot keep this one going.
    const TClock::time_point now = TClock::now();
    ++FFiring;
    struct TEndWalk {
        TMessageLoop& Loop;
        ~TEndWalk() {
            --Loop.FFiring;
            Loop.SweepTimers();
        }
    } endWalk{*this};
    // By index: a handler may add entries (moving the list) or clear them.
    for (std::size_t i = 0; i < FTimers.size(); ++i) {
        TTimerEntry& e = FTimers[i];
        TLoopTimer* timer = e.Timer;
        if (!timer || !e.Running) continue;
        if (!Ticks(*timer)) {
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
        const TNotifyEvent handler = *timer->OnTimer;
        handler(timer->Sender);
    }
}

std::optional<TMessageLoop::TClock::time_point> TMessageLoop::NextDeadline() const {
    const TClock::time_point now = TClock::now();
    std::optional<TClock::time_point> soonest;
    for (const TTimerEntry& e : FTimers) {
        if (!e.Timer || !e.Running || !Ticks(*e.Timer)) continue;
        // One not armed yet is armed by the next walk, an interval on.
        const TClock::time_point due = e.Armed ? e.Deadline : now + IntervalOf(*e.Timer);
        if (!soonest || due < *soonest) soonest = due;
    }
    return soonest;
}

int TMessageLoop::MsToNextDeadline() const {
    const std::optional<TClock::time_point> next = NextDeadline();
    if (!next) return -1;
    const TClock::duration left = *next - TClock::now();
    if (left <= TClock::duration::zero()) return 0;
    // Rounded up: a wait that ends just before the deadline would only have to wait again.
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

std::vector<TLoopDescriptor> TMessageLoop::Descriptors() const {
    std::vector<TLoopDescriptor> out;
    out.reserve(FWatches.size());
    for (const TLoopWatch* w : FWatches) out.push_back({w->Fd, POLLIN, 0, w, w->Serial});
    return out;
}

void TMessageLoop::AddWatch(TLoopWatch& watch) {
    static std::atomic<std::uint64_t> serial = 0;  // across loops, which may run on threads of their own
    watch.Serial = ++serial;
    watch.Loop = this;
    FWatches.push_back(&watch);
}

void TMessageLoop::RemoveWatch(TLoopWatch& watch) { std::erase(FWatches, &watch); }

void TMessageLoop::RunReady(std::span<const TLoopDescriptor> polled) {
    for (const TLoopDescriptor& p : polled) {
        if (!p.Revents) continue;
        // By object and serial: a handler may destroy watches and make new ones, on the same
        // descriptor number or at the same address, and only those polled ready run.
        const auto it = std::find(FWatches.begin(), FWatches.end(), p.Watch);
        if (it == FWatches.end() || (*it)->Serial != p.Serial) continue;  // destroyed by an earlier handler
        const std::function<void()> handler = (*it)->OnReady;  // a copy: the handler may destroy the watch
        if (handler) handler();
    }
}

void TMessageLoop::RunDue(std::span<const TLoopDescriptor> polled) {
    RunReady(polled);
    FireDueTimers();
}

bool TMessageLoop::WaitForInput(int connection, int timeoutMs) {
    // Local, not reused: a handler may run a nested loop (a message box) that waits too.
    std::vector<TLoopDescriptor> polled = Descriptors();
    std::vector<pollfd> fds;
    fds.reserve(polled.size() + 1);
    if (connection >= 0) fds.push_back({connection, POLLIN, 0});
    for (const TLoopDescriptor& d : polled) fds.push_back({d.Fd, d.Events, 0});
    if (fds.empty()) {
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return false;
    }
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;  // timed out, or interrupted: looked at again
    const std::size_t first = connection >= 0 ? 1 : 0;
    const bool connectionReady = first && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
    for (std::size_t i = 0; i < polled.size(); ++i) polled[i].Revents = fds[first + i].revents;
    RunReady(polled);
    return connectionReady;
}

void TMessageLoop::RequestPaint(TWinControl& control) {
    if (std::find(FPaints.begin(), FPaints.end(), &control) == FPaints.end()) FPaints.push_back(&control);
}

void TMessageLoop::ForgetPaint(TWinControl& control) { std::erase(FPaints, &control); }

void TMessageLoop::PaintPending() {
    while (!FPaints.empty()) {
        TWinControl* c = FPaints.front();
        FPaints.erase(FPaints.begin());
        c->Perform(WM_PAINT, 0, 0);
    }
}

TMessageLoop& MessageLoop() {
    static TMessageLoop* loop = new TMessageLoop;  // outlives timers and watches destroyed at exit
    return *loop;
}

TFramePacer::TFramePacer(std::function<void()> paint, TMessageLoop& loop) : FPaint(std::move(paint)) {
    FOnTimer = [this](TObject*) { Run(); };
    loop.StartTimer(FTimer);
    loop.StopTimer(FTimer);
}

TFramePacer::~TFramePacer() {
    if (FTimer.Loop) FTimer.Loop->DetachTimer(FTimer);
}

void TFramePacer::Request() {
    if (FPending) return;
    const TMessageLoop::TClock::duration since =
        FLast ? TMessageLoop::TClock::now() - *FLast : kFrame;
    if (since >= kFrame || !FTimer.Loop) {
        Run();
        return;
    }
    FPending = true;
    // The timer's milliseconds, rounded up: never before the frame.
    FTimer.IntervalMs = std::max(1, int(std::chrono::ceil<std::chrono::milliseconds>(kFrame - since).count()));
    FTimer.Loop->StartTimer(FTimer);
}

void TFramePacer::Run() {
    FPending = false;
    if (FTimer.Loop) FTimer.Loop->StopTimer(FTimer);
    FLast = TMessageLoop::TClock::now();
    FPaint();
}

}  // namespace plotvane
