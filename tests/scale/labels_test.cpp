/*
 * Tests the text of scale labels. FormatTickNumber writes a value with a fixed number of decimals,
 * or in scientific form when the decimals are -1. AutoDecimals and AutoDecimalsLog pick the
 * decimals from a range. UserTickField and ApplyInscript handle '|'-separated user texts and '&'
 * templates. LinearLabels chains CalcTickSpacing, LinearNumberForm, ForEachLongTick and
 * LinearTickLabel to build whole label sequences, and LogTickLabels does the same with
 * ForEachLogTick and LogTickLabel.
 */
#include "scale/labels.h"

#include <gtest/gtest.h>

#include <tuple>

#include "scale/axis_settings.h"
#include "scale/ticks.h"

namespace plotvane {
namespace {

// With decimals -1, the scientific form is eight characters wide, and a positive value has a
// leading space where the minus sign would go.
TEST(Labels, FormatTickNumber) {
    EXPECT_EQ(FormatTickNumber(2, 2.5), "2.50");
    EXPECT_EQ(FormatTickNumber(0, -3.2), "-3");
    EXPECT_EQ(FormatTickNumber(0, 2.5), "3");     // halves away from zero
    EXPECT_EQ(FormatTickNumber(0, -2.5), "-3");
    EXPECT_EQ(FormatTickNumber(1, 0.3), "0.3");
    // The factor 0.1L times 3 is only close to 0.3 in binary, yet it still prints as 0.3.
    EXPECT_EQ(FormatTickNumber(1, 0.1L * 3), "0.3");
    EXPECT_EQ(FormatTickNumber(3, 0.0004), "0.000");
    EXPECT_EQ(FormatTickNumber(1, -0.04), "0.0");  // no sign on a zero
    // Rounding can carry into a new digit: 99.999 at two decimals becomes 100.00.
    EXPECT_EQ(FormatTickNumber(2, 99.999), "100.00");
    EXPECT_EQ(FormatTickNumber(0, 123456789012.0), "123456789012");
    EXPECT_EQ(FormatTickNumber(-1, 1500), " 1.5E+03");
    EXPECT_EQ(FormatTickNumber(-1, -2e-5), "-2.0E-05");
    EXPECT_EQ(FormatTickNumber(-1, 0), " 0.0E+00");
    // The mantissa 9.96 rounds to 10.0, so the exponent rises by one, giving 1.0E+01.
    EXPECT_EQ(FormatTickNumber(-1, 9.96), " 1.0E+01");
    EXPECT_EQ(FormatTickNumber(-1, 5e5), " 5.0E+05");
    // Exponents of three digits do not fit the eight-character field, so the whole field is filled
    // with stars.
    EXPECT_EQ(FormatTickNumber(-1, 1e-120), "********");
    EXPECT_EQ(FormatTickNumber(-1, 1e100), "********");
    // Huge magnitudes with non-negative decimals switch to a scientific form with a four-digit
    // exponent.
    EXPECT_EQ(FormatTickNumber(0, 1e36), " 1.0E+0036");
    EXPECT_EQ(FormatTickNumber(2, -3e40), "-3.0E+0040");
}

TEST(Labels, AutoDecimals) {
    struct Case { int decPlaces; double low, high; int expected; };
    // Positive decPlaces and -1 pass through unchanged. For -2 and -3, the span picks the
    // decimals: 10 gives 1, 50 gives 0, 1 gives 2 and 0.01 gives 4. Spans as large as 2e6 or as
    // small as 5e-5 fall back to -1, and a reversed range (10 down to 0) acts like 0 to 10.
    const Case cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, -1}, {-2, 0, 10, 1}, {-3, 0, 20, 1}, {-2, 0, 50, 0}, {-2, 0, 100, 0},
        {-2, 0, 1, 2}, {-2, 0, 0.1, 3}, {-2, 0, 0.2, 3}, {-2, 0, 0.01, 4}, {-2, 0, 0.001, 5},
        {-2, 0, 2000000, -1}, {-2, 0, 5e-5, -1}, {-2, 10, 0, 1},
    };
    for (const Case& k : cases) EXPECT_EQ(AutoDecimals(k.decPlaces, k.low, k.high), k.expected) << k.high;
    // For log ranges, the low end picks the decimals: 1 gives 0, 0.5 gives 1, 0.2 gives 2 and 0.01
    // gives 3. A decPlaces of -3 passes through unchanged.
    EXPECT_EQ(AutoDecimalsLog(-2, 1, 1000), 0);
    EXPECT_EQ(AutoDecimalsLog(-2, 0.01, 100), 3);
    EXPECT_EQ(AutoDecimalsLog(-2, 0.2, 100), 2);
    EXPECT_EQ(AutoDecimalsLog(-2, 0.5, 100), 1);
    EXPECT_EQ(AutoDecimalsLog(-3, 0.5, 100), -3);
    EXPECT_EQ(AutoDecimalsLog(-2, 1, 2e6), -1);
    EXPECT_EQ(AutoDecimalsLog(-2, 0, 100), -1);  // a range that is not positive has no decade
}

