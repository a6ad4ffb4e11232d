#include "scale/datetime.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/bitmap.h"
#include "platform/dates.h"
#include "scale/scale.h"

namespace plotvane {
namespace {

class DateTime : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadLocaleFormatSettings("C")); }
};

TEST_F(DateTime, TimeStepsAndLabels) {
    struct Case { double low, high; int minTicks; int index; double step; int divisions; };
    const Case cases[] = {
        {0, 60, 5, 13, 10, 5}, {0, 1, 5, 8, 0.2, 4}, {0, 864000, 5, 0, 0, 1}, {0, 0.0004, 5, 0, 0, 1},
        {60, 0, 5, 13, -10, 5}, {0, 7200, 4, 22, 1800, 6},
    };
    for (const Case& k : cases) {
        const TTimeStep s = ChooseTimeStep(k.minTicks, k.low, k.high);
        EXPECT_EQ(s.Index, k.index) << k.high;
        if (s.Index) {
            EXPECT_NEAR(double(s.Step), k.step, 1e-12);
            EXPECT_EQ(s.Divisions, k.divisions);
        }
    }
    EXPECT_EQ(TimeLabel(true, 3725.5), " 01:02:05.500");
    EXPECT_EQ(TimeLabel(false, -90), "-00:01:30");
    EXPECT_EQ(TimeLabel(true, 0.2), " 00:00:00.200");
    EXPECT_EQ(TimeLabel(false, 360000), " 100:00:00");
}

TEST_F(DateTime, LevelsOnBothOrientations) {
    struct Case { double t; TDateLevel horizontal, vertical; };
    const Case cases[] = {
        {0.5 / 86400 / 5, dlBelowSecond, dlHundredths},  // half a second, five ticks
        {1e-8, dlBelowSecond, dlBelowSecond},
        {1.0 / 86400 * 5, dlSeconds, dlSeconds},
        {0.2 / 6, dlMinutes, dlMinutes},
        {0.5, dlHours, dlHours},
        {2, dlDays, dlDays},
        {365.0 / 3, dlMonths, dlMonths},
        {100 * 365.25 / 5, dlYears, dlYears},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ChooseDateLevel(k.t, false), k.horizontal) << k.t;
        EXPECT_EQ(ChooseDateLevel(k.t, true), k.vertical) << k.t;
    }
}

TEST_F(DateTime, CalcDateStepAlignsToMidnight) {
    struct Case { int row; double units, t, low; double longDays, shortDays, first; };
    const Case cases[] = {
        {2, 1440, 0.2 / 6, 0, 30.0 / 1440, 10.0 / 1440, 0},
        {2, 1440, 0.2 / 6, 0.5 + 7.0 / 1440, 30.0 / 1440, 10.0 / 1440, 0.5 + 30.0 / 1440},  // 12:07 -> 12:30
        {1, 24, 0.3, -1.25, 6.0 / 24, 2.0 / 24, -1.25},                                  // 18:00 the day before
        {1, 24, 0.3, -1.3, 6.0 / 24, 2.0 / 24, -1.25},
        {1, 24, 0.01, 3.2, 1.0 / 24, 1.0 / 24, 3 + 5.0 / 24},                            // none fits: step 1
    };
    for (const Case& k : cases) {
        const TDateStep s = CalcDateStep(k.row, k.units, k.t, k.low);
        EXPECT_NEAR(double(s.Long), k.longDays, 1e-12) << k.low;
        EXPECT_NEAR(double(s.Short), k.shortDays, 1e-12) << k.low;
        EXPECT_NEAR(double(s.First), k.first, 1e-9) << k.low;
    }
}

