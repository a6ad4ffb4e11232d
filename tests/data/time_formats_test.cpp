/*
 * Tests the readers that turn date and time text, strftime-like patterns and plain numbers into a
 * day count. In that count 1899-12-30 is day 0 and 1900-01-01 is day 2. Each test walks a table of
 * cases and feeds every text to its reader. Expected values are built by At from the platform date
 * encoders. Outputs start at -1, so the later tables can show that a refused text leaves the
 * output untouched.
 */
#include "data/time_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/dates.h"

namespace plotvane {
namespace {

// Expected values are built from EncodeDate plus EncodeTime. Time parts left out default to
// midnight.
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

// The cases show that a zone offset is subtracted to reach UTC: 14:03:05+01:30 becomes 12:33:05,
// and 00:30-0100 becomes 01:30. A leap second at :60 rolls into the next minute, even across a
// year end, while :61 is refused. The ISO reader trims outer whitespace, and it accepts a trailing
// UTC only after whitespace.
TEST(TimeFormats, IsoDateTimes) {
    struct Case { const char* text; bool ok; double days; };
    const Case cases[] = {
        {"1899-12-30", true, 0},
        {"1900-01-01", true, 2},
        {"0001-01-01", true, -693593},
        {"2000-02-29 12:00", true, At(2000, 2, 29, 12)},
        {"2026-12-12T14:03:05Z", true, At(2026, 12, 12, 14, 3, 5)},
        {"2026-12-12T14:03:05,5", true, At(2026, 12, 12, 14, 3, 5, 500)},
        {"2026-12-12T14:03:05+01:30", true, At(2026, 12, 12, 12, 33, 5)},
        {"2026-12-12T00:30-0100", true, At(2026, 12, 12, 1, 30)},
        {" 2026-12-12 ", true, At(2026, 12, 12)},
        {"1958-03", true, At(1958, 3, 1)},
        {"2003-07-12 14:00:00 UTC", true, At(2003, 7, 12, 14)},
        {"2003-07-12\tUTC", true, At(2003, 7, 12)},
        {"2026-02-29", false, 0},
        {"2026-13-01", false, 0},
        {"1958-13", false, 0},
        {"1958-3", false, 0},
        {"0000-01-01", false, 0},
        {"0001-01-01T00:00+01:00", false, 0},  // before year 1
        {"2026-12-12 24:00", false, 0},
        {"2026-12-12 23:60", false, 0},
        {"2016-12-31T23:59:60Z", true, At(2017, 1, 1)},
        {"2017-01-01T00:59:60.5+01:00", true, At(2017, 1, 1)},
        {"2016-12-31T23:59:61Z", false, 0},
        {"2026-12-12T14", false, 0},
        {"2026-12-12T14:03:05.", false, 0},
        {"2026-12-12x", false, 0},
        {"2026-12-12UTC", false, 0},
        {"2026-12-12 14:03+25:00", false, 0},
        {"12/12/2026", false, 0},
        {"2026-1-1", false, 0},
    };
    // Only accepted cases check the value here. Refused cases check just the return.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(ParseIsoDateTime(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_NEAR(v, c.days, 1e-9);
        }
    }
}

