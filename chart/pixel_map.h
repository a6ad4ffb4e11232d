#pragma once
// A layer transform prepared for mapping many points in a row.
#include <cmath>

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
        : K(k), D(d), Logarithmic(logarithmic), Floor(floor), FK(double(k)), FD(double(d)), FSlack(std::fabs(FD)) {}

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

private:
    double FK = 0, FD = 0, FSlack = 0;
};

struct TLayerMap {
    TAxisMap X, Y;
};

}  // namespace plotvane
