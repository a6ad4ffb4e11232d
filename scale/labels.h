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

// "2.5E-07", "-1.25E+20", "0": the given number of significant digits (1..17), halves away from
// zero, at least two exponent digits and no sign character for positive values.
std::string FormatScientific(int significant, long double value);

// Effective decimals of a linear scale for DecPlaces (-2 and -3 choose from the range).
int AutoDecimals(int decPlaces, double rangeLow, double rangeHigh);
// Effective decimals of a logarithmic scale of a decade or more; -3 selects exponent labels;
// kDecPlacesFromStep acts as -2, whose labels already carry only the decimals they need.
int AutoDecimalsLog(int decPlaces, double min, double max);

// How the labels of a linear scale write their numbers: fixed with Decimals decimals (-1: the
// two-digit scientific form of FormatTickNumber), or scientific with Significant digits when
// that is above 0.
struct TNumberForm {
    int Decimals = 0;
    int Significant = 0;
    int Power = 0;  // above 0: the labels write value / 10^Power, and the scale "1ePower" once
};
// Ticks every `step` (1, 2 or 5 times a power of ten) whose largest magnitude is `largest`: the
// decimals of the step (0.02: 2, 0.5: 1, 5: 0), or a scientific form with as many digits as the
// values need down to the step when fixed labels would be longer than 8 characters and than it.
TNumberForm StepNumberForm(long double step, long double largest);
// StepNumberForm for labels stacked along a vertical scale, where one "1eN" over them can carry the
// power of ten: values from a million on (largest below 10^(N+1)) whose digits down to the step
// are at most four are written as value / 10^N with the decimals of the step (0.5, 1.0, 1.5).
TNumberForm PoweredNumberForm(long double step, long double largest);
// The form of a linear scale: AutoDecimals, or StepNumberForm for kDecPlacesFromStep.
TNumberForm LinearNumberForm(int decPlaces, double rangeLow, double rangeHigh, long double step);

// Field n (from 1) of a '|'-separated text; beyond the last field the last one.
std::string UserTickField(std::string_view text, int n);
// The unit text around a label: '&' marks the number's place, otherwise a prefix.
std::string ApplyInscript(const std::string& label, const std::string& inscript);

// What a scale knows when it labels its ticks; Decimals (and Significant) come from
// LinearNumberForm or AutoDecimalsLog once per paint.
struct TLabelContext {
    TFigType LabelType = ftNum;
    int DecPlaces = -2;
    int Decimals = 0;
    double RangeLow = 0, RangeHigh = 1;
    std::string UserTickText;
    std::string ScaleInscript;
    int Significant = 0;
    int Power = 0;
};

// The label of long tick number longIndex (from 0) of a linear scale. A value within 1e-14 of
// the range from zero is snapped to exactly 0 in place. Labels of kDecPlacesFromStep are exact
// and so not cut to kMaxTickLabelLength; their zero is written like the other values.
std::string LinearTickLabel(const TLabelContext& ctx, long double& value, int longIndex);
// The label of a labelled tick of a logarithmic scale; labelCounter counts labels from 1.
std::string LogTickLabel(const TLabelContext& ctx, const struct TLogTick& tick, int labelCounter);

}  // namespace plotvane
