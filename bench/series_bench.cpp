// Series: paints that must cost what the pixels cost, appends that must cost what storing the
// points costs, each beside what it is compared with in the same run. The ratios that matter
// are printed as counters: a 10M-point series zoomed out against 100k points, one append and a
// paint against the paint, a logarithmic axis against a linear one, a dashed pen against a
// solid one, points out of order or a reversed axis against points in order, the resident bytes
// a point; with retention, 1,000 points appended to 10M and a
// paint against a paint of 100k, and the bytes a retained point; and a feed from another thread
// at a million points a second, with the share of the UI thread it takes; and a change of one
// series' colour among 1,000 against among 1.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/paired.h"
#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

using namespace plotvane;
using plotvane::test::TLiveChart;
using plotvane::bench::Paired;
using plotvane::bench::ThreadSeconds;

namespace {

// A time series over 0..0.2 with a slow wave and noise, as the main chart shows it.
struct TData {
    std::vector<double> X, Y;
    explicit TData(std::size_t n, double base = 0) : X(n), Y(n) {
        std::uint64_t lcg = 1;
        for (std::size_t i = 0; i < n; ++i) {
            lcg = lcg * 6364136223846793005ULL + 1442695040888963407ULL;
            X[i] = 0.2 * double(i) / double(n);
            Y[i] = base + 5 + 4 * std::sin(double(i) / double(n) * 125.6) + 0.3 * double(lcg >> 11) * 0x1p-53;
        }
    }
};

void SetUp(TLiveChart& chart) {
    chart.SetBounds(0, 0, 881, 449);
    chart.SetMarginLeft(100);
    chart.SetMarginRight(20);
    chart.SetMarginTop(20);
    chart.SetMarginBottom(40);
    chart.SetGridStyle(gsHorizLines);
    chart.SetGridDy(1);
    chart.Scale1X().SetLabelType(ftDateTime);
    chart.Scale1X().SetRangeHigh(0.2);
    chart.Scale1Y().SetRangeLow(0);
    chart.Scale1Y().SetRangeHigh(10);
    chart.GoLive();
    chart.SetAutoRedraw(false);
}

void PaintEach(benchmark::State& state, TLiveChart& chart) {
    chart.Render();  // the index is brought up to date by the first paint
    for (auto _ : state) {
        chart.Render();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}

long long Resident() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A series of state.range(0) points zoomed out to its whole range: the paint must not grow
// with the points. The bytes a point once painted (the columns and the index) are the counters:
// what the series holds, and how much the process grew.
void BM_SeriesPaintZoomedOut(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0));
    TLiveChart chart;
    SetUp(chart);
    const long long before = Resident();
    TSeries& s = chart.AddSeries(1, "data");
    {
        const TData d(n);
        s.Append(d.X, d.Y);
    }
    chart.Render();
    state.counters["resident_per_point"] = double(Resident() - before) / double(n);
    state.counters["bytes_per_point"] = double(s.MemoryBytes()) / double(n);
    PaintEach(state, chart);
}
BENCHMARK(BM_SeriesPaintZoomedOut)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// The same 100k points as a line on a logarithmic y axis, and with a dashed pen.
void BM_SeriesPaint100kLogY(benchmark::State& state) {
    TLiveChart chart;
    SetUp(chart);
    chart.Scale1Y().SetRangeLow(1);
    chart.Scale1Y().SetLogarithmic(true);
    const TData d(100000);
    chart.AddSeries(1, "data").Append(d.X, d.Y);
    PaintEach(state, chart);
}
BENCHMARK(BM_SeriesPaint100kLogY)->Unit(benchmark::kMicrosecond);

void BM_SeriesPaint100kDashed(benchmark::State& state) {
    TLiveChart chart;
    SetUp(chart);
    const TData d(100000);
    TSeries& s = chart.AddSeries(1, "data");
    s.SetPenStyle(psDash);
    s.Append(d.X, d.Y);
    PaintEach(state, chart);
}
BENCHMARK(BM_SeriesPaint100kDashed)->Unit(benchmark::kMicrosecond);

