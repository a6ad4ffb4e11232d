/*
 * Tests the date and time axis, from step choice to painted pixels. Day values are day counts,
 * with 0 at midnight on 30 Dec 1899, so a minute is 1/1440 and a second 1/86400; ftTime scales and
 * the TimeLabel helpers take seconds instead. The lower-level tests check step choice
 * (ChooseTimeStep, ChooseDateLevel, CalcDateStep) and label text (FormatDateTimeLabel with
 * TimeLayout or DateLayout). Whole tick lists come from CalcDateTimeTicks and CalcTimeTicks, and
 * real TScale objects are painted to check labels, tick counts, message drawing and label overlap.
 * Most tests run a table of cases through one loop and stream the case's input into each failure
 * message.
 */
#include "scale/datetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/bitmap.h"
#include "platform/dates.h"
#include "tests/platform/picture.h"
#include "tests/scale/painted_scale.h"
#include "scale/scale.h"

namespace plotvane {
namespace {

class DateTime : public ::testing::Test {
protected:
    // ASSERT_TRUE aborts the test when the C locale cannot be loaded, because every expected
    // string below assumes its month names, separators and am/pm text.
    void SetUp() override { ASSERT_TRUE(LoadLocaleFormatSettings("C")); }
};

TEST_F(DateTime, TimeStepsAndLabels) {
    // low and high are in seconds. An index of 0 means no time step suits the range. divisions is
    // how many parts a long step is cut into: 0.2 s with 4 gives three short ticks between labels,
    // matching the 21 ticks that the same range yields in TimeTickLists.
    struct Case { double low, high; int minTicks; int index; double step; int divisions; };
    // 864000 s over 5 ticks is two days per tick, and 0.0004 s is below a millisecond per tick, so
    // both get index 0. The reversed 60..0 range keeps index 13 but with a negative step.
    const Case cases[] = {
        {0, 60, 5, 13, 10, 5}, {0, 1, 5, 8, 0.2, 4}, {0, 864000, 5, 0, 0, 1}, {0, 0.0004, 5, 0, 0, 1},
        {60, 0, 5, 13, -10, 5}, {0, 7200, 4, 22, 1800, 6},
    };
    for (const Case& k : cases) {
        const TTimeStep s = ChooseTimeStep(k.minTicks, k.low, k.high);
        EXPECT_EQ(s.Index, k.index) << k.high;
        // Step and Divisions are only compared when a step was chosen, since a zero Index carries
        // no step.
        if (s.Index) {
            EXPECT_NEAR(double(s.Step), k.step, 1e-12);
            EXPECT_EQ(s.Divisions, k.divisions);
        }
    }
    // true adds milliseconds and false stops at seconds. A non-negative value starts with a space
    // where a negative one has its minus sign. Hours do not wrap at 24: 360000 s is 100 hours.
    EXPECT_EQ(TimeLabel(true, 3725.5), " 01:02:05.500");
    EXPECT_EQ(TimeLabel(false, -90), "-00:01:30");
    EXPECT_EQ(TimeLabel(true, 0.2), " 00:00:00.200");
    EXPECT_EQ(TimeLabel(false, 360000), " 100:00:00");
}

TEST_F(DateTime, LevelsOnBothOrientations) {
    // t is the span per tick in days, for example half a second over five ticks. The first level
    // is expected on a horizontal axis and the second on a vertical one.
    struct Case { double t; TDateLevel horizontal, vertical; };
    // Going down from a second per tick: 0.999 s still gives hundredths, 5 ms and 1 ms give
    // milliseconds, and 1e-8 days (about 0.86 ms) or zero falls below the millisecond level.
    const Case cases[] = {
        {0.5 / 86400 / 5, dlHundredths, dlHundredths},  // half a second, five ticks
        {0.75 / 86400, dlHundredths, dlHundredths},      // three seconds, four ticks
        {0.999 / 86400, dlHundredths, dlHundredths},
        {0.005 / 86400, dlMilliseconds, dlMilliseconds},
        {0.001 / 86400, dlMilliseconds, dlMilliseconds},
        {1e-8, dlBelowSecond, dlBelowSecond},            // 0.86 ms
        {0, dlBelowSecond, dlBelowSecond},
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
    // units is the count per day of the row's unit (1440 minutes, 24 hours), t is the span per
    // tick and low is the range start. The long and short steps are in days, and first is the
    // first long tick at or after low on a multiple of the long step counted from midnight.
    struct Case { int row; double units, t, low; double longDays, shortDays, first; };
    // For -1.3: its day is -2 and its fraction 0.7 is 16:48, so the next six-hour mark is 18:00,
    // which is -1.25. For 3.2: 04:48 rounds up to 05:00 with a one-hour step.
    const Case cases[] = {
        {2, 1440, 0.2 / 6, 0, 30.0 / 1440, 10.0 / 1440, 0},
        {2, 1440, 0.2 / 6, 0.5 + 7.0 / 1440, 30.0 / 1440, 10.0 / 1440, 0.5 + 30.0 / 1440},  // 12:07 -> 12:30
        {1, 24, 0.3, -1.25, 6.0 / 24, 2.0 / 24, -1.25},                                  // 18:00 the day before
        {1, 24, 0.3, -1.3, 6.0 / 24, 2.0 / 24, -1.25},
        {1, 24, 0.01, 3.2, 1.0 / 24, 1.0 / 24, 3 + 5.0 / 24},                            // none fits: step 1
    };
    for (const Case& k : cases) {
        const TDateStep s = CalcDateStep(k.row, k.units, k.t, k.low);
        // Steps must match closely, while First gets a looser tolerance because it comes from a
        // floor plus a fraction.
        EXPECT_NEAR(double(s.Long), k.longDays, 1e-12) << k.low;
        EXPECT_NEAR(double(s.Short), k.shortDays, 1e-12) << k.low;
        EXPECT_NEAR(double(s.First), k.first, 1e-9) << k.low;
    }
}

TEST_F(DateTime, LabelLayouts) {
    TDTLabel f;
    // SetDefaults gives the settings that the unmodified cases rely on: day-month-year order,
    // month names, a four-digit year and tfHHMMSS.
    f.SetDefaults();
    // v is 5 Mar 2024 at 09:30:15 plus 50 ms; the last EncodeTime argument is in milliseconds, as
    // the ".050" below shows.
    const double v = EncodeDate(2024, 3, 5) + EncodeTime(9, 30, 15, 50);
    struct Case { TDateLevel level; TTimeFormat format; const char* text; };
    // Hours and minutes both read "09:30" in tfHHMMSS. tfHHhMM at the hour level keeps only "9h",
    // and tfAMPM drops the leading zero of the hour.
    const Case cases[] = {
        {dlHours, tfHHMMSS, "09:30"}, {dlHours, tfHHhMM, "9h"}, {dlHours, tfAMPM, "9am"},
        {dlMinutes, tfHHMMSS, "09:30"}, {dlMinutes, tfHHhMM, "9h30"}, {dlMinutes, tfAMPM, "9:30am"},
        {dlSeconds, tfHHMMSS, "09:30:15"}, {dlSeconds, tfHHhMM, "9h30:15"}, {dlSeconds, tfAMPM, "9:30.15am"},
        {dlHundredths, tfHHMMSS, "09:30:15.050"}, {dlHundredths, tfAMPM, "9:30.15.050am"},
    };
    for (const Case& k : cases) EXPECT_EQ(FormatDateTimeLabel(TimeLayout(k.level, k.format), v, f), k.text);
    // Raw layouts work too: midnight's hour reads 12 with am and noon's 12 with pm, and "ZZ"
    // writes milliseconds as three digits, so 5 ms becomes "005".
    EXPECT_EQ(FormatDateTimeLabel("HtNNap", EncodeTime(0, 5, 0, 0), f), "12:05am");
    EXPECT_EQ(FormatDateTimeLabel("HtNNap", EncodeTime(12, 5, 0, 0), f), "12:05pm");
    EXPECT_EQ(FormatDateTimeLabel("SS.ZZ", EncodeTime(0, 0, 1, 5), f), "01.005");
    EXPECT_EQ(FormatDateTimeLabel("SS.ZZ", EncodeTime(0, 0, 1, 120), f), "01.120");
    // -1.25 lies in day -2, two days before 30 Dec 1899, and its fraction 0.75 is 18:00.
    EXPECT_EQ(FormatDateTimeLabel("DDsMONsYYYY HHtNN", -1.25, f), "28-Dec-1899 18:00");
    EXPECT_EQ(FormatDateTimeLabel("DDsMMsYYYY", -2.000000001, f), "28-12-1899");  // snapped to the whole day
    // 1e9 days lies beyond the calendar and gives empty text rather than a label.
    EXPECT_EQ(FormatDateTimeLabel("HHtNN", 1e9, f), "");
    struct DateCase { TDateOrder order; TYearLength year; bool names; const char* text; };
    const DateCase dates[] = {
        {doDDMMYY, ylYYYY, true, "05-Mar-2024"}, {doMMDDYY, ylYY, false, "03-05-24"}, {doYYMMDD, ylYYYY, true, "2024-Mar-05"},
        {doDDMMYY, ylNone, true, "05-Mar"}, {doMMDDYY, ylNone, true, "Mar-05"}, {doYYMMDD, ylNone, false, "03-05"},
    };
    // All three settings are set in every iteration, so no case inherits the previous case's
    // order, year length or month names.
    for (const DateCase& k : dates) {
        f.SetDateOrder(k.order);
        f.SetYearLength(k.year);
        f.SetMonthName(k.names);
        EXPECT_EQ(FormatDateTimeLabel(DateLayout(f), v, f), k.text);
    }
}

// A tick list as one line: a long tick by its label (with "@date" when a date is written beside
// it), a short tick as a quote.
std::string Describe(const TDateTimeTicks& ticks, const char* separator = " ") {
    std::string out;
    for (const TDateTimeTick& t : ticks.Ticks) {
        if (!out.empty()) out += separator;
        // A short tick adds only a quote; its Label is not read.
        out += t.Long ? t.Label : "'";
        if (t.WithDate) out += "@" + t.DateLabel;
    }
    return out;
}

TEST_F(DateTime, TickListsOfEveryLevel) {
    const long double mar1 = EncodeDate(2024, 3, 1);
    // The axis holds low, high, MinTicks, vertical, and a flag that adds short ticks: cases with
    // it false contain no quotes.
    struct Case {
        const char* what;
        TDateTimeAxis axis;
        // A captureless lambda converts to this pointer. It adjusts the defaults before the ticks
        // are computed.
        void (*format)(TDTLabel&);
        TDateLevel level;
        const char* ticks;
    };
    auto none = [](TDTLabel&) {};
    // The case names give the rule each one checks. In the hours case a date is written at the
    // first tick and again at each midnight. After a June 1990 start, five-year steps first land
    // on 1995.
    const Case cases[] = {
        {"main window", {0, 0.2L, 6, false, true}, none, dlMinutes, "00:00@30-Dec-1899 ' ' 00:30 ' ' 01:00 ' ' 01:30 ' ' 02:00 ' ' 02:30 ' ' 03:00 ' ' 03:30 ' ' 04:00 ' ' 04:30 '"},
        {"hours over midnight, one date per day", {mar1 + 0.7L, mar1 + 2.3L, 5, false, true}, none, dlHours, "18:00@01-Mar-2024 ' ' 00:00@02-Mar-2024 ' ' 06:00 ' ' 12:00 ' ' 18:00 ' ' 00:00@03-Mar-2024 ' ' 06:00"},
        {"one date per chart", {mar1 + 0.4L, mar1 + 0.45L, 5, false, false}, [](TDTLabel& f) { f.SetDateForTime(dtOnePerChart); f.SetTimeFormat(tfAMPM); }, dlMinutes, "9:40am@01-Mar-2024 9:50am 10:00am 10:10am 10:20am 10:30am 10:40am"},
        {"dates at all ticks", {mar1, mar1 + 1.5L, 6, false, false}, [](TDTLabel& f) { f.SetDateForTime(dtAllTicks); f.SetTimeFormat(tfHHhMM); }, dlHours, "0h@01-Mar-2024 6h@01-Mar-2024 12h@01-Mar-2024 18h@01-Mar-2024 0h@02-Mar-2024 6h@02-Mar-2024 12h@02-Mar-2024"},
        {"seconds without dates", {0.5L, 0.5L + 0.003L, 5, false, true}, [](TDTLabel& f) { f.SetDateForTime(dtNone); }, dlSeconds, "12:00:00 ' ' 12:00:30 ' ' 12:01:00 ' ' 12:01:30 ' ' 12:02:00 ' ' 12:02:30 ' ' 12:03:00 ' ' 12:03:30 ' ' 12:04:00 '"},
        {"hundredths, vertical only", {0, 0.5L / 86400, 5, true, true}, [](TDTLabel& f) { f.SetDateForTime(dtNone); }, dlHundredths, "00:00:00.000 ' 00:00:00.100 ' 00:00:00.200 ' 00:00:00.300 ' 00:00:00.400 ' 00:00:00.500"},
        {"before day zero", {-1.5L, -0.5L, 4, false, true}, [](TDTLabel& f) { f.SetTimeFormat(tfAMPM); }, dlHours, "12pm@28-Dec-1899 ' ' 6pm ' ' 12am@29-Dec-1899 ' ' 6am ' ' 12pm"},
        {"days, two apart from 1 January", {mar1, mar1 + 10, 5, false, false}, [](TDTLabel& f) { f.SetYearLength(ylNone); }, dlDays, "01-Mar- 03-Mar- 05-Mar- 07-Mar- 09-Mar- 11-Mar-"},
        {"days, fortnights with weekly short ticks", {mar1, mar1 + 100, 5, false, true}, [](TDTLabel& f) { f.SetDateOrder(doMMDDYY); f.SetYearLength(ylYY); }, dlDays, "' Mar-11-24 ' Mar-25-24 ' Apr-08-24 ' Apr-22-24 ' May-06-24 ' May-20-24 ' Jun-03-24"},
        {"months, quarters", {EncodeDate(2023, 2, 10), EncodeDate(2023, 2, 10) + 365, 3, false, false}, none, dlMonths, "Apr-2023 Jul-2023 Oct-2023 Jan-2024"},
        {"months, quarters with short ticks", {EncodeDate(2023, 2, 10), EncodeDate(2023, 2, 10) + 365, 3, false, true}, [](TDTLabel& f) { f.SetDateOrder(doYYMMDD); f.SetMonthName(false); }, dlMonths, "' 2023-04 ' ' 2023-07 ' ' 2023-10 ' ' 2024-01 '"},
        {"years, 20 with 10-year short ticks", {EncodeDate(1900, 1, 1), EncodeDate(1900, 1, 1) + 101 * 365.25L, 5, false, true}, none, dlYears, "1900 ' 1920 ' 1940 ' 1960 ' 1980 ' 2000"},
        {"years, first after a late RangeLow", {EncodeDate(1990, 6, 1), EncodeDate(2030, 1, 1), 4, false, false}, [](TDTLabel& f) { f.SetYearLength(ylYY); }, dlYears, "95 00 05 10 15 20 25 30"},
        {"years end on the last day", {EncodeDate(9990, 1, 1), 2958465.5L, 2, false, true}, none, dlYears, "9990 ' 9992 ' 9994 ' 9996 ' 9998 ' '"},
        {"MinTicks 0 counts as 2", {EncodeDate(2000, 1, 1), EncodeDate(2010, 1, 1), 0, false, false}, none, dlYears, "2000 2005 2010"},
    };
    for (const Case& k : cases) {
        // A fresh TDTLabel per case, so one case's format changes cannot reach the next case.
        TDTLabel f;
        f.SetDefaults();
        k.format(f);
        const TDateTimeTicks got = CalcDateTimeTicks(k.axis, f);
        // Every case here must give ticks rather than a message.
        EXPECT_EQ(got.Message, dmNone) << k.what;
        EXPECT_EQ(got.Level, k.level) << k.what;
        EXPECT_EQ(Describe(got), k.ticks) << k.what;
    }
    TDTLabel f;
    f.SetDefaults();
    const TDateTimeTicks main = CalcDateTimeTicks({0, 0.2L, 6, false, true}, f);
    // Long and short ticks together step evenly: tick i of the main window sits at i times 10
    // minutes, 0 to 04:40.
    for (std::size_t i = 0; i < main.Ticks.size(); ++i) EXPECT_NEAR(double(main.Ticks[i].Value), i * 10.0 / 1440, 1e-12) << i;
    // RangeHigh is half a day past the last calendar day, yet the last tick lands exactly on that
    // day, 2958465.
    EXPECT_EQ(CalcDateTimeTicks({EncodeDate(9990, 1, 1), 2958465.5L, 2, false, true}, f).Ticks.back().Value, 2958465.0L);
}

// The viewer's time axis (horizontal, MinTicks 4) over spans from milliseconds to seconds, and
// over a single row on the calendar's first day widened by an hour each way, as a fit does.
TEST_F(DateTime, ShortSpansAndTheFirstDayHaveLabels) {
    // Noon: a value a double holds exactly, so that the first tick lies on RangeLow.
    const long double second = 1.0L / 86400, at = EncodeDate(2026, 12, 12) + 0.5L;
    struct Case { long double low, high; bool vertical; TDateLevel level; const char* ticks; };
    // The time part of "at" is noon exactly, so the expected first tick lies on RangeLow. -693593
    // is 1 Jan 0001, as its label shows. Widened an hour each way, the range still gets ticks only
    // from midnight of that day.
    const Case cases[] = {
        {at, at + 4 * second, false, dlSeconds, "12:00:00@12-Dec-2026 12:00:01 12:00:02 12:00:03 12:00:04"},
        {at, at + 3 * second, false, dlHundredths,
         "12:00:00.000@12-Dec-2026 12:00:00.500 12:00:01.000 12:00:01.500 12:00:02.000 12:00:02.500 12:00:03.000"},
        {at, at + 0.5L * second, false, dlHundredths,
         "12:00:00.000@12-Dec-2026 12:00:00.100 12:00:00.200 12:00:00.300 12:00:00.400 12:00:00.500"},
        {at, at + 0.02L * second, false, dlMilliseconds, "12:00:00.000@12-Dec-2026 12:00:00.005 12:00:00.010 12:00:00.015 12:00:00.020"},
        {at, at + 0.004L * second, false, dlMilliseconds,
         "12:00:00.000@12-Dec-2026 12:00:00.001 12:00:00.002 12:00:00.003 12:00:00.004"},
        {at, at + 0.004L * second, true, dlMilliseconds, "12:00:00.000@12-Dec-2026 12:00:00.001 12:00:00.002 12:00:00.003 12:00:00.004"},
        // A hair more than a tick's millisecond: the tick past RangeHigh is left out.
        {at, at + 0.0043L * second, false, dlMilliseconds,
         "12:00:00.000@12-Dec-2026 12:00:00.001 12:00:00.002 12:00:00.003 12:00:00.004"},
        {at + 0.0001L * second, at + 0.0049L * second, false, dlMilliseconds,
         "12:00:00.001@12-Dec-2026 12:00:00.002 12:00:00.003 12:00:00.004"},
        {-693593 - 1.0L / 24, -693593 + 1.0L / 24, false, dlMinutes, "00:00@01-Jan-0001 00:30 01:00"},
        {-693593 - 1.0L / 24, -693593 + 1.0L / 24, true, dlMinutes, "00:00@01-Jan-0001 00:30 01:00"},
    };
    TDTLabel f;
    f.SetDefaults();
    for (const Case& k : cases) {
        // MinTicks 4 and no short ticks, on the orientation given by the case.
        const TDateTimeTicks got = CalcDateTimeTicks({k.low, k.high, 4, k.vertical, false}, f);
        EXPECT_EQ(got.Message, dmNone) << k.ticks;
        EXPECT_EQ(got.Level, k.level) << k.ticks;
        EXPECT_EQ(Describe(got), k.ticks);
        // Every tick must lie within the range, give or take 1e-11 days.
        for (const TDateTimeTick& t : got.Ticks) {
            EXPECT_GE(t.Value, k.low - 1e-11L);  // a microsecond
            EXPECT_LE(t.Value, k.high + 1e-11L);
        }
    }
    // A wide range that starts before the calendar is labelled from its first year.
    const TDateTimeTicks years = CalcDateTimeTicks({-700000, EncodeDate(1000, 1, 1), 4, false, false}, f);
    ASSERT_EQ(years.Message, dmNone);
    ASSERT_FALSE(years.Ticks.empty());
    EXPECT_GE(years.Ticks.front().Value, kMinDateTimeValue);
    EXPECT_EQ(years.Ticks.back().Label, "1000");
}

TEST_F(DateTime, TimeTickLists) {
    // suits is CalcTimeTicks' result. stored counts ticks with Stored set; in these cases it
    // always equals the number of ticks listed.
    struct Case { TDateTimeAxis axis; bool suits; const char* ticks; int stored; };
    const Case cases[] = {
        {{0, 60, 5, false, false}, true, " 00:00:00, 00:00:10, 00:00:20, 00:00:30, 00:00:40, 00:00:50, 00:01:00", 7},
        {{0, 1, 5, false, true}, true, "',',',',',',',',',',',',',',',',',',',',', 00:00:00.000, 00:00:00.200, 00:00:00.400, "
                                       "00:00:00.600, 00:00:00.800, 00:00:01.000", 21},
        // Going down, the bounds shrink instead of widening: neither end gets a tick.
        {{60, -30, 5, true, false}, true, " 00:00:50, 00:00:40, 00:00:30, 00:00:20, 00:00:10, 00:00:00,-00:00:10,-00:00:20", 8},
        {{-7200, 30000, 5, false, false}, true, "-02:00:00, 00:00:00, 02:00:00, 04:00:00, 06:00:00, 08:00:00", 6},
        // The first value is a long step below RangeLow: the walk still reaches RangeHigh.
        {{-90, 0, 3, false, false}, true, "-00:01:30,-00:01:00,-00:00:30, 00:00:00", 4},
        {{-90, 0, 3, false, true}, true, "',',',',',',',',',',',',',',',',',',',-00:01:30,-00:01:00,-00:00:30, 00:00:00", 19},
        {{0, 864000, 5, false, true}, false, "", 0},   // a day or more per tick
        {{0, 0.0004L, 5, false, true}, false, "", 0},  // below a millisecond per tick
        {{1e12L, 1e12L + 10, 5, false, true}, false, "", 0},  // the first value's floor would overflow
    };
    for (const Case& k : cases) {
        TDateTimeTicks got;
        // When CalcTimeTicks returns false, the expected list is empty and nothing is stored.
        EXPECT_EQ(CalcTimeTicks(k.axis, got), k.suits) << k.ticks;
        EXPECT_EQ(Describe(got, ","), k.ticks);
        EXPECT_EQ(std::count_if(got.Ticks.begin(), got.Ticks.end(), [](const TDateTimeTick& t) { return t.Stored; }), k.stored) << k.ticks;
    }
}

TEST_F(DateTime, RangesThatShowAMessage) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN(), inf = std::numeric_limits<long double>::infinity();
    struct Case { long double low, high; int minTicks; bool vertical; TDateTimeMessage message; };
    // Reversed, NaN or infinite bounds give dmInvalidScale.
    const Case cases[] = {
        {1, 0.5L, 6, false, dmInvalidScale},        {nan, 1, 3, false, dmInvalidScale},
        {0, inf, 3, false, dmInvalidScale},          {-inf, 0, 3, false, dmInvalidScale},
        // Wholly before 1 January 0001 or after the last valid value, or longer than the calendar.
        {-800000, -693594, 6, false, dmInvalidScale}, {3000001, 3000002, 6, true, dmInvalidScale},
        {-2e6L, 2e6L, 6, false, dmInvalidScale},
        // Below a millisecond per tick, on both orientations.
        {0, 0.004L / 86400, 5, false, dmBelowSecond}, {0, 0.004L / 86400, 5, true, dmBelowSecond},
        {0.25L, 0.25L, 5, false, dmBelowSecond},
        {-693593, 3000000, 6, false, dmNone},        {0, 0.5L / 86400, 5, true, dmNone},
        {0, 0.5L / 86400, 5, false, dmNone},         {0, 0.005L / 86400, 5, false, dmNone},
        // Reaching past either end of the calendar: ticks in the part within it.
        {-693594, 0, 6, false, dmNone},              {0, 3000001, 6, true, dmNone},
    };
    TDTLabel f;
    f.SetDefaults();
    for (const Case& k : cases) {
        const TDateTimeTicks got = CalcDateTimeTicks({k.low, k.high, k.minTicks, k.vertical, true}, f);
        EXPECT_EQ(got.Message, k.message) << k.low << ".." << k.high;
        // A message replaces the ticks entirely.
        if (k.message != dmNone) {
            EXPECT_TRUE(got.Ticks.empty()) << k.low << ".." << k.high;
        }
    }
}

// A date/time scale painted the way the chart paints its axes, recording ticks and labels.
struct Axis {
    // The scale paints into this 881 by 449 bitmap instead of a window.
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
        // Each label is recorded in paint order just before it is drawn, date labels included, as
        // MainWindowAxis expects "30-Dec-1899" after "00:00".
        scale.OnBeforeTickLabel = [this](TObject*, TScaleType, double, std::string& text) { labels.push_back(text); };
    }
    void Paint() {
        // Cleared first, so repainting the same Axis, as TimeScaleAxis does, records only the
        // latest paint.
        labels.clear();
        scale.PaintNow();
    }
};

TEST_F(DateTime, MainWindowAxis) {
    // The default Axis is sctXT over 0 to 0.2 days with MinTicks 6, the same range as the "main
    // window" tick list.
    Axis a;
    a.Paint();
    std::vector<std::string> want;
    for (int m = 0; m <= 270; m += 30) {
        // Builds "00:00", "00:30" up to "04:30": for m = 90, the hour is 1, padded to "01", and
        // the remainder gives ":30".
        want.push_back(std::string(m / 60 < 10 ? "0" : "") + std::to_string(m / 60) + ":" + (m % 60 ? "30" : "00"));
        if (m == 0) want.push_back("30-Dec-1899");
    }
    EXPECT_EQ(a.labels, want);
    EXPECT_EQ(a.scale.NumTicks(), 29);  // every 10 minutes from 00:00 to 04:40
    // TickValue counts from 1: index 2 is the tick at 10 minutes, Ticks[1] in the plain list.
    EXPECT_NEAR(a.scale.TickValue(2), 10.0 / 1440, 1e-12);
}

TEST_F(DateTime, DayMonthAndYearTicks) {
    {
        Axis a(sctXT, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 11), 5);
        // DateFormat() is the scale's own label settings, changed in place before painting.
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
        // Six labelled years plus five short ticks at the decades between them.
        EXPECT_EQ(a.scale.NumTicks(), 11);  // with the 10-year short ticks
    }
    {
        // The year after 9999 becomes its last day, and the ticks end there.
        Axis a(sctXT, EncodeDate(9990, 1, 1), 2958465.5, 2);
        a.Paint();
        // NumTicks() as an index reads the last tick, which must be the last calendar day.
        EXPECT_EQ(a.scale.TickValue(a.scale.NumTicks()), 2958465.0);
    }
}

