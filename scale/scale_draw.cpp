// Ticks, labels and caption along the base line of horizontal and vertical scales.
#include <algorithm>
#include <cmath>

#include "base/frame.h"
#include "platform/dates.h"
#include "scale/datetime.h"
#include "scale/scale.h"

namespace plotvane {

// One paint's drawing state; the two orientations differ in geometry, tick lengths, what they
// store and the order of their events.
struct ScaleDrawing {
    TScale& S;
    TCanvas& C;
    int Base;
    bool Horiz;
    int Dir;      // away from the base line into the control
    int LongLen;  // 7 horizontal, 6 vertical
    int H0 = 0;   // height of "0", centres vertical labels

    static constexpr int kShortLen = 4;

    void Tick(int pos, int len) {
        if (Horiz) {
            C.MoveTo(pos, Base);
            C.LineTo(pos, Base + Dir * len);
        } else {
            C.MoveTo(Base, pos);
            C.LineTo(Base + Dir * len, pos);
        }
    }

    void TickDrawn(double value, int pos) {
        if (!S.OnScaleTickDrawn) return;
        if (Horiz) S.OnScaleTickDrawn(&S, &C, S.ScaleType(), value, pos, Base);
        else S.OnScaleTickDrawn(&S, &C, S.ScaleType(), value, Base, pos);
    }

    void BeforeLabel(double value, std::string& text) {
        if (S.OnBeforeTickLabel) S.OnBeforeTickLabel(&S, S.ScaleType(), value, text);
    }

    // Horizontal labels are centred on the tick and kept 2 pixels inside the control.
    void PlaceLabelHoriz(int x, int y, double value, std::string text) {
        BeforeLabel(value, text);
        const int half = C.TextWidth(text) / 2;
        const int h = C.TextHeight(text);
        const long long left = (long long)x + half < S.Width() - 2 ? (long long)x - std::min<long long>(half, (long long)x - 2)
                                                                   : (long long)S.Width() - 2 * half - 2;
        const int top = S.ScaleType() == sctXT ? y + 7 : y - 7 - h;
        C.TextOut(int(std::clamp<long long>(left, INT32_MIN, INT32_MAX)), top, text);
    }

    // Vertical labels stand 8 pixels off the base line, centred on the tick by the given height.
    void PlaceLabelVert(int y, double value, std::string text, int height) {
        BeforeLabel(value, text);
        const int w = C.TextWidth(text);
        const int left = S.ScaleType() == sctYR ? Base - w - 8 : Base + 8;
        C.TextOut(left, y - height / 2, text);
    }

    void PlaceLabel(int pos, double value, const std::string& text) {
        if (Horiz) PlaceLabelHoriz(pos, Base, value, text);
        else PlaceLabelVert(pos, value, text, H0);
    }

    void Linear() {
        const double low = S.RangeLow(), high = S.RangeHigh();
        const TTickSpacing sp = CalcTickSpacing(S.MinTicks(), low, high);
        const TLabelContext ctx = S.LabelContext(AutoDecimals(S.DecPlaces(), low, high));
        const bool labels = S.LabelType() != ftNoFigs;
        if (S.ShortTicks())
            ForEachShortTick(sp, low, high, [&](long double w) {
                S.StoreTick(double(w));
                const int px = S.ValueToPixel(double(w));
                Tick(px, kShortLen);
                TickDrawn(double(w), px);
            });
        ForEachLongTick(sp, high, [&](int i, long double v) {
            if (!Horiz || !S.ShortTicks()) S.StoreTick(double(v));
            const int px = S.ValueToPixel(double(v));
            Tick(px, LongLen);
            std::string text;
            if (labels) text = LinearTickLabel(ctx, v, i);  // may snap v to zero
            if (Horiz) {
                if (labels) PlaceLabel(px, double(v), text);
                TickDrawn(double(v), px);
            } else {
                TickDrawn(double(v), px);
                if (labels) PlaceLabel(px, double(v), text);
            }
        });
    }

    void Logarithmic() {
        const double low = S.RangeLow(), high = S.RangeHigh();
        const TLabelContext ctx = S.LabelContext(AutoDecimalsLog(S.DecPlaces(), std::min(low, high), std::max(low, high)));
        const bool labels = S.LabelType() != ftNoFigs;
        const bool shortTicks = S.ShortTicks();
        int counter = 0;
        ForEachLogTick(S.MinTicks(), low, high, [&](const TLogTick& t) {
            const bool minor = !t.Labelled;
            // Vertical scales visit the minor factors only with short ticks, and draw them long.
            if (!Horiz && minor && !shortTicks) return;
            if (!minor || shortTicks) S.StoreTick(double(t.Value));
            const int px = S.ValueToPixel(double(t.Value));
            if (!minor || !Horiz) Tick(px, LongLen);
            else if (shortTicks) Tick(px, kShortLen);
            TickDrawn(double(t.Value), px);
            if (!minor && labels) PlaceLabel(px, double(t.Value), LogTickLabel(ctx, t, ++counter));
        });
    }

