// Loading a CSV file of 1,000,000 rows and two series (and a long file of 1,000,000 rows of four
// series), beside the floor of reading the same bytes and converting every number with
// std::from_chars.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "data/csv.h"
#include "data/csv_follow.h"

namespace plotvane {
namespace {

constexpr int kRows = 1'000'000;

// One day and a half of samples every 0.13 s, as ISO date/times or as plain numbers (days).
// The long file: a name, an ISO date/time and a value a row, four names in turn.
enum TFile { fNumbers, fIso, fLong };
std::string paths[3];

const std::string& CsvFile(TFile kind) {
    std::string& path = paths[kind];
    if (!path.empty()) return path;
    const bool iso = kind == fIso;
    path = (std::filesystem::temp_directory_path() /
            ("plotvane_bench_" + std::to_string(::getpid()) + (iso ? "_iso.csv" : kind == fLong ? "_long.csv" : "_num.csv")))
               .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(kind == fLong ? "symbol,time,price\n" : "time,temperature,pressure\n", f);
    static const char* const kSymbols[] = {"MSFT", "AMZN", "IBM", "GOOG"};
    for (int i = 0; i < kRows; ++i) {
        if (kind == fLong) {
            const int s = i / 4;
            std::fprintf(f, "%s,2026-12-%02d %02d:%02d:%02d,%.3f\n", kSymbols[i % 4], 12 + s / 86400, s / 3600 % 24,
                         s / 60 % 60, s % 60, 100 + 10 * std::sin(i * 1e-4) + i % 4);
            continue;
        }
        const double seconds = i * 0.13;
        const double a = 20 + 5 * std::sin(i * 1e-4), b = 1013.25 + (i % 977) * 0.01;
        if (iso) {
            const int s = int(seconds), day = 12 + s / 86400;
            std::fprintf(f, "2026-12-%02d %02d:%02d:%02d.%03d,%.4f,%.2f\n", day, s / 3600 % 24, s / 60 % 60, s % 60,
                         int((seconds - s) * 1000 + 0.5) % 1000, a, b);
        } else {
            std::fprintf(f, "%.6f,%.4f,%.2f\n", 46000 + seconds / 86400, a, b);
        }
    }
    std::fclose(f);
    return path;
}

void Load(benchmark::State& state, TFile kind) {
    const std::string& path = CsvFile(kind);
    for (auto _ : state) {
        TCsvData d = ReadCsvFile(path);
        benchmark::DoNotOptimize(d.Series[1].Values.data());
    }
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

// Floor: the file's bytes into memory, split at commas and line ends, every field through from_chars
// (a date/time or name field is only skipped, so the floor is lower than any reader of dates can be).
void Floor(benchmark::State& state, TFile kind) {
    const std::string& path = CsvFile(kind);
    const int texts = kind == fLong ? 2 : kind == fIso ? 1 : 0;  // the first fields
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double sum = 0;
        const char* p = text.data() + text.find('\n') + 1;
        const char* end = text.data() + text.size();
        while (p < end) {
            for (int field = 0; field < 3; ++field) {
                const char* q = p;
                while (q < end && *q != ',' && *q != '\n') ++q;
                double v = 0;
                if (field >= texts) std::from_chars(p, q, v);
                sum += v;
                p = q + 1;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_LoadCsv_NumericTimes(benchmark::State& state) { Load(state, fNumbers); }
void BM_LoadCsv_NumericTimes_Floor(benchmark::State& state) { Floor(state, fNumbers); }
void BM_LoadCsv_IsoTimes(benchmark::State& state) { Load(state, fIso); }
void BM_LoadCsv_IsoTimes_Floor(benchmark::State& state) { Floor(state, fIso); }
void BM_LoadCsv_LongFile(benchmark::State& state) { Load(state, fLong); }
void BM_LoadCsv_LongFile_Floor(benchmark::State& state) { Floor(state, fLong); }
BENCHMARK(BM_LoadCsv_NumericTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCsv_NumericTimes_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCsv_IsoTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCsv_IsoTimes_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCsv_LongFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCsv_LongFile_Floor)->Unit(benchmark::kMillisecond);

// A followed file that has not changed: what a viewer's idle tick costs. The floor is one read of
// no new bytes.
void BM_FollowIdlePoll(benchmark::State& state) {
    const std::string& path = CsvFile(fNumbers);
    TFileTail tail(path);
    std::string bytes;
    while (tail.Poll(bytes) != TFileTail::tcNone) {
    }
    for (auto _ : state) benchmark::DoNotOptimize(tail.Poll(bytes));
}
void BM_FollowIdlePoll_Floor(benchmark::State& state) {
    const std::string& path = CsvFile(fNumbers);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    char c;
    for (auto _ : state) benchmark::DoNotOptimize(::pread(fd, &c, 1, end));
    ::close(fd);
}
BENCHMARK(BM_FollowIdlePoll);
BENCHMARK(BM_FollowIdlePoll_Floor);

// The same file as it would arrive when followed: in pieces of 64 KiB, against the whole file.
void BM_FollowCsv_NumericTimes(benchmark::State& state) {
    const std::string& path = CsvFile(fNumbers);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        TCsvStream stream(path, {});
        std::size_t rows = 0;
        for (std::size_t at = 0; at < text.size(); at += 1 << 16)
            rows += stream.Add(std::string_view(text).substr(at, 1 << 16)).Times.size();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FollowCsv_NumericTimes)->Unit(benchmark::kMillisecond);

// The files are large: they go when the run ends.
struct TCleanup {
    ~TCleanup() {
        for (const std::string& p : paths)
            if (!p.empty()) std::remove(p.c_str());
    }
} cleanup;

}  // namespace
}  // namespace plotvane

BENCHMARK_MAIN();
