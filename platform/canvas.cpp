#include "platform/canvas.h"
#include "platform/cpu.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/coord_limits.h"
#include "platform/display.h"
#include "platform/font_engine.h"
#include "platform/round_pen.h"

namespace plotvane {
namespace {

using i64 = long long;
using i128 = __int128;

// floor(a / b) and ceil(a / b) for b > 0.
i128 FloorDiv(i128 a, i128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
i128 CeilDiv(i128 a, i128 b) { return -FloorDiv(-a, b); }

// The patterns of the styled width-1 pens all repeat every 24 steps (the dot's 6 four times): one
// period for all, a constant, so that a remainder by it is a multiplication.
constexpr int kDashPeriod = 24;

// A pattern as the 64 steps from each step s, read either way: bit i of Steps[1][s] tells whether
// step s + i is drawn, bit i of Steps[0][s] whether step s - i is (as the rows above a line going
// up meet it). They go on past the period, so that a step s + n for s in the period and n up to
// 63 needs no remainder.
constexpr int kDashSteps = kDashPeriod + 64;
struct DashPattern {
    std::uint64_t Steps[2][kDashSteps];
};
// From the lengths of the on and off runs, starting with "on", which divide the period.
constexpr DashPattern Dashes(std::span<const int> runs) {
    bool on[kDashPeriod] = {};
    for (int step = 0, draw = 1; step < kDashPeriod;)
        for (int run : runs) {
            for (int i = 0; i < run; ++i) on[step++] = draw;
            draw = !draw;
        }
    DashPattern p{};
    for (int s = 0; s < kDashSteps; ++s)
        for (int i = 0; i < 64; ++i) {
            p.Steps[1][s] |= std::uint64_t(on[(s + i) % kDashPeriod]) << i;
            p.Steps[0][s] |= std::uint64_t(on[((s - i) % kDashPeriod + kDashPeriod) % kDashPeriod]) << i;
        }
    return p;
}
const DashPattern* PatternOf(TPenStyle style) {
    static constexpr DashPattern dash = Dashes(DashRuns(psDash));
    static constexpr DashPattern dot = Dashes(DashRuns(psDot));
    static constexpr DashPattern dashDot = Dashes(DashRuns(psDashDot));
    static constexpr DashPattern dashDotDot = Dashes(DashRuns(psDashDotDot));
    switch (style) {
        case psDash: return &dash;
        case psDot: return &dot;
        case psDashDot: return &dashDot;
        case psDashDotDot: return &dashDotDot;
        default: return nullptr;
    }
}
// Whether step index >= 0 of a line is drawn.
bool DashOn(const DashPattern& p, i64 index) { return (p.Steps[1][0] >> (std::uint64_t(index) % kDashPeriod)) & 1; }

// Point k of a path, k up to its size: a closed path's last segment ends at its first point.
TPoint PathPoint(std::span<const TPoint> pts, std::size_t k) { return pts[k < pts.size() ? k : 0]; }

static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));

// dst + (src - dst) * a / 255 per channel, red and blue in one word.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, unsigned a) {
    const std::uint32_t na = 255 - a;
    std::uint32_t rb = (src & 0xFF00FF) * a + (dst & 0xFF00FF) * na + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t g = (src & 0xFF00) * a + (dst & 0xFF00) * na + 0x8000;
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return rb | g;
}

}  // namespace

int GetDeviceCaps(HDC dc, int index) {
    if (!dc) return 0;
    switch (index) {
        case ASPECTX: return dc->AspectX;
        case ASPECTY: return dc->AspectY;
        case LOGPIXELSX:
        case LOGPIXELSY: return dc->PixelsPerInch > 0 ? dc->PixelsPerInch : Screen().PixelsPerInch();
        default: return 0;
    }
}

unsigned SetTextAlign(HDC dc, unsigned flags) {
    if (!dc) return 0;
    const unsigned old = dc->TextAlign;
    dc->TextAlign = flags;
    return old;
}

TCanvas::TCanvas() {
    FDC.Canvas = this;
    FFont.OnChange = [this](TObject*) { FFace = nullptr; };
}

TCanvas::~TCanvas() = default;

