#include "scale/datetime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/dates.h"
#include "scale/ticks.h"

namespace plotvane {
namespace {

// Extended constants, so that a span of exactly one step per tick selects that step.
struct TimeRow {
    long double Step;
    int Divisions;
};
constexpr TimeRow kTimeSteps[28] = {
    {0.001L, 5}, {0.002L, 4}, {0.005L, 5}, {0.01L, 5}, {0.02L, 4}, {0.05L, 5}, {0.1L, 5}, {0.2L, 4}, {0.5L, 5}, {1, 5},
    {2, 4},     {5, 5},     {10, 5},    {20, 4},   {30, 6},   {60, 6},   {120, 6},   {180, 6},    {300, 5},    {600, 5},
    {1200, 6},  {1800, 6},  {3600, 6},  {7200, 4}, {14400, 4}, {21600, 6}, {43200, 6}, {86400, 6},
};

// One hour, minute, second, hundredth and thousandth of a second as fractions of a day.
constexpr long double kHoursPerDay = 24, kMinutesPerDay = 1440, kSecondsPerDay = 86400, kHundredthsPerDay = 8640000,
                      kMillisecondsPerDay = 86400000;
// The horizontal axis chooses its level by these figures, rounded from 1/86400, 1/1440 and
// 1/24 days; they differ from the exact fractions in the last digits, and so decide the
// spans between them.
constexpr long double kSecondRounded = 1.1574e-05L, kMinuteRounded = 0.00069444L, kHourRounded = 0.041667L;

// Date values within this many days of a whole number or of a range end count as on it.
constexpr long double kDateSnap = 1e-8L;

struct DateRow {
    int Long[6];
    int Short[6];
};
constexpr DateRow kHourRow{{1, 2, 3, 6, 8, 12}, {1, 1, 1, 2, 2, 3}};
constexpr DateRow kMinuteRow{{1, 2, 5, 10, 20, 30}, {1, 1, 1, 2, 5, 10}};
constexpr DateRow kHundredthsRow{{1, 2, 5, 10, 20, 50}, {1, 1, 1, 5, 10, 10}};

// |v| below kDateSnap is zero; a negative value less than kDateSnap below a whole number is that number.
long double Snap(long double v) {
    if (std::fabs(v) < kDateSnap) return 0;
    if (v < 0) {
        const long double whole = std::ceil(v);
        if (whole - v < kDateSnap) return whole;
    }
    return v;
}

std::string Pad(long long v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    return buf;
}

}  // namespace

TTimeStep ChooseTimeStep(int minTicks, long double low, long double high, long double minPerTick) {
    TTimeStep out;
    if (!std::isfinite(low) || !std::isfinite(high) || low == high || minTicks <= 0) return out;
    const long double perTick = std::fmax(std::fabs(high - low) / minTicks, minPerTick);
    int index = 0;
    for (int i = 28; i >= 1; --i)
        if (kTimeSteps[i - 1].Step <= perTick) {
            index = i;
            break;
        }
    if (index == 0 || index == 28) return out;
    out.Index = index;
    out.Step = (high > low ? 1 : -1) * kTimeSteps[index - 1].Step;
    out.Divisions = kTimeSteps[index - 1].Divisions;
    return out;
}

std::string TimeLabel(bool withMilliseconds, long double v) {
    std::string sign = v >= 0 ? " " : "-";
    v = std::fabs(v);
    if (!(v < 1e18L)) return sign + "**:**:**";  // more hours than the fields can hold
    const long long h = (long long)std::trunc(v / 3600);
    const long long m = (long long)std::trunc((v - 3600.0L * h) / 60);
    const long long sec = (long long)std::trunc(v - 3600.0L * h - 60.0L * m);
    std::string text = Pad(h, 2) + ":" + Pad(m, 2) + ":" + Pad(sec, 2);
    if (withMilliseconds) {
        const long long ms = std::llrint((v - std::trunc(v)) * 1000);
        text += "." + Pad(ms, 3);
    }
    return sign + text;
}

TDateLevel ChooseDateLevel(long double t, bool vertical) {
    // A millisecond per tick is the finest step, as on a time scale; one that a double holds
    // a hair short still counts.
    if (!(t >= kTickEdgeFactor / kMillisecondsPerDay)) return dlBelowSecond;
    if (t <= 1 / kHundredthsPerDay) return dlMilliseconds;
    if (vertical) {
        if (t <= 1 / kSecondsPerDay) return dlHundredths;
        if (t <= 1 / kMinutesPerDay) return dlSeconds;
    } else {
        if (t <= kSecondRounded) return dlHundredths;
        if (t <= kMinuteRounded) return dlSeconds;
    }
    if (t <= kHourRounded) return dlMinutes;
    if (t <= 1) return dlHours;
    if (t <= 30) return dlDays;
    if (t <= 366) return dlMonths;
    return dlYears;
}

TDateStep CalcDateStep(int row, long double unitsPerDay, long double spanPerTick, long double rangeLow) {
    const DateRow& r = row == 1 ? kHourRow : row == 4 ? kHundredthsRow : kMinuteRow;
    const long double x = unitsPerDay * spanPerTick;
    int i = 0;
    for (int k = 5; k >= 0; --k)
        if (r.Long[k] <= x) {
            i = k;
            break;
        }
    const long long step = r.Long[i];
    const long double base = std::floor(rangeLow);
    const long double f = (rangeLow - base) * unitsPerDay;
    const long long k = (long long)std::ceil(f);
    long long rest = 0;
    if (k != 0) {
        rest = step - (k % step);
        if (rest == step) rest = 0;
    }
    TDateStep out;
    out.First = base + std::ceil(f + rest) / unitsPerDay;
    out.Long = step / unitsPerDay;
    out.Short = r.Short[i] / unitsPerDay;
    return out;
}

std::string_view TimeLayout(TDateLevel level, TTimeFormat format) {
    static constexpr std::string_view layouts[4][3] = {
        {"HHtNN", "Hh", "Hap"},                        // hours
        {"HHtNN", "HhNN", "HtNNap"},                   // minutes
        {"HHtNNtSS", "HhNNtSS", "HtNN.SSap"},          // seconds
        {"HHtNNtSS.ZZ", "HhNNtSS.ZZ", "HtNN.SS.ZZap"}, // hundredths and milliseconds
    };
    const int row = level == dlHours ? 0 : level == dlMinutes ? 1 : level == dlSeconds ? 2 : 3;
    return layouts[row][format <= tfAMPM ? format : 0];
}

namespace {
std::string MonthToken(const TDTLabel& f) { return f.MonthName() ? "MON" : "MM"; }
std::string YearToken(const TDTLabel& f) { return f.YearLength() == ylYY ? "YY" : f.YearLength() == ylYYYY ? "YYYY" : ""; }
}  // namespace

std::string DateLayout(const TDTLabel& f) {
    const std::string m = MonthToken(f), y = YearToken(f);
    switch (f.DateOrder()) {
        case doMMDDYY: return y.empty() ? m + "sDD" : m + "sDDs" + y;
        case doDDMMYY: return y.empty() ? "DDs" + m : "DDs" + m + "s" + y;
        default: return y.empty() ? m + "sDD" : y + "s" + m + "sDD";
    }
}

std::string DayLayout(const TDTLabel& f) {
    const std::string m = MonthToken(f), y = YearToken(f);
    switch (f.DateOrder()) {
        case doMMDDYY: return m + "sDDs" + y;
        case doDDMMYY: return "DDs" + m + "s" + y;
        default: return y + "s" + m + "sDD";
    }
}

std::string MonthLayout(const TDTLabel& f) {
    const std::string m = MonthToken(f), y = YearToken(f);
    return f.DateOrder() == doYYMMDD ? y + "s" + m : m + "s" + y;
}

bool DateTimeFields(long double v, int& year, int& month, int& day) {
    v = Snap(v);
    if (!std::isfinite(v) || v < MinDateTimeDay - 1 || v > MaxDateTimeDay + 1) return false;
    try {
        DecodeDate(double(v), year, month, day);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

std::string FormatDateTimeLabel(std::string_view layout, long double v, const TDTLabel& format) {
    v = Snap(v);
    if (!std::isfinite(v) || v < MinDateTimeDay - 1 || v > MaxDateTimeDay + 1) return "";
    TDateTimeFields f;
    try {
        f = DecodeDateTime(double(v));
    } catch (const EConvertError&) {
        return "";
    }
    const bool twelve = layout.find("ap") != std::string_view::npos;
    std::string out;
    for (std::size_t i = 0; i < layout.size();) {
        const std::string_view rest = layout.substr(i);
        auto take = [&](std::string_view token) {
            if (rest.substr(0, token.size()) != token) return false;
            i += token.size();
            return true;
        };
        if (take("YYYY")) out += Pad(f.Year, 4);
        else if (take("YY")) out += Pad(f.Year % 100, 2);
        else if (take("MON")) out += FormatSettings().ShortMonthNames[std::size_t(f.Month - 1)];
        else if (take("MM")) out += Pad(f.Month, 2);
        else if (take("DD")) out += Pad(f.Day, 2);
        else if (take("HH")) out += Pad(f.Hour, 2);
        else if (take("NN")) out += Pad(f.Minute, 2);
        else if (take("SS")) out += Pad(f.Second, 2);
        else if (take("ZZ")) out += Pad(f.MilliSecond, 3);
        else if (take("ap")) out += f.Hour < 12 ? "am" : "pm";
        else if (take("H")) out += std::to_string(twelve ? (f.Hour % 12 == 0 ? 12 : f.Hour % 12) : f.Hour);
        else if (take("t")) { if (format.TimeSeparator()) out += format.TimeSeparator(); }
        else if (take("s")) { if (format.DateSeparator()) out += format.DateSeparator(); }
        else out += layout[i++];
    }
    return out;
}

namespace {

// The end test of every calendar walk: a tick a hair beyond RangeHigh still counts.
bool NotBeyond(long double v, long double high, long double slack = kDateSnap) { return v - high < slack; }

TDateTimeTick& Add(TDateTimeTicks& out, long double v, bool isLong) {
    TDateTimeTick& t = out.Ticks.emplace_back();
    t.Value = v;
    t.Long = isLong;
    return t;
}

// Units of `unit` days per tick: from the range over MinTicks, unless labels asked for more.
long double PerTick(const TDateTimeAxis& a, int minTicks, long double unit) {
    if (a.MinSpanPerTick > (a.High - a.Low) / minTicks) return a.MinSpanPerTick / unit;
    return (a.High - a.Low) / unit / minTicks;
}

constexpr long double kDaysPerMonth = 30.4375L, kDaysPerYear = 365.25L;

// Where the ticks begin: a range that reaches before the first day of the calendar (a row on 1
// January 0001 with the margin of a fit) is labelled from that day on. The steps still come
// from the whole range.
long double CalendarLow(const TDateTimeAxis& a) { return std::max<long double>(a.Low, kMinDateTimeValue); }

void TimeOfDayTicks(const TDateTimeAxis& a, long double t, const TDTLabel& fmt, TDateTimeTicks& out) {
    const TDateLevel level = out.Level;
    // Milliseconds take the first steps of the hundredths' row (1, 2, 5) in their own unit.
    const int row = level == dlHours ? 1 : level == dlHundredths || level == dlMilliseconds ? 4 : 2;
    const long double units = level == dlHours          ? kHoursPerDay
                              : level == dlMinutes      ? kMinutesPerDay
                              : level == dlSeconds      ? kSecondsPerDay
                              : level == dlHundredths   ? kHundredthsPerDay
                                                        : kMillisecondsPerDay;
    const long double low = CalendarLow(a), high = a.High;
    const TDateStep step = CalcDateStep(row, units, t, low);
    out.Step = step.Long;
    const std::string_view layout = TimeLayout(level, fmt.TimeFormat());
    const std::string dateLayout = DateLayout(fmt);
    int marker = -1;  // day of the month of the last date written
    long double v = step.First;
    if (a.ShortTicks)
        for (int i = 0; v > low && i < kMaxTickVisits; ++i) v -= step.Short;
    // The hair is at most a hundredth of a step: kDateSnap is most of a millisecond.
    const long double slack = std::min(kDateSnap, step.Short / 100);
    for (int i = 0; NotBeyond(v, high, slack) && i < kMaxTickVisits; ++i) {
        if (v >= low) {
            int year = 0, month = 0, day = 0;
            DateTimeFields(v, year, month, day);
            const long double q = v / step.Long;
            const bool isLong = !a.ShortTicks || std::fabs(q - std::nearbyint(q)) <= 0.1L;
            TDateTimeTick& tick = Add(out, v, isLong);
            if (isLong) {
                tick.Label = FormatDateTimeLabel(layout, v, fmt);
                switch (fmt.DateForTime()) {
                    case dtNone: break;
                    case dtOnePerChart: tick.WithDate = marker < 0; break;
                    case dtOnePerDay: tick.WithDate = day != marker; break;
                    case dtAllTicks: tick.WithDate = true; break;
                }
                if (tick.WithDate) {
                    marker = day;
                    tick.DateLabel = FormatDateTimeLabel(dateLayout, v, fmt);
                }
            }
        }
        v += a.ShortTicks ? step.Short : step.Long;
    }
}

void DayTicks(const TDateTimeAxis& a, long double t, const TDTLabel& fmt, TDateTimeTicks& out) {
    const long double low = CalendarLow(a), high = a.High;
    static const int steps[] = {1, 2, 3, 7, 14, 28};
    int step = 1;
    for (int st : steps)
        if (st <= t) step = st;
    const int shortStep = step >= 14 ? 7 : 1;
    out.Step = step;
    int year, month, day;
    if (!DateTimeFields(low, year, month, day)) return;
    // Steps are counted from 1 January, so a step of 7 does not follow the weekdays.
    const long double j = EncodeDate(year, 1, 1);
    const long double first = j + ((long long)std::trunc(low - j) / step) * step;
    auto phaseOf = [&](long double v) { return ((std::llrint(v) % step) + step) % step; };
    const long long p = phaseOf(first);
    const std::string layout = DayLayout(fmt);
    long double v = first;
    for (int i = 0; NotBeyond(v, high) && v <= MaxDateTimeDay && i < kMaxTickVisits; ++i) {
        if (v >= low) {
            const bool isLong = !a.ShortTicks || phaseOf(v) == p;
            TDateTimeTick& tick = Add(out, v, isLong);
            if (isLong) tick.Label = FormatDateTimeLabel(layout, v, fmt);
        }
        v += a.ShortTicks ? shortStep : step;
    }
}

void MonthTicks(const TDateTimeAxis& a, int minTicks, const TDTLabel& fmt, TDateTimeTicks& out) {
    const long double low = CalendarLow(a), high = a.High;
    static const int steps[] = {1, 2, 3, 4, 6};
    int step = 1;
    const long double months = PerTick(a, minTicks, kDaysPerMonth);
    for (int st : steps)
        if (st <= months) step = st;
    out.Step = step * kDaysPerMonth;
    int year, month, day;
    if (!DateTimeFields(low, year, month, day)) return;
    auto advance = [&](int by) {
        month += by;
        while (month > 12) { month -= 12; ++year; }
    };
    if (step > 1 && !a.ShortTicks) do advance(1); while (month % step != 1);
    const std::string layout = MonthLayout(fmt);
    for (int i = 0; year <= 9999 && i < kMaxTickVisits; ++i) {
        const long double v = EncodeDate(year, month, 1);
        if (!NotBeyond(v, high)) break;
        if (v >= low) {
            const bool isLong = !(a.ShortTicks && step != 1 && month % step != 1);
            TDateTimeTick& tick = Add(out, v, isLong);
            if (isLong) tick.Label = FormatDateTimeLabel(layout, v, fmt);
        }
        advance(a.ShortTicks ? 1 : step);
    }
}

void YearTicks(const TDateTimeAxis& a, int minTicks, const TDTLabel& fmt, TDateTimeTicks& out) {
    const long double low = CalendarLow(a), high = a.High;
    const long double span = std::max<long double>(1, PerTick(a, minTicks, kDaysPerYear));
    const long double L = std::log10(span);
    const long double mantissa = std::pow(10.0L, L - std::trunc(L));
    const int f = mantissa >= 5 ? 5 : mantissa >= 2 ? 2 : 1;
    const long long Y = std::llrint(f * std::pow(10.0L, std::trunc(L)));  // years between labels
    const long long S = (!a.ShortTicks || Y <= 1) ? Y : std::llrint(std::nearbyint(Y / (f == 5 ? 5.0L : 2.0L)));
    out.Step = Y * kDaysPerYear;
    int y0, month, day;
    if (!DateTimeFields(low, y0, month, day) || S <= 0) return;
    long long year = ((y0 - 1) / S + 1) * S;
    if (year == y0 && (month > 1 || day > 1)) year += S;
    for (int i = 0; i < kMaxTickVisits; ++i) {
        const bool last = year > 9999;
        const int yr = last ? 9999 : int(year);
        const long double v = last ? EncodeDate(9999, 12, 31) : EncodeDate(yr, 1, 1);
        if (!NotBeyond(v, high)) break;
        const bool isLong = !(a.ShortTicks && yr % Y != 0);
        TDateTimeTick& tick = Add(out, v, isLong);
        if (isLong)
            tick.Label = fmt.YearLength() == ylNone ? std::string()
                       : fmt.YearLength() == ylYY   ? FormatDateTimeLabel("YY", v, fmt)
                                                    : std::to_string(yr);
        if (last) break;
        year += S;
    }
}

}  // namespace

void CalcDateTimeTicks(const TDateTimeAxis& a, const TDTLabel& format, TDateTimeTicks& out) {
    out.Message = dmNone;
    out.Step = 0;
    out.Ticks.clear();
    // Invalid: reversed or not finite, or no day of the calendar to label, or longer than the
    // calendar (which also bounds the steps' arithmetic).
    if (!(a.High >= a.Low) || !std::isfinite(a.Low) || !std::isfinite(a.High) || a.High < kMinDateTimeValue ||
        a.Low > kMaxDateTimeValue || a.High - a.Low > kMaxDateTimeValue - kMinDateTimeValue) {
        out.Message = dmInvalidScale;
        return;
    }
    const int minTicks = a.MinTicks > 0 ? a.MinTicks : 2;
    const long double t = std::fmax((a.High - a.Low) / minTicks, a.MinSpanPerTick);
    out.Level = ChooseDateLevel(t, a.Vertical);
    switch (out.Level) {
        case dlBelowSecond: out.Message = dmBelowSecond; return;
        case dlDays: return DayTicks(a, t, format, out);
        case dlMonths: return MonthTicks(a, minTicks, format, out);
        case dlYears: return YearTicks(a, minTicks, format, out);
        default: return TimeOfDayTicks(a, t, format, out);
    }
}

TDateTimeTicks CalcDateTimeTicks(const TDateTimeAxis& axis, const TDTLabel& format) {
    TDateTimeTicks out;
    CalcDateTimeTicks(axis, format, out);
    return out;
}

bool CalcTimeTicks(const TDateTimeAxis& a, TDateTimeTicks& out) {
    out.Message = dmNone;
    out.Step = 0;
    out.Ticks.clear();
    const long double low = a.Low, high = a.High;
    const TTimeStep step = ChooseTimeStep(a.MinTicks, low, high, a.MinSpanPerTick);
    if (step.Index == 0) return false;
    const long double D = step.Step, d = D / step.Divisions;
    out.Step = std::fabs(D);
    const long double s = D > 0 ? 1 : -1;
    const long double q0 = low / D / kTickEdgeFactor;
    if (!(std::fabs(q0) < 2147483647.0L)) return false;  // the first value's floor is 32-bit
    const long long steps = (long long)std::floor(q0);  // whole steps from zero to the first tick
    const long double first = steps * D;
    // Counted from the first value, which can lie a whole long step before RangeLow, so that the
    // walk reaches RangeHigh (and one short step past, for the bounds' slack).
    const long long n = std::min<long long>((long long)std::trunc((high - first) / d) + 1, kMaxTickVisits);
    const long double lowB = low >= 0 ? low * kTickEdgeFactor : low / kTickEdgeFactor;
    const long double highB = high > 0 ? high / kTickEdgeFactor : high * kTickEdgeFactor;
    auto inside = [&](long double v) { return s * lowB <= s * v && s * v <= s * highB; };
    if (a.ShortTicks)
        for (long long k = 0; k <= n; ++k) {
            const long double v = first + k * d;
            if (inside(v)) Add(out, v, false);
        }
    for (long long k = 0; k <= n; ++k) {
        const long double v = first + k * d;
        const long double q = v / D;
        // Halves away from zero, as the table's steps are exact there.
        if (!(std::fabs(q - std::round(q)) < 0.01L) || !inside(v)) continue;
        TDateTimeTick& tick = Add(out, v, true);
        tick.Stored = !a.ShortTicks;
        tick.Label = TimeLabel(step.Index <= 9, v);
    }
    return true;
}

namespace {

// A span per tick a hair above a step, so that the step is the largest one not above it.
constexpr long double kAbove = 1 + 1e-9L;
// A step is taken as coarser than another only when it is longer by more than this factor.
constexpr long double kLonger = 1 + 1e-6L;

// Step (days) and the span per tick that selects it, finest first.
struct LadderStep {
    long double Step, Select;
};

std::vector<LadderStep> DateTimeLadder() {
    std::vector<LadderStep> out;
    // Milliseconds up to the hundredths' first step.
    for (const int u : kHundredthsRow.Long)
        if (u < 10) out.push_back({u / kMillisecondsPerDay, u / kMillisecondsPerDay * kAbove});
    for (const int u : kHundredthsRow.Long) out.push_back({u / kHundredthsPerDay, u / kHundredthsPerDay * kAbove});
    for (const int u : kMinuteRow.Long) out.push_back({u / kSecondsPerDay, u / kSecondsPerDay * kAbove});
    for (const int u : kMinuteRow.Long) out.push_back({u / kMinutesPerDay, u / kMinutesPerDay * kAbove});
    // An hour is just under the rounded threshold of the horizontal axes' hour level.
    for (const int u : kHourRow.Long) out.push_back({u / kHoursPerDay, std::fmax(u / kHoursPerDay, kHourRounded) * kAbove});
    for (const int d : {1, 2, 3, 7, 14, 28}) out.push_back({(long double)d, d * kAbove});
    for (const int m : {1, 2, 3, 4, 6}) out.push_back({m * kDaysPerMonth, m * kDaysPerMonth * kAbove});
    // Years: 1, 2, 5, 10, ... up to the longest range; one year is under the month level's end.
    for (long long decade = 1; decade <= 1000; decade *= 10)
        for (const int f : {1, 2, 5}) {
            const long double days = f * decade * kDaysPerYear;
            out.push_back({days, std::fmax(days, 366.0L) * kAbove});
        }
    return out;
}

}  // namespace

long double CoarserTimeSpan(long double step, long double factor) {
    // The last table step, a day, would turn the scale into a numeric one.
    for (int i = 0; i + 1 < int(std::size(kTimeSteps)); ++i) {
        const long double s = kTimeSteps[i].Step;
        if (s > step * kLonger && s * kLonger >= step * factor) return s;
    }
    return 0;
}

long double CoarserDateTimeSpan(long double step, long double factor, bool /*vertical*/) {
    static const std::vector<LadderStep> ladder = DateTimeLadder();
    for (const LadderStep& l : ladder)
        if (l.Step > step * kLonger && l.Step * kLonger >= step * factor) return l.Select;
    return 0;
}

}  // namespace plotvane
