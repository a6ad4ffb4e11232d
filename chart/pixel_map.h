#pragma once
// A layer transform prepared for mapping many points in a row.
#include <algorithm>
#include <cmath>

#include "platform/coord_limits.h"

namespace plotvane {

// One axis of a layer transform. Exact() is the extended-precision arithmetic of DataToPixel.
// operator() gives the same pixel for a small part of the cost: a double multiply-add rounded
// with one instruction, trusted only when the value lies farther from a rounding boundary
// (a half-integer) than the double arithmetic can err; the rare others, logarithmic axes and
// far-away or NaN values take Exact().
struct TAxisMap {
    long double K = 0, D = 0;  // pixel = K * value + D, or K * ln(value) + D on a logarithmic axis
    bool Logarithmic = false;
    double Floor = 0;  // the pixel of values at or below the logarithm threshold

    TAxisMap() = default;
    TAxisMap(long double k, long double d, bool logarithmic, double floor)
        : K(k),
          D(d),
          Logarithmic(logarithmic),
          Floor(floor),
          FK(double(k)),
          FD(double(d)),
          FSlack(std::fabs(FD)),
          FClampedTrust(0.5 - Margin(kPixelLimit + 1, FSlack)) {}

    int Exact(double v) const;

    // How far the double result a = FK * v + FD may lie from the exact path's value, per unit
    // of |a| + |D|. Five roundings of half a unit in the last place, 2^-53 of their magnitude:
    // K to double (|K v|), D to double (|D|), the product (|FK v|), the sum (|a|) and the exact
    // path's store as a double (|e|). With |K v| and |FK v| below |a| + |D| and |e| below |a|,
    // for a result trusted within half a pixel, they sum to 2^-53 (4 |a| + 3 |D|); the long
    // double's own roundings (2^-64 each) and those magnitudes' slack stay below the bound.
    static constexpr double kRelativeError = 0x1p-50;
    // A result is trusted only this many times farther from a rounding boundary than it can err.
    static constexpr double kSafety = 2;
    // The distance to a half-integer beyond which a is trusted, slack = |D| as a double.
    static double Margin(double a, double slack) { return kSafety * kRelativeError * (std::fabs(a) + slack); }

    int operator()(double v) const {
        if (!Logarithmic) {
            const double a = FK * v + FD;
            if (std::fabs(a) < 0x1p30) {
                const long r = std::lrint(a);
                if (0.5 - std::fabs(a - double(r)) > Margin(a, FSlack)) return int(r);
            }
        }
        return Exact(v);
    }

    // The pixel limited to +-kPixelLimit, for drawing. Clamping the double first costs nothing
    // in exactness: a value it moves lies beyond the limit by more than the double can err. So
    // every result is within the limit, and the margin a constant, Margin(kPixelLimit + 1).
    int Clamped(double v) const { return Logarithmic ? LimitPixel(Exact(v)) : ClampedLinear(v); }
    // Clamped for an axis known to be linear.
    int ClampedLinear(double v) const {
        // min and max rather than std::clamp: one instruction each, and NaN stays NaN.
        const double a = std::min(std::max(FK * v + FD, -kPixelLimit - 1.0), kPixelLimit + 1.0);
        const long r = std::lrint(a);
        // NaN (from an infinite value on a flat axis) fails the test and goes the exact way.
        if (std::fabs(a - double(r)) < FClampedTrust) return LimitPixel(r);
        return LimitPixel(Exact(v));
    }

private:
    double FK = 0, FD = 0, FSlack = 0;
    double FClampedTrust = 0;  // ClampedLinear trusts a double result closer than this to an integer
};

struct TLayerMap {
    TAxisMap X, Y;
};

}  // namespace plotvane