int TCanvas::ScaledPx(int logical, double scale) {
    const double v = std::round(double(logical) * scale);
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

void TCanvas::SetDeviceScale(double scale) {
    scale = std::isfinite(scale) ? std::clamp(scale, 0.25, 8.0) : 1.0;
    if (scale == FScale) return;
    FScale = scale;
    FFace = nullptr;
}

void TCanvas::SetSurface(std::uint32_t* pixels, int width, int height) {
    FPixels = pixels;
    FWidth = pixels ? std::max(width, 0) : 0;
    FHeight = pixels ? std::max(height, 0) : 0;
}

// The one place where the pen mode meets a pixel.
void TCanvas::PlotPixel(int x, int y, std::uint32_t pixel, TPenMode mode) {
    std::uint32_t& d = FPixels[std::size_t(y) * FWidth + x];
    d = mode == pmXor ? d ^ pixel : pixel;
}

// Columns x0..x1 inclusive of row y, already clipped by the caller. Inlined: a wide pen's line
// is a span a row.
[[gnu::always_inline]] inline void TCanvas::FillSpan(int y, int x0, int x1, std::uint32_t pixel, TPenMode mode) {
    std::uint32_t* row = FPixels + std::size_t(y) * FWidth;
    if (mode == pmXor)
        for (int x = x0; x <= x1; ++x) row[x] ^= pixel;
    else if (x1 - x0 < 8)
        // A wide pen's line is mostly spans of a few pixels: a call would cost more than them.
        for (int x = x0; x <= x1; ++x) row[x] = pixel;
    else
        // wmemset stores 32-bit words with the C library's vector code.
        std::wmemset(reinterpret_cast<wchar_t*>(row + x0), wchar_t(pixel), std::size_t(x1 - x0 + 1));
}

// Visits the pixels of the width-1 line from (x0, y0) to (x1, y1), end excluded, that lie on
// the surface. Only the visible run is walked, so 32-bit coordinates cost nothing extra.
// plot(x, y, step) receives the step number from the start (for dash patterns).
template <class Plot>
void TCanvas::WalkLine(int x0, int y0, int x1, int y1, Plot&& plot) const {
    if (FWidth <= 0 || FHeight <= 0) return;
    if (x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0 && x0 < FWidth && x1 < FWidth && y0 < FHeight && y1 < FHeight) {
        // Wholly on the surface: the same steps without the clipping arithmetic.
        const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
        const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        const bool xMajor = adx >= ady;
        const int aMa = xMajor ? adx : ady, aMi = xMajor ? ady : adx;
        int x = x0, y = y0, rem = aMa;  // 2 t aMi + aMa, less whole minor steps
        for (int t = 0; t < aMa; ++t) {
            plot(x, y, i64(t));
            if (xMajor) x += sx; else y += sy;
            rem += 2 * aMi;
            if (rem >= 2 * aMa) {
                rem -= 2 * aMa;
                if (xMajor) y += sy; else x += sx;
            }
        }
        return;
    }
    const i64 dx = i64(x1) - x0, dy = i64(y1) - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Work in (major, minor) coordinates.
    const i64 ma0 = xMajor ? x0 : y0, mi0 = xMajor ? y0 : x0;
    const i64 dMa = xMajor ? dx : dy, dMi = xMajor ? dy : dx;
    const i64 aMa = std::llabs(dMa), aMi = std::llabs(dMi);
    if (aMa == 0) return;
    const int sMa = dMa > 0 ? 1 : -1, sMi = dMi >= 0 ? 1 : -1;
    const i64 maLo = 0, maHi = (xMajor ? FWidth : FHeight) - 1;
    const i64 miLo = 0, miHi = (xMajor ? FHeight : FWidth) - 1;

    // Steps t in [0, aMa - 1]; major = ma0 + sMa t; minor = mi0 + sMi m(t),
    // m(t) = floor((2 t aMi + aMa) / (2 aMa)).
    i128 tLo = 0, tHi = aMa - 1;
    if (sMa > 0) { tLo = std::max<i128>(tLo, maLo - ma0); tHi = std::min<i128>(tHi, maHi - ma0); }
    else { tLo = std::max<i128>(tLo, ma0 - maHi); tHi = std::min<i128>(tHi, ma0 - maLo); }
    const i128 mLo = sMi > 0 ? miLo - mi0 : mi0 - miHi;
    const i128 mHi = sMi > 0 ? miHi - mi0 : mi0 - miLo;
    if (aMi == 0) {
        if (mLo > 0 || mHi < 0) return;
    } else {
        // m(t) >= mLo  <=>  t >= ceil((2 mLo aMa - aMa) / (2 aMi))
        tLo = std::max(tLo, CeilDiv(2 * mLo * aMa - aMa, 2 * i128(aMi)));
        // m(t) <= mHi  <=>  2 t aMi < (2 mHi + 1) aMa
        tHi = std::min(tHi, CeilDiv((2 * mHi + 1) * aMa, 2 * i128(aMi)) - 1);
    }
    if (tLo > tHi) return;

    const i128 num = 2 * tLo * aMi + aMa;
    i64 m = i64(num / (2 * i128(aMa)));
    i64 rem = i64(num % (2 * i128(aMa)));
    const i64 twoMa = 2 * aMa, twoMi = 2 * aMi;
    i64 ma = i64(ma0 + sMa * tLo);
    for (i64 t = i64(tLo); t <= i64(tHi); ++t) {
        const i64 mi = mi0 + sMi * m;
        if (xMajor) plot(int(ma), int(mi), t);
        else plot(int(mi), int(ma), t);
        ma += sMa;
        rem += twoMi;
        if (rem >= twoMa) { rem -= twoMa; ++m; }
    }
}

// Row spans of the round-capped stroke of the pen's width around the segment: span(y, xa, xb).
template <class Span>
void TCanvas::WideLine(int x0, int y0, int x1, int y1, Span&& span) const {
    const int w = PenWidth();
    if (EvenPenExact(x0, y0, x1, y1, w)) EvenPenSpans(x0, y0, x1, y1, w, FWidth, FHeight, span);
    else RoundPenSpans(x0, y0, x1, y1, w, FWidth, FHeight, span);
}

void TCanvas::StrokeSegment(int x0, int y0, int x1, int y1) {
    if (!FPixels || FPen.Style() == psClear) return;
    const std::uint32_t pen = ColorToPixel(FPen.Color());
    const TPenMode mode = FPen.Mode();
    if (FScale != 1 && PatternOf(FPen.Style())) {
        StrokeScaledDashes(x0, y0, x1, y1);
        return;
    }
    if (PenWidth() > 1) {
        WideLine(x0, y0, x1, y1, [&](int y, int xa, int xb) { FillSpan(y, xa, xb, pen, mode); });
        return;
    }
    const DashPattern* pattern = PatternOf(FPen.Style());
    if (!pattern) {
        WalkLine(x0, y0, x1, y1, [&](int x, int y, i64) { PlotPixel(x, y, pen, mode); });
        return;
    }
    // Gaps of a styled line take the background colour while the brush is solid.
    const bool opaque = FBrush.Style() == bsSolid;
    const std::uint32_t back = ColorToPixel(FBrush.Color());
    const i64 phase = FDashPhase;
    WalkLine(x0, y0, x1, y1, [&](int x, int y, i64 t) {
        if (DashOn(*pattern, phase + t)) PlotPixel(x, y, pen, mode);
        else if (opaque) PlotPixel(x, y, back, mode);
    });
    const i64 steps = std::max(std::llabs(i64(x1) - x0), std::llabs(i64(y1) - y0));
    FDashPhase = (phase + steps) % kDashPeriod;
}

// A styled pen at a device scale: the dashes are as many times longer and each is stroked at the
// pen's device width. The phase counts device steps over the scaled period.
void TCanvas::StrokeScaledDashes(int x0, int y0, int x1, int y1) {
    const DashPattern& pattern = *PatternOf(FPen.Style());
    const i64 period = std::max<i64>(1, std::lround(kDashPeriod * FScale));
    const std::uint32_t pen = ColorToPixel(FPen.Color()), back = ColorToPixel(FBrush.Color());
    const bool opaque = FBrush.Style() == bsSolid;
    const TPenMode mode = FPen.Mode();
    const bool wide = PenWidth() > 1;
    const i64 phase = FDashPhase;
    // A run of steps in one state, from its first pixel to its last, is stroked wide when the
    // state changes.
    bool runOn = false, inRun = false;
    TPoint first{}, last{};
    auto flush = [&] {
        if (!inRun || (!runOn && !opaque)) return;
        const std::uint32_t px = runOn ? pen : back;
        WideLine(first.X, first.Y, last.X, last.Y, [&](int y, int xa, int xb) { FillSpan(y, xa, xb, px, mode); });
    };
    WalkLine(x0, y0, x1, y1, [&](int x, int y, i64 t) {
        const bool on = DashOn(pattern, (phase + t) % period * kDashPeriod / period);
        if (!wide) {
            if (on) PlotPixel(x, y, pen, mode);
            else if (opaque) PlotPixel(x, y, back, mode);
            return;
        }
        if (!inRun || on != runOn) {
            flush();
            inRun = true;
            runOn = on;
            first = {x, y};
        }
        last = {x, y};
    });
    flush();
    const i64 steps = std::max(std::llabs(i64(x1) - x0), std::llabs(i64(y1) - y0));
    FDashPhase = (phase + steps) % period;
}

void TCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
    FDashPhase = 0;
}

