// The chart embedded in another toolkit's window behaves as in our own: the same gestures give
// the same picture, and the host hears of repaints, cursors and timers.
#include "platform/embed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/timer.h"
#include "resources/cursors.h"
#include "tests/chart/mouse_chart.h"

namespace plotvane::test {
namespace {

// One input event, in device pixels; the embedded chart gets it divided by the scale.
struct TStep {
    enum TKind { Down, Move, Up, Wheel } Kind;
    int X, Y;
    unsigned Modifiers = 0;  // em* of the embedding interface
    int Delta = 0;
};

void Feed(TLiveChart& c, const TStep& s) {
    unsigned keys = 0;
    if (s.Modifiers & emShift) keys |= MK_SHIFT;
    if (s.Modifiers & emCtrl) keys |= MK_CONTROL;
    if (s.Modifiers & emLeft) keys |= MK_LBUTTON;
    switch (s.Kind) {
        case TStep::Down: c.Perform(WM_LBUTTONDOWN, keys | MK_LBUTTON, MouseMessage(0, 0, s.X, s.Y).LParam); break;
        case TStep::Move: c.Perform(WM_MOUSEMOVE, keys, MouseMessage(0, 0, s.X, s.Y).LParam); break;
        case TStep::Up: c.Perform(WM_LBUTTONUP, keys & ~MK_LBUTTON, MouseMessage(0, 0, s.X, s.Y).LParam); break;
        case TStep::Wheel: {
            TMessage m = WheelMessage(keys, s.Delta, s.X, s.Y);
            c.WndProc(m);
            break;
        }
    }
}

void Feed(TEmbedHost& h, const TStep& s, double scale) {
    const double x = s.X / scale, y = s.Y / scale;
    switch (s.Kind) {
        case TStep::Down: h.MouseDown(mbLeft, s.Modifiers | emLeft, x, y); break;
        case TStep::Move: h.MouseMove(s.Modifiers, x, y); break;
        case TStep::Up: h.MouseUp(mbLeft, s.Modifiers & ~emLeft, x, y); break;
        case TStep::Wheel: h.Wheel(s.Delta, s.Modifiers, x, y); break;
    }
}

std::vector<TColor> Pixels(const TEmbedPicture& p) {
    std::vector<TColor> out;
    for (int y = 0; y < p.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(p.Pixels + std::size_t(y) * std::size_t(p.Stride));
        out.insert(out.end(), row, row + p.Width);
    }
    return out;
}

std::vector<TColor> Pixels(const TBitmap& b) { return {b.PixelData().begin(), b.PixelData().end()}; }

TEST(Embed, GesturesGiveTheSamePictureAsInOurOwnWindow) {
    // Our own window gets the first move after the press as it comes; here it is where the drag
    // starts, as the embedded chart starts it.
    const TStep drag[] = {{TStep::Down, 300, 200}, {TStep::Move, 300, 200, emLeft}, {TStep::Move, 310, 205, emLeft}, {TStep::Move, 360, 240, emLeft},
                          {TStep::Up, 360, 240}};
    const TStep window[] = {{TStep::Down, 250, 150}, {TStep::Move, 250, 150, emLeft}, {TStep::Move, 300, 190, emLeft}, {TStep::Move, 420, 300, emLeft},
                            {TStep::Up, 420, 300}};
    const TStep wheel[] = {{TStep::Move, 400, 220}, {TStep::Wheel, 400, 220, 0, 120}, {TStep::Wheel, 400, 220, 0, 120},
                           {TStep::Wheel, 200, 300, emShift, -120}, {TStep::Wheel, 200, 300, emCtrl, 60}};
    const TStep hover[] = {{TStep::Move, 380, 210}, {TStep::Move, 385, 215}};
    struct TCase {
        const char* Name;
        TMouseActMode Action;
        std::span<const TStep> Steps;
        double Scale;
        bool MovesView;
    } cases[] = {
        {"pan", maPan, drag, 1, true},
        {"pan at scale 2", maPan, drag, 2, true},
        {"horizontal pan", maPanHoriz, drag, 1, true},
        {"zoom window", maZoomWind, window, 1, true},
        {"zoom drag", maZoomDrag, drag, 1, true},
        {"rubber band", maRubberBand, window, 1, false},
        {"wheel", maPan, wheel, 1, true},
        {"wheel at scale 2", maPan, wheel, 2, true},
        {"hover", maNone, hover, 1, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMouseChart own, embedded;
        for (TMouseChart* c : {&own, &embedded}) {
            c->SetMouseAction(k.Action);
            c->SetWheelZoom(true);
        }
        own.SetDeviceScale(k.Scale);
        own.SetBounds(0, 0, own.Width() / 2 * 2, own.Height() / 2 * 2);  // whole at scale 2
        own.HandleNeeded();
        TEmbedHost host(embedded);
        host.SetSize(int(own.Width() / k.Scale), int(own.Height() / k.Scale), k.Scale);
        ASSERT_EQ(embedded.Width(), own.Width());
        for (const TStep& s : k.Steps) {
            Feed(own, s);
            Feed(host, s, k.Scale);
        }
        own.Repaint();
        const TEmbedPicture shown = host.Picture();
        ASSERT_EQ(shown.Width, own.Width());
        ASSERT_EQ(shown.Height, own.Height());
        EXPECT_EQ(shown.Scale, k.Scale);
        // Without a copy: the pixels are the chart's own picture, not a copy of it on its surface.
        EXPECT_EQ(shown.Pixels, reinterpret_cast<const std::uint8_t*>(embedded.ControlBitmap().PixelData().data()));
        EXPECT_TRUE(Pixels(shown) == Pixels(own.Surface()));
        EXPECT_EQ(embedded.Scale1X().RangeLow() + embedded.Scale1X().RangeHigh() + embedded.Scale1Y().RangeHigh() != 0.2 + 10,
                  k.MovesView);
        EXPECT_EQ(embedded.Scale1X().RangeLow(), own.Scale1X().RangeLow());
        EXPECT_EQ(embedded.Scale1Y().RangeHigh(), own.Scale1Y().RangeHigh());
    }
}

// The host shows the chart's picture where it lies, and the chart's surface copies it only when
// asked for: whatever comes after a paint finds the surface, and the host the picture, as in our
// own window.
TEST(Embed, TheSurfaceHoldsThePictureShownWhenAskedFor) {
    const TStep outline[] = {{TStep::Down, 250, 150}, {TStep::Move, 250, 150, emLeft}, {TStep::Move, 330, 210, emLeft}};
    struct TCase {
        const char* Name;
        std::function<void(TMouseChart&)> After;
    } cases[] = {
        {"a paint", [](TMouseChart&) {}},
        // Drawn in XOR over the picture on the canvas, outside a paint.
        {"a zoom window's outline",
         [&](TMouseChart& c) {
             c.SetMouseAction(maZoomWind);
             for (const TStep& s : outline) Feed(c, s);
         }},
        {"a resize before the paint", [](TMouseChart& c) { c.SetBounds(0, 0, c.Width() + 37, c.Height() - 23); }},
        {"an export while paints wait",
         [](TMouseChart& c) {
             TPaintBatch batch(c, beRestoreOnly);
             c.Scale1X().SetRangeHigh(0.3);
             c.SaveImage(::testing::TempDir() + "embed_surface.png");
         }},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMouseChart own, embedded;
        own.HandleNeeded();
        own.Repaint();
        TEmbedHost host(embedded);
        host.SetSize(own.Width(), own.Height());
        host.Picture();
        ASSERT_EQ(&embedded.ShownPicture(), &embedded.ControlBitmap()) << "shown without a copy";
        k.After(own);
        k.After(embedded);
        EXPECT_TRUE(Pixels(embedded.ShownPicture()) == Pixels(own.Surface())) << "what the host shows";
        EXPECT_TRUE(Pixels(embedded.Surface()) == Pixels(own.Surface()));
        EXPECT_TRUE(Pixels(embedded.ControlBitmap()) == Pixels(own.ControlBitmap()));
    }
}

TEST(Embed, TellsTheHostOfRepaintsCursorsAndTimers) {
    TMouseChart chart;
    chart.SetMouseAction(maPan);
    chart.SetMouseCursorFixed(false);
    TEmbedHost host(chart);
    host.SetSize(chart.Width() / 2, chart.Height() / 2, 2);
    std::vector<TRect> repaints;
    std::vector<TCursor> cursors;
    int loopChanges = 0;
    host.OnRepaint = [&](const TRect& r) { repaints.push_back(r); };
    host.OnCursor = [&](TCursor c) { cursors.push_back(c); };
    host.OnLoopChanged = [&] { ++loopChanges; };

    host.Picture();
    EXPECT_TRUE(repaints.empty()) << "a paint the host asked for is not asked for again";
    host.Enter();
    host.MouseDown(mbLeft, emLeft, 150, 100);
    host.MouseMove(emLeft, 155, 102);
    host.MouseMove(emLeft, 170, 110);
    ASSERT_FALSE(repaints.empty());
    EXPECT_EQ(repaints.back(), (TRect{0, 0, chart.Width() / 2, chart.Height() / 2})) << "logical pixels";
    host.MouseUp(mbLeft, 0, 170, 110);
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.back(), crHand);
    host.MouseMove(0, 1, 1);
    EXPECT_EQ(cursors.back(), crDefault) << "outside the chart area";

    // A timer of the chart's program runs in the host's loop.
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.OnTimer = [&](TObject*) { ++ticks; };
    host.RunDue();
    EXPECT_GT(loopChanges, 0);
    const int wait = host.MsToNextDeadline();
    EXPECT_GE(wait, 0);
    EXPECT_LE(wait, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    host.RunDue();
    EXPECT_EQ(ticks, 1);
}

TEST(Embed, HostileSizesAndPositionsStayBounded) {
    TMouseChart chart;
    TEmbedHost host(chart);
    // The chart keeps its own smallest size (200 x 80 at scale 1; its margins grow with the
    // scale) below what the host gives.
    const struct {
        int W, H;
        double Scale, Clamped;
        int DeviceW, DeviceH;
    } sizes[] = {{0, -5, 1, 1, 200, 80},     {1000, 300, 0, 0.25, 250, 75},
                 {150, 50, 1e9, 8, 1200, 500}, {300, 100, std::nan(""), 1, 300, 100},
                 {301, 101, 1.5, 1.5, 452, 152}};
    for (const auto& s : sizes) {
        host.SetSize(s.W, s.H, s.Scale);
        EXPECT_EQ(host.Scale(), s.Clamped);
        EXPECT_EQ(chart.Width(), s.DeviceW);
        EXPECT_EQ(chart.Height(), s.DeviceH);
        const TEmbedPicture p = host.Picture();
        EXPECT_EQ(p.Width, s.DeviceW);
        EXPECT_EQ(p.Height, s.DeviceH);
    }
    host.SetSize(400, 300);
    for (double v : {1e300, -1e300, std::nan(""), 40000.0}) {
        host.MouseDown(mbLeft, emLeft, v, v);
        host.MouseMove(emLeft, v, -v);
        host.Wheel(1 << 30, 0, v, v);
        host.MouseUp(mbLeft, 0, v, v);
    }
    std::vector<std::uint8_t> small(10 * 4 * 10);
    EXPECT_TRUE(host.RenderInto(small.data(), 10, 10, 40));
    EXPECT_FALSE(host.RenderInto(small.data(), 10, 10, 39));
    EXPECT_EQ(std::memcmp(small.data(), host.Picture().Pixels, 40), 0);
}

// A whole form: the pointer reaches the chart at its place in the form, the picture is the form's.
TEST(Embed, AFormGetsItsChildrenAtTheirPlaces) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 520, 400);
    TMouseChart own, child;
    for (TMouseChart* c : {&own, &child}) c->SetBounds(0, 0, 440, 320);
    child.SetParent(&form);
    child.SetBounds(30, 40, 440, 320);
    own.HandleNeeded();
    TEmbedHost host(form);
    host.SetSize(520, 400);
    for (const TStep& s : {TStep{TStep::Down, 200, 150}, TStep{TStep::Move, 200, 150, emLeft},
                           TStep{TStep::Move, 260, 190, emLeft}, TStep{TStep::Move, 600, 500, emLeft},
                           TStep{TStep::Up, 600, 500}}) {
        Feed(own, s);
        Feed(host, TStep{s.Kind, s.X + 30, s.Y + 40, s.Modifiers}, 1);
    }
    own.Repaint();
    const TEmbedPicture shown = host.Picture();
    ASSERT_EQ(shown.Width, 520);
    bool same = true;
    for (int y = 0; y < 320; ++y)
        same = same && std::memcmp(shown.Pixels + std::size_t(y + 40) * std::size_t(shown.Stride) + 30 * 4,
                                   own.Surface().ScanLine(y), 440 * 4) == 0;
    EXPECT_TRUE(same);
    EXPECT_EQ(child.Scale1X().RangeLow(), own.Scale1X().RangeLow());
    EXPECT_NE(child.Scale1X().RangeLow(), 0);

