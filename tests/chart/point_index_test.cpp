#include "chart/model/point_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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

}  // namespace
}  // namespace plotvane
