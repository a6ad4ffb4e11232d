/*
 * Converts between TDateTime, days from 30 December 1899 with the time of day as the fraction, and
 * calendar fields, by proleptic Gregorian arithmetic counted from 0000-03-01 and moved by
 * kEpochShift. DecodeDateTime splits values for DecodeDate, DecodeTime and FormatDateTime, so all
 * of them raise the same EConvertError outside years 1 to 9999. Month and day names come from a
 * TFormatSettings, by default the process-wide one read once from the LC_TIME locale.
 */
#include "platform/dates.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/exception.h"
#include "platform/sysutils.h"

namespace plotvane {
namespace {

using i64 = std::int64_t;

constexpr i64 kMsPerDay = 86400000;
// Days from 0000-03-01 (the civil epoch of the arithmetic below) to 1899-12-30.
constexpr i64 kEpochShift = 693899;

// Rounds toward minus infinity for a positive b, where C++ / truncates toward zero: FloorDiv(-1,
// 400) is -((1 + 399) / 400) = -1, not 0, so years and days before the origin fall in the era
// before.
i64 FloorDiv(i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Proleptic Gregorian day number from 0000-03-01.
i64 DaysFromCivil(i64 y, i64 m, i64 d) {
    // Years start in March so that February and its leap day end them: January and February belong
    // to the year before, and doy is 0 for 1 March and 306 for 1 January.
    y -= m <= 2;
    const i64 era = FloorDiv(y, 400);
    const i64 yoe = y - era * 400;
    // Worked for 1900-01-01: yoe 299, doy 306, doe 109513 and 693901 in all, which less
    // kEpochShift is day 2.
    const i64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// The inverse of DaysFromCivil: the divisions of doe take out the leap days so that yoe is 0 to
// 399, and mp 10 and 11 are January and February, which move the year on by one.
void CivilFromDays(i64 z, int& year, int& month, int& day) {
    const i64 era = FloorDiv(z, 146097);
    const i64 doe = z - era * 146097;
    const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const i64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

// Pads on the left but never cuts: Pad(7, 2) is "07", and Pad(2024, 2) stays "2024".
std::string Pad(int v, int width) {
    std::string s = std::to_string(v);
    if (int(s.size()) < width) s.insert(0, std::size_t(width) - s.size(), '0');
    return s;
}

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return days[m - 1] + (m == 2 && IsLeapYear(y));
}

TDateTime EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw EConvertError("invalid date: year " + std::to_string(year) + ", month " + std::to_string(month) +
                            ", day " + std::to_string(day));
    return TDateTime(DaysFromCivil(year, month, day) - kEpochShift);
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw EConvertError("invalid time: " + std::to_string(h) + ":" + std::to_string(n) + ":" +
                            std::to_string(s) + "." + std::to_string(ms));
    // 12:00:00.000 is 43200000 / 86400000 = 0.5.
    return TDateTime(((h * 60 + n) * 60 + s) * 1000 + ms) / kMsPerDay;
}

TDateTimeFields DecodeDateTime(TDateTime value) {
    // A loose test against NaN, infinities and values too big for llround below; the exact range
    // is checked on the rounded day.
    if (!std::isfinite(value) || value < MinDateTimeDay - 1.0 || value > MaxDateTimeDay + 2.0)
        throw EConvertError("date/time value " + std::to_string(value) + " is outside years 1 to 9999");
    // Rounds to the millisecond before flooring to the day: -1.25 gives totalMs -108000000, day -2
    // and 64800000 ms, which is 18:00; a value just short of midnight rounds into the next day.
    const i64 totalMs = std::llround(static_cast<long double>(value) * kMsPerDay);
    const i64 days = FloorDiv(totalMs, kMsPerDay);
    if (days < MinDateTimeDay || days > MaxDateTimeDay)
        throw EConvertError("date/time value " + std::to_string(value) + " is outside years 1 to 9999");
    i64 ms = totalMs - days * kMsPerDay;
    TDateTimeFields f;
    CivilFromDays(days + kEpochShift, f.Year, f.Month, f.Day);
    f.MilliSecond = int(ms % 1000); ms /= 1000;
    f.Second = int(ms % 60); ms /= 60;
    f.Minute = int(ms % 60);
    f.Hour = int(ms / 60);
    // 30 December 1899 was a Saturday.
    f.DayOfWeek = int(((days + 6) % 7 + 7) % 7) + 1;
    return f;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    const TDateTimeFields f = DecodeDateTime(value);
    year = f.Year; month = f.Month; day = f.Day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond) {
    const TDateTimeFields f = DecodeDateTime(value);
    hour = f.Hour; minute = f.Minute; second = f.Second; milliSecond = f.MilliSecond;
}

namespace {

// The names are copied before freelocale, as the strings nl_langinfo_l returns belong to the
// locale object; when the locale cannot be opened nothing is changed.
bool ReadLocaleNames(const char* localeName, TFormatSettings& fs) {
    locale_t loc = newlocale(LC_TIME_MASK, localeName, locale_t(0));
    if (!loc) return false;
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[std::size_t(i)] = nl_langinfo_l(nl_item(ABMON_1 + i), loc);
        fs.LongMonthNames[std::size_t(i)] = nl_langinfo_l(nl_item(MON_1 + i), loc);
    }
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[std::size_t(i)] = nl_langinfo_l(nl_item(ABDAY_1 + i), loc);
        fs.LongDayNames[std::size_t(i)] = nl_langinfo_l(nl_item(DAY_1 + i), loc);
    }
    freelocale(loc);
    return true;
}

}  // namespace

bool LoadLocaleFormatSettings(const char* localeName) { return ReadLocaleNames(localeName, FormatSettings()); }

TFormatSettings& FormatSettings() {
    static TFormatSettings settings = [] {
        TFormatSettings fs;
        // An environment naming a locale that is not installed gets the C names.
        if (!ReadLocaleNames("", fs)) ReadLocaleNames("C", fs);
        return fs;
    }();
    return settings;
}

std::string FormatDateTime(std::string_view fmt, TDateTime value, const TFormatSettings& fs) {
    const TDateTimeFields f = DecodeDateTime(value);
    const auto startsWith = [&](std::size_t i, std::string_view token) {
        return i + token.size() <= fmt.size() && SameText(fmt.substr(i, token.size()), token);
    };
    bool twelveHour = false;
    // An am/pm, a/p or ampm token anywhere makes every hour 12-hour, even an hour written before
    // it.
    for (std::size_t i = 0; i < fmt.size(); ++i)
        if (startsWith(i, "am/pm") || startsWith(i, "a/p") || startsWith(i, "ampm")) twelveHour = true;

    std::string out;
    bool afterHour = false;
    std::size_t i = 0;
    // Length of the run of letter c at i, case-insensitive.
    const auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < fmt.size() && (fmt[i + n] | 0x20) == c) ++n;
        return n;
    };
    while (i < fmt.size()) {
        const char c = fmt[i];
        const char lc = char(c | 0x20);
        if (c == '"' || c == '\'') {
            const std::size_t end = fmt.find(c, i + 1);
            // A quote with no partner copies the rest of the format.
            out += fmt.substr(i + 1, (end == std::string_view::npos ? fmt.size() : end) - i - 1);
            i = end == std::string_view::npos ? fmt.size() : end + 1;
            continue;
        }
        // The letters are kept as written: "AM/PM" at 14:00 gives "PM".
        if (startsWith(i, "am/pm")) { out += f.Hour < 12 ? fmt.substr(i, 2) : fmt.substr(i + 3, 2); i += 5; continue; }
        if (startsWith(i, "a/p")) { out += f.Hour < 12 ? fmt.substr(i, 1) : fmt.substr(i + 2, 1); i += 3; continue; }
        if (startsWith(i, "ampm")) { out += f.Hour < 12 ? fs.TimeAMString : fs.TimePMString; i += 4; continue; }
        if (c == '/') { out += fs.DateSeparator; ++i; continue; }
        if (c == ':') { out += fs.TimeSeparator; ++i; continue; }
        std::size_t n = 0;
        switch (lc) {
            case 'y':
                n = run('y');
                // y or yy gives the last two digits, 2024 as "24"; three or more give four.
                out += n <= 2 ? Pad(f.Year % 100, 2) : Pad(f.Year, 4);
                break;
            case 'm':
                n = run('m');
                // afterHour makes m or mm minutes, as in "hh:mm"; mmm and mmmm are always month
                // names.
                if (afterHour && n <= 2) out += Pad(f.Minute, int(n));
                else if (n <= 2) out += Pad(f.Month, int(n));
                else if (n == 3) out += fs.ShortMonthNames[std::size_t(f.Month - 1)];
                else out += fs.LongMonthNames[std::size_t(f.Month - 1)];
                break;
            case 'd':
                n = run('d');
                if (n <= 2) out += Pad(f.Day, int(n));
                else if (n == 3) out += fs.ShortDayNames[std::size_t(f.DayOfWeek - 1)];
                else out += fs.LongDayNames[std::size_t(f.DayOfWeek - 1)];
                break;
            case 'h': {
                // At most two letters per step, so hhh is read as hh then h.
                n = std::min<std::size_t>(run('h'), 2);
                int h = f.Hour;
                if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
                out += Pad(h, int(n));
                break;
            }
            case 'n': n = std::min<std::size_t>(run('n'), 2); out += Pad(f.Minute, int(n)); break;
            case 's': n = std::min<std::size_t>(run('s'), 2); out += Pad(f.Second, int(n)); break;
            case 'z':
                // zzz or longer takes three letters and pads to three digits; a shorter run takes
                // one letter at a time, unpadded.
                n = run('z') >= 3 ? 3 : 1;
                out += Pad(f.MilliSecond, int(n));
                break;
            default: out += c; n = 1;
        }
        // Spaces keep afterHour; tokens handled above with continue leave it unchanged.
        if (lc == 'h') afterHour = true;
        else if (lc != ' ' && lc != ':') afterHour = false;
        i += n;
    }
    return out;
}

