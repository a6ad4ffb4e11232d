#pragma once
// A live feed at a million points a second, pushed by a thread of its own through TSeriesFeed
// while the toolkit's loop runs, and what the loop's responsiveness is measured with: stamps that
// a second thread hands to the loop every few milliseconds, as input comes, and the delays until
// the loop got to them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "chart/series_feed.h"

namespace plotvane::bench {

using TStampClock = std::chrono::steady_clock;

// The process's resident bytes.
inline long ResidentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Pushes `perSecond` points in batches of a thousand, paced by the clock, until destroyed.
class TFeedThread {
public:
    TFeedThread(TSeriesFeed& feed, double perSecond) : FThread([this, &feed, perSecond] {
        constexpr int kBatch = 1000;
        std::vector<double> x(kBatch), y(kBatch);
        const auto start = TStampClock::now();
        const auto period = std::chrono::duration<double>(kBatch / perSecond);
        for (long k = 0; !FStop; ++k) {
            for (int i = 0; i < kBatch; ++i) {
                const double t = double(k * kBatch + i) / perSecond;
                x[std::size_t(i)] = t;
                y[std::size_t(i)] = std::sin(t * 3) + 0.1 * std::sin(t * 1000);
            }
            feed.Push(x, y);
            Pushed += kBatch;
            std::this_thread::sleep_until(start + std::chrono::duration_cast<TStampClock::duration>(period * double(k + 1)));
        }
    }) {}
    ~TFeedThread() {
        FStop = true;
        FThread.join();
    }
    std::atomic<long> Pushed = 0;

private:
    std::atomic<bool> FStop = false;
    std::thread FThread;
};

// The delays from a stamp's posting to its handling on the UI thread.
class TLatencies {
public:
    // UI thread, in the handler of a posted stamp.
    void Handled(TStampClock::time_point posted) {
        const double ms = std::chrono::duration<double, std::milli>(TStampClock::now() - posted).count();
        std::lock_guard lock(FLock);
        FMs.push_back(ms);
    }
    // Posts a stamp through `post` every `everyMs` until destroyed.
    template <class Post>
    void Run(Post post, int everyMs = 5) {
        FThread = std::thread([this, post, everyMs] {
            while (!FStop) {
                post(TStampClock::now());
                std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
            }
        });
    }
    void Stop() {
        FStop = true;
        if (FThread.joinable()) FThread.join();
    }
    ~TLatencies() { Stop(); }

    // Counters: the stamps handled, the worst delay, the 99th percentile and the median.
    void Report(benchmark::State& state) {
        std::lock_guard lock(FLock);
        if (FMs.empty()) return;
        std::vector<double> v = FMs;
        std::sort(v.begin(), v.end());
        state.counters["stamps"] = double(v.size());
        state.counters["latency_max_ms"] = v.back();
        state.counters["latency_p99_ms"] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
        state.counters["latency_median_ms"] = v[v.size() / 2];
    }

private:
    std::mutex FLock;
    std::vector<double> FMs;
    std::atomic<bool> FStop = false;
    std::thread FThread;
};

}  // namespace plotvane::bench
