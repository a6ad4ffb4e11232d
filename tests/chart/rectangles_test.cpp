/*
 * Drives the chart's rectangle gestures (zoom window, the zoom window ordered to the axes, rubber
 * band and the host's rectangle capture) through pointer presses, moves and releases, and checks
 * the resulting axis ranges, events, paints, range history and canvas pixels. TMouseChart delivers
 * the mouse calls; TShownChart adds a painted canvas so the inverted outline can be compared with
 * a snapshot taken before the press. OutlineMismatch rebuilds the expected picture by inverting
 * the given rectangles on that snapshot. DataAt converts a pixel to data coordinates, so the
 * expected ranges are read before a zoom changes the mapping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/chart/mouse_chart.h"
#include "tests/chart/outline.h"

namespace plotvane {
namespace {

using test::TMouseChart;
using test::WithOutlines;

// A chart with a window (headless), painted, so that outlines land on its canvas.
struct TShownChart : TMouseChart {
    TShownChart() {
        // Without a handle and a first paint there is no canvas to hold the outline.
        HandleNeeded();
        Repaint();
    }
    // A copy, so that later drawing on the surface leaves the snapshot as it was.
    std::unique_ptr<TBitmap> Pixels() const { return test::CopyOf(Surface()); }
};

// The first pixel where the canvas is not `before` with `outlines` inverted, or "".
std::string OutlineMismatch(const TShownChart& c, const TBitmap& before, std::vector<TRect> outlines) {
    // An empty list expects the canvas to be back to the snapshot exactly; a rectangle inverted
    // twice cancels out, so a leftover or doubled outline shows as a difference.
    return test::FirstDifference(c.Surface(), *WithOutlines(before, std::move(outlines)));
}

// Returns {x, y}; the callers read x from a pixel on row 0 and y from a pixel in column 0, since
// each of a pixel's coordinates maps on its own.
std::array<double, 2> DataAt(TMouseChart& c, int layer, int x, int y) {
    double dx = 0, dy = 0;
    c.PixelToData(layer, x, y, dx, dy);
    return {dx, dy};
}

TEST(Rectangles, ZoomWindowTakesTheCornersWithOrWithoutExchange) {
    struct Case {
        TMouseActMode mode;
        TPoint from, to;
        int xLo, xHi, yLo, yHi;  // pixels whose data values the ranges must take
    };
    // xLo/xHi/yLo/yHi are the pixels whose data values become the low and high ends. With
    // maZoomWind the first corner is always the low end, so dragging from y=100 down to y=300 puts
    // the top pixel's larger value at the low end. With maZoomWindPos the low end always sits at
    // the left and bottom pixels, whichever way the drag went.
    const Case cases[] = {
        {maZoomWind, {200, 100}, {400, 300}, 200, 400, 100, 300},     // the vertical axis turns upside down
        {maZoomWind, {400, 300}, {200, 100}, 400, 200, 300, 100},     // right to left reverses the horizontal one
        {maZoomWindPos, {200, 100}, {400, 300}, 200, 400, 300, 100},  // ordered to the axes: stays upright
        {maZoomWindPos, {400, 100}, {200, 300}, 200, 400, 300, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.mode) << " from " << k.from.X << "," << k.from.Y);
        TMouseChart c;
        c.SetMouseAction(k.mode);
        std::array<std::array<double, 2>, 3> lo, hi;
        for (int layer : {1, 2}) {
            // Read before the press, since the zoom changes the mapping. Entry 0 of lo and hi is
            // unused, so a layer number can index them directly.
            lo[std::size_t(layer)] = {DataAt(c, layer, k.xLo, 0)[0], DataAt(c, layer, 0, k.yLo)[1]};
            hi[std::size_t(layer)] = {DataAt(c, layer, k.xHi, 0)[0], DataAt(c, layer, 0, k.yHi)[1]};
        }
        // Layer 3 is not flagged for mouse actions, so its ranges must come through the zoom
        // unchanged.
        const auto layer3 = c.Ranges(3);
        int zoomPans = 0;
        c.OnZoomPan = [&](TObject*) { ++zoomPans; };
        const auto before1 = c.Ranges(1);
        c.Down(k.from.X, k.from.Y);
        EXPECT_EQ(c.ZoomState(), zsDrawWin);
        // An intermediate move, so the outline is drawn and erased at least once before the final
        // corner.
        c.Move((k.from.X + k.to.X) / 2, k.from.Y + 7);
        c.Move(k.to.X, k.to.Y);
        // Reset here, so the single expected paint belongs to the release alone.
        c.Paints = 0;
        c.Up(k.to.X + 3, k.to.Y + 3);  // the release position is not used
        EXPECT_EQ(c.ZoomState(), zsNormal);
        for (int layer : {1, 2}) {
            const auto r = c.Ranges(layer);
            const std::size_t L = std::size_t(layer);
            EXPECT_DOUBLE_EQ(r[0], lo[L][0]) << layer;
            EXPECT_DOUBLE_EQ(r[1], hi[L][0]) << layer;
            EXPECT_DOUBLE_EQ(r[2], lo[L][1]) << layer;
            EXPECT_DOUBLE_EQ(r[3], hi[L][1]) << layer;
        }
        EXPECT_EQ(c.Ranges(3), layer3);  // not flagged
        EXPECT_EQ(zoomPans, 1);
        EXPECT_EQ(c.Paints, 1);
        // The newest entry holds the new view; the one before it the view before the zoom.
        EXPECT_EQ((*c.History().Newest())[2].Left, c.XAxisProps(2).RangeLow());
        ASSERT_TRUE(c.HistoryBack());
        EXPECT_EQ(c.Ranges(1), before1);
    }
}

// Layers 1 and 2 are reported with no flag set in the test, and flagging layer 5 adds it; the
// reports come in layer order before OnZoomPan and the paint.
TEST(Rectangles, RubberBandReportsEachFlaggedLayerThenZoomPanThenPaints) {
    TMouseChart c;
    c.SetMouseAction(maRubberBand);
    c.SetMouseAffectsLayer(5, true);
    const auto before = c.Ranges(1);
    std::vector<std::string> log;
    std::vector<std::array<double, 4>> reported;
    c.OnRubberBand = [&](TObject* sender, int layer, double loX, double loY, double hiX, double hiY) {
        EXPECT_EQ(sender, &c);
        log.push_back("band " + std::to_string(layer));
        reported.push_back({loX, loY, hiX, hiY});
    };
    c.OnZoomPan = [&](TObject*) { log.push_back("zoompan"); };
    c.OnDataRendered = [&](TObject*, TCanvas*, int, int) { log.push_back("paint"); };
    const int count = c.History().Count();
    c.Down(400, 300);
    c.Move(200, 100);
    // Clears what the press and the move logged, so only the release's events are compared.
    log.clear();
    c.Up(200, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"band 1", "band 2", "band 5", "zoompan", "paint"}));
    // Exchanged to run like the axes; the ranges stay.
    ASSERT_EQ(reported.size(), 3u);
    // The drag ran right to left and bottom to top, yet loX comes from the left pixel and loY from
    // the bottom one.
    EXPECT_DOUBLE_EQ(reported[0][0], DataAt(c, 1, 200, 0)[0]);
    EXPECT_DOUBLE_EQ(reported[0][1], DataAt(c, 1, 0, 300)[1]);
    EXPECT_DOUBLE_EQ(reported[0][2], DataAt(c, 1, 400, 0)[0]);
    EXPECT_DOUBLE_EQ(reported[0][3], DataAt(c, 1, 0, 100)[1]);
    EXPECT_EQ(c.Ranges(1), before);
    // A rubber band leaves the ranges as they were, so the history gains no entry.
    EXPECT_EQ(c.History().Count(), count);
}

TEST(Rectangles, OutlineIsInvertedWhileDrawingAndErasedExactly) {
    // Right and middle buttons cancel; a zero-size rectangle and a press on a margin zoom nothing.
    struct Case {
        const char* name;
        TPoint press, to;
        TMouseButton release;
        TRect outline;  // drawn while the button is held; empty: none
    };
    // Each case ends without a zoom. Right and middle releases cancel the window. A zero width or
    // height gives nothing to zoom. A press at x=50 lies in the margin outside the chart area. In
    // the last case the pointer at (2000, -40) is clamped to the area's right column 861 and top
    // row 20.
    const Case cases[] = {
        {"right button", {200, 100}, {400, 300}, mbRight, {200, 100, 400, 300}},
        {"middle button", {200, 100}, {400, 300}, mbMiddle, {200, 100, 400, 300}},
        {"zero width", {200, 100}, {200, 300}, mbLeft, {}},
        {"zero height", {200, 100}, {400, 100}, mbLeft, {}},
        {"press on a margin", {50, 100}, {400, 300}, mbLeft, {}},
        {"left past the border", {200, 100}, {2000, -40}, mbRight, {200, 100, 861, 20}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TShownChart c;
        c.SetMouseAction(maZoomWind);
        int zoomPans = 0;
        c.OnZoomPan = [&](TObject*) { ++zoomPans; };
        const auto ranges = c.Ranges(1);
        const int count = c.History().Count();
        const std::unique_ptr<TBitmap> before = c.Pixels();
        c.Down(k.press.X, k.press.Y);
        c.Move(300, 250);
        c.Move(k.to.X, k.to.Y);
        EXPECT_EQ(OutlineMismatch(c, *before, {k.outline}), "") << "while held";
        c.Paints = 0;
        // The release button is each case's own, so a left release of an empty window is checked
        // here too.
        c.Up(k.to.X, k.to.Y, k.release);
        EXPECT_EQ(c.ZoomState(), zsNormal);
        EXPECT_EQ(OutlineMismatch(c, *before, {}), "") << "after the release";
        EXPECT_EQ(c.Ranges(1), ranges);
        EXPECT_EQ(c.History().Count(), count);
        EXPECT_EQ(zoomPans, 0);
        // Nothing zoomed, so no repaint either; the outline must be erased by inverting it again.
        EXPECT_EQ(c.Paints, 0);
    }
}

TEST(Rectangles, ClampedCornerIsWhatTheZoomAndTheMoveUse) {
    TMouseChart c;
    c.SetMouseAction(maZoomWindPos);
    // 861 is the area's right column and 409 its bottom row: the corners that a far move is
    // clamped to.
    const double xAtBorder = DataAt(c, 1, 861, 0)[0], yAtBorder = DataAt(c, 1, 0, 409)[1];
    c.Down(200, 100);
    c.Move(5000, 3000);
    EXPECT_DOUBLE_EQ(c.LastMouseDataX(), xAtBorder);  // the clamped position is in the chart area
    // Only the data position is clamped; the raw pointer position is kept as delivered.
    EXPECT_EQ(c.LastMousePos(), (TPoint{5000, 3000}));
    c.Up(5000, 3000);
    EXPECT_DOUBLE_EQ(c.Scale1X().RangeHigh(), xAtBorder);
    EXPECT_DOUBLE_EQ(c.Scale1Y().RangeLow(), yAtBorder);
}

TEST(Rectangles, RepaintDuringTheDragLeavesNothingBehind) {
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "the host's capture" : "the zoom window");
        TShownChart c;
        c.SetMouseAction(capture ? maNone : maZoomWind);
        const std::unique_ptr<TBitmap> before = c.Pixels();
        // maNone leaves only the host's capture to draw the outline.
        if (capture) c.StartRectangleCapture();
        c.Down(200, 100);
        c.Move(300, 200);
        c.Repaint();  // the host repaints: the outline is gone with the old picture
        c.Move(400, 300);
        // After the repaint the old outline is gone, so the next move must not invert it a second
        // time. One outline at the new corner shows that the drawn state was reset.
        EXPECT_EQ(OutlineMismatch(c, *before, {{200, 100, 400, 300}}), "");
        c.Up(400, 300, mbRight);
        EXPECT_EQ(OutlineMismatch(c, *before, {}), "");
    }
}

TEST(Rectangles, ChangedMouseActionKeepsTheWindowUntilAReleaseInItsModes) {
    TMouseChart c;
    c.SetMouseAction(maZoomWind);
    c.Down(200, 100);
    c.Move(400, 300);
    c.SetMouseAction(maNone);
    c.Up(400, 300);
    // The release came while the mode was maNone, so the window stays open.
    EXPECT_EQ(c.ZoomState(), zsDrawWin);
    const double xAt400 = DataAt(c, 1, 400, 0)[0];
    // Releasing in either zoom window mode finishes it, at the last moved corner (400) and not at
    // a new one.
    c.SetMouseAction(maZoomWindPos);
    c.Up(400, 300);
    EXPECT_EQ(c.ZoomState(), zsNormal);
    EXPECT_DOUBLE_EQ(c.Scale1X().RangeHigh(), xAt400);
}

TEST(Rectangles, IsometricOutlineIsSquareAndTheVerticalRangeFollowsTheWidth) {
    TShownChart c;
    c.SetIsometric(true);
    c.SetMouseAction(maZoomWindPos);
    const std::unique_ptr<TBitmap> before = c.Pixels();
    c.Down(200, 150);
    // A width of 100 gives a height of 100 in the direction of the pointer: 150 to 250.
    c.Move(300, 170);  // square downwards
    EXPECT_EQ(OutlineMismatch(c, *before, {{200, 150, 300, 250}}), "");
    // A width of 200 would reach row -50, so the height stops at the top row 20. The outline is
    // 200 by 130 here and no longer square.
    c.Move(400, 0);  // square upwards would pass the top border: cut there
    EXPECT_EQ(OutlineMismatch(c, *before, {{200, 150, 400, 20}}), "");
    c.Move(300, 20);
    EXPECT_EQ(OutlineMismatch(c, *before, {{200, 150, 300, 50}}), "");
    // The last outline runs from (200,150) to (300,50), and these are its data corners.
    const auto a = DataAt(c, 1, 200, 150), b = DataAt(c, 1, 300, 50);
    c.Up(300, 50);
    // Wp and Hp are the pixel sizes this test takes for the chart area, and the +1 counts end
    // pixels. The vertical range is the data width times the height-to-width ratio, centred on the
    // middle of the window's two y values.
    const double Wp = 761, Hp = 389;
    const double h = (b[0] - a[0]) * (Hp + 1) / (Wp + 1);  // the aspect values are alike headless
    EXPECT_DOUBLE_EQ(c.Scale1X().RangeLow(), a[0]);
    EXPECT_NEAR(c.Scale1Y().RangeHigh() - c.Scale1Y().RangeLow(), h, 1e-12);
    EXPECT_NEAR(c.Scale1Y().RangeHigh() + c.Scale1Y().RangeLow(), a[1] + b[1], 1e-12);
}

TEST(Rectangles, IsometricWindowPastTheRightBorderStaysSquareAndInside) {
    // The chart area ends at column 861: the square is cut to the width left there, not to the
    // pointer's distance.
    TShownChart c;
    c.SetIsometric(true);
    c.SetMouseAction(maZoomWindPos);
    const std::unique_ptr<TBitmap> before = c.Pixels();
    c.Down(700, 30);
    c.Move(800, 60);
    c.Move(2000, 100);
    // The right column 861 leaves 161 pixels, so the square is 161 high: from row 30 to row 191.
    EXPECT_EQ(OutlineMismatch(c, *before, {{700, 30, 861, 191}}), "");
    const double xAtBorder = DataAt(c, 1, 861, 0)[0];
    c.Up(2000, 100);
    EXPECT_DOUBLE_EQ(c.Scale1X().RangeHigh(), xAtBorder);
}

TEST(Rectangles, RefusedRangesAreLeftAsTheyWere) {
    TMouseChart c;
    c.SetMouseAction(maZoomWind);
    c.Scale1X().SetMinRange(0.1);  // the window below is 0.2 * 200 / 761 wide
    const auto before = c.Ranges(1);
    c.Down(200, 100);
    c.Move(400, 300);
    c.Up(400, 300);
    EXPECT_EQ(c.Scale1X().RangeLow(), before[0]);
    EXPECT_EQ(c.Scale1X().RangeHigh(), before[1]);
    // The vertical range had no minimum, so it still zoomed.
    EXPECT_NE(c.Scale1Y().RangeLow(), before[2]);
}

TEST(Rectangles, CaptureStatesAndCorners) {
    TShownChart c;
    c.SetMouseAction(maNone);
    const std::unique_ptr<TBitmap> before = c.Pixels();
    EXPECT_EQ(c.RectangleCaptureState(), msNormal);
    // A right press disarms it.
    c.StartRectangleCapture();
    EXPECT_EQ(c.RectangleCaptureState(), msFirstCorner);
    // A right press cancels the armed capture and never starts a rectangle.
    c.Down(300, 200, mbRight);
    EXPECT_EQ(c.RectangleCaptureState(), msNormal);
    // The press is not tested against the chart area; the moving corner is clamped.
    c.StartRectangleCapture();
    c.Down(50, 30);
    EXPECT_EQ(c.RectangleCaptureState(), msRectDraw);
    // (50, 30) lies outside the chart area, yet the first corner keeps it unchanged.
    EXPECT_EQ(c.CaptureFirstCorner(), (TPoint{50, 30}));
    c.Move(3000, 300);
    // The moving corner is clamped to column 861 when drawn.
    EXPECT_EQ(OutlineMismatch(c, *before, {{50, 30, 861, 300}}), "");
    EXPECT_DOUBLE_EQ(c.LastMouseDataX(), DataAt(c, 1, 861, 0)[0]);
    c.Up(3000, 310);
    EXPECT_EQ(c.RectangleCaptureState(), msFinished);
    EXPECT_EQ(c.CaptureSecondCorner(), (TPoint{3000, 310}));  // as delivered
    EXPECT_EQ(OutlineMismatch(c, *before, {}), "");
    // A finished capture ignores further presses.
    c.Down(300, 200);
    EXPECT_EQ(c.RectangleCaptureState(), msFinished);  // stays until the host changes it
    // A right release, a restart and a cancel while drawing each erase the outline.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        c.StartRectangleCapture();
        // A middle press starts the rectangle too, and MK_MBUTTON marks the button as held during
        // the move.
        c.Down(200, 100, mbMiddle);
        c.Move(400, 300, MK_MBUTTON);
        EXPECT_EQ(OutlineMismatch(c, *before, {{200, 100, 400, 300}}), "");
        if (way == 0) c.Up(400, 300, mbRight);
        if (way == 1) c.StartRectangleCapture();
        if (way == 2) c.CancelRectangleCapture();
        // Restarting arms the capture again for a first corner; a right release or a cancel
        // disarms it.
        EXPECT_EQ(c.RectangleCaptureState(), way == 1 ? msFirstCorner : msNormal);
        EXPECT_EQ(OutlineMismatch(c, *before, {}), "");
    }
}

TEST(Rectangles, CaptureAndZoomWindowShareAPressAndShowTheirRectangleOnce) {
    // The zoom window's corner is the shared one: with the isometric window the capture's outline
    // follows it too. Each case ends in every way a drag can end.
    struct Case {
        const char* name;
        TMouseActMode mode;
        bool isometric;
        TPoint to;
        TRect outline;
    };
    // In the isometric case the pointer ends at (400, 170), but the square window forces the
    // shared corner to (400, 300).
    const Case cases[] = {
        {"rubber band", maRubberBand, false, {400, 300}, {200, 100, 400, 300}},
        {"zoom window", maZoomWind, false, {400, 300}, {200, 100, 400, 300}},
        {"zoom window to the axes", maZoomWindPos, false, {400, 300}, {200, 100, 400, 300}},
        {"isometric zoom window", maZoomWindPos, true, {400, 170}, {200, 100, 400, 300}},
    };
    enum TEnd { eLeftRelease, eRightRelease, eCancelThenRelease };
    for (const Case& k : cases)
        for (TEnd end : {eLeftRelease, eRightRelease, eCancelThenRelease}) {
            SCOPED_TRACE(testing::Message() << k.name << ", end " << int(end));
            TShownChart c;
            c.SetIsometric(k.isometric);
            c.SetMouseAction(k.mode);
            const std::unique_ptr<TBitmap> before = c.Pixels();
            c.StartRectangleCapture();
            c.Down(200, 100);
            c.Move(300, 250);
            c.Move(k.to.X, k.to.Y);
            EXPECT_EQ(OutlineMismatch(c, *before, {k.outline}), "") << "while held";
            if (end == eCancelThenRelease) {
                c.CancelRectangleCapture();
                // Cancelling the capture leaves the zoom window's outline standing, drawn once.
                EXPECT_EQ(OutlineMismatch(c, *before, {k.outline}), "") << "the zoom window goes on";
            }
            c.Up(k.to.X, k.to.Y, end == eLeftRelease ? mbLeft : mbRight);
            EXPECT_EQ(c.ZoomState(), zsNormal);
            // A zoom paints a new picture: whatever the end, the canvas is what a paint shows.
            const std::unique_ptr<TBitmap> after = c.Pixels();
            c.Repaint();
            EXPECT_EQ(test::FirstDifference(*after, c.Surface()), "") << "after the release";
        }
}

TEST(Rectangles, DragRecordsOneHistoryEntryJoinedLayersOrNot) {
    for (TMouseActMode mode : {maPan, maZoomDrag, maZoomWind})
        for (bool recordedBefore : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(mode) << (recordedBefore ? " recorded" : " set without recording"));
            TMouseChart c;
            c.SetMouseAction(mode);
            // Layer 3 follows layer 1's x and layer 4 follows layer 2's y, so the drag changes all
            // four layers.
            c.JointLayers().SetXControlledBy(3, 1);
            c.JointLayers().SetYControlledBy(4, 2);
            // With the current view already recorded, the drag adds only its result. Otherwise the
            // view before the drag is recorded too, which makes two entries.
            if (recordedBefore) c.PushRangeHistory();
            std::array<std::array<double, 4>, 5> before;
            for (int layer = 1; layer <= 4; ++layer) before[std::size_t(layer)] = c.Ranges(layer);
            const int count = c.History().Count();
            c.Down(300, 200);
            for (int step = 0; step <= 20; ++step) c.Move(300 + 10 * step, 200 + 5 * step);
            c.Up(500, 300);
            EXPECT_EQ(c.History().Count(), count + (recordedBefore ? 1 : 2));
            EXPECT_NE(c.Ranges(3), before[3]);
            // One step back restores every layer, the joined ones included, so the whole drag
            // counts as one history entry.
            ASSERT_TRUE(c.HistoryBack());
            for (int layer = 1; layer <= 4; ++layer) EXPECT_EQ(c.Ranges(layer), before[std::size_t(layer)]) << layer;
        }
}

}  // namespace
}  // namespace plotvane
