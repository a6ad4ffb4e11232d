#pragma once
// Which values of a numeric range get ticks: pure functions of the range and the settings.
#include <cmath>
#include <cstdint>

namespace plotvane {

struct TTickSpacing {
    long double FirstTick = 0;  // first long tick at or just beyond Low
    long double Distance = 0;   // signed, with the direction from Low to High
    std::uint16_t Divisions = 1;  // short-tick intervals per long-tick interval
};

// With MinTicks 0 every unit gets a tick; a range wider than this many units falls back to the
// spacing of MinTicks 2 so that a paint stays small.
inline constexpr long double kMaxUnitTicks = 1000;
// No sequence visits more than this many values, whatever floating point does to the steps.
inline constexpr int kMaxTickVisits = 20000;
// A range end moved out by this factor (a relative 1e-9) still takes the tick that rounding
// put a hair beyond it.
inline constexpr long double kTickEdgeFactor = 0.999999999L;

// Round tick distance (1, 2 or 5 times a power of ten) for at least MinTicks ticks, the first
// long tick and the short-tick divisions. Non-finite bounds give a zero distance.
TTickSpacing CalcTickSpacing(int minTicks, long double low, long double high);

namespace detail {
inline bool Usable(const TTickSpacing& sp) { return std::isfinite(sp.FirstTick) && std::isfinite(sp.Distance) && sp.Distance != 0; }
}  // namespace detail

// Long ticks v(i) = FirstTick + i * Distance: visit(i, v) for i = 0, 1, ... while v is not
// beyond High by more than 0.1 % of the distance.
template <class F>
void ForEachLongTick(const TTickSpacing& sp, long double high, F&& visit) {
    if (!detail::Usable(sp)) return;
    const long double s = sp.Distance > 0 ? 1 : -1;
    const long double slack = 0.001L * std::fabs(sp.Distance);
    for (int i = 0; i < kMaxTickVisits; ++i) {
        visit(i, sp.FirstTick + i * sp.Distance);
        if (s * (sp.FirstTick + (i + 1) * sp.Distance - high) > slack) break;
    }
}

// Short ticks from one long distance before FirstTick, every Distance / Divisions, skipping those
// before Low; they include the long-tick positions.
template <class F>
void ForEachShortTick(const TTickSpacing& sp, long double low, long double high, F&& visit) {
    if (!detail::Usable(sp)) return;
    const long double s = sp.Distance > 0 ? 1 : -1;
    const long double d = sp.Distance / sp.Divisions;
    const long double start = sp.FirstTick - sp.Distance;
    const long double slack = 0.001L * std::fabs(d);
    for (int k = 0; k < kMaxTickVisits; ++k) {
        const long double w = start + k * d;
        if (!(s * low > s * w)) visit(w);
        if (s * (start + (k + 1) * d - high) > slack) break;
    }
}

// The distance between labelled long ticks when labels `labelStep` apart need `factor` times
// the room they have: the first round distance (1, 2 or 5 times a power of ten) beyond
// labelStep that is at least factor times as long and a whole multiple of the tick distance.
// 0 when there is none.
long double NextLabelStep(long double distance, long double labelStep, long double factor);
// A long tick at `value` carries a label when labels stand `labelStep` apart: it is a multiple of it.
bool OnLabelStep(long double value, long double distance, long double labelStep);

// True when a logarithmic range spans less than one decade: it is ticked like a linear one.
bool LogRangeIsLinear(long double low, long double high);

struct TLogTick {
    long double Value;
    int Factor;                 // 1..9
    bool Labelled;              // factor 1, or 2 and 5 on a dense scale
    long double DecadeValue;    // the power of ten the factor multiplies
};

// Decades in increasing value order; factor 1, and on a dense scale (MinTicks above the decade
// count plus one half) the factors 2..9 as well. visit(tick) for each factor inside the range
// widened by a relative 1e-9.
template <class F>
void ForEachLogTick(int minTicks, long double low, long double high, F&& visit) {
    const long double mn = std::fmin(low, high), mx = std::fmax(low, high);
    if (!(mn > 0) || !std::isfinite(mx)) return;
    const long double n = std::log10(high / low);
    const bool dense = minTicks > std::fabs(n) + 0.5L;
    const long double x = std::log10(mn * kTickEdgeFactor);
    if (!std::isfinite(x) || std::fabs(x) > 2e9L) return;
    // The exponent of the decade at or below mn; the bound above keeps it in range.
    const long long e = (long long)std::floor(x);
    const long double b = std::exp(e * std::log(10.0L));
    long double m = 1;
    int visits = 0;
    do {
        for (int f = 1; f <= (dense ? 9 : 1); ++f) {
            const long double v = f * b * m;
            if (v / kTickEdgeFactor > mn && kTickEdgeFactor * v < mx)
                visit(TLogTick{v, f, f == 1 || f == 2 || f == 5, b * m});
        }
        m *= 10;
    } while (mx >= kTickEdgeFactor * b * m && ++visits < kMaxTickVisits && std::isfinite(b * m));
}

}  // namespace plotvane
