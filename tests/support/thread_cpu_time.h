#pragma once
// The processor time this thread has used: a loop that waits uses next to none.
#include <time.h>

#include <chrono>

namespace plotvane::test {

inline std::chrono::nanoseconds ThreadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace plotvane::test
