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
          FClampedTrust(0.5 - (kPixelLimit + 1 + FSlack) * 0x1p-49) {}

    int Exact(double v) const;

    int operator()(double v) const {
        if (!Logarithmic) {
            const double a = FK * v + FD;
            // The double result errs by less than 2^-50 (|a| + |D|) from the exact one, counting
            // the rounding of K and D, both operations and the exact path's own store as a double.
            if (std::fabs(a) < 0x1p30) {
                const long r = std::lrint(a);
                if (0.5 - std::fabs(a - double(r)) > (std::fabs(a) + FSlack) * 0x1p-49) return int(r);
            }
        }
        return Exact(v);
    }

    // The pixel limited to +-kPixelLimit, for drawing. Clamping the double first costs nothing
    // in exactness: a value it moves lies beyond the limit by more than the double can err. So
    // every result is within the limit, and the bound on the error a constant.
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
