#pragma once
// The pixels of a segment stroked by a round pen wider than one pixel, as row spans: a pixel
// belongs when its centre lies within width/2 of the segment. RoundPenSpans is the reference,
// written as the shape's three parts (two cap disks and the band between them) in long double;
// EvenPenSpans gives the same spans in integer arithmetic for even widths, where it is exact
// (EvenPenExact says when).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace plotvane {

// span(y, xa, xb): columns xa..xb of row y, clipped to a surface of width x height pixels.
template <class Span>
void RoundPenSpans(int x0, int y0, int x1, int y1, int w, int width, int height, Span&& span) {
    using i64 = long long;
    const long double r = w / 2.0L;
    const long double c = (w & 1) ? 0.5L : 0.0L;  // odd widths centre on pixels, even on edges
    const long double ax = x0 + c, ay = y0 + c, bx = x1 + c, by = y1 + c;
    const long double yTop = std::min(ay, by) - r, yBot = std::max(ay, by) + r;
    const i64 rowLo = std::max<i64>(0, i64(std::floor(yTop)) - 1);
    const i64 rowHi = std::min<i64>(height - 1, i64(std::ceil(yBot)) + 1);
    const long double dx = bx - ax, dy = by - ay;
    const long double len = std::sqrt(dx * dx + dy * dy);
    // Beside a vertical segment the band is the whole span, which no cap passes (the sums are
    // exact: halves and whole numbers).
    const long double yMin = std::min(ay, by), yMax = std::max(ay, by);
    const int bandLeft = int(std::max<long double>(std::ceil(ax - r - 0.5L), 0));
    const int bandRight = int(std::min<long double>(std::floor(ax + r - 0.5L), width - 1));
    for (i64 row = rowLo; row <= rowHi; ++row) {
        const long double yc = row + 0.5L;
        if (dx == 0 && yMin <= yc && yc <= yMax) {
            if (bandLeft <= bandRight) span(int(row), bandLeft, bandRight);
            continue;
        }
        long double lo = INFINITY, hi = -INFINITY;
        auto disk = [&](long double cx, long double cy) {
            const long double d = yc - cy, q = r * r - d * d;
            if (q < 0) return;
            const long double h = std::sqrt(q);
            lo = std::min(lo, cx - h);
            hi = std::max(hi, cx + h);
        };
        disk(ax, ay);
        disk(bx, by);
        if (len > 0) {
            // Band: 0 <= s <= len and |p| <= r, with s and p linear in X along the row.
            const long double ux = dx / len, uy = dy / len;
            long double bl = -INFINITY, bh = INFINITY;
            auto constrain = [&](long double k, long double c0, long double vmin, long double vmax) {
                // vmin <= k X + c0 <= vmax
                if (std::fabs(k) < 1e-18L) {
                    if (c0 < vmin || c0 > vmax) { bl = INFINITY; bh = -INFINITY; }
                    return;
                }
                long double a = (vmin - c0) / k, b = (vmax - c0) / k;
                if (a > b) std::swap(a, b);
                bl = std::max(bl, a);
                bh = std::min(bh, b);
            };
            constrain(ux, -ax * ux + (yc - ay) * uy, 0, len);
            constrain(-uy, ax * uy + (yc - ay) * ux, -r, r);
            if (bl <= bh) { lo = std::min(lo, bl); hi = std::max(hi, bh); }
        }
        if (lo > hi) continue;
        const long double xa = std::max<long double>(std::ceil(lo - 0.5L), 0);
        const long double xb = std::min<long double>(std::floor(hi - 0.5L), width - 1);
        if (xa <= xb) span(int(row), int(xa), int(xb));
    }
}

// Limits within which EvenPenSpans draws RoundPenSpans' pixels: ends within kEvenPenReach of the
// origin, no more than kEvenPenLength apart along either axis, a width up to kEvenPenWidth.
inline constexpr int kEvenPenReach = 1 << 15, kEvenPenLength = 1 << 12, kEvenPenWidth = 64;