TEST_F(DateTime, MessagesAndBounds) {
    Axis backwards(sctXT, 1, 0.5);
    backwards.Paint();
    // The message text does not reach OnBeforeTickLabel, so a backwards range records no labels at
    // all.
    EXPECT_TRUE(backwards.labels.empty());
    EXPECT_EQ(backwards.scale.NumTicks(), 0);
    Axis belowMillisecond(sctXT, 0, 0.004 / 86400, 5);
    belowMillisecond.Paint();
    EXPECT_EQ(belowMillisecond.scale.NumTicks(), 0);
    // Half a second over five ticks must get hundredth ticks on both a top and a right-hand axis.
    for (const TScaleType type : {sctXT, sctYR}) {
        Axis halfSecond(type, 0, 0.5 / 86400, 5);
        halfSecond.Paint();
        EXPECT_GT(halfSecond.scale.NumTicks(), 0);  // hundredths of a second
        EXPECT_NE(std::find(halfSecond.labels.begin(), halfSecond.labels.end(), "00:00:00.100"), halfSecond.labels.end());
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case { double low, high; int minTicks; };
    // Extreme ranges: the whole calendar, zero MinTicks, NaN, infinity, ranges past either end,
    // and subnormal values.
    const Case cases[] = {{-693593, 3000000, 2}, {-693593, -693592, 0}, {2999999, 3000000, 6}, {nan, 1, 3},
                          {0, inf, 3}, {-700000, 0, 3}, {0, 3000001, 3}, {2958465.9, 2958466.1, 10},
                          // so narrow that the message's middle lies at the int limit
                          {-5.568032075669986e-309, 1.9225e-319, 0}};
    for (const Case& k : cases) {
        Axis a(sctXT, k.low, k.high, k.minTicks);
        a.Paint();
        // Each range is painted horizontally and vertically, and the only requirement is that
        // labelling stays bounded.
        EXPECT_LE(a.labels.size(), 1000u) << k.low << ".." << k.high;
        Axis v(sctYL, k.low, k.high, k.minTicks);
        v.Paint();
        EXPECT_LE(v.labels.size(), 1000u) << k.low << ".." << k.high;
    }
}

// The two messages replace every tick: the picture holds their text lines at their places and
// nothing else.
TEST_F(DateTime, MessagesAreDrawnInTheScalesMiddle) {
    struct Case { TScaleType type; double low, high; std::vector<const char*> lines; };
    const Case cases[] = {
        {sctXT, 1, 0.5, {"invalid DateTime scale"}},
        {sctXB, 0, 0.004 / 86400, {"DateTime range is below 1 second"}},
        {sctYR, 1, 0.5, {"invalid", "DateTime", "scale"}},
        {sctYL, 0, 0.004 / 86400, {"DateTime", "range is", "below 1", "second"}},
    };
    for (const Case& k : cases) {
        TBitmap got(300, 200), want(300, 200);
        // Both bitmaps start all white, so the pictures differ only where ink was drawn.
        for (TBitmap* b : {&got, &want}) {
            b->Canvas().Brush().SetColor(clWhite);
            b->Canvas().FillRect(Rect(0, 0, 300, 200));
        }
        TScale scale(nullptr);
        scale.Loaded();
        scale.SetBounds(0, 0, 300, 200);
        scale.SetScaleType(k.type);
        scale.SetLabelType(ftDateTime);
        scale.SetMinTicks(5);
        scale.SetRangeLow(k.low);
        scale.SetRangeHigh(k.high);
        // The base line is turned off so that the expected picture needs only the message text.
        scale.SetShowBaseLine(false);
        scale.SetTransparent(true);
        scale.SetEmbedded(true);
        scale.SetTargetCanvas(&got.Canvas(), 0, 0);
        scale.PaintNow();

        TCanvas& c = want.Canvas();
        c.Font().Assign(scale.Font());
        // A clear brush draws the text without a filled background box.
        c.Brush().SetStyle(bsClear);
        // The message is centred on the pixel of the range's midpoint.
        const int mid = scale.ValueToPixel((k.low + k.high) / 2);
        if (scale.IsHorizontal()) {
            const int base = k.type == sctXT ? scale.MarginTop() : 200 - scale.MarginBottom() - 1;
            // Horizontal: the line is centred on mid, 7 pixels below the base, which is the top
            // margin for sctXT or the inner edge of the bottom margin for sctXB.
            c.TextOut(mid - c.TextWidth(k.lines[0]) / 2, base + 7, k.lines[0]);
        } else {
            const int base = k.type == sctYL ? scale.MarginLeft() : 300 - scale.MarginRight() - 1;
            const int h = c.TextHeight("T");
            for (std::size_t i = 0; i < k.lines.size(); ++i) {
                const int left = k.type == sctYL ? base + 2 : base - c.TextWidth(k.lines[i]) - 2;
                // Vertical lines are stacked one text height apart from one height above mid: with
                // three lines, tops at mid - h, mid and mid + h. sctYL text starts 2 pixels right
                // of its base, and sctYR text ends 2 pixels left of it.
                c.TextOut(left, mid + (int(i) - 1) * h, k.lines[i]);
            }
        }
        EXPECT_EQ(test::Picture(got), test::Picture(want)) << k.lines[0];
        EXPECT_EQ(scale.NumTicks(), 0);
    }
}

// On scales short enough that the steps MinTicks asks for would crowd their labels, the labels
// thin out (the axis takes longer steps) at every zoom level; where a level has ticks, at least
// two of them keep their labels.
TEST_F(DateTime, LabelsNeverOverlapFromMillisecondsToCenturies) {
    // All spans are in days.
    const double second = 1.0 / 86400, minute = 60 * second, hour = 60 * minute, day = 1, year = 365.25;
    const double spans[] = {0.001 * second, 0.02 * second, 0.5 * second, 3 * second, 20 * second, 2 * minute,
                            15 * minute, 2 * hour, 10 * hour, day, 3 * day, 10 * day, 40 * day, 100 * day,
                            year, 3 * year, 12 * year, 60 * year, 250 * year, 700 * year};
    struct Shape { TScaleType type; int width, height; };
    // 12 Jul 2003 at 07:12, a start that is not on a round time.
    const double low = EncodeDate(2003, 7, 12) + 0.3;
    // Three shapes, two MinTicks values and twenty spans give 120 painted scales.
    for (const Shape shape : {Shape{sctXT, 300, 120}, Shape{sctXB, 640, 120}, Shape{sctYR, 200, 160}})
        for (const int minTicks : {6, 10})
            for (const double span : spans) {
                // The trace names the case, with the span converted back to seconds.
                SCOPED_TRACE(testing::Message() << int(shape.type) << ", MinTicks " << minTicks << ", " << span * 86400 << " s");
                test::TPaintedScale p(shape.type, shape.width, shape.height);
                TScale& s = p.Scale;
                s.SetLabelType(ftDateTime);
                s.SetMinTicks(minTicks);
                s.SetRangeLow(low);
                s.SetRangeHigh(low + span);
                std::vector<test::TSeenLabel> seen;
                test::RecordLabels(s, seen);
                s.PaintNow();
                // An empty result from FirstClash is expected, meaning no two recorded labels' ink
                // boxes collide.
                EXPECT_EQ(test::FirstClash(test::InkBoxes(s, p.Target.Canvas(), seen), seen), "");
                if (s.NumTicks() > 0) {
                    // Date labels are not counted, so at least two time or date tick labels must
                    // remain.
                    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](const test::TSeenLabel& l) { return !l.Date; }), 2);
                }
            }
}

