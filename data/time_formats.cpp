// The date/time readers: a cursor over the text reads the fields, one function checks them and
// turns them into days.
#include "data/time_formats.h"

#include <array>
#include <cmath>

#include "platform/dates.h"

namespace plotvane {

namespace {

// Blanks are only spaces and tabs; a CR or other whitespace left in a cell stays as text and makes
// a reader fail.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII only and independent of the locale, so month names match the same way everywhere.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A trailing " UTC" says what the time is anyway.
std::string_view WithoutUtc(std::string_view s) {
    s = Trim(s);
    // The size above 4 and the blank before "UTC" keep a text that is only "UTC", or a word ending
    // in it, unchanged. Only the upper-case form is removed: "2026-12-12 14:03 UTC" loses its last
    // three bytes, and Trim then drops the blank.
    if (s.size() > 4 && s.ends_with("UTC") && IsBlank(s[s.size() - 4])) s = Trim(s.substr(0, s.size() - 3));
    return s;
}

// A name's place plus one is its month number, and its first three letters are its abbreviation.
constexpr std::array<std::string_view, 12> kMonthNames = {"january", "february", "march",     "april",
                                                          "may",     "june",     "july",      "august",
                                                          "september", "october", "november", "december"};

// A month's name: three letters, or in full, or "Sept"; any case.
int MonthFromName(std::string_view word) {
    // Nine letters is "september", the longest name, so the word always fits in `low`. "Sept" is
    // four letters, so it matches neither a full name nor a three-letter prefix and needs its own
    // case below.
    if (word.size() < 3 || word.size() > 9) return 0;
    std::array<char, 9> low{};
    for (std::size_t i = 0; i < word.size(); ++i) low[i] = Lower(word[i]);
    const std::string_view w(low.data(), word.size());
    for (std::size_t m = 0; m < kMonthNames.size(); ++m)
        if (w == kMonthNames[m] || w == kMonthNames[m].substr(0, 3)) return int(m) + 1;
    return w == "sept" ? 9 : 0;
}

// The pivot maps 0 to 68 to 2000 to 2068, and 69 to 99 to 1969 to 1999: "03" gives 2003 and "95"
// gives 1995.
int TwoDigitYear(int yy) { return yy < 69 ? 2000 + yy : 1900 + yy; }

struct TFields {
    // Year 0 is outside the accepted range, so a reader that never sets Year fails in
    // FieldsToDays.
    int Year = 0, Month = 1, Day = 1, Hour = 0, Minute = 0;
    double Second = 0;  // with its fraction; 60 and above is a leap second
    double Offset = 0;  // seconds the local time is ahead of UTC
};

// The upper bound is half-open at the day after MaxDateTimeDay, so every time of day on the last
// day is accepted.
bool InDateRange(double days) { return days >= MinDateTimeDay && days < MaxDateTimeDay + 1; }

// Days from 1 January 1970 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so a leap day falls at the end of
    // its counted year.
    y -= m <= 2;
    // This division rounds down for negative years, so the 400-year era of 146097 days is right on
    // both sides of year 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Trace for 1970-01-01: y becomes 1969, era is 4, yoe is 369, doy is 306, and doe is 135080.
    // The sum 584388 + 135080 equals 719468, so the result is 0.
    return era * 146097 + (long long)doe - 719468;
}

constexpr long long kDaysFrom1899To1970 = 25569;

bool FieldsToDays(const TFields& f, double& days) {
    // Day is checked against DaysInMonth, so 29 February passes only in leap years. Second may
    // reach 60.x, which is a leap second.
    if (f.Year < 1 || f.Year > 9999 || f.Month < 1 || f.Month > 12 || f.Day < 1 || f.Day > DaysInMonth(f.Year, f.Month) ||
        f.Hour > 23 || f.Minute > 59 || !(f.Second < 61))
        return false;
    const bool leapSecond = f.Second >= 60;
    // Offset is the local lead over UTC, so "14:00+01:00" becomes 13:00 UTC. A leap second counts
    // as exactly 60 before the nudge below: 23:59:60 first lands on the next midnight.
    const double seconds = f.Hour * 3600.0 + f.Minute * 60.0 + (leapSecond ? 60 : f.Second) - f.Offset;
    double d = double(DaysFromCivil(f.Year, unsigned(f.Month), unsigned(f.Day)) + kDaysFrom1899To1970) + seconds / 86400.0;
    // A leap second is the last instant of its minute: after all its other seconds, before the next
    // minute, so that rows keep their order.
    if (leapSecond) d = std::nextafter(d, -INFINITY);
    // The range is checked after the offset is applied, so an offset can push an instant in year 1
    // or 9999 out of range.
    if (!InDateRange(d)) return false;
    days = d;
    return true;
}

struct TCursor {
    std::string_view S;
    std::size_t I = 0;

