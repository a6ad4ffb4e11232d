#pragma once
// Ticks and labels of time scales (seconds) and date/time scales (days since 30 December 1899).
#include <string>
#include <string_view>

#include "base/dtlabel.h"

namespace plotvane {

// ---- Time scales ----

struct TTimeStep {
    int Index = 0;            // 1..28 in the step table; 0 when the range does not suit it
    long double Step = 0;     // seconds, signed with the direction
    int Divisions = 1;
};
// The largest table step not above the span per tick; Index 0 when none is, or when a tick
// would span a day or more (the caller then draws a numeric scale).
TTimeStep ChooseTimeStep(int minTicks, long double low, long double high);

// " 01:02:05.500", "-00:01:30": a blank or minus, hours, minutes, seconds, milliseconds.
std::string TimeLabel(bool withMilliseconds, long double seconds);

// ---- Date/time scales ----

inline constexpr double kMinDateTimeValue = -693593;  // 1 January 0001
inline constexpr double kMaxDateTimeValue = 3000000;

enum TDateLevel : std::uint8_t { dlBelowSecond, dlHundredths, dlSeconds, dlMinutes, dlHours, dlDays, dlMonths, dlYears };
// The level for a span per tick in days; vertical scales go down to hundredths of a second.
TDateLevel ChooseDateLevel(long double spanPerTick, bool vertical);

struct TDateStep {
    long double Long = 0, Short = 0;  // days
    long double First = 0;            // first long tick at or after RangeLow
};
// Time-of-day steps of a row of the step table (1: hours, 2: minutes or seconds, 4: hundredths).
TDateStep CalcDateStep(int row, long double unitsPerDay, long double spanPerTick, long double rangeLow);

// The layout of time-of-day labels for a level and a time format.
std::string_view TimeLayout(TDateLevel level, TTimeFormat format);
// The layout of the date written beside time-of-day ticks.
std::string DateLayout(const TDTLabel& format);
// Day tick labels: the year's separator stays even without a year.
std::string DayLayout(const TDTLabel& format);
// Month tick labels: month and year.
std::string MonthLayout(const TDTLabel& format);

// Fills a layout (HH H NN SS ZZ ap DD MM MON YY YYYY, t and s for the separators, anything else
// as it stands) with the instant v days after 30 December 1899. Values outside years 1 to 9999
// give an empty text.
std::string FormatDateTimeLabel(std::string_view layout, long double v, const TDTLabel& format);

// Calendar fields of a date/time value after the snapping rules of the labels; false outside
// years 1 to 9999.
bool DateTimeFields(long double v, int& year, int& month, int& day);

}  // namespace plotvane
