#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "platform/exception.h"
#include "source/series_source.h"

namespace plotvane {

namespace {

// Doubles in the order of their values as integers, so that a bisection can walk them: -0 and +0
// share a key, NaN has none (it is never asked).
std::int64_t OrderKey(double d) {
    const auto i = std::bit_cast<std::int64_t>(d);
    return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
}
double FromOrderKey(std::int64_t k) {
    return std::bit_cast<double>(k >= 0 ? k : std::numeric_limits<std::int64_t>::min() - k);
}

// Whole raw values a source may hold: all that a double carries exactly.
constexpr std::int64_t kIntegralLimit = std::int64_t(1) << 53;

}  // namespace

TColumnBounds ColumnBounds(const TSourceView& view, bool integral, double (*toX)(double)) {
    if (view.X.Logarithmic) throw EConvertError("a logarithmic time axis cannot be read from a database");
    TColumnBounds out;
    if (view.EndColumn <= view.FirstColumn) return out;
    const int n = view.EndColumn - view.FirstColumn;
    // Raw values grow to the right on a normal axis and to the left on a reversed one; the key
    // grows with them either way.
    const int sign = view.X.K < 0 ? -1 : 1;
    const long long keyLow = sign > 0 ? view.FirstColumn : -(long long)(view.EndColumn - 1);
    auto key = [&](std::int64_t step) {
        const double raw = integral ? double(step) : FromOrderKey(step);
        return (long long)sign * view.X.Clamped(toX(raw));
    };
    const std::int64_t low = integral ? -kIntegralLimit : OrderKey(-INFINITY);
    const std::int64_t high = integral ? kIntegralLimit : OrderKey(INFINITY);
    out.Bounds.resize(std::size_t(n) + 1);
    std::int64_t from = low;
    for (int k = 0; k <= n; ++k) {
        const long long wanted = keyLow + k;
        // The smallest step in [from, high] whose key reaches wanted; the bounds grow with k, so
        // each search starts where the last ended.
        std::int64_t a = from, b = high;
        if (key(b) < wanted) {
            for (int r = k; r <= n; ++r) out.Bounds[std::size_t(r)] = INFINITY;
            break;
        }
        while (a < b) {
            const std::int64_t m = std::midpoint(a, b);  // a + (b - a) / 2 would overflow across zero
            if (key(m) >= wanted) b = m;
            else a = m + 1;
        }
        from = a;
        out.Bounds[std::size_t(k)] = integral ? double(a) : FromOrderKey(a);
    }
    // The approximate column: the map's own line, in doubles, about the first bound.
    double origin = 0;
    for (const double b : out.Bounds)
        if (std::isfinite(b)) {
            origin = b;
            break;
        }
    const double h = std::max(1.0, std::fabs(origin) * 1e-6);
    const long double slope = ((long double)toX(origin + h) - toX(origin - h)) / (2 * (long double)h);
    out.Origin = origin;
    out.Scale = double(sign * view.X.K * slope);
    out.Offset = double(sign * (view.X.K * toX(origin) + view.X.D) + 0.5L - keyLow);
    return out;
}

TValueBand ValueBand(const TAxisMap& map, int pixel) {
    const long long sign = map.K < 0 ? -1 : 1, wanted = sign * pixel;
    auto key = [&](std::int64_t step) { return sign * map.Clamped(FromOrderKey(step)); };
    // The first step whose key reaches `at`, of all the doubles from -inf to +inf.
    auto first = [&](long long at) {
        std::int64_t a = OrderKey(-INFINITY), b = OrderKey(INFINITY);
        if (key(b) < at) return b + 1;
        while (a < b) {
            const std::int64_t m = std::midpoint(a, b);  // a + (b - a) / 2 would overflow across zero
            if (key(m) >= at) b = m;
            else a = m + 1;
        }
        return a;
    };
    const std::int64_t lo = first(wanted), hi = first(wanted + 1) - 1;
    TValueBand band;
    if (lo <= hi && lo <= OrderKey(INFINITY)) {
        band.Low = FromOrderKey(lo);
        band.High = FromOrderKey(std::min(hi, OrderKey(INFINITY)));
    }
    return band;
}

}  // namespace plotvane