    // Time scales: values in seconds, steps from the time table. False when the range does not
    // suit the table; the caller then draws a numeric scale.
    bool TimeScale() {
        const long double low = S.RangeLow(), high = S.RangeHigh();
        const TTimeStep step = ChooseTimeStep(S.MinTicks(), low, high);
        if (step.Index == 0) return false;
        const long double D = step.Step, d = D / step.Divisions;
        const long double s = D > 0 ? 1 : -1;
        const long double q0 = low / D / 0.999999999L;
        if (!(std::fabs(q0) < 2147483647.0L)) return false;  // the first value's floor is 32-bit
        const long long r = std::llrint(q0);
        const long double first = ((long double)r > q0 ? r - 1 : r) * D;
        const long long n = std::min<long long>((long long)std::trunc((high - low) / d) + 5, kMaxTickVisits);
        const long double lowB = low >= 0 ? low * 0.999999999L : low / 0.999999999L;
        const long double highB = high > 0 ? high / 0.999999999L : high * 0.999999999L;
        auto inside = [&](long double v) { return s * lowB <= s * v && s * v <= s * highB; };
        if (S.ShortTicks())
            for (long long k = 0; k <= n; ++k) {
                const long double v = first + k * d;
                if (!inside(v)) continue;
                S.StoreTick(double(v));
                const int px = S.ValueToPixel(double(v));
                Tick(px, kShortLen);
                TickDrawn(double(v), px);
            }
        for (long long k = 0; k <= n; ++k) {
            const long double v = first + k * d;
            const long double q = v / D;
            // Halves away from zero, as the table's steps are exact there.
            if (!(std::fabs(q - std::round(q)) < 0.01L) || !inside(v)) continue;
            if (!S.ShortTicks()) S.StoreTick(double(v));
            const int px = S.ValueToPixel(double(v));
            Tick(px, LongLen);
            PlaceLabel(px, double(v), TimeLabel(step.Index <= 9, v));
            TickDrawn(double(v), px);
        }
        return true;
    }

    // Unit ticks have no meaning on a calendar: MinTicks 0 counts as 2 here.
    int TimeMinTicks() const { return S.MinTicks() > 0 ? S.MinTicks() : 2; }

    // One of the two messages of unusable date/time ranges, in the scale's middle.
    void DateTimeMessage(bool invalid) {
        const int pos = S.ValueToPixel((S.RangeLow() + S.RangeHigh()) / 2);
        if (Horiz) {
            const std::string text = invalid ? "invalid DateTime scale" : "DateTime range is below 1 second";
            C.TextOut(pos - C.TextWidth(text) / 2, Base + 7, text);
            return;
        }
        static const char* const invalidLines[] = {"invalid", "DateTime", "scale"};
        static const char* const belowLines[] = {"DateTime", "range is", "below 1", "second"};
        const int h = C.TextHeight("T");
        const int count = invalid ? 3 : 4;
        for (int i = 0; i < count; ++i) {
            const std::string line = invalid ? invalidLines[i] : belowLines[i];
            const int left = S.ScaleType() == sctYR ? Base - C.TextWidth(line) - 2 : Base + 2;
            C.TextOut(left, pos + (i - 1) * h, line);
        }
    }

    // A date/time label: horizontal ones like numbers, vertical ones centred by their own height.
    void PlaceDateTimeLabel(int pos, double value, const std::string& text) {
        if (Horiz) PlaceLabelHoriz(pos, Base, value, text);
        else PlaceLabelVert(pos, value, text, C.TextHeight(text));
    }

    // The date beside a time-of-day label: one text line further out.
    void PlaceDateLabel(int pos, double value, std::string text) {
        if (Horiz) {
            const int h2 = C.TextHeight(text);
            PlaceLabelHoriz(pos, Base + Dir * h2, value, text);
            return;
        }
        BeforeLabel(value, text);
        const int w2 = C.TextWidth(text), h2 = C.TextHeight(text);
        const int left = S.ScaleType() == sctYR ? Base - w2 - 8 : Base + 8;
        C.TextOut(left, pos - 3 * (h2 / 2), text);
    }

