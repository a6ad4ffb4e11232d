#pragma once
// Timing a subject against its reference in turns in one loop, for the benchmarks whose result
// is a ratio.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace plotvane::bench {

// The calling thread's processor time: on a shared machine the wall clock mostly measures the
// other programs.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One iteration times the subject, then its reference, in the thread's CPU time, so that a
// machine whose load changes during the run moves both alike. Counters: `ratio`, the median
// subject over the median reference (an interrupt that lands in one step moves neither), and
// `ratio_of_sums`; `subject_us` and `reference_us` are the medians.
template <class Subject, class Reference>
void Paired(benchmark::State& state, Subject&& subject, Reference&& reference) {
    std::vector<double> a, b;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        subject();
        const double t1 = ThreadSeconds();
        reference();
        const double t2 = ThreadSeconds();
        a.push_back(t1 - t0);
        b.push_back(t2 - t1);
    }
    if (a.empty()) return;
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double sa = 0, sb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sa += a[i], sb += b[i];
    state.counters["ratio"] = median(a) / median(b);
    state.counters["ratio_of_sums"] = sa / sb;
    state.counters["subject_us"] = median(a) * 1e6;
    state.counters["reference_us"] = median(b) * 1e6;
}

}  // namespace plotvane::bench