    // At a device scale the children keep their logical places: each edge grows by the scale,
    // and comes back with it.
    auto edges = [](const TControl& c) { return std::array<int, 4>{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()}; };
    for (auto [scale, expected] : {std::pair{2.0, std::array<int, 4>{60, 80, 940, 720}},
                                   std::pair{1.5, std::array<int, 4>{45, 60, 705, 540}},
                                   std::pair{1.0, std::array<int, 4>{30, 40, 470, 360}}}) {
        host.SetSize(260, 200, scale);
        EXPECT_EQ(edges(child), expected) << scale;
    }

    // A child placed on a form at a device scale takes that scale.
    host.SetSize(260, 200, 2);
    TMouseChart late;
    late.SetParent(&form);
    EXPECT_EQ(late.DeviceScale(), 2);
    late.SetParent(nullptr);
    host.SetSize(520, 400);

    // A child that goes while the pointer is over it, or in the middle of a drag, is not reached.
    auto gone = std::make_unique<TMouseChart>();
    gone->SetParent(&form);
    gone->SetBounds(0, 0, 250, 100);
    gone->HandleNeeded();
    host.MouseMove(0, 100, 50);
    host.MouseDown(mbLeft, emLeft, 100, 50);
    gone.reset();
    host.MouseMove(emLeft, 120, 60);
    host.MouseUp(mbLeft, 0, 120, 60);
    host.MouseMove(0, 100, 50);
    host.Leave();
}

// The pixels of `r` that differ from `ground`: their bounding box and how many they are.
struct TInk {
    TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int Count = 0;
};
TInk InkIn(const TEmbedPicture& p, const TRect& r, TColor ground) {
    TInk ink;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, p.Height); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, p.Width); ++x) {
            if (reinterpret_cast<const std::uint32_t*>(p.Pixels + std::size_t(y) * std::size_t(p.Stride))[x] ==
                ColorToPixel(ground))
                continue;
            ++ink.Count;
            ink.Box = {std::min(ink.Box.Left, x), std::min(ink.Box.Top, y), std::max(ink.Box.Right, x + 1),
                       std::max(ink.Box.Bottom, y + 1)};
        }
    return ink;
}