// The other texts, by reader; a refusal keeps days as it was.
TEST(TimeFormats, OtherTexts) {
    using TReader = bool (*)(std::string_view, double&);
    // The function pointer lets one table drive four different readers.
    struct Case { TReader read; const char* text; double days; };  // NaN: refused
    // NaN marks a case that must be refused, since no real day count is NaN.
    const double no = NAN;
    // Two-digit years split by century: 03 and 68 land in the 2000s, while 99 lands in 1999. Month
    // names may be full, three letters, or Sept, but two-letter or four-letter stubs such as Se
    // and Janu fail.
    const Case cases[] = {
        {ParseIsoBasic, "19580301", At(1958, 3, 1)},
        {ParseIsoBasic, "19580301T1405", At(1958, 3, 1, 14, 5)},
        {ParseIsoBasic, "19580301t140530.5Z", At(1958, 3, 1, 14, 5, 30, 500)},
        {ParseIsoBasic, "19580301T1405+0100", At(1958, 3, 1, 13, 5)},
        {ParseIsoBasic, "19580230", no},
        {ParseIsoBasic, "1958031", no},
        {ParseIsoBasic, "19580301T14", no},
        {ParseYearQuarter, "1974Q1", At(1974, 1, 1)},
        {ParseYearQuarter, "1974-Q4", At(1974, 10, 1)},
        {ParseYearQuarter, "1974 q2", At(1974, 4, 1)},
        {ParseYearQuarter, "1974Q0", no},
        {ParseYearQuarter, "74Q1", no},
        {ParseYearQuarter, "1974Q12", no},
        {ParseDayMonthYear, "19-Sep-03", At(2003, 9, 19)},
        {ParseDayMonthYear, "1 jan 68", At(2068, 1, 1)},
        {ParseDayMonthYear, "1/JANUARY/1969 7:05", At(1969, 1, 1, 7, 5)},
        {ParseDayMonthYear, "30 Sept 2003 23:59:59.5 UTC", At(2003, 9, 30, 23, 59, 59, 500)},
        {ParseDayMonthYear, "31-Sep-03", no},
        {ParseDayMonthYear, "19-Se-03", no},
        {ParseDayMonthYear, "19-Sep-003", no},
        {ParseDayMonthYear, "19-Sep-03 25:00", no},
        {ParseMonthDayYear, "Jan-1-1995", At(1995, 1, 1)},
        {ParseMonthDayYear, "Jan 1, 1995", At(1995, 1, 1)},
        {ParseMonthDayYear, "December/31/99 08:30", At(1999, 12, 31, 8, 30)},
        {ParseMonthDayYear, "Jan-1", no},
        {ParseMonthDayYear, "Janu-1-1995", no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        // A reader must succeed exactly when the expected days is a number.
        EXPECT_EQ(c.read(c.text, v), !std::isnan(c.days));
        // A refused case must leave v at its starting -1, so a reader may write only on success.
        EXPECT_NEAR(v, std::isnan(c.days) ? -1 : c.days, 1e-9);
    }
}

// Whitespace around fields and between them is loose: " 1/3/2021   4:05 " still matches. A
// time-only text lands on day 0, and %% matches a literal percent sign.
TEST(TimeFormats, Patterns) {
    struct Case { const char* pattern; const char* text; double days; };  // NaN: refused
    const double no = NAN;
    const Case cases[] = {
        {"%d/%m/%Y %H:%M", "12/03/2021 14:05", At(2021, 3, 12, 14, 5)},
        {"%d/%m/%Y %H:%M", " 1/3/2021   4:05 ", At(2021, 3, 1, 4, 5)},
        {"%d-%b-%y", "19-sep-03", At(2003, 9, 19)},
        {"%b %Y", "March 1958", At(1958, 3, 1)},
        {"%Y%m%d%H%M%S", "19580301140530", At(1958, 3, 1, 14, 5, 30)},
        {"%Y", "0800", At(800, 1, 1)},
        // A year is four digits: a short one is no year, not one of the first centuries.
        {"%d/%m/%Y", "01/02/03", no},
        {"%Y", "800", no},
        {"%Y", "1", no},
        {"%Y", "20211", no},
        {"%H:%M:%S", "00:00:00,25", At(1899, 12, 30, 0, 0, 0, 250)},
        {"%Y-%m-%d 100%%", "2020-01-02 100%", At(2020, 1, 2)},
        {"%d/%m/%Y", "31/04/2021", no},
        {"%d/%m/%Y", "12-03-2021", no},
        {"%d/%m/%Y", "12/03/2021x", no},
        {"%y", "1958", no},
        {"%H:%M", "24:00", no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
        // An empty message from CheckTimePattern means the pattern itself is accepted. This check
        // comes before any text is tried.
        EXPECT_EQ(CheckTimePattern(c.pattern), "");
        double v = -1;
        EXPECT_EQ(ParseTimePattern(c.pattern, c.text, v), !std::isnan(c.days));
        EXPECT_NEAR(v, std::isnan(c.days) ? -1 : c.days, 1e-9);
    }
}

// The numeric converters refuse fractions, NaN, years outside 1 to 9999, impossible dates and huge
// or far-negative second counts.
TEST(TimeFormats, Numbers) {
    double v = -1;
    EXPECT_TRUE(YearToDays(1958, v));
    EXPECT_EQ(v, At(1958, 1, 1));
    EXPECT_TRUE(IsoBasicNumberToDays(20000229, v));
    EXPECT_EQ(v, At(2000, 2, 29));
    EXPECT_TRUE(UnixSecondsToDays(0, v));
    EXPECT_EQ(v, At(1970, 1, 1));
    v = -1;
    for (double bad : {0.0, 1958.5, 10000.0, double(NAN)}) EXPECT_FALSE(YearToDays(bad, v));
    for (double bad : {19000229.0, 2000022.9, 100000101.0}) EXPECT_FALSE(IsoBasicNumberToDays(bad, v));
    for (double bad : {1e300, double(NAN), -1e12}) EXPECT_FALSE(UnixSecondsToDays(bad, v));
    // v is still -1 after all ten refused calls above, since the last write came from the
    // successful Unix call before the reset.
    EXPECT_EQ(v, -1);

    // ParseMonth takes padded digits or a month name. ParseQuarter takes q or Q followed by a
    // digit from 1 to 4.
    int part = 0;
    EXPECT_TRUE(ParseMonth(" 09", part) && part == 9);
    EXPECT_TRUE(ParseMonth("Sept", part) && part == 9);
    EXPECT_TRUE(ParseQuarter("q4", part) && part == 4);
    for (const char* bad : {"0", "13", "Sepx", ""}) EXPECT_FALSE(ParseMonth(bad, part));
    for (const char* bad : {"Q5", "Q", "1.5"}) EXPECT_FALSE(ParseQuarter(bad, part));
}

}  // namespace
}  // namespace plotvane