// Fields are counted from 1. An index past the end returns the last field, index 0 returns an
// empty field, and a trailing '|' makes the last field empty.
TEST(Labels, UserTickFieldAndInscript) {
    EXPECT_EQ(UserTickField("a|b|c", 1), "a");
    EXPECT_EQ(UserTickField("a|b|c", 2), "b");
    EXPECT_EQ(UserTickField("a|b|c", 3), "c");
    EXPECT_EQ(UserTickField("a|b|c", 5), "c");
    EXPECT_EQ(UserTickField("a|b|c", 0), "");
    EXPECT_EQ(UserTickField("a|b|", 3), "");
    EXPECT_EQ(UserTickField("a|b|", 2), "b");
    EXPECT_EQ(UserTickField("", 1), "");
    // '&' is replaced by the number. An inscript without '&' goes before the number, an empty
    // number gives an empty label, and an empty inscript leaves the number as it is.
    EXPECT_EQ(ApplyInscript("50", "&%"), "50%");
    EXPECT_EQ(ApplyInscript("2.5", "x=& m"), "x=2.5 m");
    EXPECT_EQ(ApplyInscript("7", "kg "), "kg 7");
    EXPECT_EQ(ApplyInscript("", "&%"), "");
    EXPECT_EQ(ApplyInscript("7", ""), "7");
}

// Labels of the long ticks of a linear scale, as the scale builds them.
std::vector<std::string> LinearLabels(TLabelContext ctx, int minTicks) {
    const TTickSpacing sp = CalcTickSpacing(minTicks, ctx.RangeLow, ctx.RangeHigh);
    const TNumberForm form = LinearNumberForm(ctx.DecPlaces, ctx.RangeLow, ctx.RangeHigh, sp.Distance);
    // The chosen decimals and significant digits go into the context before the loop, so every
    // label is built with them.
    ctx.Decimals = form.Decimals;
    ctx.Significant = form.Significant;
    std::vector<std::string> out;
    // The tick index i is handed on as well; user texts are picked by it.
    ForEachLongTick(sp, ctx.RangeHigh, [&](int i, long double v) { out.push_back(LinearTickLabel(ctx, v, i)); });
    return out;
}

// The first argument counts significant digits, and the exponent takes three digits only when it
// needs them.
TEST(Labels, FormatScientific) {
    EXPECT_EQ(FormatScientific(2, 2e-7), "2.0E-07");
    EXPECT_EQ(FormatScientific(3, -1.25e20), "-1.25E+20");
    EXPECT_EQ(FormatScientific(1, 5e11), "5E+11");
    EXPECT_EQ(FormatScientific(2, 9.96), "1.0E+01");  // the carry moves the exponent
    EXPECT_EQ(FormatScientific(2, 1e300), "1.0E+300");
    EXPECT_EQ(FormatScientific(2, 0), "0");
}