TEST_F(DateTime, LabelLayouts) {
    TDTLabel f;
    f.SetDefaults();
    const double v = EncodeDate(2024, 3, 5) + EncodeTime(9, 30, 15, 50);
    struct Case { TDateLevel level; TTimeFormat format; const char* text; };
    const Case cases[] = {
        {dlHours, tfHHMMSS, "09:30"}, {dlHours, tfHHhMM, "9h"}, {dlHours, tfAMPM, "9am"},
        {dlMinutes, tfHHMMSS, "09:30"}, {dlMinutes, tfHHhMM, "9h30"}, {dlMinutes, tfAMPM, "9:30am"},
        {dlSeconds, tfHHMMSS, "09:30:15"}, {dlSeconds, tfHHhMM, "9h30:15"}, {dlSeconds, tfAMPM, "9:30.15am"},
        {dlHundredths, tfHHMMSS, "09:30:15.50"}, {dlHundredths, tfAMPM, "9:30.15.50am"},
    };
    for (const Case& k : cases) EXPECT_EQ(FormatDateTimeLabel(TimeLayout(k.level, k.format), v, f), k.text);
    EXPECT_EQ(FormatDateTimeLabel("HtNNap", EncodeTime(0, 5, 0, 0), f), "12:05am");
    EXPECT_EQ(FormatDateTimeLabel("HtNNap", EncodeTime(12, 5, 0, 0), f), "12:05pm");
    EXPECT_EQ(FormatDateTimeLabel("SS.ZZ", EncodeTime(0, 0, 1, 5), f), "01.05");
    EXPECT_EQ(FormatDateTimeLabel("SS.ZZ", EncodeTime(0, 0, 1, 120), f), "01.120");
    EXPECT_EQ(FormatDateTimeLabel("DDsMONsYYYY HHtNN", -1.25, f), "28-Dec-1899 18:00");
    EXPECT_EQ(FormatDateTimeLabel("DDsMMsYYYY", -2.000000001, f), "28-12-1899");  // snapped to the whole day
    EXPECT_EQ(FormatDateTimeLabel("HHtNN", 1e9, f), "");
    struct DateCase { TDateOrder order; TYearLength year; bool names; const char* text; };
    const DateCase dates[] = {
        {doDDMMYY, ylYYYY, true, "05-Mar-2024"}, {doMMDDYY, ylYY, false, "03-05-24"}, {doYYMMDD, ylYYYY, true, "2024-Mar-05"},
        {doDDMMYY, ylNone, true, "05-Mar"}, {doMMDDYY, ylNone, true, "Mar-05"}, {doYYMMDD, ylNone, false, "03-05"},
    };
    for (const DateCase& k : dates) {
        f.SetDateOrder(k.order);
        f.SetYearLength(k.year);
        f.SetMonthName(k.names);
        EXPECT_EQ(FormatDateTimeLabel(DateLayout(f), v, f), k.text);
    }
}

// A date/time scale painted the way the chart paints its axes, recording ticks and labels.
struct Axis {
    TBitmap target{881, 449};
    TScale scale{nullptr};
    std::vector<std::string> labels;
    std::vector<double> longTicks;
    explicit Axis(TScaleType type = sctXT, double low = 0, double high = 0.2, int minTicks = 6) {
        scale.Loaded();
        scale.SetBounds(0, 0, 881, 449);
        scale.SetScaleType(type);
        scale.SetLabelType(ftDateTime);
        scale.SetMinTicks(minTicks);
        scale.SetRangeLow(low);
        scale.SetRangeHigh(high);
        scale.SetTransparent(true);
        scale.SetEmbedded(true);
        scale.SetTargetCanvas(&target.Canvas(), 0, 0);
        scale.OnBeforeTickLabel = [this](TObject*, TScaleType, double, std::string& text) { labels.push_back(text); };
    }
    void Paint() {
        labels.clear();
        scale.PaintNow();
    }
};

TEST_F(DateTime, MainWindowAxis) {
    Axis a;
    a.Paint();
    std::vector<std::string> want;
    for (int m = 0; m <= 270; m += 30) {
        want.push_back(std::string(m / 60 < 10 ? "0" : "") + std::to_string(m / 60) + ":" + (m % 60 ? "30" : "00"));
        if (m == 0) want.push_back("30-Dec-1899");
    }
    EXPECT_EQ(a.labels, want);
    EXPECT_EQ(a.scale.NumTicks(), 29);  // every 10 minutes from 00:00 to 04:40
    EXPECT_NEAR(a.scale.TickValue(2), 10.0 / 1440, 1e-12);
}