void TCanvas::LineTo(int x, int y) {
    if (FVector) {
        const TPoint seg[2] = {FPenPos, {x, y}};
        if (FPen.Style() != psClear) FVector->StrokePath(FFrame, seg, false, FPen);
        FPenPos = {x, y};
        return;
    }
    StrokeSegment(FPenPos.X, FPenPos.Y, x, y);
    FPenPos = {x, y};
}

bool TCanvas::SolidCopyPen() const {
    return FPixels && FPen.Mode() == pmCopy && FPen.Style() != psClear && !PatternOf(FPen.Style());
}

bool TCanvas::ClearDashPen() const {
    // At a device scale the dashes are longer than the pattern tables: StrokeScaledDashes draws them.
    return FPixels && FScale == 1 && !Caps().DashesRestartPerCall && FPen.Width() <= 1 && FPen.Mode() == pmCopy &&
           FBrush.Style() != bsSolid && PatternOf(FPen.Style());
}

#if defined(__x86_64__)
namespace {

const bool kWideDashes = Avx2Available();

__attribute__((target("avx2"))) inline __m256i Times24(__m256i q) {
    return _mm256_add_epi64(_mm256_slli_epi64(q, 4), _mm256_slli_epi64(q, 3));
}

// DashRows for the first segments rows[k] to rows[k + 1] of n rows (n at least 8), four at a
// time while four remain, where the rows all lie within 64 of the least, `base`: their dashes as
// one window from base, with the phase p (reduced) moved on by their lengths. Returns how many
// segments it took; none, with nothing done, where the rows spread farther. Each lane takes a
// segment as DashRows does; the phases of the four come from their lengths' running sum.
// Whether n rows (n at least 8) all lie within 64 of the least, `base`.
__attribute__((target("avx2"))) inline bool RowsInOneWindow(const int* rows, std::size_t n, i64& base) {
    __m256i least = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows)), most = least;
    for (std::size_t i = 0;; i += 8) {
        // The last eight may overlap the ones before.
        if (i + 8 > n) i = n - 8;
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + i));
        least = _mm256_min_epi32(least, r);
        most = _mm256_max_epi32(most, r);
        if (i + 8 == n) break;
    }
    alignas(32) int lo[8], hi[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lo), least);
    _mm256_store_si256(reinterpret_cast<__m256i*>(hi), most);
    base = *std::min_element(lo, lo + 8);
    return i64(*std::max_element(hi, hi + 8)) - base < 64;
}

__attribute__((target("avx2"))) std::size_t DashWindowWide(const DashPattern& pattern, const int* rows, std::size_t n,
                                                           i64& base, i64& p, std::uint64_t& bits) {
    if (!RowsInOneWindow(rows, n, base)) return 0;
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi64x(1), ones = _mm256_set1_epi64x(-1);
    const __m256i bases = _mm256_set1_epi64x(base), downRow = _mm256_set1_epi64x(kDashSteps);
    // x / 24 as (x * 2731) >> 16, exact for x below 8192: here below 24 + 3 * 64.
    const __m256i inverse = _mm256_set1_epi64x(2731);
    const long long* steps = reinterpret_cast<const long long*>(&pattern.Steps[0][0]);
    __m256i window = zero;
    // The phase in every lane, reduced only every 16 rounds: each adds less than 4 * 64, so it
    // stays below 24 + 16 * 256 and, with the lengths before a lane, below 8192.
    __m256i phases = _mm256_set1_epi64x(p);
    std::size_t k = 0;
    for (; k + 4 < n; k += 4) {
        const __m256i y0 = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + k)));
        const __m256i y1 = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + k + 1)));
        const __m256i d = _mm256_sub_epi64(y1, y0);
        const __m256i up = _mm256_cmpgt_epi64(zero, d);
        const __m256i length = _mm256_sub_epi64(_mm256_xor_si256(d, up), up);
        const __m256i top = _mm256_blendv_epi8(y0, _mm256_add_epi64(y1, one), up);
        // The lengths' running sum: the phase of each lane is p and the lengths before it.
        __m256i sum = _mm256_add_epi64(length, _mm256_blend_epi32(_mm256_permute4x64_epi64(length, 0x90), zero, 0x03));
        sum = _mm256_add_epi64(sum, _mm256_blend_epi32(_mm256_permute4x64_epi64(sum, 0x40), zero, 0x0f));
        const __m256i at = _mm256_add_epi64(phases, _mm256_sub_epi64(sum, length));
        const __m256i q = _mm256_srli_epi64(_mm256_mul_epu32(at, inverse), 16);
        const __m256i phase = _mm256_sub_epi64(at, Times24(q));
        // Steps[1][phase] going down, Steps[0][phase + length - 1] going up (and for a segment of
        // no length, Steps[1][phase], of which it takes no bit).
        const __m256i index = _mm256_add_epi64(phase, _mm256_blendv_epi8(downRow, _mm256_sub_epi64(length, one), up));
        const __m256i pattern4 = _mm256_i64gather_epi64(steps, index, 8);
        // The first `length` bits: none for a segment of no length.
        const __m256i on = _mm256_andnot_si256(_mm256_sllv_epi64(ones, length), pattern4);
        window = _mm256_or_si256(window, _mm256_sllv_epi64(on, _mm256_sub_epi64(top, bases)));
        phases = _mm256_add_epi64(phases, _mm256_permute4x64_epi64(sum, 0xFF));
        if (k % 64 == 60) phases = _mm256_sub_epi64(phases, Times24(_mm256_srli_epi64(_mm256_mul_epu32(phases, inverse), 16)));
    }
    p = _mm256_extract_epi64(phases, 0) % kDashPeriod;
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), window);
    bits = lanes[0] | lanes[1] | lanes[2] | lanes[3];
    return k;
}

const bool kWiderDashes = Avx512Available();

// GCC 12 takes the AVX-512 intrinsics' own undefined operands for uninitialised variables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

