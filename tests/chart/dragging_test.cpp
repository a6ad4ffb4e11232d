#include <gtest/gtest.h>

#include <vector>

#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

// The main window's chart size and margins, with layers 1 and 2 mapping data to pixels simply:
// x pixel = 100 + x, y pixel = 409 - y. Driven with the messages a window delivers.
class TDragChart : public test::TLiveChart {
public:
    explicit TDragChart(TMouseActMode action) {
        test::MainWindowGeometry(*this, 0, 0);
        for (int n : {1, 2}) {
            XAxisProps(n).SetRangeHigh(761);
            YAxisProps(n).SetRangeHigh(389);
        }
        SetMouseAction(action);
        SetAutoRedraw(true);
        GoLive();
        UpdateTransforms();
    }
    // A fresh drag: a plain move ends any earlier one, the next move with the button picks.
    void Pick(int x, int y) {
        Move(x, y, 0);
        Move(x, y);
    }
    TCrossHair& Cross(int k, TCrossHMode mode, double x, double y) {
        TCrossHair& c = CrossHair(k);
        c.SetLayer(1);
        c.SetMode(mode);
        c.SetPosX(x);
        c.SetPosY(y);
        return c;
    }
    TTextLabel& Label(int k, double x, double y, TTxtLblAttachMode attach = tlamNone) {
        TTextLabel& t = TextLabel(k);
        t.SetMode(tlBox);
        t.SetVisible(true);
        t.SetAttachToData(attach);
        t.SetPosX(x);
        t.SetPosY(y);
        return t;
    }
};

TEST(Dragging, CrossHairPick) {
    // Positions in data coordinates of layer 1; the mouse in pixels.
    struct Item { TCrossHMode mode; double x, y; };
    struct Case { std::vector<Item> items; int mouseX, mouseY, picked; };
    const Case cases[] = {
        {{{chVert, 50, 0}, {chHoriz, 0, 329}}, 160, 85, 2},               // lines at x 150 and y 80: 100 against 25
        {{{chVert, 50, 0}, {chVert, 70, 0}}, 160, 85, 1},                  // a tie goes to the lower number
        {{{chOff, 60, 324}, {chBox, 60, 324}, {chVert, 600, 0}}, 160, 85, 3},  // off and box are no candidates
        {{{chOff, 60, 324}, {chBox, 60, 324}}, 160, 85, 1},                // no candidate at all
        {{{chVert, 500, 100}, {chBoth, 500, 324}}, 160, 85, 2},            // both lines count, the nearer one wins
        {{{chVert, 1e300, 0}, {chVert, -1e300, 0}, {chHoriz, 0, 1e300}, {chVert, 1e9, 0}}, -30000, 30000, 4},
    };
    for (const Case& k : cases) {
        TDragChart chart(maDragCrossH);
        for (std::size_t i = 0; i < k.items.size(); ++i) chart.Cross(int(i) + 1, k.items[i].mode, k.items[i].x, k.items[i].y);
        chart.Pick(k.mouseX, k.mouseY);
        EXPECT_EQ(chart.SelectedCrossHair(), k.picked) << k.mouseX << "," << k.mouseY;
        EXPECT_EQ(chart.SelectedTextLabel(), 1);
    }
}

TEST(Dragging, TextLabelPick) {
    struct Item { int k; double x, y; TTxtLblMode mode; bool visible; TTxtLblAttachMode attach; };
    struct Case { std::vector<Item> items; int picked; int mouse = 200; };
    const Case cases[] = {
        {{{4, 205, 195, tlBox, true, tlamNone}, {9, 210, 200, tlBox, true, tlamNone}}, 4},
        {{{4, 195, 200, tlBox, true, tlamNone}, {9, 205, 200, tlBox, true, tlamNone}}, 4},  // a tie
        {{{4, 200, 200, tlOff, true, tlamNone}, {5, 200, 200, tlBox, false, tlamNone}, {9, 700, 10, tlsimple, true, tlamNone}}, 9},
        {{{4, 200, 200, tlOff, true, tlamNone}, {5, 200, 200, tlBox, false, tlamNone}}, 1},
        // The anchor counts by attach mode: data x 100 is pixel 200, data y 209 is pixel 200.
        {{{4, 100, 200, tlBox, true, tlamXOnly}, {9, 100, 209, tlBox, true, tlamNone}}, 4},
        {{{4, 100, 209, tlBox, true, tlamBoth}, {9, 203, 203, tlBox, true, tlamNone}}, 4},
        {{{4, 200, 209, tlBox, true, tlamYOnly}, {9, 203, 203, tlBox, true, tlamNone}}, 4},
        // Far anchors: squared distances beyond 64 bits must not wrap around.
        {{{2, 1e300, 1e300, tlBox, true, tlamNone}, {3, 1e6, 1e6, tlBox, true, tlamNone}}, 3, -30000},
    };
    for (const Case& k : cases) {
        TDragChart chart(maDragLabel);
        for (const Item& i : k.items) {
            TTextLabel& t = chart.Label(i.k, i.x, i.y, i.attach);
            t.SetMode(i.mode);
            t.SetVisible(i.visible);
        }
        chart.Pick(k.mouse, k.mouse);
        EXPECT_EQ(chart.SelectedTextLabel(), k.picked);
        EXPECT_EQ(chart.SelectedCrossHair(), 1);
    }
}

