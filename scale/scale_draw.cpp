// Ticks, labels and caption along the base line of horizontal and vertical scales.
#include <algorithm>
#include <cmath>

#include "base/frame.h"
#include "scale/datetime.h"
#include "scale/scale.h"

namespace plotvane {

// One paint's drawing state; the two orientations differ in geometry, tick lengths, what they
// store and the order of their events. Labels are planned before anything is drawn: where they
// would crowd each other, numeric axes label fewer of their ticks and time axes take longer
// steps, and what still runs into a neighbour is left out.
struct ScaleDrawing {
    TScale& S;
    TCanvas& C;
    int Base;
    bool Drawing;  // false: the labels are planned, nothing is drawn, stored or raised
    bool Horiz = S.IsHorizontal();
    int Dir = S.ScaleType() == sctXT || S.ScaleType() == sctYL ? 1 : -1;  // away from the base line
    // Lengths and gaps are logical pixels, in the canvas's device pixels here.
    int LongLen = C.Px(Horiz ? 7 : 6);
    int ShortLen = C.Px(kShortLen);
    int LabelOffset = C.Px(Horiz ? 7 : kVertLabelOffset);  // from the base line to the labels
    int EdgeGap = C.Px(2);                                    // labels keep inside the control
    int H0 = 0;   // height of "0", centres vertical labels
    int Gap = 0;  // what labels keep between them along the scale
    TScaleNeighbours* N = Drawing ? S.FNeighbours : nullptr;
    std::size_t Others = N ? N->Labels.size() : 0;  // the labels other scales drew before
    std::size_t Next = 0;                           // the next planned label to draw
    TRect LastDrawn[2] = {};                        // on each line
    TPoint CaptionAt{};                             // where the caption goes, placed before the labels
    TRect CaptionCore{};                            // and the core of its text, which labels keep off
    int Power = 0;                                  // the labels' power of ten left out

    static constexpr int kShortLen = 4;
    // Stacked labels keep their figures this far apart; side by side they keep a blank's width.
    static constexpr int kStackGap = 2;
    // Coarser steps asked for at the most; each asks for all the room its labels lack.
    static constexpr int kMaxRounds = 12;

    std::vector<TPlannedLabel>& Plan() { return S.FLabels; }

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

    // The cell of a label w x h at tick pixel `pos`. Horizontal labels are centred on the tick
    // and kept 2 pixels inside the control, dates one line further out; vertical ones stand
    // kVertLabelOffset off the base line, centred by the height of "0" (numbers, times), by their
    // own (date/time labels), or one line above that (dates).
    TRect Cell(int pos, int w, int h, TLabelRole role) const {
        long long left, top;
        if (Horiz) {
            const int half = w / 2;
            const long long y = role == lrDate ? (long long)Base + (long long)Dir * h : Base;
            left = (long long)pos + half < S.Width() - EdgeGap ? (long long)pos - std::min<long long>(half, (long long)pos - EdgeGap)
                                                               : (long long)S.Width() - 2LL * half - EdgeGap;
            top = S.ScaleType() == sctXT ? y + LabelOffset : y - LabelOffset - h;
        } else {
            left = S.ScaleType() == sctYR ? (long long)Base - w - LabelOffset : (long long)Base + LabelOffset;
            top = role == lrDate ? (long long)pos - 3LL * (h / 2) : (long long)pos - (role == lrTick ? H0 : h) / 2;
        }
        return {SaturatedInt(left), SaturatedInt(top), SaturatedInt(left + w), SaturatedInt(top + h)};
    }

    // ---- Planning ----

    // A label of tick number `tick` (in the order the ticks are drawn), measured.
    void AddLabel(int tick, int pos, double value, std::string text, TLabelRole role, bool yields = false) {
        TPlannedLabel& l = Plan().emplace_back();
        l.Text = std::move(text);
        l.Value = value;
        l.Pos = pos;
        l.Tick = tick;
        l.Role = role;
        l.Yields = yields;
        const int w = C.TextWidth(l.Text);
        const TRect cell = Cell(l.Pos, w, C.TextHeight(l.Text), role);
        l.Origin = {cell.Left, cell.Top};
        l.Box = LabelCore(cell);
        l.Displaced = Horiz && cell.Left != (long long)l.Pos - w / 2;
    }

