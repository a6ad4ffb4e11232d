/*
 * Checks the date-time double, whose whole part counts days from 30 December 1899 and whose
 * fraction is the time of day. Tests cover calendar encoding and decoding with range errors,
 * format strings, conversion to and from Unix seconds and system_clock time points, and a few
 * string helpers. Only the Dates fixture tests load the C locale first, so their month names and
 * separators are fixed.
 */
#include "platform/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "platform/exception.h"
#include "platform/sysutils.h"

namespace plotvane {
namespace {

class Dates : public ::testing::Test {
protected:
    // ASSERT stops the test when the locale cannot be loaded, since the expected strings below
    // assume its names and separators.
    void SetUp() override { ASSERT_TRUE(LoadLocaleFormatSettings("C")); }
};

TEST_F(Dates, EncodeAndDecode) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    // Day 0 is 30 December 1899, so 1 January 1900 is two days on.
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    // Years 1 through 9999 bound the range; year 0 throws.
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
    EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // Time is a fraction of a day: 18 of 24 hours is 0.75.
    EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);

    // n is minutes, s seconds, ms milliseconds; comparing whole arrays shows every field when one
    // differs.
    struct Case { double v; int y, m, d, h, n, s, ms; };
    // Negative values decode by flooring: -1.25 is day -2, 28 December, plus 0.75 of a day, 18:00;
    // -0.5 is day -1 at 12:00. 0.2 of a day is 4.8 hours, 04:48.
    const Case cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 0},
        {-1.25, 1899, 12, 28, 18, 0, 0, 0},
        {-0.5, 1899, 12, 29, 12, 0, 0, 0},
        {36585.5, 2000, 2, 29, 12, 0, 0, 0},
        {0.2, 1899, 12, 30, 4, 48, 0, 0},
        {0.999999999, 1899, 12, 31, 0, 0, 0, 0},  // rounds to the next midnight
        {1.0 / 86400000 * 5, 1899, 12, 30, 0, 0, 0, 5},
        {-693593.0, 1, 1, 1, 0, 0, 0, 0},
        {2958465.75, 9999, 12, 31, 18, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const TDateTimeFields f = DecodeDateTime(k.v);
        EXPECT_EQ((std::array{f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MilliSecond}),
                  (std::array{k.y, k.m, k.d, k.h, k.n, k.s, k.ms}))
            << k.v;
    }
    EXPECT_EQ(DecodeDateTime(0).DayOfWeek, 7);  // a Saturday
    // NaN, infinity and the days just before 1 January 1 and just after 31 December 9999 all throw
    // instead of decoding.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -693594.0, 2958466.0, 1e300})
        EXPECT_THROW(DecodeDateTime(bad), EConvertError) << bad;
}

TEST_F(Dates, FormatDateTime) {
    // 5 March 2024 14:07:09.045, a Tuesday, with each field printed padded and unpadded below.
    const double v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    EXPECT_EQ(FormatDateTime("dd-mmm-yyyy hh:nn:ss.zzz", v), "05-Mar-2024 14:07:09.045");
    EXPECT_EQ(FormatDateTime("d/m/yy h:mm", v), "5/3/24 14:07");
    // The am/pm marker keeps the case written in the format and turns the hour into a 12-hour
    // value; quoted text is copied as it stands.
    EXPECT_EQ(FormatDateTime("h:nn am/pm", v), "2:07 pm");
    EXPECT_EQ(FormatDateTime("hh 'at' ampm", v), "02 at PM");
    EXPECT_EQ(FormatDateTime("dddd mmmm", v), "Tuesday March");
    EXPECT_EQ(FormatDateTime("dd mmm yyyy hh:nn", -1.25), "28 Dec 1899 18:00");
    // A copy of the settings with its own separators: '/' and ':' in the format are written as the
    // copy's characters.
    TFormatSettings fs = FormatSettings();
    fs.DateSeparator = '-';
    fs.TimeSeparator = '.';
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", 0, fs), "1899-12-30 00.00");
    EXPECT_EQ(FormatSettings().ShortMonthNames[11], "Dec");
    // An unknown locale makes the loader return false.
    EXPECT_FALSE(LoadLocaleFormatSettings("xx_NO_SUCH_LOCALE"));
}

