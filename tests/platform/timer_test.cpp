#include "platform/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "platform/forms.h"
#include "platform/streams.h"
#include "platform/window_system.h"
#include "tests/support/thread_usage.h"

namespace plotvane {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Runs the headless message loop for about `ms` milliseconds.
void RunFor(int ms) {
    TTimer stop(nullptr);
    stop.SetInterval(ms);
    stop.OnTimer = [](TObject*) { Application().Terminate(); };
    Application().Run();
}

TEST(Timer, DefaultsAndIntervalClampedToASaneRange) {
    TTimer t(nullptr);
    EXPECT_EQ(t.Interval(), 1000);
    EXPECT_TRUE(t.Enabled());
    const struct {
        int Given, Taken;
    } cases[] = {
        {INT_MIN, 1},
        {-5, 1},
        {0, 1},
        {1, 1},
        {250, 250},
        {TTimer::kMaxInterval, TTimer::kMaxInterval},
        {TTimer::kMaxInterval + 1, TTimer::kMaxInterval},
        {INT_MAX, TTimer::kMaxInterval},
    };
    for (const auto& c : cases) {
        t.SetInterval(c.Given);
        EXPECT_EQ(t.Interval(), c.Taken) << c.Given;
    }
}

TEST(Timer, TicksAboutEveryIntervalWhileEnabledAndNeverAfter) {
    int ticks = 0;
    TTimer t(nullptr);
    t.SetInterval(10);
    t.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &t);
        ++ticks;
    };
    RunFor(200);
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 25);

    t.SetEnabled(false);
    const int before = ticks;
    RunFor(100);
    EXPECT_EQ(ticks, before);
}

TEST(Timer, HandlerMayDisableItself) {
    int ticks = 0;
    TTimer t(nullptr);
    t.SetInterval(5);
    t.OnTimer = [&](TObject*) {
        if (++ticks == 3) t.SetEnabled(false);
    };
    RunFor(150);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(t.Enabled());
}

// All three are due in the same walk over the timers: the first deletes itself and the second.
TEST(Timer, HandlerMayDeleteItsOwnAndOtherTimers) {
    int aTicks = 0, bTicks = 0, cTicks = 0;
    auto* a = new TTimer(nullptr);
    auto* b = new TTimer(nullptr);
    TTimer c(nullptr);
    for (TTimer* t : {a, b, &c}) t->SetInterval(5);
    a->OnTimer = [&](TObject* sender) {
        delete b;
        delete sender;
        ++aTicks;  // the handler's own state outlives the timer it came from
    };
    b->OnTimer = [&](TObject*) { ++bTicks; };
    c.OnTimer = [&](TObject*) {
        ++cTicks;
        c.SetEnabled(false);
    };
    std::this_thread::sleep_for(20ms);
    Application().Run();  // returns by itself: no timer is left running
    EXPECT_EQ(aTicks, 1);
    EXPECT_EQ(bTicks, 0);
    EXPECT_EQ(cTicks, 1);
}

TEST(Timer, TimerDeletedWithItsOwnerInAHandlerStopsTicking) {
    int ticks = 0;
    auto* owner = new TComponent(nullptr);
    auto* t = new TTimer(owner);
    t->SetInterval(5);
    t->OnTimer = [&](TObject*) {
        ++ticks;
        delete owner;
    };
    Application().Run();
    EXPECT_EQ(ticks, 1);
}

TEST(Timer, MissedTicksComeAsOne) {
    int ticks = 0;
    TTimer t(nullptr);
    t.SetInterval(50);
    t.OnTimer = [&](TObject*) { ++ticks; };
    std::this_thread::sleep_for(300ms);  // the loop is busy elsewhere for six intervals
    Application().ProcessMessages();
    EXPECT_EQ(ticks, 1);
    Application().ProcessMessages();
    EXPECT_EQ(ticks, 1);
    EXPECT_GT(MsToNextTimer(), 0);
}

// A timer without a handler does not tick; its interval starts when the loop first finds one,
// not at a deadline long past.
TEST(Timer, IntervalStartsWhenTheLoopFindsAHandler) {
    int ticks = 0;
    TTimer t(nullptr);
    t.SetInterval(50);
    EXPECT_EQ(MsToNextTimer(), -1);
    std::this_thread::sleep_for(100ms);
    Application().ProcessMessages();
    t.OnTimer = [&](TObject*) { ++ticks; };
    Application().ProcessMessages();
    EXPECT_EQ(ticks, 0);
    EXPECT_GT(MsToNextTimer(), 0);
}