// A chart with a caption, axes and margins laid out from its fonts, a flat red line of width 1,
// a blue circle marker and the legend, embedded at 400 x 250 logical pixels.
struct TScaledChart {
    TPlotvane Chart{nullptr};
    TEmbedHost Host{Chart};
    TEmbedPicture Shown;
    explicit TScaledChart(double scale) {
        Chart.SetAutoAxes(true);
        Chart.SetAutoMargins(true);
        Chart.SetCaption("Weather station");
        TSeries& level = Chart.AddSeries(1, "Level");
        level.SetColor(clRed);
        level.Append(0, 5);
        level.Append(10, 5);
        TSeries& mark = Chart.AddSeries(1, "Mark");
        mark.SetColor(clBlue);
        mark.SetDraw(sdMarkers);
        mark.SetMarker(17);
        mark.Append(1, 2);
        Chart.Scale1X().SetRangeHigh(10);
        Chart.Scale1Y().SetRangeHigh(10);
        Chart.Legend().SetVisible(true);
        Chart.Legend().SetPosition(lpTopLeft);
        Host.SetSize(400, 250, scale);
        Shown = Host.Picture();
    }
    TRect Legend() { return Chart.Legend().Box(Chart.ControlBitmap().Canvas(), Chart.ChartArea(), lpTopLeft); }
    // Where the caption, the horizontal axis's labels and the vertical axis's labels are drawn.
    TInk Caption() { return InkIn(Shown, {Chart.ChartArea().Left, 0, Shown.Width, Chart.ChartArea().Top - 1}, Chart.WindColor()); }
    TInk XLabels() { return InkIn(Shown, {0, Chart.ChartArea().Bottom + 1, Shown.Width, Shown.Height}, Chart.WindColor()); }
    TInk YLabels() {
        const TRect a = Chart.ChartArea();
        return InkIn(Shown, {0, a.Top, a.Left - 2, a.Bottom}, Chart.WindColor());
    }
    // Rows of the line in a column of the chart area, away from the legend and the frame.
    int LineRows() {
        const TRect a = Chart.ChartArea();
        const int x = a.Left + a.Width() * 3 / 4;
        return InkIn(Shown, {x, a.Top + 4, x + 1, a.Bottom - 4}, Chart.ChartColor()).Count;
    }
    // The marker's pixels.
    int MarkerInk() {
        int x = 0, y = 0;
        Chart.DataToPixel(1, 1, 2, x, y);
        int n = 0;
        for (int v = y - 20; v <= y + 20; ++v)
            for (int u = x - 20; u <= x + 20; ++u)
                n += reinterpret_cast<const std::uint32_t*>(Shown.Pixels + std::size_t(v) * std::size_t(Shown.Stride))[u] ==
                     ColorToPixel(clBlue);
        return n;
    }
    // Rows of the chart area's top frame line, at its middle.
    int FrameRows() {
        const TRect a = Chart.ChartArea();
        const int x = a.Left + a.Width() / 2;
        int rows = 0;
        for (int y = a.Top - 3; y < a.Top + 4; ++y)
            rows += reinterpret_cast<const std::uint32_t*>(Shown.Pixels + std::size_t(y) * std::size_t(Shown.Stride))[x] ==
                    ColorToPixel(Chart.ChartFrameColor());
        return rows;
    }
};

