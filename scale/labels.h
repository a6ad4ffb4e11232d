#pragma once
// Texts of numeric tick labels.
#include <string>
#include <string_view>

#include "base/enums.h"

namespace plotvane {

inline constexpr std::size_t kMaxTickLabelLength = 14;

// Decimals >= 0: fixed form, halves away from zero ("2.50", "-3"); -1: scientific with two
// significant digits and a sign character (" 1.5E+03", "-2.0E-05"), eight asterisks when the
// exponent needs three digits. Fixed values of 1e36 and more come out scientific with four
// exponent digits.
std::string FormatTickNumber(int decimals, long double value);

// Effective decimals of a linear scale for DecPlaces (-2 and -3 choose from the range).
int AutoDecimals(int decPlaces, double rangeLow, double rangeHigh);
// Effective decimals of a logarithmic scale of a decade or more; -3 selects exponent labels.
int AutoDecimalsLog(int decPlaces, double min, double max);

// Field n (from 1) of a '|'-separated text; beyond the last field the last one.
std::string UserTickField(std::string_view text, int n);
// The unit text around a label: '&' marks the number's place, otherwise a prefix.
std::string ApplyInscript(const std::string& label, const std::string& inscript);

// What a scale knows when it labels its ticks; Decimals comes from AutoDecimals or
// AutoDecimalsLog once per paint.
struct TLabelContext {
    TFigType LabelType = ftNum;
    int DecPlaces = -2;
    int Decimals = 0;
    double RangeLow = 0, RangeHigh = 1;
    std::string UserTickText;
    std::string ScaleInscript;
};

// The label of long tick number longIndex (from 0) of a linear scale. A value within 1e-14 of
// the range from zero is snapped to exactly 0 in place.
std::string LinearTickLabel(const TLabelContext& ctx, long double& value, int longIndex);
// The label of a labelled tick of a logarithmic scale; labelCounter counts labels from 1.
std::string LogTickLabel(const TLabelContext& ctx, const struct TLogTick& tick, int labelCounter);

}  // namespace plotvane