    bool End() const { return I == S.size(); }
    bool Take(char c) {
        if (I >= S.size() || S[I] != c) return false;
        ++I;
        return true;
    }
    bool TakeAny(std::string_view set) {
        if (I >= S.size()) return false;
        for (const char c : set)  // not find(): a library call per field of every date
            if (S[I] == c) {
                ++I;
                return true;
            }
        return false;
    }
    bool Blanks() {
        const std::size_t start = I;
        while (I < S.size() && IsBlank(S[I])) ++I;
        return I > start;
    }
    // A separator of date fields: '-', '/' or a run of blanks.
    bool DateSeparator() { return TakeAny("-/") || Blanks(); }
    // From minDigits to maxDigits decimal digits, as many as there are.
    bool Number(int minDigits, int maxDigits, int& v) {
        int n = 0;
        v = 0;
        // Digits stop at maxDigits, so "195803" read as 4 digits leaves "03" for the next field;
        // at most 4 digits cannot overflow an int.
        for (; n < maxDigits && I < S.size() && IsDigit(S[I]); ++n, ++I) v = v * 10 + (S[I] - '0');
        return n >= minDigits;
    }
    // A year of exactly two digits (1969 to 2068) or four.
    bool ShortOrLongYear(int& year) {
        const std::size_t start = I;
        // Three digits are neither a short year nor a long one, so "195" fails.
        if (!Number(2, 4, year) || I - start == 3) return false;
        if (I - start == 2) year = TwoDigitYear(year);
        return true;
    }
    bool MonthName(int& month) {
        const std::size_t start = I;
        while (I < S.size() && ((S[I] >= 'a' && S[I] <= 'z') || (S[I] >= 'A' && S[I] <= 'Z'))) ++I;
        month = MonthFromName(S.substr(start, I - start));
        return month != 0;
    }
    // Whole seconds of minDigits to 2 digits, then an optional fraction after '.' or ','.
    bool Seconds(int minDigits, double& seconds) {
        int whole = 0;
        if (!Number(minDigits, 2, whole)) return false;
        double fraction = 0;
        if (TakeAny(".,")) {
            const std::size_t start = I;
            double scale = 0.1;
            // Each digit adds its weight, which shrinks tenfold each time: ".25" gives 0.2 + 0.05.
            // A separator with no digits after it, as in "05.", fails.
            for (; I < S.size() && IsDigit(S[I]); ++I, scale /= 10) fraction += (S[I] - '0') * scale;
            if (I == start) return false;
        }
        seconds = whole + fraction;
        return true;
    }
    // "Z", or an offset "+01", "+01:00", "-0130", taken back to UTC.
    bool Zone(TFields& f) {
        if (TakeAny("Zz")) return true;
        // With no sign there is no zone, and the time stays as written.
        if (I >= S.size() || (S[I] != '+' && S[I] != '-')) return true;
        const int sign = S[I++] == '+' ? 1 : -1;
        int h = 0, m = 0;
        if (!Number(2, 2, h)) return false;
        // The colon is optional, so "+0130" and "+01:30" read alike.
        Take(':');
        // Minutes may be left out only at the end of the text: "+01" passes, "+01x" fails.
        if (!End() && !Number(2, 2, m)) return false;
        if (h > 23 || m > 59) return false;
        // For "-0130" the offset is -5400 s, so 12:00-01:30 becomes 13:30 UTC.
        f.Offset = sign * (h * 3600.0 + m * 60.0);
        return true;
    }
    // "14:03", "14:03:05", "14:03:05.250"; hours of one digit too where oneDigitHour.
    bool Clock(TFields& f, bool oneDigitHour) {
        if (!Number(oneDigitHour ? 1 : 2, 2, f.Hour) || !Take(':') || !Number(2, 2, f.Minute)) return false;
        // The seconds are optional, but "14:03:" fails because Seconds needs two digits after the
        // colon.
        return !Take(':') || Seconds(2, f.Second);
    }
};

// An optional time of day after a date written with a month name.
bool OptionalClock(TCursor& c, TFields& f) { return c.End() || (c.Blanks() && c.Clock(f, true)); }

}  // namespace

bool ParseIsoDateTime(std::string_view text, double& days) {
    TCursor c{WithoutUtc(text)};
    TFields f;
    if (!c.Number(4, 4, f.Year) || !c.Take('-') || !c.Number(2, 2, f.Month)) return false;
    // "1958-03" ends here, keeping the default Day of 1.
    if (!c.End()) {
        if (!c.Take('-') || !c.Number(2, 2, f.Day)) return false;
        // The date and time are joined by 'T', 't' or a space. A zone is read only after a clock,
        // so "2026-12-12Z" fails.
        if (!c.End() && (!c.TakeAny("Tt ") || !c.Clock(f, false) || !c.Zone(f))) return false;
    }
    return c.End() && FieldsToDays(f, days);
}