    void TimeOfDayTicks(TDateLevel level, long double t) {
        const int row = level == dlHours ? 1 : level == dlHundredths ? 4 : 2;
        const long double units = level == dlHours ? 24 : level == dlMinutes ? 1440 : level == dlSeconds ? 86400 : 8640000;
        const long double low = S.RangeLow(), high = S.RangeHigh();
        const TDateStep step = CalcDateStep(row, units, t, low);
        const TDTLabel& fmt = S.DateFormat();
        const std::string_view layout = TimeLayout(level, fmt.TimeFormat());
        const std::string dateLayout = DateLayout(fmt);
        const bool shortTicks = S.ShortTicks();
        int marker = -1;
        long double v = step.First;
        if (shortTicks)
            for (int i = 0; v > low && i < kMaxTickVisits; ++i) v -= step.Short;
        for (int i = 0; v - high < 1e-8L && i < kMaxTickVisits; ++i) {
            if (v >= low) {
                int year = 0, month = 0, day = 0;
                DateTimeFields(v, year, month, day);
                S.StoreTick(double(v));
                const int px = S.ValueToPixel(double(v));
                const long double q = v / step.Long;
                if (!shortTicks || std::fabs(q - std::nearbyint(q)) <= 0.1L) {
                    Tick(px, LongLen);
                    PlaceDateTimeLabel(px, double(v), FormatDateTimeLabel(layout, v, fmt));
                    bool withDate = false;
                    switch (fmt.DateForTime()) {
                        case dtNone: break;
                        case dtOnePerChart: withDate = marker < 0; break;
                        case dtOnePerDay: withDate = day != marker; break;
                        case dtAllTicks: withDate = true; break;
                    }
                    if (withDate) {
                        marker = day;
                        PlaceDateLabel(px, double(v), FormatDateTimeLabel(dateLayout, v, fmt));
                    }
                } else {
                    Tick(px, kShortLen);
                }
                TickDrawn(double(v), px);
            }
            v += shortTicks ? step.Short : step.Long;
        }
    }

    void DayTicks(long double t) {
        const long double low = S.RangeLow(), high = S.RangeHigh();
        static const int steps[] = {1, 2, 3, 7, 14, 28};
        int step = 1;
        for (int st : steps)
            if (st <= t) step = st;
        const int shortStep = step >= 14 ? 7 : 1;
        int year, month, day;
        if (!DateTimeFields(low, year, month, day)) return;
        const long double j = EncodeDate(year, 1, 1);
        const long double first = j + ((long long)std::trunc(low - j) / step) * step;
        auto phaseOf = [&](long double v) { return ((std::llrint(v) % step) + step) % step; };
        const long long p = phaseOf(first);
        const TDTLabel& fmt = S.DateFormat();
        const std::string layout = DayLayout(fmt);
        const bool shortTicks = S.ShortTicks();
        long double v = first;
        for (int i = 0; v - high < 1e-8L && v <= MaxDateTimeDay && i < kMaxTickVisits; ++i) {
            if (v >= low) {
                S.StoreTick(double(v));
                const int px = S.ValueToPixel(double(v));
                if (!shortTicks || phaseOf(v) == p) {
                    Tick(px, LongLen);
                    PlaceDateTimeLabel(px, double(v), FormatDateTimeLabel(layout, v, fmt));
                } else {
                    Tick(px, kShortLen);
                }
                TickDrawn(double(v), px);
            }
            v += shortTicks ? shortStep : step;
        }
    }

    void MonthTicks() {
        const long double low = S.RangeLow(), high = S.RangeHigh();
        static const int steps[] = {1, 2, 3, 4, 6};
        int step = 1;
        for (int st : steps)
            if (st <= (high - low) / 30.4375L / TimeMinTicks()) step = st;
        int year, month, day;
        if (!DateTimeFields(low, year, month, day)) return;
        const bool shortTicks = S.ShortTicks();
        auto advance = [&](int by) {
            month += by;
            while (month > 12) { month -= 12; ++year; }
        };
        if (step > 1 && !shortTicks) do advance(1); while (month % step != 1);
        const TDTLabel& fmt = S.DateFormat();
        const std::string layout = MonthLayout(fmt);
        for (int i = 0; year <= 9999 && i < kMaxTickVisits; ++i) {
            const long double v = EncodeDate(year, month, 1);
            if (!(v - high < 1e-8L)) break;
            if (v >= low) {
                S.StoreTick(double(v));
                const int px = S.ValueToPixel(double(v));
                if (shortTicks && step != 1 && month % step != 1) {
                    Tick(px, kShortLen);
                } else {
                    Tick(px, LongLen);
                    PlaceDateTimeLabel(px, double(v), FormatDateTimeLabel(layout, v, fmt));
                }
                TickDrawn(double(v), px);
            }
            advance(shortTicks ? 1 : step);
        }
    }