// DashWindowWide eight at a time with AVX-512, where it runs: the same lanes' arithmetic, the
// lengths' running sum over eight, the direction in a mask.
__attribute__((target("avx2,avx512f,avx512vl,avx512dq,avx512bw"))) std::size_t DashWindowWider(
    const DashPattern& pattern, const int* rows, std::size_t n, i64& base, i64& p, std::uint64_t& bits) {
    if (!RowsInOneWindow(rows, n, base)) return 0;
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi64(1), ones = _mm512_set1_epi64(-1);
    const __m512i bases = _mm512_set1_epi64(base), downRow = _mm512_set1_epi64(kDashSteps);
    // x / 24 as (x * 2731) >> 16, exact for x below 8192.
    const __m512i inverse = _mm512_set1_epi64(2731);
    // The lane before each (lane 0 takes none), two before, four before; and the last lane.
    const __m512i before1 = _mm512_set_epi64(6, 5, 4, 3, 2, 1, 0, 0), before2 = _mm512_set_epi64(5, 4, 3, 2, 1, 0, 0, 0);
    const __m512i before4 = _mm512_set_epi64(3, 2, 1, 0, 0, 0, 0, 0), lastLane = _mm512_set1_epi64(7);
    const long long* steps = reinterpret_cast<const long long*>(&pattern.Steps[0][0]);
    __m512i window = zero;
    // The phase in every lane, reduced every 8 rounds: each adds less than 8 * 64, so it stays
    // below 24 + 8 * 512 and, with the lengths before a lane, below 8192.
    __m512i phases = _mm512_set1_epi64(p);
    std::size_t k = 0;
    for (; k + 8 < n; k += 8) {
        const __m512i y0 = _mm512_cvtepi32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + k)));
        const __m512i y1 = _mm512_cvtepi32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + k + 1)));
        const __m512i d = _mm512_sub_epi64(y1, y0);
        const __mmask8 up = _mm512_cmplt_epi64_mask(d, zero);
        const __m512i length = _mm512_abs_epi64(d);
        const __m512i top = _mm512_mask_add_epi64(y0, up, y1, one);
        __m512i sum = _mm512_add_epi64(length, _mm512_maskz_permutexvar_epi64(0xFE, before1, length));
        sum = _mm512_add_epi64(sum, _mm512_maskz_permutexvar_epi64(0xFC, before2, sum));
        sum = _mm512_add_epi64(sum, _mm512_maskz_permutexvar_epi64(0xF0, before4, sum));
        const __m512i at = _mm512_add_epi64(phases, _mm512_sub_epi64(sum, length));
        const __m512i q = _mm512_srli_epi64(_mm512_mul_epu32(at, inverse), 16);
        const __m512i phase = _mm512_sub_epi64(at, _mm512_add_epi64(_mm512_slli_epi64(q, 4), _mm512_slli_epi64(q, 3)));
        const __m512i index = _mm512_add_epi64(phase, _mm512_mask_blend_epi64(up, downRow, _mm512_sub_epi64(length, one)));
        const __m512i pattern8 = _mm512_i64gather_epi64(index, steps, 8);
        const __m512i on = _mm512_andnot_si512(_mm512_sllv_epi64(ones, length), pattern8);
        window = _mm512_or_si512(window, _mm512_sllv_epi64(on, _mm512_sub_epi64(top, bases)));
        phases = _mm512_add_epi64(phases, _mm512_permutexvar_epi64(lastLane, sum));
        if (k % 64 == 56) {
            const __m512i r = _mm512_srli_epi64(_mm512_mul_epu32(phases, inverse), 16);
            phases = _mm512_sub_epi64(phases, _mm512_add_epi64(_mm512_slli_epi64(r, 4), _mm512_slli_epi64(r, 3)));
        }
    }
    p = _mm_cvtsi128_si64(_mm512_castsi512_si128(phases)) % kDashPeriod;
    bits = std::uint64_t(_mm512_reduce_or_epi64(window));
    return k;
}
#pragma GCC diagnostic pop

}  // namespace
#endif

int TCanvas::DashColumn(int x, std::span<const int> rows, int phase) {
    if (rows.empty()) return phase;
#if defined(__x86_64__)
    // A dense line's rows in a column mostly lie within 64 of each other: one window holds them.
    // The last few segments go the common way.
    i64 base = 0, p = phase % kDashPeriod;
    std::uint64_t bits = 0;
    if (kWideDashes && rows.size() >= 8 && x >= 0 && x < FWidth) {
        const DashPattern& pattern = *PatternOf(FPen.Style());
        if (const std::size_t done = kWiderDashes ? DashWindowWider(pattern, rows.data(), rows.size(), base, p, bits)
                                                  : DashWindowWide(pattern, rows.data(), rows.size(), base, p, bits)) {
            // The last few lie in the same window: they go on in it.
            rows = rows.subspan(done);
            return int(DashRows(x, rows.size(), [&](std::size_t k) { return rows[k]; }, p, TDashWindow{base, bits}));
        }
    }
#endif
    return int(DashRows(x, rows.size(), [&](std::size_t k) { return rows[k]; }, phase));
}

int TCanvas::DashSegment(int x0, int y0, int x1, int y1, int phase) {
    FDashPhase = phase;
    StrokeSegment(x0, y0, x1, y1);
    return int(FDashPhase);
}

// Consecutive vertical segments of one column cover one contiguous span there (each starts where
// the last one stopped), so a dense line writes each pixel of a column once rather than once per
// segment, when the line leaves the column; every other segment walks as LineTo.
void TCanvas::StrokeThinPath(std::span<const TPoint> pts, bool closed) {
    const std::uint32_t pen = ColorToPixel(FPen.Color());
    int column = 0;
    i64 lo = 1, hi = 0;  // the pending span of `column`, none while lo > hi
    auto flush = [&] {
        if (lo > hi || column < 0 || column >= FWidth) return;
        const i64 top = std::max<i64>(lo, 0), bottom = std::min<i64>(hi, FHeight - 1);
        if (top > bottom) return;
        std::uint32_t* p = FPixels + std::size_t(top) * FWidth + column;
        for (i64 y = top; y <= bottom; ++y, p += FWidth) *p = pen;
    };
    auto segment = [&](TPoint a, TPoint b) {
        if (a.X != b.X) {
            flush();
            lo = 1, hi = 0;
            WalkLine(a.X, a.Y, b.X, b.Y, [&](int x, int y, i64) { FPixels[std::size_t(y) * FWidth + x] = pen; });
        } else if (a.Y != b.Y) {
            // The end point is left out, as LineTo leaves it out (written without branches: the
            // direction of a noisy line is a coin toss).
            const i64 from = std::min<i64>(a.Y, b.Y + 1LL), to = std::max<i64>(a.Y, b.Y - 1LL);
            if (column == a.X && lo <= hi) {
                lo = std::min(lo, from);
                hi = std::max(hi, to);
            } else {
                flush();
                column = a.X, lo = from, hi = to;
            }
        }
    };
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) segment(pts[i], pts[i + 1]);
    if (closed) segment(pts.back(), pts.front());
    flush();
}

