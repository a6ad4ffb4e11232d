#include "scale/labels.h"

#include <gtest/gtest.h>

#include "scale/ticks.h"

namespace plotvane {
namespace {

TEST(Labels, FormatTickNumber) {
    EXPECT_EQ(FormatTickNumber(2, 2.5), "2.50");
    EXPECT_EQ(FormatTickNumber(0, -3.2), "-3");
    EXPECT_EQ(FormatTickNumber(0, 2.5), "3");     // halves away from zero
    EXPECT_EQ(FormatTickNumber(0, -2.5), "-3");
    EXPECT_EQ(FormatTickNumber(1, 0.3), "0.3");
    EXPECT_EQ(FormatTickNumber(1, 0.1L * 3), "0.3");
    EXPECT_EQ(FormatTickNumber(3, 0.0004), "0.000");
    EXPECT_EQ(FormatTickNumber(1, -0.04), "0.0");  // no sign on a zero
    EXPECT_EQ(FormatTickNumber(2, 99.999), "100.00");
    EXPECT_EQ(FormatTickNumber(0, 123456789012.0), "123456789012");
    EXPECT_EQ(FormatTickNumber(-1, 1500), " 1.5E+03");
    EXPECT_EQ(FormatTickNumber(-1, -2e-5), "-2.0E-05");
    EXPECT_EQ(FormatTickNumber(-1, 0), " 0.0E+00");
    EXPECT_EQ(FormatTickNumber(-1, 9.96), " 1.0E+01");
    EXPECT_EQ(FormatTickNumber(-1, 5e5), " 5.0E+05");
    EXPECT_EQ(FormatTickNumber(-1, 1e-120), "********");
    EXPECT_EQ(FormatTickNumber(-1, 1e100), "********");
    EXPECT_EQ(FormatTickNumber(0, 1e36), " 1.0E+0036");
    EXPECT_EQ(FormatTickNumber(2, -3e40), "-3.0E+0040");
}

TEST(Labels, AutoDecimals) {
    struct Case { int decPlaces; double low, high; int expected; };
    const Case cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, -1}, {-2, 0, 10, 1}, {-3, 0, 20, 1}, {-2, 0, 50, 0}, {-2, 0, 100, 0},
        {-2, 0, 1, 2}, {-2, 0, 0.1, 3}, {-2, 0, 0.2, 3}, {-2, 0, 0.01, 4}, {-2, 0, 0.001, 5},
        {-2, 0, 2000000, -1}, {-2, 0, 5e-5, -1}, {-2, 10, 0, 1},
    };
    for (const Case& k : cases) EXPECT_EQ(AutoDecimals(k.decPlaces, k.low, k.high), k.expected) << k.high;
    EXPECT_EQ(AutoDecimalsLog(-2, 1, 1000), 0);
    EXPECT_EQ(AutoDecimalsLog(-2, 0.01, 100), 3);
    EXPECT_EQ(AutoDecimalsLog(-2, 0.2, 100), 2);
    EXPECT_EQ(AutoDecimalsLog(-2, 0.5, 100), 1);
    EXPECT_EQ(AutoDecimalsLog(-3, 0.5, 100), -3);
    EXPECT_EQ(AutoDecimalsLog(-2, 1, 2e6), -1);
    EXPECT_EQ(AutoDecimalsLog(-2, 0, 100), -1);  // a range that is not positive has no decade
}

TEST(Labels, UserTickFieldAndInscript) {
    EXPECT_EQ(UserTickField("a|b|c", 1), "a");
    EXPECT_EQ(UserTickField("a|b|c", 2), "b");
    EXPECT_EQ(UserTickField("a|b|c", 3), "c");
    EXPECT_EQ(UserTickField("a|b|c", 5), "c");
    EXPECT_EQ(UserTickField("a|b|c", 0), "");
    EXPECT_EQ(UserTickField("a|b|", 3), "");
    EXPECT_EQ(UserTickField("a|b|", 2), "b");
    EXPECT_EQ(UserTickField("", 1), "");
    EXPECT_EQ(ApplyInscript("50", "&%"), "50%");
    EXPECT_EQ(ApplyInscript("2.5", "x=& m"), "x=2.5 m");
    EXPECT_EQ(ApplyInscript("7", "kg "), "kg 7");
    EXPECT_EQ(ApplyInscript("", "&%"), "");
    EXPECT_EQ(ApplyInscript("7", ""), "7");
}

// Labels of the long ticks of a linear scale, as the scale builds them.
std::vector<std::string> LinearLabels(TLabelContext ctx, int minTicks) {
    ctx.Decimals = AutoDecimals(ctx.DecPlaces, ctx.RangeLow, ctx.RangeHigh);
    std::vector<std::string> out;
    ForEachLongTick(CalcTickSpacing(minTicks, ctx.RangeLow, ctx.RangeHigh), ctx.RangeHigh, [&](int i, long double v) {
        out.push_back(LinearTickLabel(ctx, v, i));
    });
    return out;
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
    EXPECT_EQ(LinearLabels(c, 3)[0], "0.0");
    EXPECT_EQ(LinearLabels(c, 3)[1], " 5.0E+05");
    c.RangeHigh = 5e-5;
    EXPECT_EQ(LinearLabels(c, 3)[0], " 0.0E+00");
    c.RangeHigh = 1;
    c.DecPlaces = 0;
    EXPECT_EQ(LinearLabels(c, 2), (std::vector<std::string>{"0", "", "", "", "", "1"}));
    c.DecPlaces = -2;
    long double tiny = 1e-16;
    EXPECT_EQ(LinearTickLabel(TLabelContext{ftNum, -2, 2, 0, 1, "", ""}, tiny, 0), "0.00");
    EXPECT_EQ(tiny, 0.0L);
    long double big = 12345678901234567.0;
    EXPECT_EQ(LinearTickLabel(TLabelContext{ftNum, 0, 0, 0, 1, "", "&m"}, big, 0), "12345678901234m");
    c.LabelType = ftUserText;
    c.UserTickText = "Mon|Tue|Wed";
    c.RangeHigh = 4;
    c.DecPlaces = -2;
    EXPECT_EQ(LinearLabels(c, 4), (std::vector<std::string>{"Mon", "Tue", "Wed", "Wed", "Wed"}));
}

TEST(Labels, LogTickLabels) {
    auto labels = [](int decPlaces, double low, double high, const std::string& inscript) {
        TLabelContext ctx{ftNum, decPlaces, AutoDecimalsLog(decPlaces, low, high), low, high, "", inscript};
        std::vector<std::string> out;
        int counter = 0;
        ForEachLogTick(3, low, high, [&](const TLogTick& t) {
            if (t.Labelled) out.push_back(LogTickLabel(ctx, t, ++counter));
        });
        return out;
    };
    EXPECT_EQ(labels(-2, 0.01, 100, ""), (std::vector<std::string>{"0.01", "0.1", "1", "10", "100"}));
    EXPECT_EQ(labels(-3, 0.01, 100, "10^&"), (std::vector<std::string>{"10^-2", "10^-1", "10^0", "10^1", "10^2"}));
    EXPECT_EQ(labels(-2, 1, 1000, ""), (std::vector<std::string>{"1", "10", "100", "1000"}));
}

}  // namespace
}  // namespace plotvane