    TLabelObstacles Obstacles() const {
        if (!N) return {{}, {}, CaptionCore};
        return {std::span<const TRect>(N->Labels.data(), Others), N->KeepOut, CaptionCore};
    }

    void Choose() { ChooseLabels(Plan(), Horiz, Gap, Obstacles(), S.FLabelStack); }

    // ---- Drawing the planned labels ----

    // The labels of tick `tick`, in the order they were planned.
    void DrawLabelsOf(int tick) {
        std::vector<TPlannedLabel>& plan = Plan();
        for (; Next < plan.size() && plan[Next].Tick == tick; ++Next) DrawLabel(plan[Next]);
    }

    // The value the events report for tick `tick`: that of its label, where zero may be snapped.
    double ValueOf(int tick, double value) const {
        const std::vector<TPlannedLabel>& plan = S.FLabels;
        return Next < plan.size() && plan[Next].Tick == tick ? plan[Next].Value : value;
    }

    void DrawLabel(TPlannedLabel& l) {
        if (!l.Shown) return;
        TPoint at = l.Origin;
        TRect core = l.Box;
        if (S.OnBeforeTickLabel) {
            S.OnBeforeTickLabel(&S, S.ScaleType(), l.Value, l.Text);
            const TRect cell = Cell(l.Pos, C.TextWidth(l.Text), C.TextHeight(l.Text), l.Role);
            at = {cell.Left, cell.Top};
            core = LabelCore(cell);
        }
        // A handler may have lengthened the text: it is drawn only where it still fits.
        TRect& last = LastDrawn[LabelLine(l, Horiz)];
        if (LabelsCollide(last, core, Horiz, Gap) || LabelBlocked(core, Obstacles())) return;
        C.TextOut(at.X, at.Y, l.Text);
        if (core.IsEmpty()) return;
        last = core;
        if (N) N->Labels.push_back(core);
    }

    // ---- Numeric scales ----

    // Labels of the long ticks. While they crowd, only the multiples of a longer round step keep
    // theirs; the ticks stay as they are. Numbers from the step take their decimals from it.
    void PlanLinear(const TTickSpacing& sp) {
        const double low = S.RangeLow(), high = S.RangeHigh();
        TLabelContext ctx = S.LabelContext({});
        long double labelStep = std::fabs(sp.Distance);
        for (int round = 0;; ++round) {
            // A unit written around each label, or texts of the user's, keep whole numbers.
            const bool powered = !Horiz && S.DecPlaces() == kDecPlacesFromStep && S.LabelType() == ftNum && S.ScaleInscript().empty();
            const TNumberForm form = powered ? PoweredNumberForm(labelStep, std::fmax(std::fabs(low), std::fabs(high)))
                                         : LinearNumberForm(S.DecPlaces(), low, high, labelStep);
            ctx.Decimals = form.Decimals;
            ctx.Significant = form.Significant;
            ctx.Power = Power = S.FLabelPower = form.Power;
            Plan().clear();
            ForEachLongTick(sp, high, [&](int i, long double v) {
                if (!OnLabelStep(v, sp.Distance, labelStep)) return;
                const int px = S.ValueToPixel(double(v));  // before any snapping, as the tick's
                std::string text = LinearTickLabel(ctx, v, i);  // may snap v to zero
                AddLabel(i, px, double(v), std::move(text), lrTick);
            });
            if (round == kMaxRounds) break;
            const double crowding = LabelCrowding(Plan(), Horiz, Gap);
            if (crowding <= 1) break;
            const long double next = NextLabelStep(sp.Distance, labelStep, crowding);
            if (next == 0) break;
            labelStep = next;
        }
        Choose();
    }

    // The power of ten the labels leave out, once over the scale's top end, on the labels' side.
    void DrawPower() {
        const std::string text = "1e" + std::to_string(Power);
        const int w = C.TextWidth(text), h = C.TextHeight(text);
        const int top = std::min(S.ValueToPixel(S.RangeLow()), S.ValueToPixel(S.RangeHigh()));
        const TRect cell = Cell(top, w, h, lrTick);
        const TRect box{cell.Left, top - h - EdgeGap, cell.Left + w, top - EdgeGap};
        C.TextOut(box.Left, box.Top, text);
        // A caption in its row (one standing over the labels) starts after it.
        if (!S.Caption().empty() && LabelsCollide(CaptionCore, LabelCore(box), true, Gap)) {
            const int shift = box.Right + C.TextWidth(" ") - CaptionAt.X;
            CaptionAt.X += shift;
            CaptionCore.Left += shift;
            CaptionCore.Right += shift;
        }
    }