// Needs: ClearDashPen(). Vertical segments in column x, segment k from row(k) to row(k + 1) for
// k + 1 < count, the first at step `phase` of the pattern; returns the phase after them, reduced.
// Every segment writes the pen's colour on its dashes and nothing in its gaps, so the column ends
// as the union of the segments' dashes, whatever their order, and a pixel written twice is the
// same. The segments of a dense line lie close together: each ORs its dashes into a window of
// 64 rows held in a register, a bit a row, and the rows set are written when a segment falls
// outside it and at the end.
template <class Row>
long long TCanvas::DashRows(int x, std::size_t count, Row&& row, long long phase, std::optional<TDashWindow> from) {
    const DashPattern& pattern = *PatternOf(FPen.Style());
    i64 p = phase % kDashPeriod;
    if (x < 0 || x >= FWidth) {
        // Nothing to draw: the phase alone.
        for (std::size_t k = 0; k + 1 < count; ++k) p = (p + std::llabs(i64(row(k + 1)) - row(k))) % kDashPeriod;
        return p;
    }
    i64 y0 = row(0);
    // Bit i of the window is row base + i.
    i64 base = from ? from->Base : y0 - 32;
    std::uint64_t window = from ? from->Bits : 0;
    for (std::size_t k = 1; k < count; ++k) {
        const i64 y1 = row(k), d = y1 - y0;
        // Rows lo..hi: from y0 up to the end row left out, in either direction (with y1 != y0).
        // Row r is step r - lo of the segment going down, hi - r going up: from row lo on, the
        // pattern read forwards from step p, or backwards from step p + length - 1. Written
        // without branches on the direction (sign arithmetic): a noisy line's is a coin toss.
        const i64 sign = d >> 63, down = i64(std::uint64_t(-d) >> 63);  // d < 0; d > 0
        const i64 length = (d ^ sign) - sign;
        const i64 lo = y0 + (d & sign) + (sign & 1);  // y1 + 1 going up
        if (std::uint64_t(length - 1) < 64) {
            const std::uint64_t on = pattern.Steps[down][p + ((length - 1) & (down - 1))] &
                                     ((std::uint64_t(2) << (length - 1)) - 1);  // the first `length` bits
            if (std::uint64_t(lo - base) > std::uint64_t(64 - length)) {
                // Outside the window: a new one around the segment.
                PutDashes(x, base, window);
                window = 0;
                base = lo - (64 - length) / 2;
            }
            window |= on << (lo - base);
            // p + length < 88: the remainder by two subtractions.
            p += length;
            p -= p >= 2 * kDashPeriod ? 2 * kDashPeriod : 0;
            p -= p >= kDashPeriod ? kDashPeriod : 0;
        } else if (length > 0) {
            // A long segment: its rows on the surface, 64 at a time.
            const bool down = d > 0;
            const i64 hi = std::max(y0, y1 - 1);
            for (i64 r = std::max<i64>(lo, 0); r <= std::min<i64>(hi, FHeight - 1); r += 64) {
                const std::uint64_t on = pattern.Steps[down][(p + (down ? r - lo : hi - r)) % kDashPeriod];
                PutDashes(x, r, on & (~std::uint64_t(0) >> (63 - std::min<i64>(hi - r, 63))));
            }
            p = (p + length) % kDashPeriod;
        }
        y0 = y1;
    }
    PutDashes(x, base, window);
    return p;
}

// Rows from + i of column x in the pen's colour for each bit i of `on`, those on the surface.
void TCanvas::PutDashes(int x, long long from, std::uint64_t on) {
    const std::uint32_t pen = ColorToPixel(FPen.Color());
    const std::size_t stride = std::size_t(FWidth);
    while (on) {  // a run of rows at a time
        const int j = std::countr_zero(on), n = std::countr_one(on >> j);
        const i64 r0 = std::max<i64>(from + j, 0), r1 = std::min<i64>(from + j + n, FHeight);
        std::uint32_t* q = FPixels + std::size_t(r0) * stride + std::size_t(x);
        for (i64 r = r0; r < r1; ++r, q += stride) *q = pen;
        on = j + n < 64 ? on & (~std::uint64_t(0) << (j + n)) : 0;
    }
}

// Needs: a run of vertical segments in one column (segment k from point k to point k + 1) and a
// styled width-1 pen in copy mode. Each pixel must end as LineTo after LineTo leaves it, with the
// value of its last writer: the last segment over it when the brush is solid (gaps take the brush
// colour), the pen's colour when any segment has a dash on it and the brush is clear. With a
// solid brush the segments go from the last back, each writing only the rows no later one has
// decided, and each pixel is written once; a segment's phase is the phase after the run less the
// lengths from its start on: arithmetic. With a clear brush, DashRows.
void TCanvas::StrokeDashedColumn(std::span<const TPoint> pts, const TColumnRun& run) {
    const DashPattern& pattern = *PatternOf(FPen.Style());
    auto y = [&](std::size_t k) { return i64(PathPoint(pts, k).Y); };
    const std::size_t first = run.First, last = run.Last;
    const int x = PathPoint(pts, first).X;
    if (FBrush.Style() != bsSolid) {
        FDashPhase = DashRows(x, last - first + 1, [&](std::size_t k) { return PathPoint(pts, first + k).Y; }, FDashPhase);
        return;
    }
    i64 phase = FDashPhase + run.Length;  // unreduced
    FDashPhase = phase % kDashPeriod;
    const i64 top = std::max(run.Top, 0), bottom = std::min(run.Bottom, FHeight - 1);
    if (x < 0 || x >= FWidth || top > bottom) return;
    std::uint32_t* const column = FPixels + x;
    const std::size_t stride = std::size_t(FWidth);
    const std::uint32_t pen = ColorToPixel(FPen.Color()), back = ColorToPixel(FBrush.Color());
    // Bit j: whether row r + j, r one of the rows of the segment from y0 in direction dir, is
    // in a dash. Row r is step s = phase + dir (r - y0) >= 0 of the pattern, and the rows after
    // it are the steps after s (dir 1) or before it (dir -1).
    auto dashes = [&](i64 r, i64 y0, int dir) {
        const unsigned s = unsigned(std::uint64_t(phase + dir * (r - y0)) % kDashPeriod);
        return pattern.Steps[dir > 0][s];
    };
    i64 y1 = y(last);  // the end of segment k, the start of segment k + 1
    // The rows of the segments after k, on the surface or not: one interval, since each ends
    // where the next begins, and it holds the end of segment k. They are decided; a segment
    // that starts among them, as most in a dense line do, has nothing left to write, and
    // another adds the rows from its start up to them. Done once they hold the column's rows
    // on the surface.
    i64 coveredTop = INT64_MAX, coveredBottom = INT64_MIN;
    for (std::size_t k = last; k-- > first && (coveredTop > top || coveredBottom < bottom); y1 = y(k)) {
        const i64 y0 = y(k);
        phase -= std::llabs(y1 - y0);
        if (y0 == y1 || (coveredTop <= y0 && y0 <= coveredBottom)) continue;
        const int dir = y1 > y0 ? 1 : -1;
        const i64 from = std::min(y0, y1 - dir), to = std::max(y0, y1 - dir);  // the end row left out
        const i64 lo = std::max(y0 < coveredTop ? from : coveredBottom + 1, top);
        const i64 hi = std::min(y0 < coveredTop ? std::min(to, coveredTop - 1) : to, bottom);
        coveredTop = std::min(coveredTop, from), coveredBottom = std::max(coveredBottom, to);
        for (i64 r = lo; r <= hi; r += 64) {
            const std::uint64_t on = dashes(r, y0, dir);
            std::uint32_t* p = column + std::size_t(r) * stride;
            // Branch-free: a branch on the pattern's edges would be mispredicted.
            for (int j = 0; j <= std::min<i64>(hi - r, 63); ++j, p += stride)
                *p = back ^ ((pen ^ back) & (0u - std::uint32_t((on >> j) & 1)));
        }
    }
}

