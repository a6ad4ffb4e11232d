/*
 * Tests the mouse handling of TMouseChart, which starts with layer 1 time 0..0.2, values 0..10,
 * pan mode and layer 2 flagged for the mouse. Moves, presses, releases and wheel messages drive
 * pan, zoom drag, logarithmic and joined axes, history entries, events, position reports and
 * cursors. Each test builds fresh charts, so no state passes between them apart from the screen
 * cursor, which each test sets before checking.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "chart/plotvane.h"
#include "tests/chart/mouse_chart.h"
#include "platform/screen.h"

namespace plotvane {
namespace {

using test::TMouseChart;

TEST(Mouse, PanOfTheMainWindowsChart) {
    TMouseChart c;
    int zoomPans = 0;
    c.OnZoomPan = [&](TObject*) { ++zoomPans; };
    Screen().SetCursor(crHourGlass);
    c.Move(300, 200);  // records the start, changes nothing
    EXPECT_EQ(c.Scale1X().RangeLow(), 0.0);
    EXPECT_EQ(zoomPans, 0);
    c.Paints = 0;
    c.Move(400, 200);
    // A 100-pixel drag over the test's 761-pixel width shifts layer 1 (0.2 wide) by d1 and layer 2
    // (taken as 1.0 wide) by d2.
    const double d1 = 0.2 * 100 / 761, d2 = 1.0 * 100 / 761;
    // Dragging right lowers the range, so its low end becomes -d1.
    EXPECT_NEAR(c.Scale1X().RangeLow(), -d1, 1e-15);
    EXPECT_NEAR(c.Scale1X().RangeHigh(), 0.2 - d1, 1e-15);
    EXPECT_NEAR(c.XAxisProps(2).RangeLow(), -d2, 1e-15);
    EXPECT_EQ(c.Scale1Y().RangeLow(), 0.0);
    EXPECT_EQ(c.Scale1Y().RangeHigh(), 10.0);
    // Layer 3 is not flagged for the mouse, so it stays at 0.
    EXPECT_EQ(c.XAxisProps(3).RangeLow(), 0.0);  // not flagged
    EXPECT_EQ(c.Paints, 1);                        // one repaint per step
    EXPECT_EQ(zoomPans, 1);
    EXPECT_EQ(Screen().Cursor(), crDefault);       // MouseCursorFixed
    // Outside the chart area nothing moves; coming back continues from the first start.
    c.Move(50, 200);
    EXPECT_NEAR(c.Scale1X().RangeLow(), -d1, 1e-15);
    // At x = 350 the offset is 50 pixels from the first start at 300, not from 400, so the low end
    // is -0.2 * 50 / 761.
    c.Move(350, 200);
    EXPECT_NEAR(c.Scale1X().RangeLow(), -0.2 * 50 / 761, 1e-15);
    // A release records the ranges, even without a move.
    const int count = c.History().Count();
    c.Up(350, 200);
    c.Up(350, 200);
    // Each of the two releases adds an entry, the second with no move before it.
    EXPECT_EQ(c.History().Count(), count + 2);
}

TEST(Mouse, PanDirectionsAndLogarithmicAxes) {
    struct Case { TMouseActMode mode; bool xMoves, yMoves; };
    for (Case k : {Case{maPan, true, true}, Case{maPanHoriz, true, false}, Case{maPanVert, false, true}}) {
        TMouseChart c;
        c.SetMouseAction(k.mode);
        // Index 0 of Ranges(1) is the time low end and index 2 the value low end, as these checks
        // use them.
        const auto before = c.Ranges(1);
        c.Move(300, 200);
        c.Move(350, 250);
        const auto after = c.Ranges(1);
        EXPECT_EQ(after[0] != before[0], k.xMoves) << int(k.mode);
        EXPECT_EQ(after[2] != before[2], k.yMoves) << int(k.mode);
        if (k.yMoves) {
            // A 50-pixel drag down raises the value range's low end.
            EXPECT_GT(after[2], before[2]);  // dragging down shows larger values
        }
    }
    TMouseChart c;
    c.Scale1X().SetRangeLow(1);
    c.Scale1X().SetRangeHigh(1000);
    c.Scale1X().SetLogarithmic(true);
    c.Move(300, 200);
    c.Move(500, 200);
    // A pan on a logarithmic axis keeps the ratio high / low at 1000, and dragging right pushes
    // the low end below 1.
    EXPECT_NEAR(c.Scale1X().RangeHigh() / c.Scale1X().RangeLow(), 1000, 1e-9);
    EXPECT_LT(c.Scale1X().RangeLow(), 1);
    // A joined layer follows although it is not flagged; its own request changes nothing.
    TMouseChart j;
    // Layer 5's time axis is controlled by layer 1, so it follows the pan without its own mouse
    // flag.
    j.JointLayers().SetXControlledBy(5, 1);
    j.Move(300, 200);
    j.Move(400, 200);
    EXPECT_EQ(j.XAxisProps(5).RangeLow(), j.Scale1X().RangeLow());
}

TEST(Mouse, ZoomDrag) {
    TMouseChart c;
    c.SetMouseAction(maZoomDrag);
    c.Scale1X().SetRangeHigh(8);
    c.Move(200, 100);
    // 881 / 2 is 440 in integer division, so the width becomes 8 * (1 - 440 / 881) about the
    // centre 4.
    c.Move(200 + 881 / 2, 100);  // Width / 2 to the right halves the range about its centre
    EXPECT_NEAR(c.Scale1X().RangeHigh() - c.Scale1X().RangeLow(), 8 * (1 - 440.0 / 881), 1e-12);
    EXPECT_NEAR((c.Scale1X().RangeHigh() + c.Scale1X().RangeLow()) / 2, 4, 1e-12);
    EXPECT_EQ(c.Scale1Y().RangeHigh(), 10.0);
    TMouseChart iso;
    iso.SetMouseAction(maZoomDrag);
    iso.Move(200, 100);  // records the vertical range 0 .. 10
    // Isometric is turned on after the start is recorded. The 300-pixel horizontal move then
    // scales the value range by the same factor f, and the 100-pixel vertical move has no effect.
    iso.SetIsometric(true);
    iso.Move(500, 300);  // the vertical movement does not count
    const double f = 1 - 300.0 / 881;
    EXPECT_NEAR(iso.Scale1Y().RangeHigh() - iso.Scale1Y().RangeLow(), 10.0 * f, 1e-9);
}

TEST(Mouse, DoubleClickGuardAndEvents) {
    TMouseChart c;
    std::vector<std::string> events;
    c.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    c.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    c.OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
    c.OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
    c.OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
    c.Perform(CM_MOUSEENTER, 0, 0);
    c.Down(200, 200);
    c.Up(200, 200);
    // The double click reuses the lParam that MouseMessage builds for (200, 200).
    c.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MouseMessage(0, 0, 200, 200).LParam);
    c.Up(200, 200);  // the pending flag was taken by the second press
    c.Perform(CM_MOUSELEAVE, 0, 0);
    // The double click itself gives no "down", and the release after it is still reported.
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "down", "up", "dblclick", "up", "leave"}));
}

TEST(Mouse, MoveReportsAndCursors) {
    TMouseChart c;
    std::vector<std::pair<bool, double>> reports;
    c.OnMouseMoveInChart = [&](TObject*, bool in, TShiftState, double x, double) { reports.push_back({in, x}); };
    c.Move(50, 200, 0);  // over the left margin: extrapolated coordinates
    c.Move(100, 200, 0);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[0].first);
    // x = 50 is 50 pixels left of x = 100, which maps to time 0, so the report gives -0.2 * 50 /
    // 761 and flags it as outside.
    EXPECT_NEAR(reports[0].second, -0.2 * 50 / 761, 1e-12);
    EXPECT_TRUE(reports[1].first);
    EXPECT_NEAR(c.LastMouseDataX(), 0, 1e-12);
    EXPECT_EQ(c.LastMousePos(), (TPoint{100, 200}));
    // With the fixed cursor off, each mode is expected to set its own cursor on a move inside the
    // area.
    c.SetMouseCursorFixed(false);
    struct Case { TMouseActMode mode; TCursor cursor; };
    const Case cases[] = {{maNone, crCross}, {maPan, 1}, {maPanVert, 1}, {maZoomWind, 2}, {maZoomWindPos, 4},
                          {maZoomDrag, 3}, {maRubberBand, crDefault}, {maDragLabel, crDefault}};
    for (Case k : cases) {
        c.SetMouseAction(k.mode);
        Screen().SetCursor(crHourGlass);
        c.Move(300, 200, 0);
        EXPECT_EQ(Screen().Cursor(), k.cursor) << int(k.mode);
    }
    // These modes leave both the cursor and the ranges unchanged on a drag.
    for (TMouseActMode m : {maZoom, maRotate, maRotZOnly}) {
        c.SetMouseAction(m);
        Screen().SetCursor(crHourGlass);
        const auto before = c.Ranges(1);
        c.Move(300, 200);
        c.Move(400, 250);
        EXPECT_EQ(Screen().Cursor(), crHourGlass);
        EXPECT_EQ(c.Ranges(1), before);
    }
    c.SetMouseAction(maPan);
    c.Move(10, 10, 0);  // outside: the default cursor
    EXPECT_EQ(Screen().Cursor(), crDefault);
}

}  // namespace
}  // namespace plotvane
