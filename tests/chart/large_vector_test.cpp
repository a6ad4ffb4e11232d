// The series' storage: a vector over heap and mapped blocks, held against std::vector through
// steps that cross from the heap to mapped pages and back, and what it does where the system
// gives no more memory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "chart/model/large_vector.h"
#include "chart/model/min_max_levels.h"
#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

constexpr std::size_t kMapped = kLargePage / sizeof(double);  // the least capacity that is mapped

// The same steps on both, told apart by their contents and by what the step promises of the
// capacity.
struct TStep {
    const char* Name;
    std::function<void(TLargeVector<double>&)> Large;
    std::function<void(std::vector<double>&)> Model;
    std::function<bool(const TLargeVector<double>&, std::size_t capacityBefore)> Capacity;
};

template <class V>
void Fill(V& v, std::size_t n, double from) {
    const std::size_t old = v.size();
    v.resize(old + n);
    for (std::size_t i = 0; i < n; ++i) v[old + i] = from + double(i);
}

TEST(LargeVector, KeepsItsValuesAsAVectorWouldThroughGrowingAndShrinking) {
    auto any = [](const TLargeVector<double>&, std::size_t) { return true; };
    auto exactly = [](std::size_t n) {
        return [n](const TLargeVector<double>& v, std::size_t) { return v.capacity() == n; };
    };
    const std::vector<TStep> steps = {
        {"fill on the heap", [](auto& v) { Fill(v, 1000, 1); }, [](auto& v) { Fill(v, 1000, 1); }, any},
        {"reserve onto mapped pages", [](auto& v) { v.reserve(kMapped + 7); }, [](auto&) {}, exactly(kMapped + 7)},
        {"fill the mapped block", [](auto& v) { Fill(v, kMapped, 5e6); }, [](auto& v) { Fill(v, kMapped, 5e6); },
         any},
        {"grow it far", [](auto& v) { v.reserve(9 * kMapped); }, [](auto&) {}, exactly(9 * kMapped)},
        {"fill beyond the capacity", [](auto& v) { Fill(v, 9 * kMapped, -1e8); },
         [](auto& v) { Fill(v, 9 * kMapped, -1e8); }, [](const auto& v, std::size_t) { return v.capacity() >= v.size(); }},
        {"erase from the front", [](auto& v) { v.erase(v.begin(), v.begin() + 3 * kMapped + 5); },
         [](auto& v) { v.erase(v.begin(), v.begin() + 3 * kMapped + 5); },
         [](const auto& v, std::size_t before) { return v.capacity() == before; }},
        {"erase whole large pages from the front", [](auto& v) { v.erase(v.begin(), v.begin() + 2 * kMapped); },
         [](auto& v) { v.erase(v.begin(), v.begin() + 2 * kMapped); },
         [](const auto& v, std::size_t before) { return v.capacity() == before; }},
        {"erase inside", [](auto& v) { v.erase(v.begin() + 10, v.begin() + 20); },
         [](auto& v) { v.erase(v.begin() + 10, v.begin() + 20); }, any},
        {"erase nothing", [](auto& v) { v.erase(v.end(), v.end()); }, [](auto&) {}, any},
        {"shrink, still mapped", [](auto& v) { v.ShrinkTo(2 * kMapped); }, [](auto&) {},
         [](const auto& v, std::size_t) { return v.capacity() == v.size(); }},
        {"push back", [](auto& v) { v.push_back(v[3]); }, [](auto& v) { v.push_back(v[3]); }, any},
        {"cut on the heap", [](auto& v) { v.resize(500), v.shrink_to_fit(); },
         [](auto& v) { v.resize(500); }, exactly(500)},
        {"shrink no lower than the size", [](auto& v) { v.ShrinkTo(10); }, [](auto&) {}, exactly(500)},
        {"grow from the heap to mapped pages", [](auto& v) { Fill(v, 2 * kMapped, 7); },
         [](auto& v) { Fill(v, 2 * kMapped, 7); }, any},
        {"clear keeps the room", [](auto& v) { v.clear(); }, [](auto& v) { v.clear(); },
         [](const auto& v, std::size_t before) { return v.capacity() == before; }},
        {"refill after clear", [](auto& v) { Fill(v, 3 * kMapped, 2); }, [](auto& v) { Fill(v, 3 * kMapped, 2); },
         any},
        {"give it all back", [](auto& v) { v.clear(), v.shrink_to_fit(); }, [](auto& v) { v.clear(); },
         [](const auto& v, std::size_t) { return v.capacity() == 0 && v.data() == nullptr; }},
    };
    TLargeVector<double> large;
    std::vector<double> model;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        const std::size_t before = large.capacity();
        step.Large(large);
        step.Model(model);
        ASSERT_EQ(large.size(), model.size());
        EXPECT_TRUE(std::equal(model.begin(), model.end(), large.begin()));
        EXPECT_TRUE(step.Capacity(large, before)) << large.capacity();
        // A mapped block, however it grew or shrank, starts on a large page.
        if (large.capacity() >= kMapped) {
            EXPECT_EQ(std::uintptr_t(large.data()) % kLargePage, 0u);
        }
        // Copies and moves carry the values.
        TLargeVector<double> copy = large, moved = std::move(copy);
        EXPECT_TRUE(std::equal(model.begin(), model.end(), moved.begin(), moved.end()));
    }
}

