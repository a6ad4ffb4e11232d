// Ticks, labels and caption along the base line of horizontal and vertical scales.
#include <algorithm>
#include <cmath>

#include "base/frame.h"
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
            C.LineTo(pos, SaturatedInt((long long)Base + Dir * len));
        } else {
            C.MoveTo(Base, pos);
            C.LineTo(SaturatedInt((long long)Base + Dir * len), pos);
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
        const long long top = S.ScaleType() == sctXT ? (long long)y + 7 : (long long)y - 7 - h;
        C.TextOut(SaturatedInt(left), SaturatedInt(top), text);
    }

    // Vertical labels stand 8 pixels off the base line, centred on the tick by the given height.
    void PlaceLabelVert(int y, double value, std::string text, int height) {
        BeforeLabel(value, text);
        const int w = C.TextWidth(text);
        const int left = SaturatedInt(S.ScaleType() == sctYR ? (long long)Base - w - 8 : (long long)Base + 8);
        C.TextOut(left, SaturatedInt((long long)y - height / 2), text);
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

    // Time and date/time ticks; date/time labels are centred by their own height.
    void TimeTicks(const TDateTimeTicks& ticks, bool dateTime) {
        for (const TDateTimeTick& t : ticks.Ticks) {
            const double v = double(t.Value);
            if (t.Stored) S.StoreTick(v);
            const int px = S.ValueToPixel(v);
            if (t.Long) {
                Tick(px, LongLen);
                if (dateTime) PlaceDateTimeLabel(px, v, t.Label);
                else PlaceLabel(px, v, t.Label);
                if (t.WithDate) PlaceDateLabel(px, v, t.DateLabel);
            } else {
                Tick(px, kShortLen);
            }
            TickDrawn(v, px);
        }
    }

    // False when the range does not suit the time steps; the caller then draws a numeric scale.
    bool TimeScale() {
        if (!CalcTimeTicks({S.RangeLow(), S.RangeHigh(), S.MinTicks(), !Horiz, S.ShortTicks()}, S.FTimeTicks)) return false;
        TimeTicks(S.FTimeTicks, false);
        return true;
    }

    // One of the two messages of unusable date/time ranges, in the scale's middle.
    void DateTimeMessage(bool invalid) {
        const int pos = S.ValueToPixel((S.RangeLow() + S.RangeHigh()) / 2);
        if (Horiz) {
            const std::string text = invalid ? "invalid DateTime scale" : "DateTime range is below 1 second";
            C.TextOut(SaturatedInt((long long)pos - C.TextWidth(text) / 2), SaturatedInt((long long)Base + 7), text);
            return;
        }
        static const char* const invalidLines[] = {"invalid", "DateTime", "scale"};
        static const char* const belowLines[] = {"DateTime", "range is", "below 1", "second"};
        const int h = C.TextHeight("T");
        const int count = invalid ? 3 : 4;
        for (int i = 0; i < count; ++i) {
            const std::string line = invalid ? invalidLines[i] : belowLines[i];
            const int left =
                SaturatedInt(S.ScaleType() == sctYR ? (long long)Base - C.TextWidth(line) - 2 : (long long)Base + 2);
            C.TextOut(left, SaturatedInt((long long)pos + (long long)(i - 1) * h), line);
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
            PlaceLabelHoriz(pos, SaturatedInt((long long)Base + (long long)Dir * h2), value, text);
            return;
        }
        BeforeLabel(value, text);
        const int w2 = C.TextWidth(text), h2 = C.TextHeight(text);
        const int left = SaturatedInt(S.ScaleType() == sctYR ? (long long)Base - w2 - 8 : (long long)Base + 8);
        C.TextOut(left, SaturatedInt((long long)pos - 3LL * (h2 / 2)), text);
    }

    void DateTimeScale() {
        TDateTimeTicks& ticks = S.FTimeTicks;
        CalcDateTimeTicks({S.RangeLow(), S.RangeHigh(), S.MinTicks(), !Horiz, S.ShortTicks()}, S.DateFormat(), ticks);
        if (ticks.Message != dmNone) return DateTimeMessage(ticks.Message == dmInvalidScale);
        TimeTicks(ticks, true);
    }

    // Positions are any int: the sums are taken wide and saturated once.
    void Caption() {
        const std::string& text = S.Caption();
        long long x, y;
        if (Horiz) {
            x = (long long)S.CaptionPosX() + (S.CaptionAnchor() == uaSclTopLft ? S.MarginLeft()
                                              : S.CaptionAnchor() == uaSclCenter
                                                  ? S.MarginLeft() + ((long long)S.Width() - S.MarginLeft() - S.MarginRight()) / 2
                                                  : (long long)S.Width() - S.MarginRight());
            y = (long long)S.CaptionPosY() + Base;
        } else {
            x = (long long)S.CaptionPosX() + Base;
            y = (long long)S.CaptionPosY() + (S.CaptionAnchor() == uaSclTopLft ? S.MarginTop()
                                              : S.CaptionAnchor() == uaSclCenter
                                                  ? S.MarginTop() + ((long long)S.Height() - S.MarginTop() - S.MarginBottom()) / 2
                                                  : (long long)S.Height() - S.MarginBottom());
        }
        const int w = C.TextWidth(text);
        if (S.CaptionAlignment() == taRightJustify) x -= w;
        else if (S.CaptionAlignment() == taCenter) x -= w / 2;
        C.TextOut(SaturatedInt(x), SaturatedInt(y), text);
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
    ScaleDrawing{*this, canvas, baseY, true, ScaleType() == sctXT ? 1 : -1, 7}.Run();
}

void TScale::DrawVerticalScale(TCanvas& canvas, int baseX) {
    ScaleDrawing{*this, canvas, baseX, false, ScaleType() == sctYL ? 1 : -1, 6}.Run();
}


}  // namespace plotvane