bool ParseIsoBasic(std::string_view text, double& days) {
    TCursor c{WithoutUtc(text)};
    TFields f;
    if (!c.Number(4, 4, f.Year) || !c.Number(2, 2, f.Month) || !c.Number(2, 2, f.Day)) return false;
    if (c.TakeAny("Tt")) {
        if (!c.Number(2, 2, f.Hour) || !c.Number(2, 2, f.Minute)) return false;
        // Seconds are read only when a digit follows the minutes, so "T1400Z" goes straight to the
        // zone.
        if (!c.End() && IsDigit(c.S[c.I]) && !c.Seconds(2, f.Second)) return false;
        if (!c.Zone(f)) return false;
    }
    return c.End() && FieldsToDays(f, days);
}

bool ParseYearQuarter(std::string_view text, double& days) {
    TCursor c{Trim(text)};
    TFields f;
    int q = 0;
    if (!c.Number(4, 4, f.Year)) return false;
    // The separator is optional, so "1974Q1", "1974-Q1" and "1974 q1" all pass.
    c.TakeAny("- ");
    if (!c.TakeAny("Qq") || !c.Number(1, 1, q) || !c.End() || q < 1 || q > 4) return false;
    // A quarter's first month: quarter 3 gives month 7.
    f.Month = 3 * q - 2;
    return FieldsToDays(f, days);
}

bool ParseDayMonthYear(std::string_view text, double& days) {
    TCursor c{WithoutUtc(text)};
    TFields f;
    return c.Number(1, 2, f.Day) && c.DateSeparator() && c.MonthName(f.Month) && c.DateSeparator() &&
           c.ShortOrLongYear(f.Year) && OptionalClock(c, f) && c.End() && FieldsToDays(f, days);
}

bool ParseMonthDayYear(std::string_view text, double& days) {
    TCursor c{WithoutUtc(text)};
    TFields f;
    if (!c.MonthName(f.Month) || !c.DateSeparator() || !c.Number(1, 2, f.Day)) return false;
    // Blanks after the comma are optional, so "Jan 1,1995" passes too.
    if (c.Take(',')) c.Blanks();  // "Jan 1, 1995"
    else if (!c.DateSeparator()) return false;
    return c.ShortOrLongYear(f.Year) && OptionalClock(c, f) && c.End() && FieldsToDays(f, days);
}

bool ParseNumericDate(std::string_view text, bool dayFirst, double& days) {
    TCursor c{WithoutUtc(text)};
    TFields f;
    int first = 0, second = 0;
    if (!c.Number(1, 2, first) || !c.TakeAny("/.-")) return false;
    // The separator just taken is kept, so the second one must match it: "17/08-93" fails.
    const char separator = c.S[c.I - 1];
    if (!c.Number(1, 2, second) || !c.Take(separator) || !c.ShortOrLongYear(f.Year)) return false;
    // No guess is made from the values. "17/08/93" with dayFirst false gives month 17, and
    // FieldsToDays rejects it.
    f.Day = dayFirst ? first : second;
    f.Month = dayFirst ? second : first;
    return OptionalClock(c, f) && c.End() && FieldsToDays(f, days);
}

bool ParseYearSlashDate(std::string_view text, double& days) {
    TCursor c{WithoutUtc(text)};
    TFields f;
    return c.Number(4, 4, f.Year) && c.Take('/') && c.Number(1, 2, f.Month) && c.Take('/') && c.Number(1, 2, f.Day) &&
           OptionalClock(c, f) && c.End() && FieldsToDays(f, days);
}

bool ParseClock(std::string_view text, bool digitsOnly, double& days) {
    TCursor c{Trim(text)};
    TFields f;
    // Digits alone, after trimming: "930" is 9:30 and "1403" is 14:03. The check below rejects a
    // value such as "2460".
    if (digitsOnly && c.S.size() >= 3 && c.S.size() <= 4 && c.S.find(':') == std::string_view::npos) {
        int hhmm = 0;
        if (!c.Number(3, 4, hhmm) || !c.End()) return false;
        f.Hour = hhmm / 100;
        f.Minute = hhmm % 100;
    } else if (!c.Clock(f, true) || !c.End()) {
        return false;
    }
    // These checks are needed because FieldsToDays is not called. A leap second is not accepted
    // here.
    if (f.Hour > 23 || f.Minute > 59 || !(f.Second < 60)) return false;
    // Only a fraction of a day, with no date: 14:03 gives 50580 / 86400.
    days = (f.Hour * 3600.0 + f.Minute * 60.0 + f.Second) / 86400.0;
    return true;
}

bool DateToDays(int year, int month, int day, double& days) {
    TFields f;
    f.Year = year;
    f.Month = month;
    f.Day = day;
    return FieldsToDays(f, days);
}

