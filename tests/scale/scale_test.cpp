#include "scale/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/bitmap.h"
#include "platform/streams.h"
#include "tests/scale/painted_scale.h"

namespace plotvane {
namespace {

// A loaded scale, painted onto a bitmap as a chart paints its internal scales.
struct Fixture {
    TBitmap target{400, 400};
    TScale scale{nullptr};
    std::vector<std::string> events;

    explicit Fixture(TScaleType type) {
        scale.Loaded();
        scale.SetScaleType(type);
        scale.SetEmbedded(true);
        scale.SetTargetCanvas(&target.Canvas(), 0, 0);
        scale.SetTransparent(true);
        scale.OnScaleTickDrawn = [this](TObject*, TCanvas*, TScaleType, double v, int x, int y) {
            events.push_back("tick " + Num(v) + " @" + std::to_string(x) + "," + std::to_string(y));
        };
        scale.OnBeforeTickLabel = [this](TObject*, TScaleType, double v, std::string& text) {
            events.push_back("label " + Num(v) + " '" + text + "'");
        };
    }
    static std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    void Paint() {
        events.clear();
        scale.PaintNow();
    }
    std::vector<double> Ticks() const {
        std::vector<double> out;
        for (int i = 1; i <= scale.NumTicks(); ++i) out.push_back(scale.TickValue(i));
        return out;
    }
};

TEST(Scale, SetterRules) {
    TScale s(nullptr);
    EXPECT_EQ(s.Width(), 400);
    EXPECT_EQ(s.NumTicks(), 0);
    s.Loaded();
    s.SetRangeHigh(5);
    s.SetRangeLow(5);
    EXPECT_EQ(s.RangeHigh(), 6);
    s.SetRangeLow(0);
    s.SetRangeHigh(100);
    s.SetLogarithmic(true);
    EXPECT_FALSE(s.Logarithmic());
    s.SetRangeLow(1);
    s.SetLogarithmic(true);
    EXPECT_TRUE(s.Logarithmic());
    s.SetLabelType(ftDateTime);
    EXPECT_FALSE(s.Logarithmic());
    s.SetLabelType(ftTime);
    EXPECT_EQ(s.DecPlaces(), 4);
    struct Clamp { int in, minTicks; };
    for (Clamp c : {Clamp{1, 2}, Clamp{25, 10}, Clamp{0, 0}, Clamp{-4, 2}, Clamp{7, 7}}) {
        s.SetMinTicks(c.in);
        EXPECT_EQ(s.MinTicks(), c.minTicks) << c.in;
    }
    s.SetMarginLeft(-3);
    EXPECT_EQ(s.MarginLeft(), 0);
    // Before Loaded, a scale read from a stream may turn logarithmic before its range arrives.
    TScale fresh(nullptr);
    fresh.SetLogarithmic(true);
    EXPECT_TRUE(fresh.Logarithmic());
}

// Every way in stores the same value: kDecPlacesFromStep is the one value kept below -3.
TEST(Scale, DecPlacesClampedByOneRule) {
    const int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    struct Case { int in, stored; };
    const Case cases[] = {{12, 12}, {13, 12}, {highest, 12}, {0, 0}, {-1, -1}, {-3, -3},
                          {kDecPlacesFromStep, kDecPlacesFromStep}, {-5, -3}, {-7, -3}, {lowest, -3}};
    for (const Case& k : cases) {
        TScale s(nullptr);
        s.Loaded();
        s.SetDecPlaces(k.in);
        EXPECT_EQ(s.DecPlaces(), k.stored) << k.in;
        TAxisSettings settings;
        settings.DecPlaces = k.in;
        TScale whole(nullptr);
        whole.Loaded();
        whole.SetSettings(settings);
        EXPECT_EQ(whole.DecPlaces(), k.stored) << k.in;
    }
}

TEST(Scale, ValueToPixel) {
    TScale h(nullptr);
    h.Loaded();
    h.SetRangeHigh(100);
    struct Case { double v; int px; };
    for (Case c : {Case{0, 20}, Case{100, 379}, Case{50, 200}, Case{25, 110}}) EXPECT_EQ(h.ValueToPixel(c.v), c.px) << c.v;
    h.SetScaleType(sctYL);
    for (Case c : {Case{100, 20}, Case{0, 379}}) EXPECT_EQ(h.ValueToPixel(c.v), c.px) << c.v;
    EXPECT_EQ(h.ValueToPixel(1e300), -2147483647);
    h.SetRangeLow(1);
    h.SetRangeHigh(1000);
    h.SetLogarithmic(true);
    EXPECT_EQ(h.ValueToPixel(1000), 20);
    EXPECT_EQ(h.ValueToPixel(1), 379);
    EXPECT_EQ(h.ValueToPixel(0), 0);
    h.SetRangeLow(2000);  // RangeHigh < RangeLow: zero goes to Width
    EXPECT_EQ(h.ValueToPixel(0), 400);
    TScale narrow(nullptr);
    narrow.Loaded();
    narrow.SetBounds(0, 0, 30, 400);
    EXPECT_EQ(narrow.ValueToPixel(0), 15);
    EXPECT_EQ(narrow.ValueToPixel(77), 15);
    // Without room, even a range that is not a number maps to the middle; with room, to the start.
    narrow.SetRangeLow(std::nan(""));
    EXPECT_EQ(narrow.ValueToPixel(5), 15);
    TScale wide(nullptr);
    wide.Loaded();
    wide.SetRangeLow(std::nan(""));
    EXPECT_EQ(wide.ValueToPixel(5), 0);
}

TEST(Scale, HorizontalAndVerticalStoreTicksDifferently) {
    Fixture h(sctXT), v(sctYL);
    for (Fixture* f : {&h, &v}) {
        f->scale.SetRangeHigh(10);
        f->scale.SetMinTicks(5);
        f->Paint();
    }
    ASSERT_EQ(h.scale.NumTicks(), 51);  // short ticks only
    ASSERT_EQ(v.scale.NumTicks(), 62);  // short ticks, then the long ones again
    EXPECT_NEAR(v.scale.TickValue(52), 0, 1e-12);
    EXPECT_NEAR(v.scale.TickValue(62), 10, 1e-12);
    EXPECT_EQ(v.scale.TickValue(0), 0.0);
    EXPECT_EQ(v.scale.TickValue(63), 0.0);
    h.scale.SetShortTicks(false);
    h.Paint();
    EXPECT_EQ(h.Ticks().size(), 11u);
}

TEST(Scale, EventOrderOnBothOrientations) {
    Fixture h(sctXT), v(sctYL);
    for (Fixture* f : {&h, &v}) {
        f->scale.SetShortTicks(false);
        f->scale.SetRangeHigh(12);
        f->scale.SetMinTicks(2);  // ticks at 0, 5, 10
        f->Paint();
    }
    EXPECT_EQ(h.events, (std::vector<std::string>{"label 0 '0.0'", "tick 0 @20,20", "label 5 '5.0'", "tick 5 @170,20",
                                                   "label 10 '10.0'", "tick 10 @319,20"}));
    EXPECT_EQ(v.events, (std::vector<std::string>{"tick 0 @20,379", "label 0 '0.0'", "tick 5 @20,229", "label 5 '5.0'",
                                                   "tick 10 @20,80", "label 10 '10.0'"}));
    // Logarithmic: a horizontal scale reports minor factors without short ticks; a vertical one skips them.
    for (Fixture* f : {&h, &v}) {
        f->scale.SetRangeLow(1);
        f->scale.SetRangeHigh(10);
        f->scale.SetLogarithmic(true);
        f->scale.SetMinTicks(5);
        f->Paint();
    }
    EXPECT_EQ(std::count_if(h.events.begin(), h.events.end(), [](auto& e) { return e.rfind("tick", 0) == 0; }), 10);
    EXPECT_EQ(std::count_if(v.events.begin(), v.events.end(), [](auto& e) { return e.rfind("tick", 0) == 0; }), 4);
    EXPECT_EQ(v.events.front(), "tick 1 @20,379");
}

// Bounding box of the red pixels: the label cell of the one tick the handler paints red.
TRect RedBox(const TBitmap& bmp) {
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            if (bmp.ScanLine(y)[x] == 0xFF0000u) r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
    return r;
}

TEST(Scale, LabelPlacement) {
    const std::string text = "WWWWWWW";
    struct Case { TScaleType type; double value; int marginLeft, marginRight; };
    const Case cases[] = {
        {sctXT, 0, 5, 20},    // near the left edge: kept 2 pixels inside
        {sctXT, 100, 20, 0},  // near the right edge: ends 2 pixels before it
        {sctXB, 40, 20, 20},  // centred, above the base line
        {sctYR, 40, 20, 20},
        {sctYL, 40, 20, 20},
    };
    for (const Case& k : cases) {
        Fixture f(k.type);
        f.scale.SetMarginLeft(k.marginLeft);
        f.scale.SetMarginRight(k.marginRight);
        f.scale.SetShortTicks(false);
        // Only the tick looked at gets the long text: drawn beside others, it would run into them.
        f.scale.OnBeforeTickLabel = [&](TObject*, TScaleType, double v, std::string& label) {
            label = v == k.value ? text : "";
            if (v == k.value) f.target.Canvas().Brush().SetColor(clRed);
            else f.target.Canvas().Brush().SetStyle(bsClear);
        };
        f.Paint();
        const TSize ext = f.target.Canvas().TextExtent(text);
        const int half = ext.cx / 2, tick = f.scale.ValueToPixel(k.value);
        const int h0 = f.target.Canvas().TextHeight("0");
        const TRect box = RedBox(f.target);
        TRect want;
        switch (k.type) {
            case sctXT:
            case sctXB: {
                const int left = tick + half < 400 - 2 ? tick - std::min(half, tick - 2) : 400 - 2 * half - 2;
                const int top = k.type == sctXT ? 20 + 7 : 379 - 7 - ext.cy;
                want = {left, top, left + ext.cx, top + ext.cy};
                break;
            }
            case sctYR: want = {379 - ext.cx - 8, tick - h0 / 2, 379 - 8, tick - h0 / 2 + ext.cy}; break;
            case sctYL: want = {20 + 8, tick - h0 / 2, 20 + 8 + ext.cx, tick - h0 / 2 + ext.cy}; break;
        }
        EXPECT_EQ(box, want) << int(k.type) << " " << k.value;
    }
}

// Number labels that would crowd each other stand only on the multiples of a longer round step;
// every tick is still drawn, and the labels shown do not touch.
TEST(Scale, CrowdedNumericLabelsThinOut) {
    struct Case {
        const char* what;
        TScaleType type;
        int width, height;
        double low, high;
        int minTicks, decPlaces;
        const char* inscript;
        std::vector<std::string> labels;
        int ticks;
    };
    const Case cases[] = {
        {"narrow horizontal", sctXT, 200, 60, 0, 1e6, 10, 0, "", {"0", "500000", "1000000"}, 11},
        {"long labels", sctXB, 400, 60, 0, 10, 5, -2, "& volts", {"0.0 volts", "2.0 volts", "4.0 volts", "6.0 volts", "8.0 volts", "10.0 volts"}, 11},
        {"short vertical", sctYR, 100, 100, 0, 10, 10, -2, "", {"0.0", "5.0", "10.0"}, 11},
        {"backwards vertical", sctYL, 100, 100, 10, 0, 10, -2, "", {"10.0", "5.0", "0.0"}, 11},
        {"a tick at every unit", sctXT, 400, 60, 0, 1000, 0, -2, "", {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}, 1001},
        {"decimals from the labelled step", sctXT, 200, 60, 20.3, 20.45, 5, kDecPlacesFromStep, "", {"20.3", "20.4"}, 8},
        {"room enough", sctXT, 400, 60, 0, 10, 5, -2, "", {"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10.0"}, 11},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::TPaintedScale p(k.type, k.width, k.height);
        TScale& s = p.Scale;
        s.SetShortTicks(false);
        s.SetMinTicks(k.minTicks);
        s.SetDecPlaces(k.decPlaces);
        s.SetScaleInscript(k.inscript);
        s.SetRangeLow(k.low);
        s.SetRangeHigh(k.high);
        int ticks = 0;
        s.OnScaleTickDrawn = [&](TObject*, TCanvas*, TScaleType, double, int, int) { ++ticks; };
        std::vector<test::TSeenLabel> seen;
        test::RecordLabels(s, seen);
        s.PaintNow();
        std::vector<std::string> texts;
        for (const test::TSeenLabel& l : seen) texts.push_back(l.Text);
        EXPECT_EQ(texts, k.labels);
        EXPECT_EQ(ticks, k.ticks);
        EXPECT_EQ(test::FirstClash(test::InkBoxes(s, p.Target.Canvas(), seen), seen), "");
    }
}

// A vertical scale of large numbers labels them 0.2, 0.4, ... and writes "1e7" once above its top
// end, on its labels' side; a unit around the labels keeps them whole.
TEST(Scale, PowerOfTenOnceOverAVerticalScale) {
    for (const char* inscript : {"", "& t"}) {
        SCOPED_TRACE(inscript);
        test::TPaintedScale p(sctYR, 100, 260);
        TScale& s = p.Scale;
        s.SetMarginTop(60);
        s.SetMinTicks(4);
        s.SetDecPlaces(kDecPlacesFromStep);
        s.SetScaleInscript(inscript);
        s.SetRangeLow(0);
        s.SetRangeHigh(2e7);
        std::vector<test::TSeenLabel> seen;
        test::RecordLabels(s, seen);
        p.Target.Canvas().FillSolid({0, 0, 100, 260}, clWhite);
        s.PaintNow();
        std::vector<std::string> texts;
        for (const test::TSeenLabel& l : seen) texts.push_back(l.Text);
        bool inkAbove = false;  // over the top end, where only the power stands
        for (int y = 0; y < 52; ++y)
            for (int x = 0; x < 100; ++x) inkAbove = inkAbove || (p.Target.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF;
        if (*inscript) {
            EXPECT_EQ(texts.front(), "0 t");
            EXPECT_EQ(texts.back(), "20000000 t");
            EXPECT_EQ(s.LabelPower(), 0);
            EXPECT_FALSE(inkAbove);
        } else {
            EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0"}));
            EXPECT_EQ(s.LabelPower(), 7);
            EXPECT_TRUE(inkAbove);
        }
    }
}

// User texts belong to their ticks by order: thinned out, each shown one stays on its own tick.
TEST(Scale, ThinnedUserTextsKeepTheirTicks) {
    Fixture f(sctXT);
    f.scale.SetBounds(0, 0, 200, 400);  // 40 pixels from one tick to the next
    f.scale.SetShortTicks(false);
    f.scale.SetMinTicks(4);
    f.scale.SetRangeHigh(4);
    f.scale.SetLabelType(ftUserText);
    f.scale.SetUserTickText("Monday|Tuesday|Wednesday|Thursday|Friday");
    f.Paint();
    std::vector<std::string> labels;
    for (const std::string& e : f.events)
        if (e.starts_with("label")) labels.push_back(e);
    EXPECT_EQ(labels, (std::vector<std::string>{"label 0 'Monday'", "label 2 'Wednesday'", "label 4 'Friday'"}));
}

// A handler's longer text is drawn where it still fits; one that would run into the label
// drawn before it is left out.
TEST(Scale, LengthenedLabelsThatWouldCollideAreLeftOut) {
    Fixture f(sctXT);
    TScaleNeighbours drawn;  // collects the boxes of the labels drawn
    f.scale.SetNeighbours(&drawn);
    f.scale.SetShortTicks(false);
    f.scale.SetMinTicks(4);  // long ticks 0, 20, ..., 100, 72 pixels apart
    std::vector<double> asked;
    f.scale.OnBeforeTickLabel = [&](TObject*, TScaleType, double v, std::string& text) {
        asked.push_back(v);
        if (v == 0) text = "a label much too long";
    };
    f.Paint();
    EXPECT_EQ(asked, (std::vector<double>{0, 20, 40, 60, 80, 100}));
    ASSERT_EQ(drawn.Labels.size(), 5u);  // 20 would run into the long one
    for (std::size_t i = 1; i < drawn.Labels.size(); ++i) EXPECT_LT(drawn.Labels[i - 1].Right, drawn.Labels[i].Left) << i;
}

// Where the control's edge would cut a caption, it moves in, and the labels it covers make way;
// a caption wholly outside the control stays there.
TEST(Scale, CaptionsStayWholeInTheControl) {
    struct Case { TScaleType type; TAlignment align; int posX, posY; int left, top; };
    // Scales of 300 x 200 with margins 20: horizontal base lines at 20 (sctXT) and 179
    // (sctXB), vertical ones at 20 (sctYL) and 279 (sctYR).
    const Case cases[] = {
        {sctXT, taRightJustify, -10, 30, 0, 50},        // off the left edge
        {sctXB, taLeftJustify, 250, -190, -1, -2},      // off the right and the top edges: the room
                                                        // above the figures may stay outside
        {sctYL, taLeftJustify, 0, -16, 20, 4},          // whole already: stays
        {sctYR, taLeftJustify, 0, 170, -1, -1},         // off the bottom-right corner
    };
    for (const Case& k : cases) {
        test::TPaintedScale p(k.type, 300, 200);
        TBitmap& target = p.Target;
        TScale& s = p.Scale;
        target.Canvas().FillSolid({0, 0, 300, 200}, clWhite);
        s.SetLabelType(ftNoFigs);
        s.SetShortTicks(false);
        s.SetShowBaseLine(false);
        s.SetColorScale(clWhite);  // ticks vanish: only the caption's ink is left
        s.SetCaption("Caption of the axis");
        s.SetCaptionAlignment(k.align);
        s.SetCaptionPosX(k.posX);
        s.SetCaptionPosY(k.posY);
        s.PaintNow();
        TCanvas& c = target.Canvas();
        const TRect ink = test::InkOf(c, s.Caption());
        const int w = c.TextWidth(s.Caption()), h = c.TextHeight(s.Caption());
        const int left = k.left >= 0 ? k.left : 300 - w;
        const int top = k.top >= 0 ? k.top : k.top == -1 ? 200 - h : -LabelCore({0, 0, w, h}).Top;
        TRect seen{300, 200, 0, 0};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (target.ScanLine(y)[x] != 0xFFFFFFu)
                    seen = {std::min(seen.Left, x), std::min(seen.Top, y), std::max(seen.Right, x + 1), std::max(seen.Bottom, y + 1)};
        EXPECT_EQ(seen, (TRect{left + ink.Left, top + ink.Top, left + ink.Right, top + ink.Bottom})) << int(k.type);
    }
    Fixture far(sctXT);
    far.scale.SetCaption("far away");
    far.scale.SetCaptionPosX(-500);
    Fixture bare(sctXT);
    far.Paint();
    bare.Paint();
    EXPECT_TRUE(std::ranges::equal(far.target.PixelData(), bare.target.PixelData()));
}

TEST(Scale, LabelsMakeWayForTheirCaption) {
    Fixture f(sctYR);
    f.scale.SetShortTicks(false);
    f.scale.SetMinTicks(4);  // long ticks 0, 20, ..., 100
    f.scale.SetCaption("over 60");
    f.scale.SetCaptionAlignment(taRightJustify);
    f.scale.SetCaptionPosX(-8);
    f.scale.SetCaptionAnchor(uaSclTopLft);
    f.scale.SetCaptionPosY(f.scale.ValueToPixel(60) - 20 - f.target.Canvas().TextHeight("0") / 2);
    f.Paint();
    std::vector<std::string> labels;
    for (const std::string& e : f.events)
        if (e.starts_with("label")) labels.push_back(e);
    EXPECT_EQ(labels, (std::vector<std::string>{"label 0 '0'", "label 20 '20'", "label 40 '40'", "label 80 '80'", "label 100 '100'"}));
}

TEST(Scale, OpaqueScaleDrawsBackgroundFrameAndBaseLine) {
    TBitmap target(100, 60);
    TScale s(nullptr);
    s.Loaded();
    s.SetBounds(0, 0, 100, 60);
    s.SetColorBackGnd(clYellow);
    s.SetFrameStyle(fsSimple);
    s.SetScaleType(sctXT);
    s.SetTargetCanvas(&target.Canvas(), 0, 0);
    s.SetPaintSuspended(false);
    EXPECT_EQ(target.Canvas().Pixels(0, 0), clBlack);     // frame
    EXPECT_EQ(target.Canvas().Pixels(50, 5), clYellow);   // background
    EXPECT_EQ(target.Canvas().Pixels(50, 20), clBlack);   // base line at MarginTop
    EXPECT_EQ(target.Canvas().Pixels(79, 20), clBlack);   // long tick at the range's end
    s.SetVisible(false);
    s.SetColorBackGnd(clRed);  // an invisible scale draws nothing
    EXPECT_EQ(target.Canvas().Pixels(50, 5), clYellow);
}

// A scale on a form, at a device scale: its margins are logical pixels as its ticks and labels
// are, and its own picture is drawn at the scale too.
TEST(Scale, AStandaloneScaleGrowsWithTheDeviceScale) {
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        TBitmap target(100 * k, 60 * k);
        target.Canvas().SetDeviceScale(k);
        TScale s(nullptr);
        s.Loaded();
        s.SetDeviceScale(k);
        s.SetBounds(0, 0, 100 * k, 60 * k);
        s.SetColorBackGnd(clYellow);
        s.SetScaleType(sctXT);
        s.SetRangeHigh(100);
        EXPECT_EQ(s.ValueToPixel(0), 20 * k);
        EXPECT_EQ(s.ValueToPixel(100), 100 * k - 20 * k - 1);
        s.SetTargetCanvas(&target.Canvas(), 0, 0);
        s.SetPaintSuspended(false);
        // The base line at the top margin, k pixels thick: the only rows inside the frame black all
        // along.
        std::vector<int> lines;
        for (int row = 4; row < 56 * k; ++row) {
            bool black = true;
            for (int x = 25 * k; x < 75 * k; ++x) black = black && target.Canvas().Pixels(x, row) == clBlack;
            if (black) lines.push_back(row);
        }
        EXPECT_EQ(lines, k == 1 ? std::vector<int>({20}) : std::vector<int>({39, 40}));
        // The lowered frame's rings on the left, each k pixels wide: grey outside, black inside,
        // then the background.
        std::vector<TColor> left;
        for (int x = 0; x < 2 * k + 1; ++x) left.push_back(target.Canvas().Pixels(x, 30 * k));
        std::vector<TColor> expected(k, TColor(0x808080));
        expected.insert(expected.end(), k, clBlack);
        expected.push_back(clYellow);
        EXPECT_EQ(left, expected);
    }
}

TEST(Scale, HostileSettingsPaintQuickly) {
    struct Case { double low, high; int minTicks, decPlaces; bool log; };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {{0, 1e15, 0, -2, false}, {std::nan(""), 1, 3, -2, false}, {-inf, inf, 3, -2, false},
                          {-1e308, 1e308, 10, 12, false}, {0, 1e-300, 10, -3, false}, {1e-300, 1e300, 10, -2, true},
                          {1e-300, 1e300, 10, -3, true}, {5, 5, 3, 12, false}};
    for (const Case& k : cases) {
        Fixture f(sctXT);
        f.scale.SetMinTicks(k.minTicks);
        f.scale.SetDecPlaces(k.decPlaces);
        f.scale.SetRangeLow(k.low);
        f.scale.SetRangeHigh(k.high);
        f.scale.SetLogarithmic(k.log);
        f.Paint();
        EXPECT_LE(f.events.size(), 5000u) << k.low << ".." << k.high;
    }
}

TEST(Scale, CaptionAtTheEndsOfTheIntRangeStaysOffThePicture) {
    // Every anchor adds a margin and every alignment subtracts a width: the sum saturates. A wrap
    // would be undefined, and the sanitizers' build stops on it.
    struct Case { int posX, posY; };
    const Case cases[] = {{INT32_MAX, 0}, {INT32_MIN, 0}, {0, INT32_MAX}, {0, INT32_MIN}};
    for (TScaleType type : {sctXT, sctYL})
        for (TScaleUnitAnchor anchor : {uaSclTopLft, uaSclCenter, uaSclBotRgt})
            for (TAlignment align : {taLeftJustify, taCenter, taRightJustify}) {
                Fixture bare(type);
                bare.Paint();
                for (const Case& k : cases) {
                    SCOPED_TRACE(testing::Message() << int(type) << " " << int(anchor) << " " << int(align) << " at "
                                                    << k.posX << ", " << k.posY);
                    Fixture f(type);
                    f.scale.SetCaption("WWWW");
                    f.scale.SetCaptionAnchor(anchor);
                    f.scale.SetCaptionAlignment(align);
                    f.scale.SetCaptionPosX(k.posX);
                    f.scale.SetCaptionPosY(k.posY);
                    f.Paint();
                    EXPECT_TRUE(std::ranges::equal(f.target.PixelData(), bare.target.PixelData()));
                }
            }
}

TEST(Scale, TickListKeepsTheFirstTicksAndEveryTickIsDrawn) {
    Fixture f(sctXT);
    f.scale.SetShortTicks(false);
    f.scale.SetMinTicks(0);  // a tick at every unit: 1001 of them
    f.scale.SetRangeHigh(1000);
    f.Paint();
    ASSERT_EQ(f.scale.NumTicks(), kTickListCapacity);
    EXPECT_EQ(f.scale.TickValue(1), 0);
    EXPECT_EQ(f.scale.TickValue(kTickListCapacity), kTickListCapacity - 1);
    EXPECT_EQ(std::count_if(f.events.begin(), f.events.end(), [](const std::string& e) { return e.starts_with("tick"); }), 1001);
}

TEST(Scale, ReadsFromAStream) {
    RegisterClass(TScale::StaticClassInfo());
    TComponent* c = ReadComponent(
        "object S: TScale\n  RangeLow = 1\n  RangeHigh = 1000\n  Logarithmic = True\n  ScaleType = sctYL\n"
        "  DateFormat.DateOrder = doYYMMDD\n  Caption = 'volts'\nend\n");
    auto* s = dynamic_cast<TScale*>(c);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Logarithmic());
    EXPECT_EQ(s->ScaleType(), sctYL);
    EXPECT_EQ(s->DateFormat().DateOrder(), doYYMMDD);
    EXPECT_EQ(s->ValueToPixel(1000), 20);
    EXPECT_THROW(delete ReadComponent("object S: TScale\n  NumTicks = 3\nend\n"), EReadError);
    delete c;
}

}  // namespace
}  // namespace plotvane