namespace {

constexpr long double kUnixEpochDay = 25569;  // 1 January 1970
constexpr long double kSecondsPerDay = 86400;

}  // namespace

// In long double: its 64-bit mantissa holds the sum and product exactly enough that the one
// rounding to double is the last.
TDateTime DateTimeFromUnix(double seconds) { return double(kUnixEpochDay + seconds / kSecondsPerDay); }

// kUnixEpochDay is long double, so the difference and product are long double: 25569.5 gives 43200
// seconds.
double UnixFromDateTime(TDateTime dateTime) { return double((dateTime - kUnixEpochDay) * kSecondsPerDay); }

TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point t) {
    using TTicks = std::chrono::system_clock::duration;
    const long long perDay = std::chrono::duration_cast<TTicks>(std::chrono::days(1)).count();
    // Whole days and the ticks into the last one apart, so that no tick is lost to the sum.
    const long long ticks = t.time_since_epoch().count();
    // A time before 1970 has a negative rest; the next line borrows a day, so one tick before the
    // epoch is day -1 and perDay - 1 ticks.
    long long days = ticks / perDay, rest = ticks % perDay;
    if (rest < 0) rest += perDay, --days;
    return double(kUnixEpochDay + days + (long double)rest / perDay);
}

std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime dateTime) {
    using TTicks = std::chrono::system_clock::duration;
    const long long perDay = std::chrono::duration_cast<TTicks>(std::chrono::days(1)).count();
    const long double days = std::floor((long double)dateTime);
    const long double whole = days - kUnixEpochDay;
    // Days the clock can hold, with a day to spare for the fraction.
    const long double limit = (long double)std::numeric_limits<long long>::max() / perDay - 1;
    // The negated test also throws for infinities.
    if (std::isnan(dateTime) || !(std::fabs(whole) <= limit))
        throw EConvertError("Date/time " + std::to_string(dateTime) + " is outside what the system clock holds");
    // The fraction is rounded to the nearest tick and added forward from the floored day: 25568.75
    // gives whole -1 plus 0.75 of a day.
    const long long ticks = (long long)whole * perDay + std::llround(((long double)dateTime - days) * perDay);
    return std::chrono::system_clock::time_point(TTicks(ticks));
}

}  // namespace plotvane
