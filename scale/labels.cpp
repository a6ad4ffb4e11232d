#include "scale/labels.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// Sign character, d.d, E, sign and four exponent digits: two significant digits, halves away.
std::string Scientific4(long double v) {
    if (v == 0) return " 0.0E+0000";
    Digits d = DecimalDigits(v);
    int first = d.D[0] - '0', second = d.D[1] - '0';
    if (d.D[2] >= '5' && ++second == 10) {
        second = 0;
        if (++first == 10) {
            first = 1;
            ++d.Exponent;
        }
    }
    return std::string(v < 0 ? "-" : " ") + char('0' + first) + "." + char('0' + second) + "E" + Exponent(d.Exponent, 4);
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
    const std::size_t keep = std::size_t(intLen + decimals);
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    // Halves away from zero, on the magnitude.
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++intLen;
        } else {
            ++digits[i - 1];
        }
    }
    std::string intPart = digits.substr(0, std::size_t(intLen));
    const std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    std::string out = intPart;
    if (decimals > 0) out += "." + digits.substr(std::size_t(intLen), std::size_t(decimals));
    // A value that rounds to zero shows no sign.
    if (v < 0 && digits.find_first_not_of('0') != std::string::npos) out.insert(0, "-");
    return out;
}

}  // namespace

std::string FormatTickNumber(int decimals, long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (decimals >= 0) {
        if (std::fabs(value) >= 1e36L) return Scientific4(value);
        return Fixed(decimals, value);
    }
    const std::string s = Scientific4(value);
    // Two exponent digits when the number allows; otherwise it cannot be shown.
    if (s[6] == '0' && s[7] == '0') return s.substr(0, 6) + s.substr(8);
    return std::string(8, '*');
}

int AutoDecimals(int decPlaces, double rangeLow, double rangeHigh) {
    if (decPlaces != -2 && decPlaces != -3) return decPlaces;
    const long double d = std::fabs((long double)rangeHigh - rangeLow);
    if (!std::isfinite(d) || d >= 1000000 || d <= 1e-4) return -1;
    if (d >= 100) return 0;
    return 2 - int(std::nearbyint(std::log(d) / 2.5L));
}

int AutoDecimalsLog(int decPlaces, double min, double max) {
    if (decPlaces != -2) return decPlaces;
    const long double d = (long double)max - min;
    if (!std::isfinite(d) || d >= 1000000 || d <= 1e-4) return -1;
    if (min >= 1) return 0;
    if (!(min > 0)) return -1;  // no decade to count from
    return 1 - int(std::nearbyint(std::log10((long double)min)));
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
    std::string text;
    if (std::fabs(v / range) < 1e-14L) {
        v = 0;
        if (std::fabs(range) > 100000) text = ctx.Decimals != 0 ? "0.0" : "0";
        else text = FormatTickNumber(ctx.Decimals, 0);
    } else {
        text = FormatTickNumber(ctx.Decimals, v);
    }
    Cut(text);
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
    if (ctx.DecPlaces == -2 && text.find('.') != std::string::npos && text.find_first_of("eE") == std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (ctx.LabelType == ftUserText) return UserTickField(ctx.UserTickText, labelCounter);
    return ApplyInscript(text, ctx.ScaleInscript);
}

}  // namespace plotvane