TEST_F(DateTime, DayMonthAndYearTicks) {
    {
        Axis a(sctXT, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 11), 5);
        a.scale.DateFormat().SetYearLength(ylNone);
        a.scale.SetShortTicks(false);
        a.Paint();
        // Two days apart, counted from 1 January: 1 March is day 60 of a leap year.
        EXPECT_EQ(a.labels, (std::vector<std::string>{"01-Mar-", "03-Mar-", "05-Mar-", "07-Mar-", "09-Mar-", "11-Mar-"}));
    }
    {
        Axis a(sctXT, EncodeDate(2023, 2, 10), EncodeDate(2023, 2, 10) + 365, 3);
        a.scale.SetShortTicks(false);
        a.Paint();
        EXPECT_EQ(a.labels, (std::vector<std::string>{"Apr-2023", "Jul-2023", "Oct-2023", "Jan-2024"}));
    }
    {
        Axis a(sctXT, EncodeDate(1900, 1, 1), EncodeDate(1900, 1, 1) + 101 * 365.25, 5);
        a.Paint();
        EXPECT_EQ(a.labels, (std::vector<std::string>{"1900", "1920", "1940", "1960", "1980", "2000"}));
        EXPECT_EQ(a.scale.NumTicks(), 11);  // with the 10-year short ticks
    }
    {
        // The year after 9999 becomes its last day, and the ticks end there.
        Axis a(sctXT, EncodeDate(9990, 1, 1), 2958465.5, 2);
        a.Paint();
        EXPECT_EQ(a.scale.TickValue(a.scale.NumTicks()), 2958465.0);
    }
}

TEST_F(DateTime, MessagesAndBounds) {
    Axis backwards(sctXT, 1, 0.5);
    backwards.Paint();
    EXPECT_TRUE(backwards.labels.empty());
    EXPECT_EQ(backwards.scale.NumTicks(), 0);
    Axis halfSecond(sctXT, 0, 0.5 / 86400, 5);
    halfSecond.Paint();
    EXPECT_EQ(halfSecond.scale.NumTicks(), 0);
    Axis vertical(sctYR, 0, 0.5 / 86400, 5);
    vertical.Paint();
    EXPECT_GT(vertical.scale.NumTicks(), 0);  // hundredths of a second
    EXPECT_EQ(vertical.labels.front(), "00:00:00.00");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case { double low, high; int minTicks; };
    const Case cases[] = {{-693593, 3000000, 2}, {-693593, -693592, 0}, {2999999, 3000000, 6}, {nan, 1, 3},
                          {0, inf, 3}, {-700000, 0, 3}, {0, 3000001, 3}, {2958465.9, 2958466.1, 10}};
    for (const Case& k : cases) {
        Axis a(sctXT, k.low, k.high, k.minTicks);
        a.Paint();
        EXPECT_LE(a.labels.size(), 1000u) << k.low << ".." << k.high;
        Axis v(sctYL, k.low, k.high, k.minTicks);
        v.Paint();
    }
}

TEST_F(DateTime, TimeScaleAxis) {
    Axis a(sctXT, 0, 60, 5);
    a.scale.SetLabelType(ftTime);
    a.Paint();
    EXPECT_EQ(a.labels, (std::vector<std::string>{" 00:00:00", " 00:00:10", " 00:00:20", " 00:00:30", " 00:00:40",
                                                   " 00:00:50", " 00:01:00"}));
    a.scale.SetRangeHigh(1);
    a.Paint();
    EXPECT_EQ(a.labels[1], " 00:00:00.200");
    a.scale.SetRangeHigh(864000);  // two days per tick: drawn as numbers, with the 4 decimals of ftTime
    a.Paint();
    EXPECT_EQ(a.labels.front(), "0.0");
    EXPECT_EQ(a.labels[1], "100000.0000");
}

}  // namespace
}  // namespace plotvane