TEST(LargeVector, GrowsIndexEntriesEmpty) {
    TLargeVector<TYBounds> v;
    v.resize(3);
    v[1].Add(2.0);
    v.resize(kLargePage / sizeof(TYBounds) + 5);
    EXPECT_EQ(v[1], (TYBounds{2, 2}));
    EXPECT_TRUE(v[0].Empty());
    EXPECT_TRUE(v.back().Empty());
}

// A long series kept by a count: its dropped points leave by whole large pages, the kept ones
// stay as appended (a gap now and then), and the paint of what it keeps, its index cut with the
// columns, is that of a series holding just those points.
TEST(LargeVector, ALongRetainedSeriesDropsByPagesAndKeepsItsPoints) {
    constexpr std::size_t kKept = 1500000, kBatch = 100003;
    auto y = [](std::size_t i) { return i % 99991 == 0 ? std::nan("") : double(i % 1000); };
    test::TLiveChart a(300, 200), b(300, 200);
    for (test::TLiveChart* c : {&a, &b}) c->SetAutoRedraw(false);
    TSeries& s = a.AddSeries(1, "s");
    s.SetRetention(kKept);
    std::vector<double> bx(kBatch), by(kBatch);
    std::size_t next = 0;
    for (int k = 0; k < 36; ++k) {
        for (std::size_t i = 0; i < kBatch; ++i, ++next) bx[i] = double(next), by[i] = y(next);
        s.Append(bx, by);
        const std::size_t from = next - std::min(next, kKept);
        ASSERT_EQ(s.Count(), next - from);
        for (std::size_t i = 0; i < s.Count(); ++i)
            if (s.XValues()[i] != double(from + i) || !(s.YValues()[i] == y(from + i) || std::isnan(y(from + i))))
                FAIL() << "append " << k << ", point " << i;
        if (k % 12 == 11) {
            a.Render();
            TSeries& t = b.AddSeries(1, "s");
            std::vector<double> tx(s.XValues().begin(), s.XValues().end()), ty(s.YValues().begin(), s.YValues().end());
            t.Append(tx, ty);
            for (test::TLiveChart* c : {&a, &b}) c->SetLayerRanges(1, false, double(from), 0, double(next), 1000, false);
            a.Render();
            b.Render();
            EXPECT_EQ(a.Shown(), b.Shown()) << "append " << k;
            b.RemoveSeries(t);
        }
    }
    // Its memory stays near the points kept and a fifth: the dropped pages went back.
    EXPECT_LE(double(s.MemoryBytes()), 1.2 * kKept * 2 * sizeof(double) + 2.5 * kKept + 4.0 * kLargePage);
}

#if defined(__SANITIZE_ADDRESS__)
// Beyond the size the room is poisoned: a read there is caught as a vector's would be.
TEST(LargeVectorDeathTest, ReadPastTheEndIsCaughtUnderTheSanitizer) {
    for (const std::size_t room : {std::size_t(100), 2 * kMapped}) {
        TLargeVector<double> v;
        v.reserve(room);
        Fill(v, 10, 0);
        EXPECT_DEATH(std::printf("%g", static_cast<volatile const double*>(v.data())[10]), "use-after-poison");
    }
}
#endif

// The process's address space limited to what it maps now and a little more, for one scope.
class TAddressSpaceLimit {
public:
    TAddressSpaceLimit() {
        getrlimit(RLIMIT_AS, &FOld);
        std::ifstream statm("/proc/self/statm");
        unsigned long long pages = 0;
        statm >> pages;
        rlimit limited = FOld;
        limited.rlim_cur = pages * sysconf(_SC_PAGESIZE) + (std::size_t(256) << 20);
        if (FOld.rlim_max != RLIM_INFINITY && limited.rlim_cur > FOld.rlim_max) limited.rlim_cur = FOld.rlim_max;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &FOld); }

private:
    rlimit FOld{};
};

// A block the system will not map is std::bad_alloc with the vector as it was, from the heap, from
// nothing and from a mapped block, and a series reports it as its out-of-memory refusal.
TEST(LargeVector, WhatTheSystemWillNotMapChangesNothing) {
    constexpr std::size_t kTooMany = std::size_t(1) << 27;  // 1 GB of doubles
    TLargeVector<double> none, heap, mapped;
    Fill(heap, 100, 1);
    Fill(mapped, 2 * kMapped, 3);
    TPlotvane chart(nullptr);
    TSeries& s = chart.AddSeries(1, "s");
    const std::vector<double> x = {1, 2, 3};
    s.Append(x, x);
    std::string message;
    {
        const TAddressSpaceLimit limit;
        for (TLargeVector<double>* v : {&none, &heap, &mapped}) {
            const std::size_t size = v->size(), capacity = v->capacity();
            EXPECT_THROW(v->reserve(kTooMany), std::bad_alloc);
            EXPECT_EQ(v->size(), size);
            EXPECT_EQ(v->capacity(), capacity);
        }
        try {
            s.Reserve(kTooMany);
        } catch (const EZelvoPlotvaneError& e) {
            message = e.what();
        }
    }
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(heap[99], 100);
    EXPECT_EQ(mapped.back(), double(2 * kMapped + 2));
    EXPECT_EQ(message, "Plotvane: No room for 134217728 more points (16 bytes each) beside the 3 held: out of memory");
    EXPECT_EQ(s.Count(), 3u);
    EXPECT_EQ(s.Y(2), 3);
}

}  // namespace
}  // namespace plotvane
