/*
 * Picks round tick spacings for linear axes and round label spacings over them. CalcTickSpacing
 * turns a range and a minimum tick count into a signed distance, a first long tick and short-tick
 * divisions, which the header's ForEachLongTick and ForEachShortTick then walk. NextLabelStep
 * widens labels to a coarser round multiple of that distance, and OnLabelStep tells which long
 * ticks fall on it.
 */
#include "scale/ticks.h"

#include <initializer_list>

namespace plotvane {

namespace {
constexpr long double kLog2 = 0.3010299956639812L;
constexpr long double kLog5 = 0.6989700043360189L;
// A decade fraction this close to a whole decade, or to log 2 or log 5 from below, counts as on it.
constexpr long double kDecadeSlack = 1e-10L;
}  // namespace

TTickSpacing CalcTickSpacing(int minTicks, long double low, long double high) {
    TTickSpacing sp;
    sp.FirstTick = low;
    if (low == high || !std::isfinite(low) || !std::isfinite(high)) return sp;
    const long double s = low < high ? 1 : -1;
    const long double span = std::fabs(high - low);
    if (minTicks == 0 && span > kMaxUnitTicks) minTicks = 2;
    if (minTicks == 0) {
        sp.Distance = s;
        sp.Divisions = span > 10 ? 1 : 5;
    } else {
        const long double x = span / minTicks;
        long double L = std::log(x) / std::log(10.0L);
        long double F = L - std::trunc(L);
        if (std::fabs(F) < kDecadeSlack || std::fabs(F) > 1 - kDecadeSlack) {
            F = 0;
            L = std::nearbyint(L);
        }
        // Negative fractions are moved up one decade: x 0.3 turns L -0.52 into -1.52 and F into
        // 0.48, so the distance is 0.2.
        if (L < 0 && F != 0) L -= 1;
        if (F < 0) F += 1;
        // Span 100 with minTicks 5 gives x 20 and F near 0.301, so the distance is 10 with 5
        // divisions, while x 30 gives distance 20 with 4; the distance never exceeds x.
        if (F < kLog2 + kDecadeSlack) {
            L = std::trunc(L);
            sp.Divisions = 5;
        } else if (F < kLog5 + kDecadeSlack) {
            L = std::trunc(L) + kLog2;
            sp.Divisions = 4;
        } else {
            L = std::trunc(L) + kLog5;
            sp.Divisions = 5;
        }
        sp.Distance = s * std::pow(10.0L, L);
        if (!std::isfinite(sp.Distance) || sp.Distance == 0) {
            sp.Distance = 0;
            return sp;
        }
    }
    sp.FirstTick = (std::trunc(low / sp.Distance) - 1) * sp.Distance;
    // The loop starts one distance below the truncated multiple: low 3 and distance 2 give 0, 2
    // and then 4.
    for (int i = 0; i < 8 && s * (low - sp.FirstTick) > 0.001L * std::fabs(sp.Distance); ++i) sp.FirstTick += sp.Distance;
    return sp;
}

bool LogRangeIsLinear(long double low, long double high) { return std::fabs(std::log10(high / low)) < 1; }

long double NextLabelStep(long double distance, long double labelStep, long double factor) {
    distance = std::fabs(distance);
    labelStep = std::fabs(labelStep);
    if (!(distance > 0) || !std::isfinite(labelStep) || !(labelStep >= distance)) return 0;
    const long double need = labelStep * std::fmax(factor, 1);
    long double decade = std::pow(10.0L, std::floor(std::log10(labelStep) + kDecadeSlack));
    for (int i = 0; i < 5000 && std::isfinite(decade); ++i, decade *= 10)
        for (const int m : {1, 2, 5}) {
            // With distance 2, labelStep 10 and factor 1.5, need is 15; 10 is not beyond
            // labelStep, but 20 is, and it is 10 distances, so 20 is returned.
            const long double d = m * decade, ratio = d / distance;
            if (d > labelStep * (1 + kDecadeSlack) && d >= need * (1 - kDecadeSlack) &&
                std::fabs(ratio - std::nearbyint(ratio)) < 1e-6L * ratio)
                return d;
        }
    return 0;
}

bool OnLabelStep(long double value, long double distance, long double labelStep) {
    // A label step no wider than the distance, or NaN, labels every tick.
    if (!(std::fabs(labelStep) > std::fabs(distance))) return true;
    const long double q = value / labelStep;
    return std::fabs(q - std::nearbyint(q)) < 1e-6L;
}

}  // namespace plotvane