    void YearTicks() {
        const long double low = S.RangeLow(), high = S.RangeHigh();
        const long double a = std::max<long double>(1, (high - low) / 365.25L / TimeMinTicks());
        const long double L = std::log10(a);
        const long double mantissa = std::pow(10.0L, L - std::trunc(L));
        const int f = mantissa >= 5 ? 5 : mantissa >= 2 ? 2 : 1;
        const long long Y = std::llrint(f * std::pow(10.0L, std::trunc(L)));
        const bool shortTicks = S.ShortTicks();
        const long long S_ = (!shortTicks || Y <= 1) ? Y : std::llrint(std::nearbyint(Y / (f == 5 ? 5.0L : 2.0L)));
        int y0, month, day;
        if (!DateTimeFields(low, y0, month, day) || S_ <= 0) return;
        long long year = ((y0 - 1) / S_ + 1) * S_;
        if (year == y0 && (month > 1 || day > 1)) year += S_;
        const TDTLabel& fmt = S.DateFormat();
        for (int i = 0; i < kMaxTickVisits; ++i) {
            const bool last = year > 9999;
            const int yr = last ? 9999 : int(year);
            const long double v = last ? EncodeDate(9999, 12, 31) : EncodeDate(yr, 1, 1);
            if (!(v - high < 1e-8L)) break;
            S.StoreTick(double(v));
            const int px = S.ValueToPixel(double(v));
            if (shortTicks && yr % Y != 0) {
                Tick(px, kShortLen);
            } else {
                Tick(px, LongLen);
                const std::string text = fmt.YearLength() == ylNone ? std::string()
                                       : fmt.YearLength() == ylYY ? FormatDateTimeLabel("YY", v, fmt)
                                                                  : std::to_string(yr);
                PlaceDateTimeLabel(px, double(v), text);
            }
            TickDrawn(double(v), px);
            if (last) break;
            year += S_;
        }
    }

    void DateTimeScale() {
        const long double low = S.RangeLow(), high = S.RangeHigh();
        if (!(high >= low) || low < kMinDateTimeValue || high > kMaxDateTimeValue) return DateTimeMessage(true);
        const long double t = (high - low) / TimeMinTicks();
        const TDateLevel level = ChooseDateLevel(t, !Horiz);
        switch (level) {
            case dlBelowSecond: return DateTimeMessage(false);
            case dlDays: return DayTicks(t);
            case dlMonths: return MonthTicks();
            case dlYears: return YearTicks();
            default: return TimeOfDayTicks(level, t);
        }
    }

    void Caption() {
        const std::string& text = S.Caption();
        int x, y;
        if (Horiz) {
            x = S.CaptionPosX() + (S.CaptionAnchor() == uaSclTopLft ? S.MarginLeft()
                                   : S.CaptionAnchor() == uaSclCenter ? S.MarginLeft() + (S.Width() - S.MarginLeft() - S.MarginRight()) / 2
                                                                      : S.Width() - S.MarginRight());
            y = S.CaptionPosY() + Base;
        } else {
            x = S.CaptionPosX() + Base;
            y = S.CaptionPosY() + (S.CaptionAnchor() == uaSclTopLft ? S.MarginTop()
                                   : S.CaptionAnchor() == uaSclCenter ? S.MarginTop() + (S.Height() - S.MarginTop() - S.MarginBottom()) / 2
                                                                      : S.Height() - S.MarginBottom());
        }
        const int w = C.TextWidth(text);
        if (S.CaptionAlignment() == taRightJustify) x -= w;
        else if (S.CaptionAlignment() == taCenter) x -= w / 2;
        C.TextOut(x, y, text);
    }

    void Run() {
        ApplyPrinterFontRule(C, S.Font().Size());
        C.Brush().SetStyle(S.Transparent() ? bsClear : bsSolid);
        S.ResetTicks();
        if (!Horiz) H0 = C.TextHeight("0");
        bool done = false;
        if (S.LabelType() == ftDateTime) {
            DateTimeScale();
            done = true;
        } else if (S.LabelType() == ftTime) {
            done = TimeScale();
        }
        if (!done) {
            // A logarithmic scale whose range is not positive (reachable while loading) ticks linearly.
            const bool positive = S.RangeLow() > 0 && S.RangeHigh() > 0;
            if (S.Logarithmic() && positive && !LogRangeIsLinear(S.RangeLow(), S.RangeHigh())) Logarithmic();
            else Linear();
        }
        if (!S.Caption().empty()) Caption();
    }
};

void TScale::DrawHorizontalScale(TCanvas& canvas, int baseY) {
    ScaleDrawing{*this, canvas, baseY, true, FScaleType == sctXT ? 1 : -1, 7}.Run();
}

void TScale::DrawVerticalScale(TCanvas& canvas, int baseX) {
    ScaleDrawing{*this, canvas, baseX, false, FScaleType == sctYL ? 1 : -1, 6}.Run();
}


}  // namespace plotvane
