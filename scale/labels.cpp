#include "scale/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "scale/axis_settings.h"
#include "scale/ticks.h"

namespace plotvane {
namespace {

// 18 significant decimal digits of |v| and the decimal exponent of the first.
struct Digits {
    char D[19] = {};
    int Exponent = 0;
};

Digits DecimalDigits(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(v));
    Digits d;
    int k = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && k < 18) d.D[k++] = *p;
    d.Exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return d;
}

std::string Exponent(int e, int width) {
    std::string digits = std::to_string(std::abs(e));
    if (int(digits.size()) < width) digits.insert(0, std::size_t(width) - digits.size(), '0');
    return std::string(e < 0 ? "-" : "+") + digits;
}

// Keeps the first `keep` digits, rounded half away from zero on the next one. True when the
// rounding carried out of the first digit: the digits then read 1 and keep zeros.
bool RoundDigits(std::string& digits, std::size_t keep) {
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up) return false;
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) {
        ++digits[i - 1];
        return false;
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// The first `n` significant digits of |v|, rounded, and the decimal exponent of the first.
std::string SignificantDigits(long double v, int n, int& exponent) {
    const Digits d = DecimalDigits(v);
    std::string digits(d.D, 18);
    exponent = d.Exponent;
    if (RoundDigits(digits, std::size_t(n))) {
        digits.resize(std::size_t(n));
        ++exponent;
    }
    return digits;
}

// Sign character, d.d, E, sign and four exponent digits: two significant digits, halves away.
std::string Scientific4(long double v) {
    if (v == 0) return " 0.0E+0000";
    int e = 0;
    const std::string m = SignificantDigits(v, 2, e);
    return std::string(v < 0 ? "-" : " ") + m[0] + "." + m[1] + "E" + Exponent(e, 4);
}

std::string Fixed(int decimals, long double v) {
    const Digits d = DecimalDigits(v);
    // Lay the digits out around the point: intLen integer digits, then the fraction.
    const int pointPos = v == 0 ? 1 : d.Exponent + 1;
    std::string digits;
    int intLen;
    if (pointPos <= 0) {
        digits = std::string(std::size_t(1 - pointPos), '0') + std::string(d.D, 18);
        intLen = 1;
    } else {
        digits = std::string(d.D, 18);
        if (pointPos > 18) digits.append(std::size_t(pointPos - 18), '0');
        intLen = pointPos;
    }
    // Halves away from zero, on the magnitude.
    if (RoundDigits(digits, std::size_t(intLen + decimals))) ++intLen;
    std::string intPart = digits.substr(0, std::size_t(intLen));
    const std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    std::string out = intPart;
    if (decimals > 0) out += "." + digits.substr(std::size_t(intLen), std::size_t(decimals));
    // A value that rounds to zero shows no sign.
    if (v < 0 && digits.find_first_not_of('0') != std::string::npos) out.insert(0, "-");
    return out;
}

// The text of a value that is not a number, or empty for one that is.
std::string NonFinite(long double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    return "";
}

// The decimal exponent of a positive finite value, a hair generous so that 1000 held as
// 999.9999... counts as 3.
int DecimalExponent(long double v) { return int(std::floor(std::log10(v) + 1e-9L)); }

}  // namespace

std::string FormatTickNumber(int decimals, long double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (decimals >= 0) {
        if (std::fabs(value) >= 1e36L) return Scientific4(value);
        return Fixed(decimals, value);
    }
    const std::string s = Scientific4(value);
    // Two exponent digits when the number allows; otherwise it cannot be shown.
    if (s[6] == '0' && s[7] == '0') return s.substr(0, 6) + s.substr(8);
    return std::string(8, '*');
}

std::string FormatScientific(int significant, long double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return "0";
    const int n = std::clamp(significant, 1, 17);
    int e = 0;
    const std::string m = SignificantDigits(value, n, e);
    std::string out = value < 0 ? "-" : "";
    out += m[0];
    if (n > 1) out += "." + m.substr(1);
    return out + "E" + Exponent(e, 2);
}

int AutoDecimals(int decPlaces, double rangeLow, double rangeHigh) {
    if (decPlaces != -2 && decPlaces != -3) return decPlaces;
    const long double d = std::fabs((long double)rangeHigh - rangeLow);
    if (!std::isfinite(d) || d >= 1000000 || d <= 1e-4) return -1;
    if (d >= 100) return 0;
    return 2 - int(std::nearbyint(std::log(d) / 2.5L));
}

int AutoDecimalsLog(int decPlaces, double min, double max) {
    if (decPlaces != -2 && decPlaces != kDecPlacesFromStep) return decPlaces;
    const long double d = (long double)max - min;
    if (!std::isfinite(d) || d >= 1000000 || d <= 1e-4) return -1;
    if (min >= 1) return 0;
    if (!(min > 0)) return -1;  // no decade to count from
    return 1 - int(std::nearbyint(std::log10((long double)min)));
}