// At another device scale the picture has that many more pixels each way and the same layout:
// margins, axes, labels, caption and legend where they were at scale 1, in type of that size and
// lines of that width.
TEST(Embed, AScaleKeepsThePicturesLayout) {
    TScaledChart one(1);
    ASSERT_EQ(one.LineRows(), 1);
    ASSERT_EQ(one.FrameRows(), 1);
    for (const double s : {2.0, 1.5, 1.25}) {
        SCOPED_TRACE(s);
        TScaledChart scaled(s);
        ASSERT_EQ(scaled.Shown.Width, std::lround(400 * s));
        ASSERT_EQ(scaled.Shown.Height, std::lround(250 * s));
        // Sizes laid out by rule are within a pixel; those measured from text within what the
        // rounding of each glyph's advance adds up to.
        auto expectScaled = [&](const TRect& at1, const TRect& at, int tolerance, const char* what) {
            SCOPED_TRACE(what);
            EXPECT_NEAR(at.Left, at1.Left * s, tolerance);
            EXPECT_NEAR(at.Top, at1.Top * s, tolerance);
            EXPECT_NEAR(at.Right, at1.Right * s, tolerance);
            EXPECT_NEAR(at.Bottom, at1.Bottom * s, tolerance);
        };
        // A scale between whole numbers rounds each margin once more.
        expectScaled(one.Chart.ChartArea(), scaled.Chart.ChartArea(), s == std::floor(s) ? 1 : 2, "chart area");
        expectScaled(one.Legend(), scaled.Legend(), 3, "legend");
        expectScaled(one.Caption().Box, scaled.Caption().Box, 4, "caption");
        expectScaled(one.XLabels().Box, scaled.XLabels().Box, 4, "horizontal axis");
        expectScaled(one.YLabels().Box, scaled.YLabels().Box, 4, "vertical axis");
        // Text drawn at the larger size has about s * s times the ink; a hollow marker's outline
        // is s times as long, in a pen of the width rounded.
        const double pen = double(std::max(1L, std::lround(s)));
        const struct {
            double Ratio, Want;
        } inks[] = {{double(scaled.Caption().Count) / one.Caption().Count, s * s},
                    {double(scaled.MarkerInk()) / one.MarkerInk(), s * pen}};
        for (const auto& ink : inks) {
            EXPECT_GT(ink.Ratio, 0.7 * ink.Want);
            EXPECT_LT(ink.Ratio, 1.4 * ink.Want);
        }
        EXPECT_EQ(scaled.LineRows(), std::max(1L, std::lround(s)));
        EXPECT_EQ(scaled.FrameRows(), std::max(1L, std::lround(s)));
    }
    // Not the picture at scale 1 enlarged: the glyphs are drawn anew at twice the size.
    TScaledChart two(2);
    const TInk caption = one.Caption();
    int copied = 0;
    for (int y = caption.Box.Top; y < caption.Box.Bottom; ++y)
        for (int x = caption.Box.Left; x < caption.Box.Right; ++x) {
            const TRect at{x * 2, y * 2, x * 2 + 2, y * 2 + 2};
            const TEmbedPicture& p = one.Shown;
            const std::uint32_t want = reinterpret_cast<const std::uint32_t*>(p.Pixels + std::size_t(y) * std::size_t(p.Stride))[x];
            bool same = true;
            for (int v = at.Top; v < at.Bottom; ++v)
                for (int u = at.Left; u < at.Right; ++u)
                    same = same && reinterpret_cast<const std::uint32_t*>(two.Shown.Pixels + std::size_t(v) * std::size_t(two.Shown.Stride))[u] == want;
            copied += same;
        }
    EXPECT_LT(copied, caption.Box.Width() * caption.Box.Height() * 9 / 10);
}