// Strokes a path of segments. Wide xor paths go through a coverage mask so that the round
// joins, where segments overlap, flip their pixels only once.
void TCanvas::StrokePath(std::span<const TPoint> pts, bool closed) {
    if (FVector) {
        if (pts.size() >= 2 && FPen.Style() != psClear) FVector->StrokePath(FFrame, pts, closed, FPen);
        return;
    }
    if (pts.size() < 2 || !FPixels || FPen.Style() == psClear) return;
    if (ThinSolidPen()) {
        FDashPhase = 0;
        StrokeThinPath(pts, closed);
        return;
    }
    const std::size_t n = closed ? pts.size() : pts.size() - 1;
    auto at = [&](std::size_t k) { return PathPoint(pts, k); };
    const TPoint saved = FPenPos;
    const bool wide = PenWidth() > 1 || (FScale != 1 && PatternOf(FPen.Style()));
    const bool mask = PenWidth() > 1 && FPen.Mode() == pmXor;
    if (mask) FCoverage.assign(std::size_t(FWidth) * FHeight, 0);
    // Consecutive vertical segments of one column, which a dense line has many of, are drawn as
    // one run: a solid wide pen's pixels are the union of theirs, which the one segment from the
    // least to the greatest of their rows has, caps included; a thin pen in copy mode here is a
    // styled one, for StrokeDashedColumn.
    const bool merge = wide ? SolidCopyPen() : FPen.Mode() == pmCopy;
    TColumnRun run;  // pending, none while First == Last
    auto flush = [&] {
        if (run.First == run.Last) return;
        const int column = at(run.First).X;
        if (wide) StrokeSegment(column, run.Top, column, run.Bottom);
        else StrokeDashedColumn(pts, run);
        run.First = run.Last;
    };
    FDashPhase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TPoint a = at(i), b = at(i + 1);
        if (mask) {
            WideLine(a.X, a.Y, b.X, b.Y, [&](int y, int xa, int xb) {
                std::memset(&FCoverage[std::size_t(y) * FWidth + xa], 1, std::size_t(xb - xa + 1));
            });
        } else if (merge && a.X == b.X) {
            // Each segment starts where the last one ended, in the pending run's column.
            if (run.First == run.Last) run = {i, i, a.Y, a.Y, 0};
            run.Last = i + 1;
            run.Top = std::min(run.Top, b.Y), run.Bottom = std::max(run.Bottom, b.Y);
            run.Length += std::llabs(i64(b.Y) - a.Y);
        } else {
            flush();
            StrokeSegment(a.X, a.Y, b.X, b.Y);
        }
    }
    flush();
    if (mask) {
        const std::uint32_t pen = ColorToPixel(FPen.Color());
        for (std::size_t i = 0; i < FCoverage.size(); ++i)
            if (FCoverage[i]) FPixels[i] ^= pen;
    }
    FPenPos = saved;
}

void TCanvas::Polyline(std::span<const TPoint> points) { StrokePath(points, false); }

void TCanvas::FinePolyline(std::span<const TFinePoint> points) {
    if (FVector) {
        if (points.size() >= 2 && FPen.Style() != psClear) FVector->StrokeFinePath(FFrame, points, FPen);
        return;
    }
    std::vector<TPoint> rounded;
    rounded.reserve(points.size());
    for (const TFinePoint& p : points) rounded.push_back({RoundToPixel(p.X), RoundToPixel(p.Y)});
    Polyline(rounded);
}

void TCanvas::Polygon(std::span<const TPoint> pts) {
    if (FVector) {
        if (pts.empty()) return;
        if (FBrush.Style() == bsSolid) FVector->FillPolygon(FFrame, pts, FBrush.Color());
        if (FPen.Style() != psClear) FVector->StrokePath(FFrame, pts, true, FPen);
        return;
    }
    if (pts.empty() || !FPixels) return;
    const bool fill = FBrush.Style() == bsSolid && pts.size() >= 3;
    const bool xorBoth = fill && FPen.Mode() == pmXor && FPen.Style() != psClear;
    const std::uint32_t brush = ColorToPixel(FBrush.Color());
    if (xorBoth) FCoverage.assign(std::size_t(FWidth) * FHeight, 0);
    if (fill) {
        // Even-odd scanline through the pixel points themselves, as the outline's pixels lie:
        // a pixel is in when its point is in the half-open span, so left and top edges are
        // in, right and bottom edges out.
        i64 minY = pts[0].Y, maxY = pts[0].Y;
        for (const TPoint& p : pts) { minY = std::min<i64>(minY, p.Y); maxY = std::max<i64>(maxY, p.Y); }
        const i64 rowLo = std::max<i64>(minY, 0), rowHi = std::min<i64>(maxY - 1, FHeight - 1);
        for (i64 row = rowLo; row <= rowHi; ++row) {
            const double yc = double(row);
            FCrossings.clear();
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
                if (a.Y == b.Y) continue;
                const double ylo = std::min(a.Y, b.Y), yhi = std::max(a.Y, b.Y);
                if (yc < ylo || yc >= yhi) continue;
                FCrossings.push_back(a.X + (yc - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y));
            }
            std::sort(FCrossings.begin(), FCrossings.end());
            for (std::size_t i = 0; i + 1 < FCrossings.size(); i += 2) {
                const double xa = std::max(std::ceil(FCrossings[i]), 0.0);
                const double xb = std::min(std::ceil(FCrossings[i + 1]) - 1, double(FWidth - 1));
                if (xa > xb) continue;
                if (xorBoth)
                    std::memset(&FCoverage[std::size_t(row) * FWidth + std::size_t(xa)], 1, std::size_t(xb - xa + 1));
                else
                    FillSpan(int(row), int(xa), int(xb), brush, FPen.Mode());
            }
        }
    }
    if (!xorBoth) {
        StrokePath(pts, true);
        return;
    }
    // Xor with fill and outline: the outline wins where both touch, each pixel flips once.
    const std::uint32_t pen = ColorToPixel(FPen.Color());
    auto mark = [&](int y, int xa, int xb) {
        std::memset(&FCoverage[std::size_t(y) * FWidth + xa], 2, std::size_t(xb - xa + 1));
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        if (PenWidth() > 1) WideLine(a.X, a.Y, b.X, b.Y, mark);
        else WalkLine(a.X, a.Y, b.X, b.Y, [&](int x, int y, i64) { mark(y, x, x); });
    }
    for (std::size_t i = 0; i < FCoverage.size(); ++i)
        if (FCoverage[i]) FPixels[i] ^= FCoverage[i] == 2 ? pen : brush;
}

