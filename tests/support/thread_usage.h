#pragma once
// What this thread has used, to tell a message loop that waits from one that spins or naps.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>

namespace plotvane::test {

struct TThreadUsage {
    std::chrono::nanoseconds Cpu;
    long Waits;  // voluntary context switches: the thread gave the processor up
};

inline TThreadUsage ThreadUsage() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    const auto time = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return {time(u.ru_utime) + time(u.ru_stime), u.ru_nvcsw};
}

// A loop that raised `ticks` timer ticks in `wall` waited for them: it gave the processor up at
// least once per tick (a spinning loop never does, however loaded the machine), not many times
// more (a loop that naps does), and used next to no processor time.
inline void ExpectWaited(const TThreadUsage& before, const TThreadUsage& after, std::chrono::nanoseconds wall, int ticks) {
    const long waits = after.Waits - before.Waits;
    EXPECT_GE(waits, ticks);
    EXPECT_LE(waits, 3 * ticks + 20);
    EXPECT_LT(after.Cpu - before.Cpu, wall / 10);
}

}  // namespace plotvane::test
