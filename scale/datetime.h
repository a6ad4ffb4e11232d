#pragma once
// Ticks and labels of time scales (seconds) and date/time scales (days since 30 December 1899).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/dtlabel.h"

namespace plotvane {

// ---- Time scales ----

struct TTimeStep {
    int Index = 0;            // 1..28 in the step table; 0 when the range does not suit it
    long double Step = 0;     // seconds, signed with the direction
    int Divisions = 1;
};
// The largest table step not above the span per tick (at least minPerTick seconds); Index 0
// when none is, or when a tick would span a day or more (the caller then draws a numeric scale).
TTimeStep ChooseTimeStep(int minTicks, long double low, long double high, long double minPerTick = 0);

// " 01:02:05.500", "-00:01:30": a blank or minus, hours, minutes, seconds, milliseconds.
std::string TimeLabel(bool withMilliseconds, long double seconds);

// ---- Date/time scales ----

// A date/time axis shows the part of its range between these (ticks stop at 31 December 9999).
inline constexpr double kMinDateTimeValue = -693593;  // 1 January 0001
inline constexpr double kMaxDateTimeValue = 3000000;

enum TDateLevel : std::uint8_t {
    dlBelowSecond, dlMilliseconds, dlHundredths, dlSeconds, dlMinutes, dlHours, dlDays, dlMonths, dlYears
};
// The level for a span per tick in days. Both orientations go down to a millisecond per tick, as
// time scales do; below that is dlBelowSecond (the scale shows its message).
TDateLevel ChooseDateLevel(long double spanPerTick, bool vertical);

struct TDateStep {
    long double Long = 0, Short = 0;  // days
    long double First = 0;            // first long tick at or after RangeLow
};
// Time-of-day steps of a row of the step table (1: hours, 2: minutes or seconds, 4: hundredths or
// milliseconds).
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

// ---- Which ticks a time or date/time axis shows ----

// The settings of a date/time scale that decide its ticks.
struct TDateTimeAxis {
    long double Low = 0, High = 0;  // RangeLow, RangeHigh in days
    int MinTicks = 2;               // 0 counts as 2: unit ticks have no meaning on a calendar
    bool Vertical = false;          // vertical scales have their own thresholds
    bool ShortTicks = true;
    // The span per tick is at least this (days; seconds on a time scale): labels that need more
    // room than RangeHigh - RangeLow over MinTicks leaves them ask for coarser steps with it.
    long double MinSpanPerTick = 0;
};

enum TDateTimeMessage : std::uint8_t { dmNone, dmInvalidScale, dmBelowSecond };

struct TDateTimeTick {
    long double Value = 0;   // days (seconds on a time scale)
    bool Long = false;       // long ticks carry Label; short ones nothing
    bool Stored = true;      // goes into the scale's tick value list
    bool WithDate = false;   // a time-of-day tick with DateLabel written beside its time
    std::string Label, DateLabel;
};

struct TDateTimeTicks {
    TDateTimeMessage Message = dmNone;  // when set, nothing but the message is drawn
    TDateLevel Level = dlDays;
    long double Step = 0;               // between long ticks: days (months 30.4375, years 365.25), or seconds
    std::vector<TDateTimeTick> Ticks;   // in drawing order
};

// The MinSpanPerTick that selects the first step of the tables after `step` (as in
// TDateTimeTicks) that is at least `factor` times as long; 0 when there is none. Time scales
// (seconds) go no further than twelve hours, date/time scales up to 5000 years (the same steps on
// both orientations).
long double CoarserTimeSpan(long double step, long double factor);
long double CoarserDateTimeSpan(long double step, long double factor, bool vertical);

// The ticks of a date/time axis with their labels, or the message it shows instead. A range that
// reaches before 1 January 0001 or past kMaxDateTimeValue has ticks in the part that lies between
// them; one that is reversed, not finite, wholly outside them or longer than they are is invalid.
// Fills Out in place, so that a scale painting again reuses its storage.
void CalcDateTimeTicks(const TDateTimeAxis& axis, const TDTLabel& format, TDateTimeTicks& out);
TDateTimeTicks CalcDateTimeTicks(const TDateTimeAxis& axis, const TDTLabel& format);

// The ticks of a time scale (values in seconds; Vertical and MinTicks 0 play no part): the short
// ticks, then the long ones, which with short ticks are not stored again. False, with no ticks,
// when the range does not suit the time steps; the scale is then drawn as a numeric one.
bool CalcTimeTicks(const TDateTimeAxis& axis, TDateTimeTicks& out);

}  // namespace plotvane
