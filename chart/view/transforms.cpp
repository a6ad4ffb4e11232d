// Data coordinates of a layer to pixels of the control and back, and the isometric correction.
#include <algorithm>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "chart/plotvane.h"
#include "platform/cpu.h"

namespace plotvane {

void TCustomPlotvane::UpdateTransforms() {
    if (Loading()) return;
    std::array<TAxisRange, kLayers + 1> xs{}, ys{};
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        xs[i] = {FXProps[i]->RangeLow(), FXProps[i]->RangeHigh(), FXProps[i]->Logarithmic()};
        ys[i] = {FYProps[i]->RangeLow(), FYProps[i]->RangeHigh(), FYProps[i]->Logarithmic()};
    }
    FTransforms.Update(xs, ys, ChartArea(), Width(), Height());
}

int TAxisMap::Exact(double v) const {
    if (!Logarithmic) return RoundToPixel(double(K * v + D));
    if (v > kLogThreshold) return RoundToPixel(double(std::log((long double)v) * K + D));
    return RoundToPixel(Floor);
}

double TAxisMap::FineExact(double v) const {
    const long double a = !Logarithmic ? K * v + D : v > kLogThreshold ? std::log((long double)v) * K + D : Floor;
    // NaN (a flat axis's infinity) goes where Exact sends it: the far end.
    return std::isnan(double(a)) ? kPixelLimit : std::clamp(double(a), -double(kPixelLimit), double(kPixelLimit));
}

#if defined(__x86_64__)
const bool TAxisMap::kWideMapping = Avx2Available();

// Compiled for AVX2 without FMA: a fused multiply-add would round once where Limited rounds twice.
__attribute__((target("avx2"))) bool TAxisMap::ClampedLinearWide(const double* values, int* pixels, std::size_t n,
                                                                  int shift) const {
    const __m256d k = _mm256_set1_pd(FK), d = _mm256_set1_pd(FD), trust = _mm256_set1_pd(FClampedTrust);
    const __m256d low = _mm256_set1_pd(-kPixelLimit - 1.0), high = _mm256_set1_pd(kPixelLimit + 1.0);
    const __m256d limitLow = _mm256_set1_pd(-kPixelLimit), limitHigh = _mm256_set1_pd(kPixelLimit);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m128i offset = _mm_set1_epi32(shift);
    __m256d untrusted = _mm256_setzero_pd();
    for (std::size_t i = 0;; i += 4) {
        // The last four may overlap the ones before: they write the same pixels again.
        if (i + 4 > n) i = n - 4;
        const __m256d raw = _mm256_add_pd(_mm256_mul_pd(k, _mm256_loadu_pd(values + i)), d);
        untrusted = _mm256_or_pd(untrusted, _mm256_cmp_pd(raw, raw, _CMP_UNORD_Q));
        const __m256d a = _mm256_min_pd(_mm256_max_pd(raw, low), high);
        const __m256d r = _mm256_round_pd(a, _MM_FROUND_CUR_DIRECTION);
        untrusted = _mm256_or_pd(untrusted, _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(a, r)), trust, _CMP_NLT_UQ));
        const __m128i pixel = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(r, limitLow), limitHigh));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_add_epi32(pixel, offset));
        if (i + 4 == n) break;
    }
    return !_mm256_movemask_pd(untrusted);
}
#endif

// A double above the double nearest the logarithm threshold is above the threshold too.
constexpr double kLogLow = double(kLogThreshold);

int TAxisMap::RoundedLog(double v) const { return v > kLogLow ? Rounded(FK * std::log(v) + FD, v) : Exact(v); }

int TAxisMap::ClampedLog(double v) const {
    return v > kLogLow ? Limited(FK * std::log(v) + FD, v) : LimitPixel(Exact(v));
}

TLayerMap TCustomPlotvane::LayerMap(int layer) const {
    const std::size_t L = std::size_t(NearestLayer(layer));
    const TScaleProps& xp = *FXProps[L];
    const TScaleProps& yp = *FYProps[L];
    return FTransforms.Map(layer, xp.Logarithmic(), xp.RangeHigh() >= xp.RangeLow() ? 0 : Width(), yp.Logarithmic(),
                           yp.RangeHigh() >= yp.RangeLow() ? Height() : 0);
}

void TCustomPlotvane::DataToPixel(int layer, double x, double y, int& pixX, int& pixY) const {
    const TLayerMap m = LayerMap(layer);
    pixX = m.X.Exact(x);
    pixY = m.Y.Exact(y);
}

void TCustomPlotvane::PixelToData(int layer, int pixX, int pixY, double& x, double& y) const {
    // Bad layers and axes without extent have no inverse: the outputs stay as they are.
    if (!IsLayer(layer)) return;
    const std::size_t L = std::size_t(layer);
    FTransforms.Inverse(layer, pixX, pixY, FXProps[L]->Logarithmic(), FYProps[L]->Logarithmic(), x, y);
}

void TCustomPlotvane::ApplyIsometric(int layer) {
    const TRect area = ChartArea();
    const long double Wp = area.Width(), Hp = area.Height();
    if (Wp == 0 || FAspect.X == 0) return;  // no shape to keep
    const std::size_t i = std::size_t(layer);
    TScalePropsVert& yp = *FYProps[i];
    auto span = [&] {
        const TScalePropsHoriz& xp = *FXProps[i];
        return ((long double)xp.RangeHigh() - xp.RangeLow()) * Hp / Wp * FAspect.Y / FAspect.X / 2;
    };
    const double c = (yp.RangeHigh() + yp.RangeLow()) / 2;
    yp.SetRangeHigh(double(c + span()));
    // The notification above may have moved joined ranges: measure again.
    yp.SetRangeLow(double(c - span()));
}

void TCustomPlotvane::SetIsometric(bool v) {
    FAspect.Isometric = v;
    if (!v) return;
    for (int n = 1; n <= kLayers; ++n) ApplyIsometric(n);
    PushRangeHistory();
    Repaint_();
}

}  // namespace plotvane