// What the pointer finds at a logical place is what it finds there at scale 1: a legend entry, a
// text label to drag (placed and moved in logical pixels).
TEST(Embed, ThePointerFindsWhatItFindsAtScaleOne) {
    TScaledChart one(1), two(2);
    const TRect entry = one.Legend();
    two.Host.MouseDown(mbLeft, emLeft, entry.Left + 12, entry.Top + 8);
    two.Host.MouseUp(mbLeft, 0, entry.Left + 12, entry.Top + 8);
    EXPECT_FALSE(two.Chart.Series(0).Visible());
    EXPECT_TRUE(two.Chart.Series(1).Visible());

    TTextLabel& label = two.Chart.TextLabel(1);
    label.SetMode(tlBox);
    label.SetAttachToData(tlamNone);
    label.SetCaption("Here");
    label.SetPosX(300);
    label.SetPosY(150);
    two.Chart.SetMouseAction(maDragLabel);
    EXPECT_EQ(two.Chart.TextLabelAnchor(1), (TPoint{600, 300}));
    two.Host.MouseDown(mbLeft, emLeft, 302, 151);
    two.Host.MouseMove(emLeft, 252, 121);
    two.Host.MouseUp(mbLeft, 0, 252, 121);
    EXPECT_EQ(label.PosX(), 252);
    EXPECT_EQ(label.PosY(), 121);
}

