#pragma once
// A layer transform prepared for mapping many points in a row.
#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/coord_limits.h"

namespace plotvane {

// One axis of a layer transform. Exact() is the extended-precision arithmetic of DataToPixel.
// operator() gives the same pixel for a small part of the cost: a double multiply-add (of the
// value's double logarithm on a logarithmic axis) rounded with one instruction, trusted only when
// the result lies farther from a rounding boundary (a half-integer) than the double arithmetic
// can err; the rare others, far-away or NaN values and those without a logarithm take Exact().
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
          FClampedTrust(0.5 - Margin(kPixelLimit + 1, FSlack)),
          FFineInDouble(!logarithmic && Margin(kPixelLimit, FSlack) <= kFineError) {}

    int Exact(double v) const;

    // How far the double result a = FK * v + FD may lie from the exact path's value, per unit
    // of |a| + |D|. Five roundings of half a unit in the last place, 2^-53 of their magnitude:
    // K to double (|K v|), D to double (|D|), the product (|FK v|), the sum (|a|) and the exact
    // path's store as a double (|e|). With |K v| and |FK v| below |a| + |D| and |e| below |a|,
    // for a result trusted within half a pixel, they sum to 2^-53 (4 |a| + 3 |D|); the long
    // double's own roundings (2^-64 each) and those magnitudes' slack stay below the bound.
    // On a logarithmic axis, a = FK * log(v) + FD: the double logarithm errs by less than an ulp
    // of ln v, two half-ulps of |K ln v| once multiplied, and the same five roundings follow, with
    // |K ln v| in place of |K v|: 2^-53 (4 |K ln v| + |D| + 2 |a|), within 2^-53 (6 |a| + 5 |D|)
    // as |K ln v| is below |a| + |D|. The bound leaves room for the extended logarithm's error
    // (a few units of 2^-64) beside the long double's roundings. A K or D below the normal doubles
    // rounds by 2^-1075 at most, which |ln v| < 710 leaves far below the margin of a result near
    // a half-integer.
    static constexpr double kRelativeError = 0x1p-50;
    // A result is trusted only this many times farther from a rounding boundary than it can err.
    static constexpr double kSafety = 2;
    // The distance to a half-integer beyond which a is trusted, slack = |D| as a double.
    static double Margin(double a, double slack) { return kSafety * kRelativeError * (std::fabs(a) + slack); }

    int operator()(double v) const { return Logarithmic ? RoundedLog(v) : Rounded(FK * v + FD, v); }
    // The pixel value unrounded, limited as Clamped limits it: for a device that keeps fractions.
    // A long line maps millions of these: the double arithmetic serves where it errs by at most
    // kFineError pixels within the limit (a D small beside 2^50 of them), else the extended one.
    double Fine(double v) const {
        if (FFineInDouble) {
            const double a = FK * v + FD;
            if (a >= -kPixelLimit && a <= kPixelLimit) return a;  // NaN fails too
        }
        return FineExact(v);
    }
    // Far below a hundredth of a pixel at the finest resolution a page claims.
    static constexpr double kFineError = 1e-7;

    // The pixel limited to +-kPixelLimit, for drawing. Clamping the double first costs nothing
    // in exactness: a value it moves lies beyond the limit by more than the double can err. So
    // every result is within the limit, and the margin a constant, Margin(kPixelLimit + 1).
    int Clamped(double v) const { return Logarithmic ? ClampedLog(v) : ClampedLinear(v); }
    // Clamped for an axis known to be linear.
    int ClampedLinear(double v) const { return Limited(FK * v + FD, v); }
    // ClampedLinear(values[i]) + shift into pixels[i], i < n, two values at a time where the
    // processor has SSE2: the same operations as Limited's (its min and max, a conversion that
    // rounds as lrint does, the same test of trust, LimitPixel as a clamp), so the same pixels.
    // A NaN or a value Limited would not trust sends the whole call the scalar way.
    void ClampedLinear(const double* values, int* pixels, std::size_t n, int shift) const {
        std::size_t i = 0;
#if defined(__x86_64__)
        // Four values at a time where the processor has AVX2: the same operations.
        if (n >= 8 && kWideMapping) {
            if (!ClampedLinearWide(values, pixels, n, shift)) {
                for (; i < n; ++i) pixels[i] = ClampedLinear(values[i]) + shift;
            }
            return;
        }
#endif
#if defined(__SSE2__)
        const __m128d k = _mm_set1_pd(FK), d = _mm_set1_pd(FD), trust = _mm_set1_pd(FClampedTrust);
        const __m128d low = _mm_set1_pd(-kPixelLimit - 1.0), high = _mm_set1_pd(kPixelLimit + 1.0);
        const __m128d limitLow = _mm_set1_pd(-kPixelLimit), limitHigh = _mm_set1_pd(kPixelLimit);
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128i offset = _mm_set1_epi32(shift);
        __m128d untrusted = _mm_setzero_pd();
        for (; i + 2 <= n; i += 2) {
            const __m128d raw = _mm_add_pd(_mm_mul_pd(k, _mm_loadu_pd(values + i)), d);
            // max(raw, low) would turn a NaN into low: it is told apart first.
            untrusted = _mm_or_pd(untrusted, _mm_cmpunord_pd(raw, raw));
            const __m128d a = _mm_min_pd(_mm_max_pd(raw, low), high);
            const __m128d r = _mm_cvtepi32_pd(_mm_cvtpd_epi32(a));
            untrusted = _mm_or_pd(untrusted, _mm_cmpnlt_pd(_mm_andnot_pd(sign, _mm_sub_pd(a, r)), trust));
            const __m128i pixel = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(r, limitLow), limitHigh));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i), _mm_add_epi32(pixel, offset));
        }
        if (_mm_movemask_pd(untrusted)) i = 0;
#endif
        for (; i < n; ++i) pixels[i] = ClampedLinear(values[i]) + shift;
    }

private:
#if defined(__x86_64__)
    static const bool kWideMapping;  // the processor has AVX2
    // ClampedLinear of n values with AVX2; false, with pixels unset, where any value is not trusted.
    bool ClampedLinearWide(const double* values, int* pixels, std::size_t n, int shift) const;
#endif
    // The logarithmic ways, out of line as Exact(): small next to the logarithm, and the linear
    // ways stay small enough to inline where they are used.
    int RoundedLog(double v) const;
    int ClampedLog(double v) const;
    double FineExact(double v) const;
    // a, the double arithmetic's pixel value of v, rounded where it is trusted.
    int Rounded(double a, double v) const {
        if (std::fabs(a) < 0x1p30) {
            const long r = std::lrint(a);
            if (0.5 - std::fabs(a - double(r)) > Margin(a, FSlack)) return int(r);
        }
        return Exact(v);
    }
    // The same limited, a first.
    int Limited(double a, double v) const {
        // min and max rather than std::clamp: one instruction each, and NaN stays NaN.
        a = std::min(std::max(a, -kPixelLimit - 1.0), kPixelLimit + 1.0);
        const long r = std::lrint(a);
        // NaN (from an infinite value or logarithm on a flat axis) fails the test and goes the
        // exact way.
        if (std::fabs(a - double(r)) < FClampedTrust) return LimitPixel(r);
        return LimitPixel(Exact(v));
    }

    double FK = 0, FD = 0, FSlack = 0;
    double FClampedTrust = 0;  // Clamped trusts a double result closer than this to an integer
    bool FFineInDouble = false;  // Fine may take the double arithmetic
};

struct TLayerMap {
    TAxisMap X, Y;
};

}  // namespace plotvane
