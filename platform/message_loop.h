#pragma once
// The message loop object: it owns the timers and the descriptor watches that wake a UI thread,
// and the controls' requests for a paint. A host runs it, by this interface alone: it asks when
// the next timer is due and which descriptors to watch, waits in its own way (our X11 and
// headless hosts with poll, a foreign toolkit in its event loop), hands back what it found ready
// to RunDue, and paints what asked for it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/object.h"

namespace plotvane {

class TMessageLoop;
class TWinControl;

// What a loop keeps of a timer (TTimer holds one): the loop needs no more of it.
struct TLoopTimer {
    TObject* Sender = nullptr;              // raised with this
    const TNotifyEvent* OnTimer = nullptr;  // read at each walk: a handler may come or go at any time
    int IntervalMs = 1000;
    TMessageLoop* Loop = nullptr;           // null once the loop is gone
};

// What a loop keeps of a descriptor watch (TDescriptorWatch holds one).
struct TLoopWatch {
    int Fd = -1;
    std::uint64_t Serial = 0;  // tells this watch from a later one made where it lay
    std::function<void()> OnReady;
    TMessageLoop* Loop = nullptr;  // null once the loop is gone
};

// A descriptor a host watches for the loop. The host sets Revents (poll's flags) to what it
// found, and passes the entry back to RunDue or RunReady; Watch and Serial find the watch again,
// so that a watch destroyed meanwhile, or another made in its place, is never raised for it.
struct TLoopDescriptor {
    int Fd = -1;
    short Events = 0;  // poll's flags: POLLIN
    short Revents = 0;
    const TLoopWatch* Watch = nullptr;
    std::uint64_t Serial = 0;
};

// UI thread only. Timers and watches made without naming a loop belong to MessageLoop().
class TMessageLoop {
public:
    using TClock = std::chrono::steady_clock;

    TMessageLoop();
    // Timers and watches still on the loop are left without one: they stay quiet.
    ~TMessageLoop();
    TMessageLoop(const TMessageLoop&) = delete;
    TMessageLoop& operator=(const TMessageLoop&) = delete;

    // When the earliest running timer is due; none while no timer runs (enabled, with a handler).
    std::optional<TClock::time_point> NextDeadline() const;
    // The same as a wait in milliseconds from now, rounded up (0: one is due; -1: none).
    int MsToNextDeadline() const;
    // The descriptors to watch, each for the events in Events.
    std::vector<TLoopDescriptor> Descriptors() const;
    bool AnyWatch() const { return !FWatches.empty(); }
    // Whether anything could still wake the loop: a running timer or a watch.
    bool Busy() const { return AnyWatch() || NextDeadline().has_value(); }

    // The one step a host calls after its wait: raises the watches of `polled` whose Revents are
    // set, then the timers that are due.
    void RunDue(std::span<const TLoopDescriptor> polled = {});
    // The two halves of RunDue.
    void RunReady(std::span<const TLoopDescriptor> polled);
    // Raises OnTimer of each timer whose deadline has passed, once however many intervals it
    // missed.
    void FireDueTimers();

    // Our own hosts' wait: polls the watches and `connection` (a window system's descriptor, or
    // -1) until one is ready or timeoutMs passes (-1: no limit; 0: only looks), and raises the
    // watches found ready (not the timers). True when `connection` is readable.
    bool WaitForInput(int connection, int timeoutMs);

    // A control's window wants a paint (TWindowHandle::Invalidate); one request however many.
    void RequestPaint(TWinControl& control);
    bool PaintRequested() const { return !FPaints.empty(); }
    // Sends WM_PAINT to each control that asked, in the order they asked; a paint may ask again.
    void PaintPending();
    // Drops the requests of a control whose window goes.
    void ForgetPaint(TWinControl& control);

    // For TTimer and TDescriptorWatch. A timer belongs to the loop from its first start until it
    // is detached; starting a started timer starts its interval afresh.
    void StartTimer(TLoopTimer& timer);
    void StopTimer(TLoopTimer& timer);
    void DetachTimer(TLoopTimer& timer);
    void AddWatch(TLoopWatch& watch);
    void RemoveWatch(TLoopWatch& watch);

private:
    struct TTimerEntry {
        TLoopTimer* Timer;  // null: detached while handlers ran
        TClock::time_point Deadline;
        bool Running;
        bool Armed;  // false while the timer has no handler: its interval starts when it gets one
    };
    void SweepTimers();

    std::vector<TTimerEntry> FTimers;
    int FFiring = 0;  // walks over FTimers in progress
    std::vector<TLoopWatch*> FWatches;
    std::vector<TWinControl*> FPaints;
};

// The application's loop, which Application().Run() and ProcessMessages() run.
TMessageLoop& MessageLoop();

// Paces repaints to the display: at most one a frame. A request runs the paint at once when the
// last one is a frame ago or more, else when that frame is due (a timer of the loop wakes the
// host then); further requests while one waits are the same one. So a source that changes a
// thousand times a second costs sixty paints, and its last change still shows within a frame.
class TFramePacer {
public:
    static constexpr TMessageLoop::TClock::duration kFrame = std::chrono::microseconds(16667);  // 60 a second

    // UI thread; `paint` is called from Request or from the loop's timers.
    explicit TFramePacer(std::function<void()> paint, TMessageLoop& loop = MessageLoop());
    ~TFramePacer();
    TFramePacer(const TFramePacer&) = delete;
    TFramePacer& operator=(const TFramePacer&) = delete;

    void Request();
    // A paint is waiting for its frame.
    bool Pending() const { return FPending; }

private:
    void Run();

    std::function<void()> FPaint;
    TNotifyEvent FOnTimer;
    TLoopTimer FTimer{nullptr, &FOnTimer};
    std::optional<TMessageLoop::TClock::time_point> FLast;
    bool FPending = false;
};

}  // namespace plotvane