TNumberForm StepNumberForm(long double step, long double largest) {
    step = std::fabs(step);
    largest = std::fabs(largest);
    if (!(step > 0) || !std::isfinite(step)) return {};
    const int k = DecimalExponent(step);
    const int top = largest > 0 && std::isfinite(largest) ? std::max(k, DecimalExponent(largest)) : k;
    const int decimals = std::max(0, -k);
    const long long fixedLength = std::max(1, top + 1) + (decimals > 0 ? decimals + 1LL : 0LL);
    // The digits from the largest value's first one down to the step's; a double has no more.
    const int significant = std::min((long long)top - k + 1, 17LL);
    const int scientificLength = significant + (significant > 1 ? 1 : 0) + 4;
    if (fixedLength <= 8 || fixedLength <= scientificLength) return {decimals, 0};
    return {0, significant};
}

TNumberForm PoweredNumberForm(long double step, long double largest) {
    step = std::fabs(step);
    largest = std::fabs(largest);
    if (!(step > 0) || !std::isfinite(step) || !(largest > 0) || !std::isfinite(largest)) return StepNumberForm(step, largest);
    const int k = DecimalExponent(step);
    const int top = std::max(k, DecimalExponent(largest));
    // Eight digits and more are hard to read at a glance; a fifth digit after the point too.
    constexpr int kFromPower = 6, kMostDigits = 4;
    if (top < kFromPower || top - k + 1 > kMostDigits) return StepNumberForm(step, largest);
    return {top - k, 0, top};
}

TNumberForm LinearNumberForm(int decPlaces, double rangeLow, double rangeHigh, long double step) {
    if (decPlaces != kDecPlacesFromStep) return {AutoDecimals(decPlaces, rangeLow, rangeHigh), 0};
    return StepNumberForm(step, std::fmax(std::fabs(rangeLow), std::fabs(rangeHigh)));
}

std::string UserTickField(std::string_view text, int n) {
    if (n <= 0 || text.empty()) return "";
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '|') continue;
        if (--n > 0) start = i + 1;
        else return std::string(text.substr(start, i - start));
    }
    // The end was reached: a text ending in '|' ends its last field there.
    const std::size_t end = text.back() == '|' ? text.size() - 1 : text.size();
    return start < end ? std::string(text.substr(start, end - start)) : std::string();
}

std::string ApplyInscript(const std::string& label, const std::string& inscript) {
    if (label.empty() || inscript.empty()) return label;
    const std::size_t amp = inscript.find('&');
    if (amp == std::string::npos) return inscript + label;
    return inscript.substr(0, amp) + label + inscript.substr(amp + 1);
}

namespace {
void Cut(std::string& s) {
    if (s.size() > kMaxTickLabelLength) s.resize(kMaxTickLabelLength);
}
}  // namespace

std::string LinearTickLabel(const TLabelContext& ctx, long double& v, int longIndex) {
    const long double range = (long double)ctx.RangeHigh - ctx.RangeLow;
    const bool fromStep = ctx.DecPlaces == kDecPlacesFromStep;
    std::string text;
    if (std::fabs(v / range) < 1e-14L) v = 0;
    if (fromStep && ctx.Power > 0) text = FormatTickNumber(ctx.Decimals, v / std::pow(10.0L, ctx.Power));
    else if (fromStep && ctx.Significant > 0) text = FormatScientific(ctx.Significant, v);
    else if (v == 0 && !fromStep && std::fabs(range) > 100000) text = ctx.Decimals != 0 ? "0.0" : "0";
    else text = FormatTickNumber(ctx.Decimals, v);
    if (!fromStep) Cut(text);
    if (ctx.DecPlaces == 0 && std::fabs(v - std::nearbyint(v)) > 1e-6L) text.clear();
    if (ctx.LabelType == ftUserText) return UserTickField(ctx.UserTickText, longIndex + 1);
    return ApplyInscript(text, ctx.ScaleInscript);
}

std::string LogTickLabel(const TLabelContext& ctx, const TLogTick& tick, int labelCounter) {
    std::string text;
    if (ctx.Decimals == -3)
        text = tick.Factor == 1 ? FormatTickNumber(0, std::nearbyint(std::log10(tick.DecadeValue))) : "";
    else
        text = FormatTickNumber(ctx.Decimals, tick.Value);
    Cut(text);
    const bool trim = ctx.DecPlaces == -2 || ctx.DecPlaces == kDecPlacesFromStep;
    if (trim && text.find('.') != std::string::npos && text.find_first_of("eE") == std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (ctx.LabelType == ftUserText) return UserTickField(ctx.UserTickText, labelCounter);
    return ApplyInscript(text, ctx.ScaleInscript);
}

}  // namespace plotvane
