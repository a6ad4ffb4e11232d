#include "chart/model/point_index.h"

#include "chart/model/data_element.h"
#include "chart/model/series_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <vector>

namespace plotvane {
namespace {

// The fast path's largest error is the float offset's: an offset halfway between two floats in
// [1, 2) rounds by half a float ulp, 2^-24. The bound counts that twice over (2^-23, which covers
// the subtraction before it too) and the safety factor doubles the bound. Over offsets rounded
// the most, on maps of steep and flat slopes and far bases, the error stays within the bound and
// the margin trusted is at least four times the worst error: a bound half as large, in its
// offset term or its factor, fails.
TEST(BlockAxis, TheMarginKeepsItsFactorOverTheWorstRounding) {
    struct TCase {
        long double k, d;
        double base;
        int scale;
    };
    const TCase cases[] = {{3000, 100.25L, 0, 0}, {-1e5L, 2e4L, 0, 0}, {7.5L, -3, 1e6, 3}, {0.25L, 900, -4e5, 10}};
    for (const TCase& t : cases) {
        const TAxisMap map(t.k, t.d, false, 0);
        const TBlockAxis axis(map, t.base, t.scale);
        std::mt19937 rng(7);
        double worst = 0;
        for (int n = 0; n < 20000; ++n) {
            // Half a float ulp above a float in [1, 2), either sign: the index's offset of v, made as
            // the index makes it, is rounded by exactly 2^-24.
            const float f = 1 + float(rng() % (1u << 23)) * 0x1p-23f;
            const double o = (n % 2 ? 1 : -1) * (double(f) + 0x1p-24);
            const double v = t.base + std::ldexp(o, t.scale);
            const float offset = float(std::ldexp(v - t.base, -t.scale));
            const double fast = axis.Base + axis.K * double(offset);
            const double exact = double(map.K * v + map.D);
            worst = std::max(worst, std::fabs(fast - exact));
        }
        EXPECT_LE(worst, axis.Error) << "k " << double(t.k);
        EXPECT_GE(0.5 - axis.Trust, 4 * worst) << "k " << double(t.k);
    }
}

// Both indexes tell where a run of x in order ends without reading the points: for each start
// j, the first point after it whose x is below the one before it or NaN, or follows a NaN; and
// how many runs a range holds. The series' index over its x; the point index over a line (whose
// points hold no NaN) and a scatter of the same x after it in one list, whose stretch is a range
// of the run index past the line's: neither counts the other's starts. Every start asked in
// order, with one cursor, as a paint asks.
TEST(RunStarts, BothIndexesEndEachRunWhereItsXGoesBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> sawtooth, sparse, noisy;
    std::mt19937 rng(3);
    for (int k = 0; k < 700; ++k) {
        sawtooth.push_back(k % 90);
        sparse.push_back(k == 300 || k == 301 ? 2.0 : k);  // two steps back in a row, then on
        noisy.push_back(double(rng() % 5) + k * 0.5);
    }
    struct TCase {
        const char* Name;
        std::vector<double> X;
    };
    const TCase cases[] = {
        {"in order, equal x too", {1, 2, 2, 2, 3, 5, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181, 6765,
                                   10946, 17711, 28657, 46368, 75025, 121393, 196418, 317811, 514229, 832040, 1346269}},
        {"a sawtooth", sawtooth},
        {"two steps back at once", sparse},
        {"a step back every few", noisy},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const std::size_t n = t.X.size();
        std::vector<std::size_t> expected(n);  // the end of the run from each point
        for (std::size_t j = n; j-- > 0;)
            expected[j] = j + 1 == n ? n : StartsRun(t.X[j], t.X[j + 1]) ? j + 1 : expected[j + 1];
        std::size_t runs = 1;
        for (std::size_t j = 1; j < n; ++j) runs += expected[j - 1] == j;
        // A point of another kind ahead, so that the first stretch begins inside the list.
        std::vector<TDataElement> list(1);
        list[0].Kind = ekText;
        for (const std::uint8_t kind : {std::uint8_t(ekLineTo), std::uint8_t(ekMarker)})
            for (const double x : t.X) {
                TDataElement e;
                e.Kind = kind;
                e.X = x;
                e.Y = x * 0.5;
                list.push_back(e);
            }
        TPointIndex index;
        index.Build(list);
        ASSERT_EQ(index.Stretches().size(), 2u);
        std::size_t at = 0;
        for (const TPointIndex::TStretch& s : index.Stretches()) {
            SCOPED_TRACE(&s == &index.Stretches()[0] ? "line" : "markers");
            EXPECT_EQ(index.Runs(s).RunCount(), runs);
            for (std::size_t j = 0; j < n; ++j) ASSERT_EQ(index.RunEnd(s, s.Begin + j, at), s.Begin + expected[j]) << j;
        }
        TSeriesData series;
        series.Append(t.X, t.X);
        EXPECT_EQ(series.UpdatedIndex().RunCount(), runs);
        at = 0;
        for (std::size_t j = 0; j < n; ++j) ASSERT_EQ(series.UpdatedIndex().RunEnd(j, at), expected[j]) << j;
    }
    // A NaN x of a scatter is a run of its own, as in a series.
    std::vector<TDataElement> list(40);
    for (std::size_t k = 0; k < list.size(); ++k) {
        list[k].Kind = ekMarker;
        list[k].X = k == 20 ? nan : double(k);
    }
    TPointIndex index;
    index.Build(list);
    std::size_t at = 0;
    EXPECT_EQ(index.RunEnd(index.Stretches()[0], 0, at), 20u);
    EXPECT_EQ(index.RunEnd(index.Stretches()[0], 20, at), 21u);
    EXPECT_EQ(index.RunEnd(index.Stretches()[0], 21, at), 40u);
}

// One hierarchy bounds y for both indexes: a series' y column, whose retention dropped points
// from the front, and the display list's stretch of a line, whose blocks are 128 points. The
// bounds of any range of points, built at once or grown by appends, are those of its points that
// are not gaps, read one by one: whole blocks, ends inside blocks, ranges across levels.
TEST(YLevels, BothIndexesBoundEveryRangeExactly) {
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct TCase {
        const char* Name;
        double (*Y)(std::size_t k);
    };
    const TCase cases[] = {
        {"noise", [](std::size_t k) { return std::sin(double(k) * 12.9898) * 43758.5453; }},
        {"one value", [](std::size_t) { return 7.0; }},
        {"a ramp down, one spike", [](std::size_t k) { return k == 4099 ? 1e300 : -double(k); }},
        {"infinities", [](std::size_t k) { return k % 1000 == 3 ? -inf : k % 777 == 5 ? inf : double(k % 50); }},
    };
    const std::size_t n = 9000;
    std::mt19937 rng(11);
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        std::vector<double> x(n), y(n);
        for (std::size_t k = 0; k < n; ++k) {
            x[k] = double(k);
            y[k] = t.Y(k);
        }
        auto expected = [](const std::vector<double>& v, std::size_t a, std::size_t b) {
            TYBounds r;
            for (std::size_t k = a; k < b; ++k)
                if (!std::isnan(v[k])) r.Add(v[k]);
            return r;
        };
        // The series: gaps among the points, the first 1000 dropped, grown in uneven appends.
        std::vector<double> sy = y;
        for (std::size_t k = 37; k < n; k += 501) sy[k] = nan;
        TSeriesData series;
        for (std::size_t k = 0; k < n;) {
            const std::size_t step = std::min(n - k, std::size_t(rng() % 700 + 1));
            series.Append(std::span(x).subspan(k, step), std::span(sy).subspan(k, step));
            series.UpdatedIndex();
            k += step;
        }
        series.SetRetention(n - 1000, 0);
        const TSeriesIndex& index = series.UpdatedIndex();
        const std::span<const double> ys = series.Y();
        ASSERT_EQ(ys.size(), n - 1000);
        // The display list: a line of the same y (a line's points hold no gap) after a text.
        std::vector<TDataElement> list(1);
        list[0].Kind = ekText;
        for (std::size_t k = 0; k < n; ++k) {
            TDataElement e;
            e.Kind = ekLineTo;
            e.X = x[k];
            e.Y = y[k];
            list.push_back(e);
        }
        TPointIndex grown, built;
        for (std::size_t k = 0; k < list.size();) {
            k = std::min(list.size(), k + rng() % 300 + 1);
            grown.Extend(std::span<const TDataElement>(list).first(k));
        }
        // A point moved: its block and the entries above it made again.
        const TDataElement before = list[3001];
        list[3001].Y = y[3000] = -1e6;
        ASSERT_TRUE(grown.Update(list, 3001, before));
        built.Build(list);
        for (const TPointIndex* p : {&grown, &built}) {
            SCOPED_TRACE(p == &grown ? "grown" : "built");
            ASSERT_EQ(p->Stretches().size(), 1u);
            const TPointIndex::TStretch& s = p->Stretches()[0];
            for (std::size_t k = 0; k < p->Blocks().size(); ++k) {
                const std::size_t a = k * TPointIndex::kBlock, b = std::min(n, a + TPointIndex::kBlock);
                ASSERT_EQ(p->YBounds(k), expected(y, a, b)) << "block " << k;
            }
            // Point j of the line stands at j there; its record follows the text.
            auto points = [&](std::size_t from, std::size_t to) {
                TYBounds r;
                for (std::size_t k = from; k < to; ++k) r.Add(list[s.Begin + k].Y);
                return r;
            };
            // Each entry of each level alone (a later point may hide a stale one in a range that
            // goes on), then ranges at random.
            for (std::size_t unit = TPointIndex::kBlock; unit < 16 * n; unit *= 16)
                for (std::size_t a = 0; a < n; a += unit)
                    ASSERT_EQ(p->YLevels().Range(a, std::min(n, a + unit), points), expected(y, a, std::min(n, a + unit)))
                        << a << " by " << unit;
            for (int q = 0; q < 300; ++q) {
                std::size_t a = rng() % n, b = rng() % (n + 1);
                if (a > b) std::swap(a, b);
                ASSERT_EQ(p->YLevels().Range(a, b, points), expected(y, a, b)) << a << ".." << b;
            }
        }
        for (int q = 0; q < 300; ++q) {
            std::size_t a = rng() % ys.size(), b = rng() % (ys.size() + 1);
            if (a > b) std::swap(a, b);
            // The series' ranges hold no gap: each is cut at its first one.
            b = std::min(b, index.NextGap(a));
            if (a >= b) continue;
            ASSERT_EQ(index.YBounds(ys, a, b), expected(sy, a + 1000, b + 1000)) << a << ".." << b;
        }
    }
}

}  // namespace
}  // namespace plotvane