    void Linear() {
        const double low = S.RangeLow(), high = S.RangeHigh();
        const TTickSpacing sp = CalcTickSpacing(S.MinTicks(), low, high);
        const bool labels = S.LabelType() != ftNoFigs;
        if (labels) PlanLinear(sp);
        if (!Drawing) return;
        if (labels && Power > 0) DrawPower();
        if (S.ShortTicks())
            ForEachShortTick(sp, low, high, [&](long double w) {
                S.StoreTick(double(w));
                const int px = S.ValueToPixel(double(w));
                Tick(px, ShortLen);
                TickDrawn(double(w), px);
            });
        ForEachLongTick(sp, high, [&](int i, long double v) {
            if (!Horiz || !S.ShortTicks()) S.StoreTick(double(v));
            const int px = S.ValueToPixel(double(v));
            Tick(px, LongLen);
            const double value = ValueOf(i, double(v));
            if (Horiz) {
                DrawLabelsOf(i);
                TickDrawn(value, px);
            } else {
                TickDrawn(value, px);
                DrawLabelsOf(i);
            }
        });
    }

    void Logarithmic() {
        const double low = S.RangeLow(), high = S.RangeHigh();
        const TLabelContext ctx = S.LabelContext({AutoDecimalsLog(S.DecPlaces(), std::min(low, high), std::max(low, high)), 0});
        if (S.LabelType() != ftNoFigs) {
            int counter = 0;
            ForEachLogTick(S.MinTicks(), low, high, [&](const TLogTick& t) {
                if (!t.Labelled) return;
                ++counter;
                // Decades keep their labels before the 2 and 5 between them.
                AddLabel(counter, S.ValueToPixel(double(t.Value)), double(t.Value), LogTickLabel(ctx, t, counter), lrTick,
                         t.Factor != 1);
            });
            Choose();
        }
        if (!Drawing) return;
        const bool shortTicks = S.ShortTicks();
        int counter = 0;
        ForEachLogTick(S.MinTicks(), low, high, [&](const TLogTick& t) {
            const bool minor = !t.Labelled;
            // Vertical scales visit the minor factors only with short ticks, and draw them long.
            if (!Horiz && minor && !shortTicks) return;
            if (!minor || shortTicks) S.StoreTick(double(t.Value));
            const int px = S.ValueToPixel(double(t.Value));
            if (!minor || !Horiz) Tick(px, LongLen);
            else if (shortTicks) Tick(px, ShortLen);
            TickDrawn(double(t.Value), px);
            if (!minor) DrawLabelsOf(++counter);
        });
    }

    // ---- Time and date/time scales ----

    // The labels of the long ticks, with the dates beside times of day; the date at the first
    // tick of a one-per-day axis gives way to the next day's.
    void PlanTimeLabels(const TDateTimeTicks& ticks, TLabelRole role) {
        Plan().clear();
        bool first = true;
        for (int k = 0; k < int(ticks.Ticks.size()); ++k) {
            const TDateTimeTick& t = ticks.Ticks[std::size_t(k)];
            if (!t.Long) continue;
            const double v = double(t.Value);
            const int px = S.ValueToPixel(v);
            AddLabel(k, px, v, t.Label, role);
            if (!t.WithDate) continue;
            AddLabel(k, px, v, t.DateLabel, lrDate, first && S.DateFormat().DateForTime() == dtOnePerDay);
            first = false;
        }
    }

    // Ticks of `calc` (false: the range does not suit it) with their labels, asking through
    // `coarser` for a longer span per tick while the labels crowd.
    template <class Calc, class Coarser>
    bool PlanTimeTicks(TLabelRole role, Calc calc, Coarser coarser) {
        TDateTimeAxis axis{S.RangeLow(), S.RangeHigh(), S.MinTicks(), !Horiz, S.ShortTicks()};
        TDateTimeTicks& ticks = S.FTimeTicks;
        for (int round = 0;; ++round) {
            if (!calc(axis, ticks)) return false;
            if (ticks.Message != dmNone) return true;
            PlanTimeLabels(ticks, role);
            const double crowding = LabelCrowding(Plan(), Horiz, Gap);
            if (crowding <= 1 || round == kMaxRounds) break;
            const long double span = coarser(ticks.Step, crowding);
            if (span == 0) break;
            axis.MinSpanPerTick = span;
        }
        Choose();
        return true;
    }

