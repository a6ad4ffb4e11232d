#include "chart/model/point_index.h"

#include "chart/model/data_element.h"
#include "chart/model/series_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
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
// j, the first point after it whose x is below the one before it or NaN, or follows a NaN. The
// series' index over its x, the point index over a line (whose points hold no NaN) and a scatter
// of the same x; every start asked in order, with one cursor, as a paint asks.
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
        for (const bool markers : {false, true}) {
            SCOPED_TRACE(markers ? "markers" : "line");
            // A point of another kind ahead, so that the stretch begins inside the list.
            std::vector<TDataElement> list(1);
            list[0].Kind = ekText;
            for (const double x : t.X) {
                TDataElement e;
                e.Kind = markers ? ekMarker : ekLineTo;
                e.X = x;
                e.Y = x * 0.5;
                list.push_back(e);
            }
            TPointIndex index;
            index.Build(list);
            ASSERT_EQ(index.Stretches().size(), 1u);
            const TPointIndex::TStretch& s = index.Stretches()[0];
            std::size_t at = 0;
            for (std::size_t j = 0; j < n; ++j) ASSERT_EQ(index.RunEnd(s, j + 1, at), expected[j] + 1) << j;
        }
        TSeriesData series;
        series.Append(t.X, t.X);
        std::size_t at = 0;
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

}  // namespace
}  // namespace plotvane
