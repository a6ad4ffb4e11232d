// The chart embedded in another toolkit's window behaves as in our own: the same gestures give
// the same picture, and the host hears of repaints, cursors and timers.
#include "platform/embed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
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
        // Without a copy: the pixels are the chart's own.
        EXPECT_EQ(shown.Pixels, reinterpret_cast<const std::uint8_t*>(embedded.Surface().PixelData().data()));
        EXPECT_TRUE(Pixels(shown) == Pixels(own.Surface()));
        EXPECT_EQ(embedded.Scale1X().RangeLow() + embedded.Scale1X().RangeHigh() + embedded.Scale1Y().RangeHigh() != 0.2 + 10,
                  k.MovesView);
        EXPECT_EQ(embedded.Scale1X().RangeLow(), own.Scale1X().RangeLow());
        EXPECT_EQ(embedded.Scale1Y().RangeHigh(), own.Scale1Y().RangeHigh());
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
    // The chart keeps its own smallest size (200 x 80) below what the host gives.
    const struct {
        int W, H;
        double Scale, Clamped;
        int DeviceW, DeviceH;
    } sizes[] = {{0, -5, 1, 1, 200, 80},     {1000, 300, 0, 0.25, 250, 80},
                 {150, 50, 1e9, 8, 1200, 400}, {300, 100, std::nan(""), 1, 300, 100},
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
