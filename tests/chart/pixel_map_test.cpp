// An axis map's double arithmetic stands in for the extended one only where it gives the same
// pixel: on a logarithmic axis, for every value; on a linear one, a row of values at a time too.
#include "chart/model/pixel_map.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "scale/axis_settings.h"

namespace plotvane {
namespace {

// Values whose exact pixel is a half-integer (a rounding boundary) and a few doubles either side,
// for boundaries picked all over the double range and at the drawing limit; random values over
// the whole range and over the axis's visible part; those at and around the logarithm threshold
// and those with no logarithm. On axes of a chart's slopes and offsets, and steep, flat, reversed,
// far from zero and beyond what a double holds.
TEST(PixelMap, LogarithmicAxisGivesTheExactPixels) {
    struct TAxis {
        const char* name;
        long double k, d;
        double floor;
    };
    const long double decades9 = std::log(1e9L);
    const TAxis axes[] = {
        {"a chart's y axis, 1..1000 over rows 409..20", -389 / std::log(1000.0L), 409, 449},
        {"a chart's x axis, 1e-3..1e6 over columns 100..861", 761 / decades9,
         100 - 761 / decades9 * std::log(1e-3L), 0},
        {"far from zero", 3.25L, 1e9L + 0.3L, 1e12},
        {"a huge offset, reversed", -1.7L, 3e13L, -1e12},
        {"steep", 1e7L, -5e3L, 30000.5},
        {"steeper than a double step of the value", -3e12L, 0.5L, -30000.5},
        {"flat", 1e-4L, 0.25L, 2.5},
        {"a slope below the normal doubles", 3e-310L, 2.5L, 3.5},
        {"a slope too small for a double", 1e-4000L, 7.5L, 0},
        {"a slope too large for a double", 1e400L, 0, 0},
        {"an offset too large for a double", 2, 1e400L, 0},
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double threshold = double(kLogThreshold);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<long double> anyLog(std::log(DBL_TRUE_MIN), std::log(DBL_MAX));
    std::uniform_real_distribution<double> unit(0, 1);
    for (const TAxis& a : axes) {
        const TAxisMap m(a.k, a.d, true, a.floor);
        std::vector<double> vs;
        auto around = [&](long double pixel) {
            const double v = double(std::exp((pixel - a.d) / a.k));
            double up = v, down = v;
            vs.push_back(v);
            for (int n = 0; n < 3; ++n) {
                vs.push_back(up = std::nextafter(up, inf));
                vs.push_back(down = std::nextafter(down, -inf));
            }
        };
        for (int n = 0; n < 3000; ++n) around(std::floor(a.k * anyLog(rng) + a.d) + 0.5L);
        for (long double p = -40.5L; p < 950; p += 1) around(p);
        for (long double p : {30000.5L, 30001.0L, 30001.5L}) around(p), around(-p);
        for (int n = 0; n < 5000; ++n) vs.push_back(double(std::exp(anyLog(rng))));
        for (int n = 0; n < 5000; ++n) vs.push_back(1e-3 + 1e6 * unit(rng));
        for (double v : {threshold, std::nextafter(threshold, inf), std::nextafter(threshold, 0.0), 1e-100, 1e-99,
                         1.0, DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0.0, -0.0, -1.0, inf, -inf, std::nan("")})
            vs.push_back(v);
        for (double v : vs) {
            const int exact = m.Exact(v);
            ASSERT_EQ(m(v), exact) << a.name << ": " << v;
            ASSERT_EQ(m.Clamped(v), LimitPixel(exact)) << a.name << ": " << v;
        }
    }
}

// Mapping values in a row gives each the pixel Clamped gives it, whatever its neighbours: values
// at and beside rounding boundaries, random ones over the visible part, beyond the drawing limit,
// infinite and NaN (which a flat axis makes of infinities too), in short rows of odd and even
// length, so that most rows go the fast way and those with a value it does not trust the other.
TEST(PixelMap, LinearAxisMapsARowOfValuesAsOneByOne) {
    struct TAxis {
        const char* name;
        long double k, d;
    };
    const TAxis axes[] = {
        {"a chart's y axis, 0..10 over rows 409..20", -38.9L, 409},
        {"a chart's x axis, 0..0.2 over columns 100..861", 3805, 100},
        {"a huge offset, reversed", -1.7L, 3e13L},
        {"steep", 1e7L, -5e3L},
        {"flat", 0, 7.5L},
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const TAxis& a : axes) {
        const TAxisMap m(a.k, a.d, false, 0);
        std::vector<double> vs;
        for (int n = 0; n < 400; ++n) {
            const double pixel = std::floor(-100 + 1200 * unit(rng)) + 0.5;
            double v = a.k != 0 ? double((pixel - a.d) / a.k) : pixel;
            vs.push_back(v);
            for (int step = 0; step < 2; ++step) vs.push_back(v = std::nextafter(v, inf));
            for (int r = 0; r < 8; ++r) vs.push_back(a.k != 0 ? double((-100 + 1200 * unit(rng) - a.d) / a.k) : unit(rng));
        }
        for (double v : {1e300, -1e300, inf, -inf, std::nan("")}) vs.insert(vs.begin() + std::ptrdiff_t(vs.size() / 2), v);
        // Short calls and those long enough for four at a time, with every kind of tail.
        for (std::size_t length : {1, 2, 3, 4, 5, 8, 9, 10, 11, 13})
            for (std::size_t i = 0; i + length <= vs.size(); ++i) {
                int pixels[13];
                m.ClampedLinear(&vs[i], pixels, length, 7);
                for (std::size_t j = 0; j < length; ++j) ASSERT_EQ(pixels[j], m.Clamped(vs[i + j]) + 7) << a.name << ": " << vs[i + j];
            }
    }
}

}  // namespace
}  // namespace plotvane
