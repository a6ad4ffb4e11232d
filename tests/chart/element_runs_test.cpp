// Long runs of line points and markers take a shorter road through the element pass than single
// elements do. An element that draws nothing after every element breaks every run, so the same
// list drawn both ways must give the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "chart/plotvane.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

class TRunChart : public test::TLiveChart {
public:
    TRunChart() : TLiveChart(260, 200) {
        SetAutoRedraw(false);
        for (int layer = 1; layer <= 2; ++layer) SetLayerRanges(layer, false, 0, 0, 100, 100, false);
    }
    std::vector<TColor> Pixels() {
        Render();
        std::vector<TColor> out;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) out.push_back(At(x, y));
        return out;
    }
};

// Runs of one kind whose attributes mostly stay and sometimes change inside the run; points
// partly off the area and partly NaN, the first of a run more often than the others.
std::vector<TDataElement> RandomList(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::uniform_real_distribution<double> coord(-20, 120);
    const TColor colors[] = {clBlack, clRed, clBlue};
    const TPenStyle styles[] = {psSolid, psSolid, psDash, psDot};
    const int markers[] = {0, 3, 8, 9, 12, 20, 60, 201};
    std::vector<TDataElement> list;
    TDataElement e;
    while (list.size() < 4000) {
        const bool line = pick(3) != 0;
        e.Kind = line ? ekLineTo : ekMarker;
        e.SubType = std::uint8_t(markers[pick(8)]);
        e.Param1 = 8;
        const int run = 1 + pick(60);
        for (int k = 0; k < run; ++k) {
            if (pick(40) == 0 || (k == 0 && pick(3) == 0)) e.Color = colors[pick(3)];
            if (pick(40) == 0) e.FillColor = colors[pick(3)];
            if (pick(60) == 0) e.PenStyle = styles[pick(4)];
            if (pick(60) == 0) e.LineWidth = 1 + pick(3);
            if (pick(50) == 0) e.ClassNumber = std::uint8_t(pick(4));
            if (pick(50) == 0) e.Layer = 1 + pick(2);
            if (line && pick(80) == 0) e.Kind = ekMoveTo;
            e.X = coord(rng);
            e.Y = coord(rng);
            if (pick(30) == 0 || (k == 0 && pick(4) == 0)) (pick(2) ? e.X : e.Y) = std::numeric_limits<double>::quiet_NaN();
            list.push_back(e);
            if (e.Kind == ekMoveTo) e.Kind = ekLineTo;
        }
    }
    return list;
}

TEST(ElementRuns, SamePixelsAsElementByElement) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        const std::vector<TDataElement> list = RandomList(seed);
        std::vector<TDataElement> broken;
        for (const TDataElement& e : list) {
            broken.push_back(e);
            TDataElement none = e;  // same class, layer and width: it changes nothing
            none.Kind = ekNone;
            broken.push_back(none);
        }
        for (bool hideSome : {false, true}) {
            TRunChart a, b;
            for (TRunChart* c : {&a, &b}) {
                c->SetClassDrawFlag(2, !hideSome);
                c->SetLayerDrawFlag(2, !hideSome);
            }
            a.AddElements(list);
            b.AddElements(broken);
            EXPECT_TRUE(a.Pixels() == b.Pixels()) << "seed " << seed << (hideSome ? ", class 2 and layer 2 hidden" : "");
        }
    }
}

// The chart keeps an index of its long runs between paints: every change of the list, on the
// chart or on the owner of the data it shows, must show at the next paint.
TEST(ElementRuns, TheIndexFollowsEveryChange) {
    TRunChart owner, sharer;
    std::vector<double> x, y;
    for (int i = 0; i < 1500; ++i) {
        x.push_back(50 + 45 * std::sin(i * 0.05));
        y.push_back(i / 15.0);
    }
    owner.AddPolyline(1, x, y);
    // The sharer has drawn a list of its own before it shows the owner's.
    sharer.AddPolyline(1, y, y);
    sharer.Pixels();
    sharer.SetUseDataOf(&owner);
    auto same = [&](const char* step) {
        for (TRunChart* c : {&owner, &sharer}) {
            // A chart drawing the list afresh.
            TRunChart fresh;
            fresh.AddElements(*c->DisplayList());
            { auto a = c->Pixels(), b = fresh.Pixels(); int d = 0; for (size_t i = 0; i < a.size(); ++i) d += a[i] != b[i]; printf("%s %d diff %d\n", step, int(c == &sharer), d); }
            EXPECT_TRUE(c->Pixels() == fresh.Pixels()) << step << (c == &sharer ? ", the sharer" : "");
        }
    };
    same("sharing begins");
    owner.SetDataColor(clRed);
    owner.SetClassDefault(3);
    owner.AddMarkers(1, x, y, 9);
    same("line and markers");
    TDataElement e = owner.Element(700);
    e.X = 5;
    owner.SetElement(700, e);
    e = owner.Element(2200);
    e.Y = 90;
    owner.SetElement(2200, e);
    same("a point of each run moved");
    owner.RemoveClass(3);
    same("the markers removed");
    owner.AddPolyline(1, y, x);
    same("a line appended");
    sharer.SetUseDataOf(nullptr);
    owner.ClearData();
    EXPECT_EQ(sharer.ElementCount(), 3000);
    same("cleared, the sharer on a copy of its own");
    e = sharer.Element(2000);
    e.X = 95;
    sharer.SetElement(2000, e);
    same("the copy changed");
}

// A character marker whose point is a gap sets no font colour, so the next one may not inherit
// the shortcut of the first.
TEST(ElementRuns, CharacterMarkerAfterAGap) {
    TDataElement e;
    e.Kind = ekMarker;
    e.SubType = 201;
    e.Color = clRed;
    e.X = std::numeric_limits<double>::quiet_NaN();
    std::vector<TDataElement> list{e};
    e.X = 50, e.Y = 50;
    list.push_back(e);
    TRunChart a, b;
    a.AddElements(list);
    for (const TDataElement& x : list) b.AddElement(x), b.AddElement(TDataElement{.Kind = ekNone});
    const std::vector<TColor> pa = a.Pixels(), pb = b.Pixels();
    // The digit is drawn, in red.
    EXPECT_TRUE(std::any_of(pb.begin(), pb.end(), [](TColor c) { return c != clWhite && (c & 0xFF) > 0x80; }));
    EXPECT_TRUE(pa == pb);
}

}  // namespace
}  // namespace plotvane