    void TimeTicks(const TDateTimeTicks& ticks) {
        for (int k = 0; k < int(ticks.Ticks.size()); ++k) {
            const TDateTimeTick& t = ticks.Ticks[std::size_t(k)];
            const double v = double(t.Value);
            if (t.Stored) S.StoreTick(v);
            const int px = S.ValueToPixel(v);
            if (t.Long) {
                Tick(px, LongLen);
                DrawLabelsOf(k);
            } else {
                Tick(px, ShortLen);
            }
            TickDrawn(v, px);
        }
    }

    // False when the range does not suit the time steps; the caller then draws a numeric scale.
    bool TimeScale() {
        if (!PlanTimeTicks(lrTick, [](const TDateTimeAxis& a, TDateTimeTicks& t) { return CalcTimeTicks(a, t); },
                           [](long double step, double crowding) { return CoarserTimeSpan(step, crowding); }))
            return false;
        if (Drawing) TimeTicks(S.FTimeTicks);
        return true;
    }

    // One of the two messages of unusable date/time ranges, in the scale's middle.
    void DateTimeMessage(bool invalid) {
        const int pos = S.ValueToPixel((S.RangeLow() + S.RangeHigh()) / 2);
        if (Horiz) {
            const std::string text = invalid ? "invalid DateTime scale" : "DateTime range is below 1 second";
            C.TextOut(SaturatedInt((long long)pos - C.TextWidth(text) / 2), SaturatedInt((long long)Base + C.Px(7)), text);
            return;
        }
        static const char* const invalidLines[] = {"invalid", "DateTime", "scale"};
        static const char* const belowLines[] = {"DateTime", "range is", "below 1", "second"};
        const int h = C.TextHeight("T");
        const int count = invalid ? 3 : 4;
        for (int i = 0; i < count; ++i) {
            const std::string line = invalid ? invalidLines[i] : belowLines[i];
            const int left =
                SaturatedInt(S.ScaleType() == sctYR ? (long long)Base - C.TextWidth(line) - C.Px(2) : (long long)Base + C.Px(2));
            C.TextOut(left, SaturatedInt((long long)pos + (long long)(i - 1) * h), line);
        }
    }

    void DateTimeScale() {
        const TDTLabel& format = S.DateFormat();
        PlanTimeTicks(
            lrDateTime,
            [&](const TDateTimeAxis& a, TDateTimeTicks& t) {
                CalcDateTimeTicks(a, format, t);
                return true;
            },
            [this](long double step, double crowding) { return CoarserDateTimeSpan(step, crowding, !Horiz); });
        if (!Drawing) return;
        const TDateTimeTicks& ticks = S.FTimeTicks;
        if (ticks.Message != dmNone) return DateTimeMessage(ticks.Message == dmInvalidScale);
        TimeTicks(ticks);
    }

    // ---- Caption ----

    // The control in drawing coordinates: a transparent scale on a target canvas is shifted
    // across its axis by the target offset.
    TRect ControlBox() const {
        const int shift = SaturatedInt((long long)Base - S.BaseLine());
        if (Horiz) return {0, shift, S.Width(), SaturatedInt((long long)shift + S.Height())};
        return {shift, 0, SaturatedInt((long long)shift + S.Width()), S.Height()};
    }