TEST(Embed, KeysAndFocusReachTheControl) {
    TMouseChart chart;
    TEmbedHost host(chart);
    std::vector<int> keys;
    std::string typed;
    int entered = 0, left = 0;
    chart.OnKeyDown = [&](TObject*, int& key, TShiftState shift) {
        keys.push_back(key + (shift.Contains(ssCtrl) ? 1000 : 0));
        if (key == VK_HOME) key = 0;  // taken
    };
    chart.OnKeyPress = [&](TObject*, char& c) { typed += c; };
    chart.OnEnter = [&](TObject*) { ++entered; };
    chart.OnExit = [&](TObject*) { ++left; };
    EXPECT_TRUE(host.KeyDown(VK_HOME, 0));
    EXPECT_FALSE(host.KeyDown('S', emCtrl));
    EXPECT_FALSE(host.KeyDown('A', 0, 'a'));
    EXPECT_EQ(keys, (std::vector<int>{VK_HOME, 'S' + 1000, 'A'}));
    EXPECT_EQ(typed, "a");
    host.FocusIn();
    host.FocusOut();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

TEST(Embed, AControlIsEmbeddedOnce) {
    TMouseChart chart;
    TEmbedHost host(chart);
    EXPECT_THROW(TEmbedHost{chart}, Exception);
    EXPECT_EQ(EmbedHostOf(chart), &host);
}

}  // namespace
}  // namespace plotvane::test