// Longer steps come in the order of the tables, across the levels, and each is the first one
// long enough.
TEST_F(DateTime, CoarserStepsAcrossTheLevels) {
    const double second = 1.0 / 86400, minute = 60 * second, hour = 60 * minute;
    // span is in days. factor scales the plain step into a minimum span per tick, and level and
    // step are what the second computation must choose.
    struct Case { double span; int minTicks; bool vertical; double factor; TDateLevel level; double step; };
    const Case cases[] = {
        {0.55 * second, 5, true, 1.5, dlHundredths, 0.2 * second},  // 0.1 s, then 0.2 s
        {155 * second, 5, false, 1.2, dlMinutes, minute},           // 30 s, then a minute
        {2.6 * hour, 5, false, 1.9, dlHours, hour},                 // 30 minutes, then an hour (0.041667 rounds it up)
        {2.6 * hour, 5, false, 4, dlHours, 2 * hour},
        {61 * hour, 5, false, 2, dlDays, 1},                        // 12 hours, then days
        {16, 5, false, 3, dlDays, 14},                              // 3 days, then a fortnight
        {141, 5, false, 1.05, dlMonths, 30.4375},                   // 28 days, then a month
        {3.1 * 365.25, 6, false, 1.9, dlYears, 365.25},             // six months, then a year
        {210 * 365.25, 4, false, 2.2, dlYears, 200 * 365.25},       // 50 years, then 200 (100 is not enough)
    };
    TDTLabel f;
    f.SetDefaults();
    const double low = EncodeDate(2003, 7, 12);
    for (const Case& k : cases) {
        TDateTimeAxis axis{low, low + k.span, k.minTicks, k.vertical, true};
        const TDateTimeTicks plain = CalcDateTimeTicks(axis, f);
        // For example, 0.1 s times 1.5 is 0.15 s, so the next hundredths step, 0.2 s, is the first
        // long enough; 28 days times 1.05 is 29.4 days, so the month step of 30.4375 days follows.
        axis.MinSpanPerTick = CoarserDateTimeSpan(plain.Step, k.factor, k.vertical);
        const TDateTimeTicks coarser = CalcDateTimeTicks(axis, f);
        EXPECT_EQ(coarser.Level, k.level) << k.span;
        EXPECT_NEAR(double(coarser.Step), k.step, k.step * 1e-9) << k.span;
    }
    // 5000 years times 1.5 is beyond every table step, so 0 is returned.
    EXPECT_EQ(CoarserDateTimeSpan(5000 * 365.25L, 1.5, false), 0);
    // Time scales stop at twelve hours: a day per tick would make them numeric.
    EXPECT_EQ(CoarserTimeSpan(10, 2.5), 30);
    // 6 hours times 1.5 is 9 hours, which rounds up to the twelve-hour step.
    EXPECT_EQ(CoarserTimeSpan(21600, 1.5), 43200);
    EXPECT_EQ(CoarserTimeSpan(43200, 1.5), 0);
}

TEST_F(DateTime, TimeScaleAxis) {
    Axis a(sctXT, 0, 60, 5);
    // The same Axis is switched to ftTime, so its range is read in seconds.
    a.scale.SetLabelType(ftTime);
    a.Paint();
    EXPECT_EQ(a.labels, (std::vector<std::string>{" 00:00:00", " 00:00:10", " 00:00:20", " 00:00:30", " 00:00:40",
                                                   " 00:00:50", " 00:01:00"}));
    a.scale.SetRangeHigh(1);
    a.Paint();
    // Over one second the steps are 0.2 s, and labels gain milliseconds.
    EXPECT_EQ(a.labels[1], " 00:00:00.200");
    a.scale.SetRangeHigh(864000);  // two days per tick: drawn as numbers, with the 4 decimals of ftTime
    a.Paint();
    EXPECT_EQ(a.labels.front(), "0.0");
    EXPECT_EQ(a.labels[1], "100000.0000");
}

}  // namespace
}  // namespace plotvane