// A rectangular frame of the given thickness inside `outer`, with its interior, each pixel
// touched once.
void TCanvas::FrameRect(TRect outer, int thickness, bool outline, bool fill, TPenMode mode) {
    if (outer.IsEmpty() || !FPixels) return;
    const std::uint32_t pen = ColorToPixel(FPen.Color()), brush = ColorToPixel(FBrush.Color());
    const i64 t = outline ? thickness : 0;
    const i64 iL = outer.Left + t, iR = i64(outer.Right) - 1 - t;   // interior columns
    const i64 iT = outer.Top + t, iB = i64(outer.Bottom) - 1 - t;  // interior rows
    const i64 cL = std::max<i64>(outer.Left, 0), cR = std::min<i64>(i64(outer.Right) - 1, FWidth - 1);
    if (cL > cR) return;
    const i64 rowLo = std::max<i64>(outer.Top, 0), rowHi = std::min<i64>(i64(outer.Bottom) - 1, FHeight - 1);
    for (i64 y = rowLo; y <= rowHi; ++y) {
        if (y < iT || y > iB || iL > iR) {
            if (outline) FillSpan(int(y), int(cL), int(cR), pen, mode);
            continue;
        }
        const i64 fL = std::max(iL, cL), fR = std::min(iR, cR);
        if (outline) {
            if (cL <= std::min(iL - 1, cR)) FillSpan(int(y), int(cL), int(std::min(iL - 1, cR)), pen, mode);
            if (std::max(iR + 1, cL) <= cR) FillSpan(int(y), int(std::max(iR + 1, cL)), int(cR), pen, mode);
        }
        if (fill && fL <= fR) FillSpan(int(y), int(fL), int(fR), brush, mode);
    }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    TRect r = TRect{x1, y1, x2, y2}.Normalized();
    const bool fill = FBrush.Style() == bsSolid;
    if (FVector) {
        if (FPen.Style() == psClear) {
            r.Right -= r.Right > r.Left ? 1 : 0;
            r.Bottom -= r.Bottom > r.Top ? 1 : 0;
        }
        if (r.IsEmpty()) return;
        if (fill) FVector->FillRect(FFrame, r, FBrush.Color());
        if (FPen.Style() != psClear) FVector->StrokeRect(FFrame, r, FPen);
        return;
    }
    if (FPen.Style() == psClear) {
        // Without a pen the platform's filled area is one pixel smaller to the right and bottom.
        r.Right -= r.Right > r.Left ? 1 : 0;
        r.Bottom -= r.Bottom > r.Top ? 1 : 0;
        if (fill) FrameRect(r, 0, false, true, FPen.Mode());
        return;
    }
    const int w = PenWidth();
    if (w > 1 && FPen.Style() != psInsideFrame) {
        // A wide pen is centred on the one-pixel outline.
        r = {SaturatedInt(i64(r.Left) - (w - 1) / 2), SaturatedInt(i64(r.Top) - (w - 1) / 2),
             SaturatedInt(i64(r.Right) + w / 2), SaturatedInt(i64(r.Bottom) + w / 2)};
    }
    FrameRect(r, w, true, fill, FPen.Mode());
}

void TCanvas::FillRect(const TRect& rect) {
    if (FBrush.Style() != bsSolid) return;
    if (FVector) {
        if (!rect.Normalized().IsEmpty()) FVector->FillRect(FFrame, rect.Normalized(), FBrush.Color());
        return;
    }
    FrameRect(rect.Normalized(), 0, false, true, pmCopy);
}

