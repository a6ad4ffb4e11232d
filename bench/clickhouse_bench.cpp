// Views of a table of a private database server (PLOTVANE_CH_ROWS rows, 20 million by default:
// a time every 3 s and two value columns), each beside the floors measured in the same run over
// the same range: SELECT count() (the time column alone) and SELECT count(), sum(ignore(a, b))
// (the value columns read too, as a view reads them), the least a scan of those rows costs. A
// view is a Fetch: the server's per-column aggregation and the transfer of its answer, with the
// y maps a window gives. "bytes" counts the answer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "source/clickhouse_source.h"
#include "tests/source/clickhouse_server.h"

namespace plotvane {
namespace {

constexpr double kFirst = 1600000000, kStep = 3;

struct TTable {
    std::unique_ptr<test::TPrivateClickHouse> Server;
    std::unique_ptr<TClickHouseSource> Source, Summarized;
    long long Rows = 0;
    TSourceExtent Extent;
};

TTable& Table() {
    static TTable t = [] {
        TTable t;
        const char* rows = std::getenv("PLOTVANE_CH_ROWS");
        t.Rows = rows ? std::atoll(rows) : 20'000'000;
        t.Server = std::make_unique<test::TPrivateClickHouse>();
        if (!t.Server->Ready) return t;
        const TClickHouseClient c = t.Server->Client(3600);
        c.Query("CREATE TABLE m (ts DateTime, a Float64, b Float64) ENGINE = MergeTree ORDER BY ts");
        c.Query("INSERT INTO m SELECT toDateTime(" + std::to_string((long long)kFirst) + " + number * 3), sin(number / 5000) + (rand() % 1000) / 2000, number / 1000 + rand() % 100 FROM numbers(" +
                std::to_string(t.Rows) + ")");
        c.Query("OPTIMIZE TABLE m FINAL");
        t.Source = std::make_unique<TClickHouseSource>(ParseClickHouseUrl(t.Server->Url("m", "time=ts&values=a,b")));
        // The first and last times are asked once per source, as a viewer's opening asks them.
        t.Extent = t.Source->Extent();
        // A second source, opened once the summary is there, reads it.
        TClickHouseSource(ParseClickHouseUrl(t.Server->Url("m", "time=ts&values=a,b")), 3600).Prepare();
        t.Summarized = std::make_unique<TClickHouseSource>(ParseClickHouseUrl(t.Server->Url("m", "time=ts&values=a,b")));
        t.Summarized->Extent();
        return t;
    }();
    return t;
}

// A view of `rows` rows from the middle of the table, `width` columns wide.
TSourceView View(double rows, int width) {
    const long long total = Table().Rows;
    const double from = kFirst + kStep * double(total / 2) - kStep * rows / 2, to = from + kStep * rows;
    const long double x0 = SourceTimeToX(stDateTime, from), x1 = SourceTimeToX(stDateTime, to);
    const long double k = (width - 1) / (x1 - x0);
    // 400 pixel rows over each series' values, as a fit gives them.
    std::vector<TAxisMap> y;
    for (std::size_t i = 0; i < Table().Extent.YMin.size(); ++i) {
        const long double ky = -400.0L / (Table().Extent.YMax[i] - Table().Extent.YMin[i]);
        y.emplace_back(ky, 400 - ky * Table().Extent.YMin[i], false, 0);
    }
    return {TAxisMap(k, -k * x0, false, 0), -64, width + 64, y};
}

std::string CountOf(double rows, bool values) {
    const long long total = Table().Rows;
    const long long from = (long long)(kFirst + kStep * double(total / 2) - kStep * rows / 2);
    return std::string(values ? "SELECT count(), sum(ignore(a, b))" : "SELECT count()") + " FROM m WHERE ts >= toDateTime(" + std::to_string(from) + ") AND ts < toDateTime(" +
           std::to_string(from + (long long)(kStep * rows)) + ")";
}

void Fetch(benchmark::State& state, double rows, bool summarized = false) {
    if (!Table().Source) return state.SkipWithError("no clickhouse-server");
    TClickHouseSource& source = summarized ? *Table().Summarized : *Table().Source;
    const int width = int(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.Fetch(View(rows, width)));
        bytes = source.LastFetchBytes();
    }
    if (summarized && !source.LastFetchSummarized()) state.SkipWithError("the summary was not used");
    state.counters["bytes"] = double(bytes);
    state.counters["rows"] = rows;
}

void Count(benchmark::State& state, double rows, bool values) {
    if (!Table().Source) return state.SkipWithError("no clickhouse-server");
    const TClickHouseClient c = Table().Server->Client();
    for (auto _ : state) benchmark::DoNotOptimize(c.Query(CountOf(rows, values)));
}

void BM_ZoomedIn10kRows(benchmark::State& state) { Fetch(state, 10'000); }
void BM_ZoomedIn10kRowsCountFloor(benchmark::State& state) { Count(state, 10'000, false); }
void BM_ZoomedIn10kRowsReadFloor(benchmark::State& state) { Count(state, 10'000, true); }
void BM_AllRows(benchmark::State& state) { Fetch(state, double(Table().Rows)); }
void BM_AllRowsCountFloor(benchmark::State& state) { Count(state, double(Table().Rows), false); }
void BM_AllRowsReadFloor(benchmark::State& state) { Count(state, double(Table().Rows), true); }
void BM_AllRowsWithSummary(benchmark::State& state) { Fetch(state, double(Table().Rows), true); }

BENCHMARK(BM_ZoomedIn10kRows)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomedIn10kRowsCountFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomedIn10kRowsReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllRows)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllRowsCountFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllRowsReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllRowsWithSummary)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