TEST(UnixTime, ToAndFromTheDateTimeDouble) {
    // Unix time and the day count differ by 25569 days of 86400 seconds: -25569 × 86400 =
    // -2209161600 is day 0.
    struct Case { double unix, dateTime; };
    const Case cases[] = {
        {0, 25569},                                       // 1 January 1970
        {-43200, 25568.5},                                // 31 December 1969 12:00
        {-2209161600.0, 0},                               // 30 December 1899
        {1797120000.0, EncodeDate(2026, 12, 13)},
        {4102444800.0 + 6 * 3600, EncodeDate(2100, 1, 1) + 0.25},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(DateTimeFromUnix(k.unix), k.dateTime) << k.unix;
        EXPECT_EQ(UnixFromDateTime(k.dateTime), k.unix) << k.unix;
        // All cases are whole seconds, so llround gives the exact time point for the chrono round
        // trip.
        const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(std::llround(k.unix)));
        EXPECT_EQ(DateTimeFromTimePoint(t), k.dateTime) << k.unix;
        EXPECT_EQ(TimePointFromDateTime(k.dateTime), t) << k.unix;
    }
}

// A time point to the double and back: within a microsecond over 1900..2200, and the same
// microsecond before 1990, where the double's step is below a microsecond.
TEST(UnixTime, TimePointsComeBackWithinAMicrosecond) {
    using namespace std::chrono;
    std::mt19937_64 rng(3);
    const long long from = duration_cast<microseconds>(seconds(-2208988800LL)).count();  // 1900
    // The same count for 1990 and 2200; pick draws from 1900 up to but not including the given
    // end.
    const long long to1990 = duration_cast<microseconds>(seconds(631152000LL)).count();
    const long long to2200 = duration_cast<microseconds>(seconds(7258118400LL)).count();
    auto pick = [&](long long end) { return from + (long long)(rng() % (unsigned long long)(end - from)); };
    for (int k = 0; k < 20000; ++k) {
        // Any nanosecond up to 2200.
        const system_clock::time_point t{
            duration_cast<system_clock::duration>(microseconds(pick(to2200)) + nanoseconds(rng() % 1000))};
        const auto back = TimePointFromDateTime(DateTimeFromTimePoint(t));
        ASSERT_LE(std::llabs(duration_cast<nanoseconds>(back - t).count()), 1000) << t.time_since_epoch().count();
        const system_clock::time_point u{duration_cast<system_clock::duration>(microseconds(pick(to1990)))};
        // Inputs here are whole microseconds, so rounding the returned point to microseconds must
        // match exactly.
        ASSERT_EQ(round<microseconds>(TimePointFromDateTime(DateTimeFromTimePoint(u))), u) << u.time_since_epoch().count();
    }
    // Values with no time point to give throw EConvertError.
    for (double bad : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()})
        EXPECT_THROW(TimePointFromDateTime(bad), EConvertError) << bad;
}

TEST(SysUtils, ExtractFileNameAndSameText) {
    EXPECT_EQ(ExtractFileName("C:\\pics\\sky.bmp"), "sky.bmp");
    EXPECT_EQ(ExtractFileName("/home/u/sky.bmp"), "sky.bmp");
    // A drive prefix without a separator is stripped, and both slash kinds count as separators.
    EXPECT_EQ(ExtractFileName("C:sky.bmp"), "sky.bmp");
    EXPECT_EQ(ExtractFileName("sky.bmp"), "sky.bmp");
    // A trailing separator leaves an empty name.
    EXPECT_EQ(ExtractFileName("dir/"), "");
    EXPECT_TRUE(SameText("clMoneyGreen", "CLMONEYGREEN"));
    // Matching ignores case but not length, so a prefix does not count.
    EXPECT_FALSE(SameText("clRed", "clRe"));
}

TEST(SysUtils, Utf8PrefixEndsBetweenCharacters) {
    // Utf8Prefix returns the byte count, at most the limit, that ends between whole characters.
    EXPECT_EQ(Utf8Prefix("abc", 10), 3u);
    EXPECT_EQ(Utf8Prefix("abc", 2), 2u);
    EXPECT_EQ(Utf8Prefix("a\xC3\xA4", 2), 1u);  // not inside the two bytes of a-umlaut
    EXPECT_EQ(Utf8Prefix("a\xC3\xA4" "b", 3), 3u);
    // A four-byte character cut at three bytes keeps nothing.
    EXPECT_EQ(Utf8Prefix("\xF0\x9F\x98\x80", 3), 0u);
    EXPECT_EQ(Utf8Prefix("", 0), 0u);
}

}  // namespace
}  // namespace plotvane
