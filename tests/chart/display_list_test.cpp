/*
 * Tests the chart's display list through its public calls, each on a live chart whose Paints
 * counter records repaints. Invalid arguments must throw EZelvoPlotvaneError with an exact message
 * and leave the list, the draw flags and the paint count as they were. Valid appends must copy the
 * chart's current colours, pen, width and class into each element. Further cases append spans
 * taken from the list itself, count one repaint per changing call on both the chart and a chart
 * showing its data, and check that sharers read the owner's list but are refused any change to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <functional>
#include <vector>

#include "chart/plotvane.h"
#include "platform/window_system.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

// Calls GoLive on construction, before any test call, so every chart here starts in the state in
// which the cases below count repaints.
struct TCountingChart : test::TLiveChart {
    TCountingChart() { GoLive(); }
};

// Sets only kind, layer and position, so every other field keeps TDataElement's default; the
// appending test relies on that default ClassNumber being class 0.
TDataElement Marker(int layer, double x, double y) {
    TDataElement e;
    e.Kind = ekMarker;
    e.Layer = layer;
    e.X = x;
    e.Y = y;
    return e;
}

// The chart starts with two markers, and every case must throw before touching anything. After
// each case the count is still 2, both elements are unchanged and no repaint happened. The mixed
// batch shows that AddElements checks every element first: the valid element 0 is not added when
// element 1 fails.
TEST(DisplayList, BadInputChangesNothing) {
    TCountingChart chart;
    chart.AddElement(Marker(1, 0.1, 0.2));
    chart.AddElement(Marker(2, 0.3, 0.4));
    TDataElement longText = Marker(1, 0, 0);
    std::fill(std::begin(longText.Text), std::end(longText.Text), 'a');  // no terminating zero
    const TDataElement mixed[] = {Marker(1, 0, 0), Marker(99, 0, 0)};
    const double two[] = {1, 2}, three[] = {1, 2, 3};
    struct Case { std::function<void()> call; const char* message; };
    const Case cases[] = {
        {[&] { chart.AddElement(Marker(0, 0, 0)); }, "Plotvane: Layer 0 is outside 1..16"},
        {[&] { chart.AddElement(Marker(17, 0, 0)); }, "Plotvane: Layer 17 is outside 1..16"},
        {[&] { chart.AddElement(longText); }, "Plotvane: Text of an element is longer than 17 characters"},
        {[&] { chart.AddElements(mixed); }, "Plotvane: Layer 99 is outside 1..16 (element 1); nothing was added"},
        {[&] { chart.MoveTo(0, 1, 1); }, "Plotvane: Layer 0 is outside 1..16"},
        {[&] { chart.DrawTo(17, 1, 1); }, "Plotvane: Layer 17 is outside 1..16"},
        {[&] { chart.AddPolyline(1, two, three); }, "Plotvane: x and y have different sizes (2 and 3)"},
        {[&] { chart.AddPolyline(-1, two, two); }, "Plotvane: Layer -1 is outside 1..16"},
        {[&] { chart.AddMarkers(1, three, two, 3); }, "Plotvane: x and y have different sizes (3 and 2)"},
        {[&] { chart.AddMarkers(1, two, two, 256); }, "Plotvane: Marker type 256 is outside 0..255"},
        {[&] { chart.AddMarkers(1, two, two, -1); }, "Plotvane: Marker type -1 is outside 0..255"},
        {[&] { chart.AddText(1, 0, 0, "eighteen character"); },
         "Plotvane: Text of 18 characters is longer than 17: \"eighteen character\""},
        {[&] { chart.Element(2); }, "Plotvane: Element index 2 is out of range: the list holds 2 elements"},
        {[&] { chart.SetElement(-1, Marker(1, 0, 0)); }, "Plotvane: Element index -1 is out of range: the list holds 2 elements"},
        {[&] { chart.SetElement(0, Marker(0, 0, 0)); }, "Plotvane: Layer 0 is outside 1..16"},
        {[&] { chart.RemoveClass(256); }, "Plotvane: Class 256 is outside 0..255"},
        {[&] { chart.SetClassDrawFlag(-1, false); }, "Plotvane: Class -1 is outside 0..255"},
        {[&] { chart.SetLayerDrawFlag(0, false); }, "Plotvane: Layer 0 is outside 1..16"},
        {[&] { chart.ReserveElements(SIZE_MAX); },
         "Plotvane: No room for 18446744073709551615 more elements (88 bytes each) beside the 2 held: out of memory"},
        {[&] { chart.ReserveElements(1'000'000'000'000); },
         "Plotvane: No room for 1000000000000 more elements (88 bytes each) beside the 2 held: out of memory"},
    };
    // Paints is zeroed per case, so a repaint by a refused call is reported against that case's
    // message.
    for (const Case& k : cases) {
        chart.Paints = 0;
        try {
            k.call();
            // Reached only if the call returned normally, that is, if input the case expects to be
            // rejected was accepted.
            ADD_FAILURE() << "no error: " << k.message;
        } catch (const EZelvoPlotvaneError& e) {
            EXPECT_EQ(e.Message(), k.message);
        }
        EXPECT_EQ(chart.Paints, 0) << k.message;
        // ASSERT rather than EXPECT: if the count changed, the Element reads below could address
        // elements that are not there.
        ASSERT_EQ(chart.ElementCount(), 2) << k.message;
        EXPECT_EQ(chart.Element(0).Layer, 1);
        EXPECT_EQ(chart.Element(1).X, 0.3);
    }
    // The refused flag calls must also have left every class flag in 0..255 and every layer flag
    // in 1..kLayers set to true.
    for (int c = 0; c <= 255; ++c) EXPECT_TRUE(chart.ClassDrawFlag(c));
    for (int l = 1; l <= kLayers; ++l) EXPECT_TRUE(chart.LayerDrawFlag(l));
}

// Each bulk call expands into one element per point. The three-point polyline gives a move and two
// line-tos on layer 2, the markers give three type-209 markers on layer 3, and MoveTo and DrawTo
// add two on layer 4, eight in all. Every one carries the defaults set just before.
TEST(DisplayList, AppendingTakesTheChartDefaults) {
    TCountingChart chart;
    chart.SetDataColor(clRed);
    chart.SetFillColor(clBlue);
    chart.SetPenStyle(psDot);
    chart.SetLineWidth(3);
    chart.SetClassDefault(7);
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    chart.AddPolyline(2, x, y);
    chart.AddMarkers(3, x, y, 209);
    chart.MoveTo(4, 7, 8);
    chart.DrawTo(4, 9, 10);
    ASSERT_EQ(chart.ElementCount(), 8);
    const std::uint8_t kinds[] = {ekMoveTo, ekLineTo, ekLineTo, ekMarker, ekMarker, ekMarker, ekMoveTo, ekLineTo};
    const int layers[] = {2, 2, 2, 3, 3, 3, 4, 4};
    const double xs[] = {1, 2, 3, 1, 2, 3, 7, 9};
    for (int i = 0; i < 8; ++i) {
        const TDataElement& e = chart.Element(i);
        EXPECT_EQ(e.Kind, kinds[i]) << i;
        EXPECT_EQ(e.Layer, layers[i]) << i;
        EXPECT_EQ(e.X, xs[i]) << i;
        EXPECT_EQ(e.Color, clRed);
        EXPECT_EQ(e.FillColor, clBlue);
        EXPECT_EQ(e.PenStyle, psDot);
        EXPECT_EQ(e.LineWidth, 3);
        EXPECT_EQ(e.ClassNumber, 7);
    }
    EXPECT_EQ(chart.Element(4).SubType, 209);
    EXPECT_EQ(chart.Element(7).Y, 10);

    // AddElement returns the new element's index, 8 here, and keeps the element's own class
    // instead of applying the chart default 7.
    EXPECT_EQ(chart.AddElement(Marker(1, 0, 0)), 8);  // class 0
    const TDataElement two[] = {Marker(1, 1, 1), Marker(1, 2, 2)};
    chart.AddElements(two);
    EXPECT_EQ(chart.ElementCount(), 11);
    EXPECT_EQ(chart.Element(10).X, 2);
    TDataElement changed = chart.Element(9);
    // Exactly 17 characters is the longest text accepted; the bad-input test shows 18 being
    // refused.
    changed.SetText("seventeen chars!!");
    chart.SetElement(9, changed);
    EXPECT_EQ(chart.Element(9).TextView(), "seventeen chars!!");
    // Removes the eight class-7 elements from the bulk calls and returns that count. The three
    // added afterwards are class 0 and stay, so a second call finds nothing to remove.
    EXPECT_EQ(chart.RemoveClass(7), 8);
    EXPECT_EQ(chart.RemoveClass(7), 0);
    EXPECT_EQ(chart.ElementCount(), 3);
    EXPECT_EQ(chart.Element(0).X, 0);  // the order of what is left stays
    chart.ClearData();
    EXPECT_EQ(chart.ElementCount(), 0);
}

// The span may be the chart's own list, or a part of it, which making room moves.
TEST(DisplayList, AppendingTheChartsOwnList) {
    TCountingChart chart;
    std::vector<double> x(100), y(100);
    for (int i = 0; i < 100; ++i) x[std::size_t(i)] = i, y[std::size_t(i)] = -i;
    chart.AddMarkers(1, x, y, 3);
    // Appends a copy of all 100 markers while the list being grown is itself the source, giving
    // 200.
    chart.AddElements(*chart.DisplayList());
    // Elements 150..169 are copies of markers 50..69, appended as elements 200..219.
    chart.AddElements(std::span(*chart.DisplayList()).subspan(150, 20));
    ASSERT_EQ(chart.ElementCount(), 220);
    for (int i = 0; i < 220; ++i) {
        // Example: i = 205 gives from = 55, the sixth element of the appended subspan; i = 120
        // gives 20, taken from the first copy.
        const int from = i < 200 ? i % 100 : i - 200 + 50;
        EXPECT_EQ(chart.Element(i).X, from) << i;
        EXPECT_EQ(chart.Element(i).Y, -from) << i;
    }
}

// With AutoRedraw on, each call must repaint the chart exactly once, however many elements it adds
// (AddPolyline adds a thousand). With it off, there must be none. The sharer repaints only when
// the list itself changes, not for the chart's own draw flags, and always reports the same element
// count.
TEST(DisplayList, OneRepaintPerCall) {
    TCountingChart chart;
    TCountingChart sharer;
    sharer.SetUseDataOf(&chart);
    std::vector<double> x(1000, 0.5);
    const TDataElement three[] = {Marker(1, 0, 0), Marker(1, 0, 0), Marker(1, 0, 0)};
    struct Case { const char* what; std::function<void()> call; bool listChange; };
    const Case cases[] = {
        {"AddElement", [&] { chart.AddElement(Marker(1, 0, 0)); }, true},
        {"AddElements", [&] { chart.AddElements(three); }, true},
        {"MoveTo", [&] { chart.MoveTo(1, 0, 0); }, true},
        {"DrawTo", [&] { chart.DrawTo(1, 0, 0); }, true},
        {"AddPolyline", [&] { chart.AddPolyline(1, x, x); }, true},
        {"AddMarkers", [&] { chart.AddMarkers(1, x, x, 5); }, true},
        {"AddText", [&] { chart.AddText(1, 0, 0, "t"); }, true},
        {"SetElement", [&] { chart.SetElement(0, Marker(1, 1, 1)); }, true},
        {"RemoveClass", [&] { chart.RemoveClass(0); }, true},
        {"SetClassDrawFlag", [&] { chart.SetClassDrawFlag(3, false); }, false},
        {"SetLayerDrawFlag", [&] { chart.SetLayerDrawFlag(3, false); }, false},
        {"ClearData", [&] { chart.MoveTo(1, 0, 0); chart.Paints = sharer.Paints = 0; chart.ClearData(); }, true},
    };
    // Paints is reset after SetAutoRedraw, so any repaint from switching the mode is not counted
    // against a case.
    for (bool autoRedraw : {true, false}) {
        chart.SetAutoRedraw(autoRedraw);
        for (const Case& k : cases) {
            chart.Paints = sharer.Paints = 0;
            k.call();
            EXPECT_EQ(chart.Paints, autoRedraw ? 1 : 0) << k.what;
            // The sharer shows the list: it repaints by its own AutoRedraw, which is on.
            EXPECT_EQ(sharer.Paints, k.listChange ? 1 : 0) << k.what;
            EXPECT_EQ(sharer.ElementCount(), chart.ElementCount()) << k.what;
        }
    }
    // Detaches the sharer while both charts still exist.
    sharer.SetUseDataOf(nullptr);
}

// Installs a headless window system so any message box raised is recorded. The test ends by
// checking none was, so refusals surface only as exceptions, and then restores the previous
// system.
TEST(DisplayList, SharersSeeTheOwnersListAndCannotChangeIt) {
    // The raw pointer is kept to read MessageBoxes after ownership passes into SetWindowSystem;
    // the object stays installed until the previous system is put back.
    auto* headless = new THeadlessWindowSystem;
    auto previous = SetWindowSystem(std::unique_ptr<TWindowSystem>(headless));
    {
        // The charts live in an inner block, so they are destroyed before the message boxes are
        // checked.
        TCountingChart owner, sharer, second;
        owner.MoveTo(1, 1, 1);
        sharer.MoveTo(1, 5, 5);  // its own data, given up when it starts sharing
        sharer.SetUseDataOf(&owner);
        second.SetUseDataOf(&sharer);  // attaches to the owner
        const double x[] = {1, 2, 3};
        owner.AddPolyline(1, x, x);
        for (TCountingChart* s : {&sharer, &second}) {
            // Four elements: the owner's MoveTo plus the polyline's three; the sharer's own point
            // is no longer shown.
            EXPECT_EQ(s->ElementCount(), 4);
            EXPECT_EQ(s->Element(3).X, 3);
        }
        const char* refused =
            "Plotvane: Cannot change the data of another Plotvane. Change it on the Plotvane whose data this one shows.";
        const std::function<void()> changes[] = {
            [&] { sharer.AddElement(Marker(1, 0, 0)); }, [&] { sharer.AddPolyline(1, x, x); },
            [&] { sharer.MoveTo(1, 0, 0); },             [&] { sharer.SetElement(0, Marker(1, 0, 0)); },
            [&] { sharer.RemoveClass(0); },              [&] { sharer.ClearData(); },
        };
        // Each change must be refused with the same message, whichever call tried it.
        for (const auto& change : changes) {
            try {
                change();
                ADD_FAILURE() << "a sharer changed the owner's list";
            } catch (const EZelvoPlotvaneError& e) {
                EXPECT_EQ(e.Message(), refused);
            }
            // After each refusal the owner still holds its four elements.
            EXPECT_EQ(owner.ElementCount(), 4);
        }
        sharer.SetLayerDrawFlag(2, false);  // its own flags stay its own
        EXPECT_FALSE(sharer.LayerDrawFlag(2));
        EXPECT_TRUE(owner.LayerDrawFlag(2));

        // A chart that stops sharing keeps a copy of what it showed; from then on the two differ.
        sharer.SetUseDataOf(nullptr);
        // Clearing the owner empties second, which is still attached, but not the detached
        // sharer's copy.
        owner.ClearData();
        EXPECT_EQ(sharer.ElementCount(), 4);
        EXPECT_EQ(second.ElementCount(), 0);
        // The detached sharer can now change its own copy, while the owner stays empty.
        sharer.DrawTo(1, 9, 9);
        EXPECT_EQ(sharer.ElementCount(), 5);
        EXPECT_EQ(owner.ElementCount(), 0);
        second.SetUseDataOf(nullptr);
    }
    // No message box may have appeared, from the refusals or from the charts' destruction.
    EXPECT_TRUE(headless->MessageBoxes.empty());
    SetWindowSystem(std::move(previous));
}

}  // namespace
}  // namespace plotvane