// The wait a loop is told ends at the deadline or after it, never before: rounded up. A wait that
// ended a fraction of a millisecond early would find nothing due and wait again, or spin.
TEST(Timer, TheWaitToTheNextDeadlineIsRoundedUp) {
    TTimer t(nullptr);
    t.SetInterval(5);
    t.OnTimer = [](TObject*) {};
    for (int k = 0; k < 5; ++k) {
        const auto armed = TClock::now();
        t.SetEnabled(false);
        t.SetEnabled(true);  // the interval starts afresh
        Application().ProcessMessages();
        const int ms = MsToNextTimer();
        const auto asked = TClock::now();
        // The deadline lies at least 5 ms after `armed`; a wait of `ms` from `asked` must reach it.
        EXPECT_GE(asked + std::chrono::milliseconds(ms), armed + 5ms) << "a wait of " << ms << " ms";
    }
}

TEST(Timer, HeadlessRunReturnsWhenNoTimerCanTick) {
    {
        TTimer noHandler(nullptr);
        noHandler.SetInterval(1);
        Application().Run();
    }
    {
        TTimer disabled(nullptr);
        disabled.SetInterval(1);
        disabled.OnTimer = [](TObject*) { ADD_FAILURE() << "a disabled timer ticked"; };
        disabled.SetEnabled(false);
        Application().Run();
    }
    SUCCEED();  // a loop that waited for them would never have returned
}

TEST(Timer, HeadlessRunWaitsForTheDeadlineWithoutSpinning) {
    int ticks = 0;
    TTimer t(nullptr);
    t.SetInterval(100);
    t.OnTimer = [&](TObject*) {
        if (++ticks == 3) Application().Terminate();
    };
    const auto wallStart = TClock::now();
    const test::TThreadUsage before = test::ThreadUsage();
    Application().Run();
    const auto wall = TClock::now() - wallStart;
    const test::TThreadUsage after = test::ThreadUsage();
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(wall, 250ms);  // not early
    test::ExpectWaited(before, after, wall, ticks);
}

class TTimerForm : public TForm {
    PLOTVANE_CLASS(TTimerForm)
public:
    explicit TTimerForm(TComponent* owner) : TForm(owner) {}
    TTimer* Poll = nullptr;
    int Polls = 0;
    void PollTick(TObject*) { ++Polls; }
};
PLOTVANE_DEFINE_CLASS(TTimerForm, TForm)
void TTimerForm::RegisterPublished(TClassBuilder<TTimerForm>& b) {
    b.Field("Poll", &TTimerForm::Poll);
    b.Method("PollTick", &TTimerForm::PollTick);
}

TEST(Timer, ReadAndWrittenWithAFormStream) {
    RegisterClass(TTimer::StaticClassInfo());
    RegisterClass(TTimerForm::StaticClassInfo());
    TTimerForm form(nullptr);
    ReadComponentRes(R"(object TimerForm: TTimerForm
  object Poll: TTimer
    Enabled = False
    Interval = 0
    OnTimer = PollTick
  end
end
)",
                     form);
    ASSERT_NE(form.Poll, nullptr);
    EXPECT_FALSE(form.Poll->Enabled());
    EXPECT_EQ(form.Poll->Interval(), 1);
    const std::string written = WriteComponentRes(form);
    EXPECT_NE(written.find("Enabled = False\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Interval = 1\n"), std::string::npos) << written;
    EXPECT_NE(written.find("OnTimer = PollTick\n"), std::string::npos) << written;

    form.Poll->SetEnabled(true);
    std::this_thread::sleep_for(10ms);
    Application().ProcessMessages();
    EXPECT_EQ(form.Polls, 1);

    // Defaults are left out.
    form.Poll->SetInterval(1000);
    const std::string defaults = WriteComponentRes(form);
    EXPECT_EQ(defaults.find("Enabled"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find("Interval"), std::string::npos) << defaults;
}

}  // namespace
}  // namespace plotvane