// Why EvenPenSpans is exact there. With an even width the segment's ends lie on pixel corners,
// so in half pixels from the first end a pixel centre is (U, V), both odd, and the segment is
// (2 dx, 2 dy). The centre is within w/2 of the segment when
//   its projection t = U dx + V dy lies in [0, 2 L2], L2 = dx^2 + dy^2, and the cross product
//   c = U dy - V dx has c^2 <= w^2 L2 (the band), or it lies within w of either end (the caps).
// None of these can hold with equality: U^2 + V^2 = 2 mod 4 against w^2 = 0 mod 4 for a cap,
// and for the band, with dx = g a, dy = g b, a and b coprime, (U b - V a)^2 = w^2 (a^2 + b^2)
// fails by parity when one of a, b is even and needs a^2 + b^2 = 2 mod 4 to be a square when
// both are odd. So every decision is strict, by at least 1 in these integers, which puts a
// pixel centre at least 1 / (2 w L2) half pixels away from the band's edge (2^-31 within the
// limits); the reference's long double arithmetic errs by less than 2^-40 at these magnitudes,
// so it decides each pixel the same way.
inline bool EvenPenExact(int x0, int y0, int x1, int y1, int w) {
    auto near = [](int v) { return -kEvenPenReach <= v && v <= kEvenPenReach; };
    return w % 2 == 0 && w >= 2 && w <= kEvenPenWidth && near(x0) && near(y0) && near(x1) && near(y1) &&
           std::abs(x1 - x0) <= kEvenPenLength && std::abs(y1 - y0) <= kEvenPenLength;
}

// floor(n / d), d > 0, for n that grows by a fixed step: kept as a quotient and a remainder and
// moved on without a division.
struct TFloorWalk {
    long long Q = 0, R = 0, D = 1, StepQ = 0, StepR = 0;
    static long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) & ((a < 0) != (b < 0))); }
    TFloorWalk() = default;
    TFloorWalk(long long n, long long d, long long step)
        : Q(FloorDiv(n, d)), R(n - Q * d), D(d), StepQ(FloorDiv(step, d)), StepR(step - StepQ * d) {}
    void Next() {
        Q += StepQ;
        R += StepR;
        if (R >= D) R -= D, ++Q;
    }
};