void TCanvas::FillPixels(const TRect& rect, std::uint32_t pixel) {
    if (FVector) {
        if (!rect.Normalized().IsEmpty()) FVector->FillRect(FFrame, rect.Normalized(), PixelToColor(pixel));
        return;
    }
    if (!FPixels) return;
    const TRect r = rect.Normalized();
    const i64 x0 = std::max<i64>(r.Left, 0), x1 = std::min<i64>(r.Right, FWidth);
    const i64 y0 = std::max<i64>(r.Top, 0), y1 = std::min<i64>(r.Bottom, FHeight);
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t n = std::size_t(x1 - x0);
    std::uint32_t* row = FPixels + std::size_t(y0) * FWidth + x0;
    std::uint32_t* const end = row + std::size_t(y1 - y0) * FWidth;
    if (n > 16) {
        for (i64 y = y0; y < y1; ++y) FillSpan(int(y), int(x0), int(x1 - 1), pixel, pmCopy);
        return;
    }
    // Short rows, a marker's, cost less as two or four 16-byte stores (overlapping where the row
    // is not a multiple of four) than as a library call or a pixel at a time.
    const std::uint32_t four[4] = {pixel, pixel, pixel, pixel};
    if (n >= 9) {
        for (; row != end; row += FWidth) {
            std::memcpy(row, four, sizeof four);
            std::memcpy(row + 4, four, sizeof four);
            std::memcpy(row + n - 8, four, sizeof four);
            std::memcpy(row + n - 4, four, sizeof four);
        }
    } else if (n >= 4) {
        for (; row != end; row += FWidth) {
            std::memcpy(row, four, sizeof four);
            std::memcpy(row + n - 4, four, sizeof four);
        }
    } else {
        for (; row != end; row += FWidth)
            for (std::size_t k = 0; k < n; ++k) row[k] = pixel;
    }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const TRect box = TRect{x1, y1, x2, y2}.Normalized();
    if (FVector) {
        if (box.IsEmpty()) return;
        const TColor brush = FBrush.Color();
        FVector->Ellipse(FFrame, box, FPen.Style() != psClear ? &FPen : nullptr, FBrush.Style() == bsSolid ? &brush : nullptr);
        return;
    }
    if (box.IsEmpty() || !FPixels) return;
    const bool outline = FPen.Style() != psClear;
    const bool fill = FBrush.Style() == bsSolid;
    const int w = outline ? PenWidth() : 0;
    const long double grow = (w > 1 && FPen.Style() != psInsideFrame) ? (w - 1) / 2 : 0;
    // The outer ellipse, with pixels in when their centre is inside.
    const long double cx = (box.Left + (long double)box.Right) / 2, cy = (box.Top + (long double)box.Bottom) / 2;
    const long double rx = box.Width() / 2.0L + grow, ry = box.Height() / 2.0L + grow;
    const long double irx = rx - (w > 1 ? w : 0), iry = ry - (w > 1 ? w : 0);
    auto spanOf = [&](i64 row, long double ax, long double ay, i64& a, i64& b) {
        a = 1; b = 0;
        if (ax <= 0 || ay <= 0) return;
        const long double d = (row + 0.5L - cy) / ay;
        if (d <= -1 || d >= 1) return;
        const long double h = ax * std::sqrt(1 - d * d);
        const long double lo = std::ceil(cx - h - 0.5L), hi = std::floor(cx + h - 0.5L);
        a = i64(std::max<long double>(lo, -4e18L));
        b = i64(std::min<long double>(hi, 4e18L));
    };
    const std::uint32_t pen = ColorToPixel(FPen.Color()), brush = ColorToPixel(FBrush.Color());
    const TPenMode mode = FPen.Mode();
    const i64 rowLo = std::max<i64>(0, i64(std::floor(cy - ry)) - 1);
    const i64 rowHi = std::min<i64>(FHeight - 1, i64(std::ceil(cy + ry)) + 1);
    for (i64 y = rowLo; y <= rowHi; ++y) {
        i64 a, b;
        spanOf(y, rx, ry, a, b);
        if (a > b) continue;
        // Interior: for a thin pen the pixels whose four neighbours are all in; for a wide
        // pen the inner ellipse.
        i64 ia, ib;
        if (!outline) { ia = a; ib = b; }
        else if (w > 1) spanOf(y, irx, iry, ia, ib);
        else {
            i64 pa, pb, na, nb;
            spanOf(y - 1, rx, ry, pa, pb);
            spanOf(y + 1, rx, ry, na, nb);
            ia = std::max({a + 1, pa, na});
            ib = std::min({b - 1, pb, nb});
            if (pa > pb || na > nb) { ia = 1; ib = 0; }
        }
        auto put = [&](i64 from, i64 to, std::uint32_t px) {
            from = std::max<i64>(from, 0);
            to = std::min<i64>(to, FWidth - 1);
            if (from <= to) FillSpan(int(y), int(from), int(to), px, mode);
        };
        if (ia > ib) {
            if (outline) put(a, b, pen);
            else if (fill) put(a, b, brush);
            continue;
        }
        if (outline) { put(a, ia - 1, pen); put(ib + 1, b, pen); }
        if (fill) put(ia, ib, brush);
    }
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (FVector) {
        FVector->FillRect(FFrame, {x, y, x + 1, y + 1}, color);
        return;
    }
    if (!FPixels || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    FPixels[std::size_t(y) * FWidth + x] = ColorToPixel(color);
}

TColor TCanvas::Pixels(int x, int y) const {
    if (!FPixels || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return TColor(-1);
    return PixelToColor(FPixels[std::size_t(y) * FWidth + x]);
}

TFontFace& TCanvas::Face() {
    if (!FFace) {
        if (FScale == 1) FFace = ResolveFontFace(FFont);
        else {
            TFont scaled;
            scaled.Assign(FFont);
            scaled.SetHeight(ScaledPx(FFont.Height(), FScale));
            FFace = ResolveFontFace(scaled);
        }
    }
    return *FFace;
}

int TCanvas::TextWidth(std::string_view text) { return Face().TextWidth(text); }
int TCanvas::TextHeight(std::string_view) { return Face().CellHeight(); }
TSize TCanvas::TextExtent(std::string_view text) { return {TextWidth(text), TextHeight(text)}; }

void TCanvas::TextOut(int x, int y, std::string_view text) {
    TFontFace& face = Face();
    const int width = face.TextWidth(text);
    const int height = face.CellHeight();
    const unsigned align = FDC.TextAlign;
    i64 left = x, top = y;
    if ((align & TA_CENTER) == TA_CENTER) left -= width / 2;
    else if (align & TA_RIGHT) left -= width;
    if ((align & TA_BASELINE) == TA_BASELINE) top -= face.Ascent();
    else if (align & TA_BOTTOM) top -= height;
    FPenPos = {SaturatedInt(i64(x) + width), y};
    if (FVector) {
        const TRect box{SaturatedInt(left), SaturatedInt(top), SaturatedInt(left + width), SaturatedInt(top + height)};
        if (FBrush.Style() == bsSolid && !box.IsEmpty()) FVector->FillRect(FFrame, box, FBrush.Color());
        FVector->Text(FFrame, box.Left, box.Top, text, FFont, face);
        return;
    }
    if (!FPixels) return;
    const i64 right = left + width, bottom = top + height;
    if (right <= 0 || bottom <= 0 || left >= FWidth || top >= FHeight) return;

    if (FBrush.Style() == bsSolid) {
        const std::uint32_t back = ColorToPixel(FBrush.Color());
        for (i64 row = std::max<i64>(top, 0); row < std::min<i64>(bottom, FHeight); ++row)
            FillSpan(int(row), int(std::max<i64>(left, 0)), int(std::min<i64>(right, FWidth) - 1), back, pmCopy);
    }
    const std::uint32_t ink = ColorToPixel(FFont.Color());
    const i64 baseline = top + face.Ascent();
    i64 pen = left;
    for (std::size_t pos = 0; pos < text.size();) {
        const TGlyph& g = face.Glyph(NextCodePoint(text, pos));
        const i64 gx = pen + g.Left, gy = baseline - g.Top;
        pen += g.Advance;
        if (gx >= FWidth || gx + g.Width <= 0 || gy >= FHeight || gy + g.Height <= 0) continue;
        const int r0 = int(std::max<i64>(0, -gy)), r1 = int(std::min<i64>(g.Height, FHeight - gy));
        const int c0 = int(std::max<i64>(0, -gx)), c1 = int(std::min<i64>(g.Width, FWidth - gx));
        for (int r = r0; r < r1; ++r) {
            const std::uint8_t* cov = &g.Coverage[std::size_t(r) * g.Width];
            std::uint32_t* dst = FPixels + std::size_t(gy + r) * FWidth + gx;
            for (int c = c0; c < c1; ++c) {
                const unsigned a = cov[c];
                if (a == 255) dst[c] = ink;
                else if (a) dst[c] = Blend(dst[c], ink, a);
            }
        }
    }
    const TFontStyles style = FFont.Style();
    auto rule = [&](i64 rowTop) {
        for (i64 row = std::max<i64>(rowTop, 0); row < std::min<i64>(rowTop + face.LineThickness(), FHeight); ++row)
            FillSpan(int(row), int(std::max<i64>(left, 0)), int(std::min<i64>(right, FWidth) - 1), ink, pmCopy);
    };
    if (style.Contains(fsUnderline)) rule(baseline + face.UnderlinePos());
    if (style.Contains(fsStrikeOut)) rule(baseline - face.Ascent() / 3);
}

}  // namespace plotvane
