#pragma once
// Dates and times as data files write them, read as days since 30 December 1899 00:00 (the
// date/time double of platform/dates.h). Every reader returns false, leaving days alone, when
// its text or number is not of its form or names no instant of the years 1 to 9999. Blanks
// around a text are ignored.
#include <string>
#include <string_view>

namespace plotvane {

// An ISO 8601 date with an optional time of day ("2026-12-12", "2026-12-12 14:03",
// "2026-12-12T14:03:05.250", with "Z" or an offset such as "+01:00" taken back to UTC, or a
// trailing " UTC"), or a month alone ("1958-03", its first day). A leap second (second 60) is
// the last instant of its minute.
bool ParseIsoDateTime(std::string_view text, double& days);
// ISO 8601 basic: "19580301", "19580301T1400", "19580301T140005.5Z", "19580301T1400+0100".
bool ParseIsoBasic(std::string_view text, double& days);
// A year and quarter, "1974Q1", "1974-Q1" or "1974 q1": the first day of the quarter.
bool ParseYearQuarter(std::string_view text, double& days);
// A day, an English month name and a year, "19-Sep-03", "19 September 2003", "19/Sep/2003",
// with an optional time of day "14:00" or "14:00:05.5" after a blank.
bool ParseDayMonthYear(std::string_view text, double& days);
// A month name, a day and a year, "Jan-1-1995", "Jan 1, 1995", "January 1 95 08:30".
bool ParseMonthDayYear(std::string_view text, double& days);
// Two numbers and a year, each pair separated alike by '/', '.' or '-' ("17/08/93",
// "8.17.1993 14:00"): dayFirst says which of the first two is the day, the file alone can tell.
bool ParseNumericDate(std::string_view text, bool dayFirst, double& days);
// The year first, then the month and day, separated by '/' ("2010/01/01", "2010/1/1 00:00:05").
bool ParseYearSlashDate(std::string_view text, double& days);
// In these, and in %y below, two-digit years are 1969 to 2068; a time of day "14:00" or
// "14:00:05.5" may follow the date after a blank.

// A time of day as a fraction of a day: "14:03", "9:03:05.5", or with digitsOnly "1403" and
// "930" too (hours and minutes).
bool ParseClock(std::string_view text, bool digitsOnly, double& days);

// A day of the proleptic Gregorian calendar.
bool DateToDays(int year, int month, int day, double& days);
// A whole number 1 to 9999 as 1 January of that year.
bool YearToDays(double year, double& days);
// A whole number YYYYMMDD that is a valid date.
bool IsoBasicNumberToDays(double yyyymmdd, double& days);
// Seconds since 1 January 1970 00:00 UTC.
bool UnixSecondsToDays(double seconds, double& days);

// A month as a number 1 to 12 or an English name ("Sep", "september"); a quarter as 1 to 4 or
// "Q1" to "Q4".
bool ParseMonth(std::string_view text, int& month);
bool ParseQuarter(std::string_view text, int& quarter);

// A pattern in the manner of strptime: %Y (year, exactly four digits), %y (two digits), %m, %d,
// %H, %M (one or two digits), %b (an English month name, three letters or in full, any case),
// %S (seconds, with an optional fraction after '.' or ','), %% (a percent sign); a blank
// matches any run of blanks, and any other character itself. Fields the pattern leaves out are
// those of 1 January of its year, or of day 0 when it has no year (a time of day alone).
bool ParseTimePattern(std::string_view pattern, std::string_view text, double& days);
// Whether a pattern reads a time of day alone (it has no year, and so no date).
bool IsTimeOfDayPattern(std::string_view pattern);
// What is wrong with a pattern, or "" when it is a good one: an unknown or unfinished %
// directive, a month or day without a year, no directive at all, or more than 100 characters.
std::string CheckTimePattern(std::string_view pattern);

}  // namespace plotvane