// Appending 1M points in one call, beside its floor: the same points copied into two vectors.
void BM_SeriesAppend1M(benchmark::State& state) {
    const TData d(1000000);
    TPlotvane chart(nullptr);
    TSeries& s = chart.AddSeries(1, "data");
    for (auto _ : state) {
        s.Clear();
        s.Append(d.X, d.Y);
        benchmark::DoNotOptimize(s.Y(999999));
    }
}
BENCHMARK(BM_SeriesAppend1M)->Unit(benchmark::kMillisecond);

void BM_SeriesAppend1M_Floor_TwoVectors(benchmark::State& state) {
    const TData d(1000000);
    for (auto _ : state) {
        std::vector<double> x, y;
        x.insert(x.end(), d.X.begin(), d.X.end());
        y.insert(y.end(), d.Y.begin(), d.Y.end());
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_SeriesAppend1M_Floor_TwoVectors)->Unit(benchmark::kMillisecond);

// Live data: one reading appended to a 10M-point series and a paint, beside the paint alone
// (BM_SeriesPaintZoomedOut/10000000).
void BM_SeriesAppendPointAndPaint10M(benchmark::State& state) {
    TLiveChart chart;
    SetUp(chart);
    TSeries& s = chart.AddSeries(1, "data");
    {
        const TData d(10000000);
        s.Append(d.X, d.Y);
    }
    chart.Render();
    double x = 0.2;
    for (auto _ : state) {
        x += 1e-9;
        s.Append(x, 5 + std::sin(x * 1e4));
        chart.Render();
        benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
    }
}
BENCHMARK(BM_SeriesAppendPointAndPaint10M)->Unit(benchmark::kMicrosecond);

// ---- The ratios, each timed against its reference in the same loop (bench/paired.h) ----

TSeries& Filled(TLiveChart& chart, std::size_t n) {
    SetUp(chart);
    TSeries& s = chart.AddSeries(1, "data");
    const TData d(n);
    s.Append(d.X, d.Y);
    return s;
}

void Render(TLiveChart& chart) {
    chart.Render();
    benchmark::DoNotOptimize(chart.ControlBitmap().ScanLine(0));
}

// 10M points zoomed out against 100k (at most 1.5); a log y axis (at most 2) and a dashed pen
// (at most 3) against the solid linear line; one point appended to 10M and a paint against the
// paint alone (at most 1.5); 1M points appended in bulk against two vectors filled (at most 1.2).
// Paints of a chart of `points` points, changed by `subject`, against paints of 100k points
// unchanged, the first paints (loading the fonts and the index) left out.
template <class Change>
void PairedPaints(benchmark::State& state, std::size_t points, Change&& subject) {
    TLiveChart changed, plain;
    subject(changed, Filled(changed, points));
    Filled(plain, 100000);
    changed.Render();
    plain.Render();
    Paired(state, [&] { Render(changed); }, [&] { Render(plain); });
}

void BM_SeriesRatio10MZoomedOut(benchmark::State& state) {
    PairedPaints(state, 10000000, [](TLiveChart&, TSeries&) {});
}
BENCHMARK(BM_SeriesRatio10MZoomedOut)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_SeriesRatioLogY(benchmark::State& state) {
    PairedPaints(state, 100000, [](TLiveChart& chart, TSeries&) {
        chart.Scale1Y().SetRangeLow(1);
        chart.Scale1Y().SetLogarithmic(true);
    });
}
BENCHMARK(BM_SeriesRatioLogY)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_SeriesRatioDashed(benchmark::State& state) {
    PairedPaints(state, 100000, [](TLiveChart&, TSeries& s) { s.SetPenStyle(psDash); });
}
BENCHMARK(BM_SeriesRatioDashed)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// 1M points painted at a device scale (state.range(0) quarters: 8 is scale 2, where the line is 2
// pixels wide) against the same at scale 1: the line's pixels grow with the scale, so should the
// time, not with the wide pen's arithmetic. With no points (state.range(1) 0), the floor: the
// chart's own surfaces, which have the scale's square of pixels to fill and copy.
void BM_SeriesRatioDeviceScale(benchmark::State& state) {
    TLiveChart scaled, plain;
    Filled(scaled, std::size_t(state.range(1)));
    Filled(plain, std::size_t(state.range(1)));
    const double scale = double(state.range(0)) / 4;
    scaled.SetDeviceScale(scale);
    scaled.SetBounds(0, 0, int(std::lround(881 * scale)), int(std::lround(449 * scale)));
    scaled.Render();
    plain.Render();
    Paired(state, [&] { Render(scaled); }, [&] { Render(plain); });
}
BENCHMARK(BM_SeriesRatioDeviceScale)
    ->Args({8, 1000000})
    ->Args({6, 1000000})
    ->Args({5, 1000000})
    ->Args({8, 0})
    ->Iterations(200)->Unit(benchmark::kMicrosecond);

// 5M points against the same points in order on an axis that grows to the right (at most 1.3:
// points out of order cost what they are, not what the series is): /0 one x back and one NaN x
// in the middle; /1 two producers' points interleaved in bursts of 32 through one feed, each
// burst's x going back (one point in 64 out of order); /2 in order on a reversed x axis; /3 as /0
// with a dashed pen, against the dashed line in order.
void BM_SeriesRatioOutOfOrder(benchmark::State& state) {
    constexpr std::size_t n = 5000000;
    const bool dashed = state.range(0) == 3;
    TLiveChart changed, plain;
    Filled(plain, n).SetPenStyle(dashed ? psDash : psSolid);
    SetUp(changed);
    TData d(n);
    if (state.range(0) == 0 || dashed) {
        d.X[n / 2] = 0.01;
        d.X[n / 3] = std::nan("");
    } else if (state.range(0) == 1) {
        const TData in(n);
        for (std::size_t b = 0; b + 64 <= n; b += 64)
            for (std::size_t k = 0; k < 64; ++k) {
                const std::size_t from = b + (k < 32 ? 2 * k : 2 * (k - 32) + 1);
                d.X[b + k] = in.X[from];
                d.Y[b + k] = in.Y[from];
            }
    } else {
        changed.SetLayerRanges(1, false, 0.2, 0, 0, 10, false);
    }
    TSeries& s = changed.AddSeries(1, "data");
    s.SetPenStyle(dashed ? psDash : psSolid);
    s.Append(d.X, d.Y);
    changed.Render();
    plain.Render();
    Paired(state, [&] { Render(changed); }, [&] { Render(plain); });
}
BENCHMARK(BM_SeriesRatioOutOfOrder)->DenseRange(0, 3)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_SeriesRatioAppendPointAndPaint10M(benchmark::State& state) {
    TLiveChart chart;
    TSeries& s = Filled(chart, 10000000);
    chart.Render();
    double x = 0.2;
    Paired(
        state,
        [&] {
            x += 1e-9;
            s.Append(x, 5 + std::sin(x * 1e4));
            Render(chart);
        },
        [&] { Render(chart); });
}
BENCHMARK(BM_SeriesRatioAppendPointAndPaint10M)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The reference fills two new vectors, as a host would, or (with state.range(0)) two vectors
// that keep their storage: a copy alone, whatever the system charges for fresh pages.
void BM_SeriesRatioAppend1M(benchmark::State& state) {
    const TData d(1000000);
    TPlotvane chart(nullptr);
    TSeries& s = chart.AddSeries(1, "data");
    std::vector<double> x, y;
    Paired(
        state,
        [&] {
            s.Clear();
            s.Append(d.X, d.Y);
            benchmark::DoNotOptimize(s.Y(999999));
        },
        [&] {
            if (state.range(0) == 0) std::vector<double>().swap(x), std::vector<double>().swap(y);
            x.clear();
            y.clear();
            x.insert(x.end(), d.X.begin(), d.X.end());
            y.insert(y.end(), d.Y.begin(), d.Y.end());
            benchmark::DoNotOptimize(y.data());
        });
}
BENCHMARK(BM_SeriesRatioAppend1M)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMillisecond);