TEST(Dragging, StepsFollowTheMouseWithOneRepaintAndThenTheEvent) {
    TDragChart chart(maDragCrossH);
    TCrossHair& c = chart.Cross(2, chHoriz, 10, 20);
    int events = 0, paintsAtEvent = -1;
    chart.OnCrossHairMove = [&](TObject* sender, TCrossHair& which) {
        EXPECT_EQ(sender, &chart);
        EXPECT_EQ(&which, &c);
        ++events;
        paintsAtEvent = chart.Paints;
    };
    chart.Pick(300, 389);  // only picks
    EXPECT_EQ(chart.SelectedCrossHair(), 2);
    EXPECT_EQ(c.PosX(), 10.0);
    EXPECT_EQ(events, 0);
    for (auto [x, y] : {std::pair{300, 200}, std::pair{860, 5}}) {  // the second outside the chart area
        chart.Paints = 0;
        chart.Move(x, y);
        EXPECT_EQ(c.PosX(), x - 100.0);  // the horizontal crosshair's x moves too
        EXPECT_EQ(c.PosY(), 409.0 - y);
        EXPECT_EQ(chart.Paints, 1);
        EXPECT_EQ(paintsAtEvent, 1);
    }
    EXPECT_EQ(events, 2);
    // A release does nothing in this mode; a move without the button ends the drag.
    const int count = chart.History().Count();
    chart.Up(500, 300);
    chart.Move(500, 300, 0);
    EXPECT_EQ(chart.History().Count(), count);
    EXPECT_EQ(c.PosX(), 760.0);
    EXPECT_EQ(events, 2);

    // With all crosshairs off, crosshair 1 is dragged although it is not shown.
    c.SetMode(chOff);
    chart.OnCrossHairMove = nullptr;
    chart.Pick(10, 10);
    chart.Move(150, 100);
    EXPECT_EQ(chart.CrossHair(1).PosX(), 50.0);
    EXPECT_EQ(c.PosX(), 760.0);
}

TEST(Dragging, TextLabelStepByAttachMode) {
    // Dragged to (300, 200), which is data (200, 209) on layer 2.
    struct Case { TTxtLblAttachMode attach; double x, y; };
    for (Case k : {Case{tlamNone, 300, 200}, Case{tlamXOnly, 200, 200}, Case{tlamYOnly, 300, 209}, Case{tlamBoth, 200, 209}}) {
        TDragChart chart(maDragLabel);
        TTextLabel& t = chart.Label(6, 0, 0, k.attach);
        t.SetLayer(2);
        int events = 0;
        chart.OnTextLabelMove = [&](TObject*, TTextLabel& which) {
            EXPECT_EQ(&which, &t);
            EXPECT_EQ(chart.Paints, 1);
            ++events;
        };
        chart.Pick(100, 409);
        EXPECT_EQ(t.PosX(), 0.0);  // the first move only picks
        chart.Paints = 0;
        chart.Move(300, 200);
        EXPECT_EQ(chart.SelectedTextLabel(), 6);
        EXPECT_EQ(t.PosX(), k.x) << int(k.attach);
        EXPECT_EQ(t.PosY(), k.y) << int(k.attach);
        EXPECT_EQ(events, 1);
    }
}

TEST(Dragging, MovedLabelIsDrawnAtItsNewPlace) {
    TDragChart chart(maDragLabel);
    TTextLabel& t = chart.Label(1, 200, 200);
    t.SetColorBorder(clRed);
    chart.SetAutoRedraw(false);  // the step repaints on its own
    chart.Render();
    auto red = [&](int x, int y) { return chart.ControlBitmap().Canvas().Pixels(x, y) == clRed; };
    EXPECT_TRUE(red(196, 201));  // the box's left and bottom edges: x - 4, y + 1
    chart.Pick(200, 200);
    chart.Move(400, 300);
    EXPECT_FALSE(red(196, 201));
    EXPECT_TRUE(red(396, 301));
}

}  // namespace
}  // namespace plotvane