bool YearToDays(double year, double& days) {
    // A NaN fails the first comparison, and a fractional year fails the trunc test.
    return year >= 1 && year <= 9999 && year == std::trunc(year) && DateToDays(int(year), 1, 1, days);
}

bool IsoBasicNumberToDays(double v, double& days) {
    // The range is checked before the cast to int, so the cast cannot overflow. Values inside the
    // range that are not dates, such as 10000199, are left for DateToDays to reject.
    if (!(v >= 10000101 && v <= 99991231) || v != std::trunc(v)) return false;
    const int n = int(v);
    // 19580301 splits into 1958, 3 and 1.
    return DateToDays(n / 10000, n / 100 % 100, n % 100, days);
}

bool UnixSecondsToDays(double seconds, double& days) {
    const double d = DateTimeFromUnix(seconds);
    // Every comparison with NaN is false, so InDateRange fails for it.
    if (!InDateRange(d)) return false;  // NaN too
    days = d;
    return true;
}

bool ParseMonth(std::string_view text, int& month) {
    TCursor c{Trim(text)};
    int m = 0;
    if (!(c.Number(1, 2, m) || c.MonthName(m)) || !c.End() || m < 1 || m > 12) return false;
    month = m;
    return true;
}

bool ParseQuarter(std::string_view text, int& quarter) {
    TCursor c{Trim(text)};
    int q = 0;
    // The 'Q' is optional, so "3" and "Q3" both read as quarter 3.
    c.TakeAny("Qq");
    if (!c.Number(1, 1, q) || !c.End() || q < 1 || q > 4) return false;
    quarter = q;
    return true;
}

bool ParseTimePattern(std::string_view pattern, std::string_view text, double& days) {
    TCursor c{Trim(text)};
    TFields f;
    bool year = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        bool ok = true;
        // A '%' at the very end of a pattern falls to the literal branch below and must match a
        // '%' in the text.
        if (p == '%' && i + 1 < pattern.size()) {
            switch (pattern[++i]) {
            case 'Y':
                // Four digits: a shorter one is most likely a %y written in the wrong place.
                ok = c.Number(4, 4, f.Year);
                year = true;
                break;
            case 'y':
                ok = c.Number(2, 2, f.Year);
                f.Year = TwoDigitYear(f.Year);
                year = true;
                break;
            // %m, %d, %H and %M take one or two digits; their ranges are checked only by
            // FieldsToDays.
            case 'm': ok = c.Number(1, 2, f.Month); break;
            case 'b': case 'B': ok = c.MonthName(f.Month); break;
            case 'd': ok = c.Number(1, 2, f.Day); break;
            case 'H': ok = c.Number(1, 2, f.Hour); break;
            case 'M': ok = c.Number(1, 2, f.Minute); break;
            case 'S': ok = c.Seconds(1, f.Second); break;
            case '%': ok = c.Take('%'); break;
            default: ok = false;
            }
        } else if (IsBlank(p)) {
            // A blank matches zero or more blanks, so "%H %M" also reads "1403".
            c.Blanks();
        } else {
            // Any other pattern character must match exactly, case included.
            ok = c.Take(p);
        }
        if (!ok) return false;
    }
    if (!year) {  // a time of day alone
        // 30 December 1899 is day 0, so the result is only the time of day. Any month or day the
        // pattern read is replaced here.
        f.Year = 1899;
        f.Month = 12;
        f.Day = 30;
    }
    return c.End() && FieldsToDays(f, days);
}

bool IsTimeOfDayPattern(std::string_view pattern) {
    // The ++i skips each directive's letter, so "%%Y" is a percent sign followed by a literal Y,
    // not a year.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && (pattern[++i] == 'Y' || pattern[i] == 'y')) return false;
    return true;
}

std::string CheckTimePattern(std::string_view pattern) {
    // Every cell walks the pattern: a long one would make a large file slow for nothing.
    constexpr std::size_t kLongest = 100;
    if (pattern.size() > kLongest) return "it is longer than " + std::to_string(kLongest) + " characters";
    bool year = false, date = false, any = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 == pattern.size()) return "it ends in a lone %";
        const char d = pattern[++i];
        if (std::string_view("YymbBdHMS%").find(d) == std::string_view::npos)
            return std::string("%") + d + " is not one of %Y %y %m %b %d %H %M %S %%";
        year |= d == 'Y' || d == 'y';
        date |= d == 'm' || d == 'b' || d == 'B' || d == 'd';
        // %% matches a percent sign but reads no field, so it does not count toward `any`.
        any |= d != '%';
    }
    if (!any) return "it has no % field";
    // A month or day read without a year would be replaced by day 0 in ParseTimePattern.
    if (date && !year) return "it has a month or day but no year (%Y or %y)";
    return "";
}

}  // namespace plotvane