// The main chart's view following live data: its last `width` of x, left to the next paint.
void Follow(TLiveChart& chart, double newest, double width) {
    const TPaintBatch batch(chart, beRestoreOnly);
    chart.Scale1X().SetRangeLow(newest - width);
    chart.Scale1X().SetRangeHigh(newest);
}

// A strip chart of 10M points kept by a retention of 10M: each iteration appends 1,000 points
// (dropping as many from the front, and moving the rest down once in 2,000 iterations) and
// paints, beside the same view of a strip chart of 100k points (10 appended an iteration), timed
// in the same loop in the thread's CPU time: `ratio` must stay below 1.5. The view stays put
// (the new points arrive beyond its right edge), or with state.range(0) it follows the newest
// point, so that each paint reads parts of the 10M points that no cache holds. `append_us` is
// the append alone, the moves down spread over the iterations; `worst_ms` the iteration that
// moved the points down.
void BM_SeriesRetained10MAppend1000AndPaint(benchmark::State& state) {
    constexpr std::size_t kBig = 10000000, kSmall = 100000, kBatch = 1000;
    const bool follow = state.range(0) != 0;
    struct TStrip {
        TLiveChart& Chart;
        TSeries& Series;
        std::size_t Batch;
        double Step, Next = 0.2;
        std::vector<double> X, Y;
        // The next batch's points, made outside the timing.
        void Make() {
            X.resize(Batch);
            Y.resize(Batch);
            for (std::size_t i = 0; i < Batch; ++i, Next += Step) {
                X[i] = Next;
                Y[i] = 5 + 4 * std::sin(Next * 628) + 0.3 * std::sin(Next * 1e6);
            }
        }
    };
    auto strip = [](TLiveChart& chart, std::size_t n, std::size_t batch) {
        SetUp(chart);
        TSeries& s = chart.AddSeries(1, "data");
        s.SetRetention(n);
        const TData d(n);
        s.Append(d.X, d.Y);
        chart.Render();
        return TStrip{chart, s, batch, 0.2 / double(n), 0.2, {}, {}};
    };
    TLiveChart big, small;
    TStrip b = strip(big, kBig, kBatch), s = strip(small, kSmall, kBatch * kSmall / kBig);
    double appendAndPaint = 0, append = 0, paint = 0, worst = 0;
    for (auto _ : state) {
        b.Make();
        s.Make();
        const double t0 = ThreadSeconds();
        b.Series.Append(b.X, b.Y);
        const double t1 = ThreadSeconds();
        if (follow) Follow(big, b.Next, 0.2);
        big.Render();
        const double t2 = ThreadSeconds();
        s.Series.Append(s.X, s.Y);
        if (follow) Follow(small, s.Next, 0.2);
        const double t3 = ThreadSeconds();
        small.Render();
        const double t4 = ThreadSeconds();
        append += t1 - t0;
        appendAndPaint += t2 - t0;
        worst = std::max(worst, t2 - t0);
        paint += t4 - t3;
        benchmark::DoNotOptimize(big.ControlBitmap().ScanLine(0));
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = appendAndPaint / paint;
    state.counters["append_us"] = append / n * 1e6;
    state.counters["paint100k_us"] = paint / n * 1e6;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["bytes_per_point"] = double(b.Series.MemoryBytes()) / double(kBig);
}
BENCHMARK(BM_SeriesRetained10MAppend1000AndPaint)->Arg(0)->Arg(1)->Iterations(4000)->Unit(benchmark::kMicrosecond);

// Many appends through a retention of 1M points: the bytes a retained point costs (the floor is
// 16, its two doubles, and about one of index), and the time an appended point costs beside its
// floor, storing it into a ring of two arrays of 1M.
void BM_SeriesRetained1MAppends(benchmark::State& state) {
    constexpr std::size_t kKept = 1000000, kBatch = 16667;
    TLiveChart chart;
    SetUp(chart);
    TSeries& s = chart.AddSeries(1, "data");
    s.SetRetention(kKept);
    std::vector<double> x(kBatch), y(kBatch), ringX(kKept), ringY(kKept);
    double next = 0, append = 0, floor = 0;
    std::size_t ring = 0, batches = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBatch; ++i, next += 1e-7) {
            x[i] = next;
            y[i] = std::sin(next * 1e4);
        }
        const double t0 = ThreadSeconds();
        s.Append(x, y);
        const double t1 = ThreadSeconds();
        for (std::size_t i = 0; i < kBatch; ++i, ring = ring + 1 == kKept ? 0 : ring + 1) {
            ringX[ring] = x[i];
            ringY[ring] = y[i];
        }
        const double t2 = ThreadSeconds();
        benchmark::DoNotOptimize(ringY.data());
        append += t1 - t0;
        floor += t2 - t1;
        // The index is kept up by a paint now and then.
        if (++batches % 16 == 0) chart.Render();
    }
    chart.Render();
    const double points = double(state.iterations() * kBatch);
    state.counters["bytes_per_point"] = double(s.MemoryBytes()) / double(s.Count());
    state.counters["append_ns_per_point"] = append / points * 1e9;
    state.counters["floor_ns_per_point"] = floor / points * 1e9;
}
BENCHMARK(BM_SeriesRetained1MAppends)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// A producer thread pushing a million points a second, one Push a point, into a feed that the
// UI thread flushes 60 times a second, each flush followed by a paint of the last 2 seconds
// (2M points, kept by a retention). Counters: the share of a core the UI thread takes
// (`ui_cpu_share`) and of it the paints (`paint_cpu_share`); the largest backlog a flush found,
// over the run (`max_pending`, raised by the flushes that grow the series' storage in the first
// 2 seconds) and once the retention holds the series' size (`steady_max_pending`: one tick's
// worth, about 16,700, when the UI keeps up); the backlog left at the end, and the rate the
// producer reached.
void BM_SeriesFeed1MPointsPerSecond(benchmark::State& state) {
    // PLOTVANE_FEED_SECONDS runs it longer (60 for a minute); the counters are the same.
    const char* seconds = std::getenv("PLOTVANE_FEED_SECONDS");
    const double kSeconds = seconds && std::atof(seconds) >= 4 ? std::atof(seconds) : 4, kSteady = 2.5;
    constexpr double kRate = 1e6, kDay = 1.0 / 86400;
    TLiveChart chart;
    SetUp(chart);
    TSeries& s = chart.AddSeries(1, "live");
    s.SetRetention(2000000);
    TSeriesFeed feed(s);
    // The first paint loads the fonts: not a tick's cost.
    chart.Render();
    using TClock = std::chrono::steady_clock;
    for (auto _ : state) {
        std::atomic<bool> stop = false;
        std::atomic<long long> pushed = 0;
        const auto start = TClock::now();
        std::thread producer([&] {
            long long n = 0;
            for (auto tick = start; !stop; tick += std::chrono::milliseconds(1)) {
                // What is due by now: a producer that was held up catches up.
                const long long due = std::llround(std::chrono::duration<double>(TClock::now() - start).count() * kRate);
                for (; n < due; ++n) feed.Push(double(n) / kRate * kDay, 5 + 4 * std::sin(double(n) * 1e-4));
                pushed = n;
                std::this_thread::sleep_until(tick + std::chrono::milliseconds(1));
            }
        });
        const double cpu0 = ThreadSeconds();
        double paints = 0;
        std::size_t maxPending = 0, steadyMaxPending = 0;
        auto tick = start;
        while (TClock::now() - start < std::chrono::duration<double>(kSeconds)) {
            tick += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(tick);
            const std::size_t pending = feed.Pending();
            maxPending = std::max(maxPending, pending);
            if (TClock::now() - start > std::chrono::duration<double>(kSteady))
                steadyMaxPending = std::max(steadyMaxPending, pending);
            feed.Flush();
            if (s.Count() == 0) continue;
            const double p0 = ThreadSeconds();
            Follow(chart, s.X(s.Count() - 1), 2 * kDay);
            chart.Render();
            paints += ThreadSeconds() - p0;
        }
        const double wall = std::chrono::duration<double>(TClock::now() - start).count();
        const double cpu = ThreadSeconds() - cpu0;
        stop = true;
        producer.join();
        state.counters["ui_cpu_share"] = cpu / wall;
        state.counters["paint_cpu_share"] = paints / wall;
        state.counters["max_pending"] = double(maxPending);
        state.counters["steady_max_pending"] = double(steadyMaxPending);
        state.counters["pending_at_end"] = double(feed.Pending());
        state.counters["producer_rate"] = double(pushed) / wall;
        feed.Flush();
    }
}
BENCHMARK(BM_SeriesFeed1MPointsPerSecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A series without retention fed a 60th of a second of a million points a second at a time,
// from nothing to 20M points: the longest single append (`append_max_ms`, raised by the appends
// that grow the columns) and the longest bringing-up-to-date of its index that follows each
// (`index_max_ms`), in wall time as the UI thread feels them (page faults and all), and the
// same in the thread's processor time (`_cpu_`), which other programs on the machine move less.
void BM_SeriesGrowTo20MLongestStep(benchmark::State& state) {
    constexpr std::size_t kTotal = 20000000, kBatch = 16667;
    using TClock = std::chrono::steady_clock;
    auto since = [](TClock::time_point t) { return std::chrono::duration<double>(TClock::now() - t).count(); };
    std::vector<double> x(kBatch), y(kBatch);
    for (auto _ : state) {
        TPlotvane chart(nullptr);
        TSeries& s = chart.AddSeries(1, "live");
        double appendMax = 0, appendMaxCpu = 0, indexMax = 0, indexMaxCpu = 0, appendSum = 0;
        std::size_t n = 0;
        while (n < kTotal) {
            for (std::size_t i = 0; i < kBatch; ++i, ++n) {
                x[i] = double(n) * 1e-6;
                y[i] = 5 + 4 * std::sin(double(n) * 1e-4);
            }
            const double c0 = ThreadSeconds();
            const auto t0 = TClock::now();
            s.Append(x, y);
            const double append = since(t0), cpu = ThreadSeconds() - c0;
            const double c1 = ThreadSeconds();
            const auto t1 = TClock::now();
            benchmark::DoNotOptimize(s.NearestPoint(x[0]));
            indexMax = std::max(indexMax, since(t1));
            indexMaxCpu = std::max(indexMaxCpu, ThreadSeconds() - c1);
            appendSum += append;
            appendMax = std::max(appendMax, append);
            appendMaxCpu = std::max(appendMaxCpu, cpu);
        }
        state.counters["append_max_ms"] = appendMax * 1e3;
        state.counters["append_max_cpu_ms"] = appendMaxCpu * 1e3;
        state.counters["index_max_cpu_ms"] = indexMaxCpu * 1e3;
        state.counters["append_mean_us"] = appendSum / double(kTotal / kBatch) * 1e6;
        state.counters["index_max_ms"] = indexMax * 1e3;
    }
}
BENCHMARK(BM_SeriesGrowTo20MLongestStep)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A change of one series' colour among state.range(0) series, each behind 1,000 elements (a
// million at 1,000 series), painting off: what the change itself costs. It must not grow with
// the series or the elements the chart holds.
void BM_SeriesSetColorAmong(benchmark::State& state) {
    const int count = int(state.range(0));
    TLiveChart chart;
    SetUp(chart);
    const std::vector<double> x(1000, 0.1), y(1000, 5.0);
    for (int k = 0; k < count; ++k) {
        chart.AddPolyline(1, x, y);
        chart.AddSeries(1, "s").Append(0.1, 5);
    }
    TSeries& last = chart.Series(count - 1);
    TColor c = 0;
    for (auto _ : state) last.SetColor(c = (c + 1) & 0xFFFFFF);
}
BENCHMARK(BM_SeriesSetColorAmong)->Arg(1)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