// DecPlaces kDecPlacesFromStep: as many decimals as the step has, whatever the range.
TEST(Labels, DecimalsFromTheStep) {
    struct Case { double low, high; int minTicks; std::vector<std::string> labels; };
    const Case cases[] = {
        {20.3, 20.45, 5, {"20.30", "20.32", "20.34", "20.36", "20.38", "20.40", "20.42", "20.44"}},  // step 0.02
        {20, 22, 3, {"20.0", "20.5", "21.0", "21.5", "22.0"}},                                     // step 0.5
        {0, 50, 9, {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}},             // step 5
        {-0.3, 0.3, 6, {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},                     // zero like the rest
        {0, 1e-6, 4, {"0", "2.0E-07", "4.0E-07", "6.0E-07", "8.0E-07", "1.0E-06"}},               // step 2e-7 near zero
        {20, 20.000001, 5, {"20.0000000", "20.0000002", "20.0000004", "20.0000006", "20.0000008", "20.0000010"}},
        {0, 5e6, 5, {"0", "1000000", "2000000", "3000000", "4000000", "5000000"}},
        {0, 2e12, 3, {"0", "5.0E+11", "1.0E+12", "1.5E+12", "2.0E+12"}},
        {1e9, 1e9 + 100, 4, {"1000000000", "1000000020", "1000000040", "1000000060", "1000000080", "1000000100"}},
        {1e20, 1e20 + 4e17, 4, {"1.000E+20", "1.001E+20", "1.002E+20", "1.003E+20", "1.004E+20"}},
    };
    for (const Case& k : cases) {
        // The third field, the decimals, is overwritten by LinearLabels; the last field is the
        // inscript.
        TLabelContext c{ftNum, kDecPlacesFromStep, 0, k.low, k.high, "", ""};
        EXPECT_EQ(LinearLabels(c, k.minTicks), k.labels) << k.low << ".." << k.high;
    }
    // The automatic decimals of the range keep theirs: a span of 0.15 gives three.
    EXPECT_EQ(LinearLabels(TLabelContext{ftNum, -2, 0, 20.3, 20.45, "", ""}, 5)[1], "20.320");
    // Labels every 0.1 of ticks every 0.02 need one decimal.
    EXPECT_EQ(LinearNumberForm(kDecPlacesFromStep, 20.3, 20.45, 0.1L).Decimals, 1);
}

// Along a vertical scale, large values leave their power of ten to one "1eN": the labels keep the
// digits down to the step, at most four of them; fewer digits than a million, or more than four,
// keep the forms of StepNumberForm.
TEST(Labels, PowerOfTenLeftToTheScale) {
    // With step 5e6 and largest 2.2e7, the power is 7 and a step of 0.5 in those units needs one
    // decimal. Below a million, or with no step, the power stays 0.
    struct Case { long double step, largest; int decimals, significant, power; };
    const Case cases[] = {
        {5e6L, 2.2e7L, 1, 0, 7},      // 0.5, 1.0, 1.5, 2.0 (volumes)
        {1e6L, 5e6L, 0, 0, 6},        // 0, 1, ..., 5
        {5e11L, 2e12L, 1, 0, 12},
        {1e17L, 1.004e20L, 3, 0, 20},  // 1.000, 1.001, ...
        {1e5L, 999999, 0, 0, 0},       // below a million: whole numbers
        {20, 1e9L + 100, 0, 0, 0},     // nine digits to the step: whole numbers, as before
        {0, 5e6L, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const TNumberForm f = PoweredNumberForm(k.step, k.largest);
        EXPECT_EQ(std::tuple(f.Decimals, f.Significant, f.Power), std::tuple(k.decimals, k.significant, k.power))
            << double(k.step) << " " << double(k.largest);
    }
    // With Power 7 and one decimal, each value is divided by 1e7 first, so 1.5e7 prints as "1.5".
    TLabelContext ctx{ftNum, kDecPlacesFromStep, 1, 0, 2e7, "", ""};
    ctx.Power = 7;
    for (const auto& [value, text] : {std::pair(0.0L, "0.0"), std::pair(1.5e7L, "1.5"), std::pair(-5e6L, "-0.5")}) {
        // LinearTickLabel takes the value by modifiable reference and may round it in place (as
        // the tiny value below shows), so each case gets its own copy.
        long double v = value;
        EXPECT_EQ(LinearTickLabel(ctx, v, 0), text);
    }
}

TEST(Labels, LinearTickLabels) {
    TLabelContext c;
    c.RangeLow = 0;
    c.RangeHigh = 10;
    EXPECT_EQ(LinearLabels(c, 5)[0], "0.0");
    EXPECT_EQ(LinearLabels(c, 5)[10], "10.0");
    c.RangeHigh = 50;
    EXPECT_EQ(LinearLabels(c, 3), (std::vector<std::string>{"0", "10", "20", "30", "40", "50"}));
    c.RangeHigh = 2000000;
    // With automatic decimals, a span of 2e6 falls back to scientific labels.
    EXPECT_EQ(LinearLabels(c, 3)[0], "0.0");
    EXPECT_EQ(LinearLabels(c, 3)[1], " 5.0E+05");
    c.RangeHigh = 5e-5;
    EXPECT_EQ(LinearLabels(c, 3)[0], " 0.0E+00");
    c.RangeHigh = 1;
    c.DecPlaces = 0;
    // With no decimals and a step of 0.2, only the whole-number ticks 0 and 1 get text; the rest
    // are empty.
    EXPECT_EQ(LinearLabels(c, 2), (std::vector<std::string>{"0", "", "", "", "", "1"}));
    c.DecPlaces = -2;
    long double tiny = 1e-16;
    // A value below the two shown decimals prints as zero and is also written back as zero.
    EXPECT_EQ(LinearTickLabel(TLabelContext{ftNum, -2, 2, 0, 1, "", ""}, tiny, 0), "0.00");
    EXPECT_EQ(tiny, 0.0L);
    long double big = 12345678901234567.0;
    EXPECT_EQ(LinearTickLabel(TLabelContext{ftNum, 0, 0, 0, 1, "", "&m"}, big, 0), "12345678901234m");
    c.LabelType = ftUserText;
    c.UserTickText = "Mon|Tue|Wed";
    c.RangeHigh = 4;
    c.DecPlaces = -2;
    // User texts go to ticks by index, and ticks past the last field repeat it.
    EXPECT_EQ(LinearLabels(c, 4), (std::vector<std::string>{"Mon", "Tue", "Wed", "Wed", "Wed"}));
}

TEST(Labels, LogTickLabels) {
    auto labels = [](int decPlaces, double low, double high, const std::string& inscript) {
        TLabelContext ctx{ftNum, decPlaces, AutoDecimalsLog(decPlaces, low, high), low, high, "", inscript};
        std::vector<std::string> out;
        int counter = 0;
        ForEachLogTick(3, low, high, [&](const TLogTick& t) {
            // The counter rises only for labelled ticks, so the index counts labels, not ticks.
            if (t.Labelled) out.push_back(LogTickLabel(ctx, t, ++counter));
        });
        return out;
    };
    EXPECT_EQ(labels(-2, 0.01, 100, ""), (std::vector<std::string>{"0.01", "0.1", "1", "10", "100"}));
    // With decPlaces -3, each label is the decade's exponent put into the inscript.
    EXPECT_EQ(labels(-3, 0.01, 100, "10^&"), (std::vector<std::string>{"10^-2", "10^-1", "10^0", "10^1", "10^2"}));
    EXPECT_EQ(labels(-2, 1, 1000, ""), (std::vector<std::string>{"1", "10", "100", "1000"}));
    // kDecPlacesFromStep labels decades just as the automatic -2 does.
    EXPECT_EQ(labels(kDecPlacesFromStep, 0.01, 100, ""), (std::vector<std::string>{"0.01", "0.1", "1", "10", "100"}));
}

}  // namespace
}  // namespace plotvane
