#pragma once
#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace plotvane {

// Days since 30 December 1899 00:00; the fraction is the time of day.
using TDateTime = double;

inline constexpr int MinDateTimeDay = -693593;  // 1 January 0001
inline constexpr int MaxDateTimeDay = 2958465;  // 31 December 9999

struct TDateTimeFields {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
    int DayOfWeek = 0;  // 1 = Sunday .. 7 = Saturday
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Raise EConvertError for fields that name no date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);

// The instant v days after 30 December 1899 00:00 (before it when v is negative), so -1.25
// is 28 December 1899 18:00, rounded to the millisecond. Raises EConvertError for NaN,
// infinities and instants outside years 1 to 9999.
TDateTimeFields DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond);

// Between Unix time (seconds since 1 January 1970 00:00 UTC, leap seconds not counted) and
// the date/time double, as exact as the double allows: the double's step is about 0.6
// microseconds before 1990 and 1.3 microseconds up to 2200, and a round trip of a time point
// returns within half of that.
TDateTime DateTimeFromUnix(double seconds);
double UnixFromDateTime(TDateTime dateTime);
TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point t);
// Raises EConvertError for NaN and for instants the clock cannot hold.
std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime dateTime);

struct TFormatSettings {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::array<std::string, 12> ShortMonthNames, LongMonthNames;
    std::array<std::string, 7> ShortDayNames, LongDayNames;  // Sunday first
    std::string TimeAMString = "AM", TimePMString = "PM";
};

// The process-wide settings, read from the system locale (LC_TIME) on first use.
TFormatSettings& FormatSettings();
// Re-reads the month and day names from the named locale ("" = the environment's, "C").
// Returns false, keeping the current names, when the locale is not installed.
bool LoadLocaleFormatSettings(const char* localeName);

// Formats with the platform's specifiers: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz am/pm a/p ampm / : and quoted literals; m right after h or hh is minutes.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());

}  // namespace plotvane