    // A caption that the control's edge would cut is moved into the control, and one that would
    // lie on the keep-out rectangle moves across its axis to where the labels begin; a vertical
    // scale's caption that has no room there goes above the keep-out rectangle. The keep-out
    // rectangle may take the room above and below the figures, as labels' neighbours may. One
    // wholly outside the control stays there, out of sight.
    void KeepCaptionInView(long long& x, long long& y, int w, int h) const {
        const TRect box = ControlBox();
        if (x + w <= box.Left || x >= box.Right || y + h <= box.Top || y >= box.Bottom) return;
        const TRect core = LabelCore({0, 0, w, h});
        x = std::max<long long>(std::min<long long>(x, (long long)box.Right - w), box.Left);
        // Above the figures a cell holds no ink; below them, the descenders.
        y = std::max<long long>(std::min<long long>(y, (long long)box.Bottom - h), (long long)box.Top - core.Top);
        const TRect keepOut = N ? N->KeepOut : TRect{};
        const TRect r{SaturatedInt(x), SaturatedInt(y + core.Top), SaturatedInt(x + w), SaturatedInt(y + core.Bottom)};
        if (!LabelBlocked(r, {{}, keepOut, {}})) return;
        const TRect labels = Cell(0, w, h, lrTick);
        if (Horiz) {
            y = labels.Top;
            return;
        }
        x = labels.Left;
        if (x >= box.Left && x + w <= box.Right) return;
        x = std::max<long long>(std::min<long long>(x, (long long)box.Right - w), box.Left);
        y = std::max<long long>((long long)keepOut.Top - EdgeGap - h, box.Top);
    }

    // Positions are any int: the sums are taken wide and saturated once.
    void PlaceCaption() {
        const std::string& text = S.Caption();
        const TRect m = S.DeviceMargins();
        long long x, y;
        if (Horiz) {
            x = (long long)C.Px(S.CaptionPosX()) + (S.CaptionAnchor() == uaSclTopLft ? m.Left
                                              : S.CaptionAnchor() == uaSclCenter
                                                  ? m.Left + ((long long)S.Width() - m.Left - m.Right) / 2
                                                  : (long long)S.Width() - m.Right);
            y = (long long)C.Px(S.CaptionPosY()) + Base;
        } else {
            x = (long long)C.Px(S.CaptionPosX()) + Base;
            y = (long long)C.Px(S.CaptionPosY()) + (S.CaptionAnchor() == uaSclTopLft ? m.Top
                                              : S.CaptionAnchor() == uaSclCenter
                                                  ? m.Top + ((long long)S.Height() - m.Top - m.Bottom) / 2
                                                  : (long long)S.Height() - m.Bottom);
        }
        const int w = C.TextWidth(text), h = C.TextHeight(text);
        if (S.CaptionAlignment() == taRightJustify) x -= w;
        else if (S.CaptionAlignment() == taCenter) x -= w / 2;
        KeepCaptionInView(x, y, w, h);
        CaptionAt = {SaturatedInt(x), SaturatedInt(y)};
        CaptionCore = LabelCore({CaptionAt.X, CaptionAt.Y, SaturatedInt(x + w), SaturatedInt(y + h)});
    }

    void DrawCaption() {
        C.TextOut(CaptionAt.X, CaptionAt.Y, S.Caption());
        if (N && !CaptionCore.IsEmpty()) N->Labels.push_back(CaptionCore);
    }

    void Run() {
        ApplyPrinterFontRule(C, S.Font().Size());
        Plan().clear();
        S.FLabelPower = 0;
        if (Drawing) {
            C.Brush().SetStyle(S.Transparent() ? bsClear : bsSolid);
            S.ResetTicks();
        }
        if (!Horiz) H0 = C.TextHeight("0");
        Gap = Horiz ? C.TextWidth(" ") : C.Px(kStackGap);
        const bool caption = !S.Caption().empty();
        if (caption) PlaceCaption();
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
        if (Drawing && caption) DrawCaption();
    }
};

void TScale::DrawHorizontalScale(TCanvas& canvas, int baseY) { ScaleDrawing{*this, canvas, baseY, true}.Run(); }

void TScale::DrawVerticalScale(TCanvas& canvas, int baseX) { ScaleDrawing{*this, canvas, baseX, true}.Run(); }

int TScale::LabelWidth(TCanvas& canvas) {
    canvas.Font().Assign(Font());
    ScaleDrawing planned{*this, canvas, BaseLine(), false};
    planned.Run();
    long long widest = 0;
    for (const TPlannedLabel& l : FLabels)
        if (l.Shown) widest = std::max(widest, l.Box.Width());
    // The power of ten over the labels stands in their column too.
    if (planned.Power > 0) widest = std::max<long long>(widest, canvas.TextWidth("1e" + std::to_string(planned.Power)));
    return int(widest);
}

}  // namespace plotvane