// Needs: EvenPenExact. The spans of RoundPenSpans, row by row from the top, as exact integer
// arithmetic in the half pixels described above: per row, the caps' columns from an integer
// square root and the band's from its four bounds on U, each a floor of a quotient whose
// numerator moves by a fixed step from row to row.
template <class Span>
void EvenPenSpans(int x0, int y0, int x1, int y1, int w, int width, int height, Span&& span) {
    using i64 = long long;
    const i64 dx = i64(x1) - x0, dy = i64(y1) - y0, l2 = dx * dx + dy * dy, w2 = i64(w) * w;
    // The greatest k with k^2 <= v (v < 2^53: the double root is off by at most one).
    auto isqrt = [](i64 v) {
        i64 k = i64(std::sqrt(double(v)));
        while (k * k > v) --k;
        while ((k + 1) * (k + 1) <= v) ++k;
        return k;
    };
    // |c| <= K with K the floor of w sqrt(L2): c is an integer and never equals w sqrt(L2).
    const i64 k = isqrt(w2 * l2);
    // The band's cross product with dy made non-negative (its sign does not change |c|).
    const i64 sdx = dy < 0 ? -dx : dx, sdy = dy < 0 ? -dy : dy;
    const i64 half = w / 2;
    const i64 rowLo = std::max<i64>(0, std::min(y0, y1) - half), rowHi = std::min<i64>(height - 1, std::max(y0, y1) + half - 1);
    if (rowLo > rowHi) return;
    // Odd U from lo to hi (whole numbers), as columns x0 + (U - 1) / 2.
    auto toColumnLo = [&](i64 u) { return x0 + TFloorWalk::FloorDiv(u, 2); };      // least odd U >= u
    auto toColumnHi = [&](i64 u) { return x0 + TFloorWalk::FloorDiv(u - 1, 2); };  // greatest odd U <= u
    if (dx == 0 && dy != 0) {
        // Beside a vertical segment the band is the same w columns on every row between its
        // ends, and holds the caps' parts there; beyond them only the caps reach.
        const i64 top = std::min(y0, y1), bottom = std::max(y0, y1);
        const i64 lo = std::max<i64>(x0 - half, 0), hi = std::min<i64>(x0 + half - 1, width - 1);
        if (lo > hi) return;
        for (i64 row = rowLo; row <= rowHi; ++row) {
            if (row >= top && row < bottom) {
                span(int(row), int(lo), int(hi));
                continue;
            }
            const i64 d = 2 * (row - (row < top ? top : bottom)) + 1, h = isqrt(w2 - d * d);
            const i64 a = std::max<i64>(toColumnLo(-h), 0), b = std::min<i64>(toColumnHi(h), width - 1);
            if (a <= b) span(int(row), int(a), int(b));
        }
        return;
    }
    // The band's bounds on U as V goes up by 2 a row, ceil(n / d) as floor((n + d - 1) / d):
    //   -K <= U sdy - V sdx <= K           for sdy > 0;
    //   -V dy <= U dx <= 2 L2 - V dy        divided by dx, or by -dx with the sides swapped.
    const i64 v0 = 2 * (rowLo - y0) + 1;
    TFloorWalk crossLo, crossHi, alongLo, alongHi;
    if (sdy > 0) {
        crossLo = TFloorWalk(v0 * sdx - k + sdy - 1, sdy, 2 * sdx);
        crossHi = TFloorWalk(v0 * sdx + k, sdy, 2 * sdx);
    }
    if (dx > 0) {
        alongLo = TFloorWalk(-v0 * dy + dx - 1, dx, -2 * dy);
        alongHi = TFloorWalk(2 * l2 - v0 * dy, dx, -2 * dy);
    } else if (dx < 0) {
        alongLo = TFloorWalk(v0 * dy - 2 * l2 - dx - 1, -dx, 2 * dy);
        alongHi = TFloorWalk(v0 * dy, -dx, 2 * dy);
    }
    auto step = [&] { crossLo.Next(), crossHi.Next(), alongLo.Next(), alongHi.Next(); };
    for (i64 row = rowLo, v = v0; row <= rowHi; ++row, v += 2, step()) {
        i64 lo = INT64_MAX, hi = INT64_MIN;  // in columns
        auto cap = [&](i64 cu, i64 cv) {  // the disk of radius w around (cu, cv), in half pixels
            const i64 d = v - cv, q = w2 - d * d;
            if (q < 0) return;
            const i64 h = isqrt(q);
            lo = std::min(lo, toColumnLo(cu - h));
            hi = std::max(hi, toColumnHi(cu + h));
        };
        cap(0, 0);
        cap(2 * dx, 2 * dy);
        i64 bl = INT64_MIN, bh = INT64_MAX;
        bool band = l2 > 0;
        if (sdy == 0) band = band && std::abs(v * sdx) <= k;
        else bl = crossLo.Q, bh = crossHi.Q;
        if (dx != 0) bl = std::max(bl, alongLo.Q), bh = std::min(bh, alongHi.Q);
        if (band && bl <= bh) {
            const i64 a = toColumnLo(bl), b = toColumnHi(bh);
            if (a <= b) lo = std::min(lo, a), hi = std::max(hi, b);
        }
        if (lo > hi) continue;
        lo = std::max<i64>(lo, 0);
        hi = std::min<i64>(hi, width - 1);
        if (lo <= hi) span(int(row), int(lo), int(hi));
    }
}

}  // namespace plotvane
