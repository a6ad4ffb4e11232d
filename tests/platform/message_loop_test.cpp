#include "platform/message_loop.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/descriptor_watch.h"
#include "platform/forms.h"
#include "platform/timer.h"

namespace plotvane {
namespace {

using namespace std::chrono_literals;
using TClock = TMessageLoop::TClock;

struct TPipe {
    int Read = -1, Write = -1;
    TPipe() {
        int fds[2];
        if (pipe(fds) == 0) Read = fds[0], Write = fds[1];
    }
    ~TPipe() {
        for (int fd : {Read, Write})
            if (fd >= 0) close(fd);
    }
};

// Each loop raises its own timers and no other's, and the application's loop none of them.
TEST(MessageLoop, TwoLoopsKeepTheirOwnTimers) {
    TMessageLoop one, two;
    int ticksOne = 0, ticksTwo = 0;
    TTimer a(nullptr), b(nullptr);
    a.SetMessageLoop(one);
    b.SetMessageLoop(two);
    a.SetInterval(10);
    b.SetInterval(10);
    a.OnTimer = [&](TObject*) { ++ticksOne; };
    b.OnTimer = [&](TObject*) { ++ticksTwo; };
    EXPECT_EQ(MessageLoop().MsToNextDeadline(), -1);
    EXPECT_TRUE(one.NextDeadline() && two.NextDeadline());
    std::this_thread::sleep_for(30ms);
    Application().ProcessMessages();
    EXPECT_EQ(ticksOne + ticksTwo, 0);
    one.RunDue();
    EXPECT_EQ(ticksOne, 1);
    EXPECT_EQ(ticksTwo, 0);
    two.RunDue();
    EXPECT_EQ(ticksTwo, 1);

    // A timer moved to another loop goes with it; one whose loop is gone, running or stopped then,
    // stays quiet.
    a.SetMessageLoop(two);
    EXPECT_FALSE(one.NextDeadline());
    TTimer stopped(nullptr);
    stopped.SetEnabled(false);
    {
        TMessageLoop brief;
        b.SetMessageLoop(brief);
        stopped.SetMessageLoop(brief);
        EXPECT_EQ(stopped.MessageLoop(), &brief);
    }
    for (TTimer* t : {&b, &stopped}) {
        EXPECT_EQ(t->MessageLoop(), nullptr);
        t->SetEnabled(false);
        t->SetEnabled(true);
        t->SetInterval(5);
    }
    std::this_thread::sleep_for(30ms);
    two.RunDue();
    EXPECT_EQ(ticksOne, 2);
    EXPECT_EQ(ticksTwo, 1);
}

// What a foreign event loop does: it asks the next deadline and the descriptors, waits in its own
// way, and hands back what was ready. The timer ticks at its deadlines, not before; the watch runs
// when its pipe has data, and only then: it wakes the driver before the timer's deadline.
TEST(MessageLoop, AForeignDriverRunsItsTimersAndWatchesAtTheRightTime) {
    TMessageLoop loop;
    TPipe p;
    ASSERT_GE(p.Read, 0);
    std::vector<TClock::time_point> ticks, reads;
    TTimer t(nullptr);
    t.SetMessageLoop(loop);
    const TClock::time_point start = TClock::now();
    t.SetInterval(100);  // the interval starts here
    t.OnTimer = [&](TObject*) { ticks.push_back(TClock::now()); };
    TDescriptorWatch watch(loop, p.Read, [&] {
        char c;
        if (read(p.Read, &c, 1) == 1) reads.push_back(TClock::now());
    });
    EXPECT_FALSE(MessageLoop().AnyWatch());

    std::vector<TLoopDescriptor> ready = loop.Descriptors();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].Fd, p.Read);
    EXPECT_TRUE(ready[0].Events & POLLIN);
    loop.RunDue(ready);  // nothing ready, nothing due
    EXPECT_TRUE(ticks.empty() && reads.empty());

    std::thread writer([&] {
        std::this_thread::sleep_for(15ms);
        ASSERT_EQ(write(p.Write, "x", 1), 1);
    });
    while (ticks.size() < 2) {
        const auto deadline = loop.NextDeadline();
        ASSERT_TRUE(deadline);
        std::vector<TLoopDescriptor> polled = loop.Descriptors();
        std::vector<pollfd> fds;
        for (const TLoopDescriptor& d : polled) fds.push_back({d.Fd, d.Events, 0});
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - TClock::now());
        poll(fds.data(), fds.size(), int(std::max<long long>(0, wait.count())));
        for (std::size_t i = 0; i < fds.size(); ++i) polled[i].Revents = fds[i].revents;
        loop.RunDue(polled);
    }
    writer.join();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_GE(reads[0] - start, 15ms);
    EXPECT_LT(reads[0], ticks[0]);
    EXPECT_GE(ticks[0] - start, 100ms);
    EXPECT_GE(ticks[1] - start, 200ms);
}

// A driver that holds on to a list of descriptors while handlers change the watches: a watch
// made on the same descriptor since is not raised for an entry of its predecessor.
TEST(MessageLoop, AStaleDescriptorEntryRaisesNoLaterWatch) {
    TMessageLoop loop;
    TPipe p;
    ASSERT_EQ(write(p.Write, "x", 1), 1);
    int firstRaised = 0, laterRaised = 0;
    auto first = std::make_unique<TDescriptorWatch>(loop, p.Read, [&] { ++firstRaised; });
    std::vector<TLoopDescriptor> held = loop.Descriptors();
    held[0].Revents = POLLIN;
    first.reset();
    TDescriptorWatch later(loop, p.Read, [&] { ++laterRaised; });
    loop.RunDue(held);
    EXPECT_EQ(firstRaised + laterRaised, 0);
    std::vector<TLoopDescriptor> fresh = loop.Descriptors();
    fresh[0].Revents = POLLIN;
    loop.RunDue(fresh);
    EXPECT_EQ(laterRaised, 1);
}

// Requests at a thousand a second paint at most once a frame, the first at once, and the last
// request is painted within a frame of it: one that comes while a paint waits is that paint.
TEST(MessageLoop, AFramePacerPaintsOnceAFrameAndNeverFallsBehind) {
    TMessageLoop loop;
    int paints = 0;
    TClock::time_point painted{};
    TFramePacer pacer([&] { ++paints, painted = TClock::now(); }, loop);
    EXPECT_FALSE(loop.NextDeadline());  // nothing waits: the loop sleeps
    pacer.Request();
    EXPECT_EQ(paints, 1);
    pacer.Request();
    pacer.Request();
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(pacer.Pending());
    ASSERT_TRUE(loop.NextDeadline());
    EXPECT_LE(*loop.NextDeadline() - painted, TFramePacer::kFrame + 1ms);
    std::this_thread::sleep_until(*loop.NextDeadline());
    loop.RunDue();
    EXPECT_EQ(paints, 2);
    EXPECT_FALSE(pacer.Pending());
    EXPECT_FALSE(loop.NextDeadline());

    const TClock::time_point start = TClock::now();
    TClock::time_point last{};
    while (TClock::now() - start < 300ms) {
        pacer.Request();
        last = TClock::now();
        std::this_thread::sleep_for(1ms);
        loop.RunDue();
    }
    while (pacer.Pending()) {
        std::this_thread::sleep_until(*loop.NextDeadline());
        loop.RunDue();
    }
    const double frames = std::chrono::duration<double>(TClock::now() - start) / TFramePacer::kFrame;
    EXPECT_LE(paints - 2, frames + 1);
    EXPECT_GE(painted, last);
}

}  // namespace
}  // namespace plotvane
