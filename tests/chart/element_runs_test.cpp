// Long runs of line points and markers take a shorter road through the element pass than single
// elements do. An element that draws nothing after every element breaks every run, so the same
// list drawn both ways must give the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <tuple>
#include <vector>

#include "chart/shapes/markers.h"
#include "chart/plotvane.h"
#include "chart/model/point_index.h"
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
        return Shown();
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
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Two of the lists on logarithmic axes, where the values below zero take the floor.
        const bool logarithmic = seed > 4;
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
                for (int layer = 1; logarithmic && layer <= 2; ++layer) {
                    c->SetLayerRanges(layer, false, 0.5, 0.5, 100, 100, false);
                    c->XAxisProps(layer).SetLogarithmic(true);
                    c->YAxisProps(layer).SetLogarithmic(true);
                }
            }
            a.AddElements(list);
            b.AddElements(broken);
            EXPECT_TRUE(a.Pixels() == b.Pixels()) << "seed " << seed << (hideSome ? ", class 2 and layer 2 hidden" : "");
        }
    }
}

// Every shape as a run long enough for the index (in every other run long enough for the
// canvas mask too), at points inside, across the edges and beyond, with gaps (the last point
// too, in every other run), then a line from where the last marker left the pen: the same
// pixels as element by element.
TEST(ElementRuns, EveryShapeAsARun) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> coord(-15, 115);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int type = 0; type < kGeometricMarkers; ++type) {
        std::vector<TDataElement> list, broken;
        TDataElement e;
        e.Kind = ekMarker;
        e.SubType = std::uint8_t(type);
        e.Color = clBlue;
        const int n = type % 2 ? 60 : 300;
        for (int k = 0; k < n; ++k) {
            e.X = k % 17 == 3 || (k == n - 1 && type % 4 < 2) ? nan : coord(rng);
            e.Y = coord(rng);
            list.push_back(e);
        }
        TDataElement rel;
        rel.Kind = ekLineRel;
        rel.X = 9, rel.Y = -7;
        rel.Color = clRed;
        list.push_back(rel);
        for (const TDataElement& x : list) broken.push_back(x), broken.push_back(TDataElement{.Kind = ekNone});
        TRunChart a, b;
        a.AddElements(list);
        b.AddElements(broken);
        EXPECT_TRUE(a.Pixels() == b.Pixels()) << "marker " << type;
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
    // Appends alone extend the index: a point at a time, across the end of a block, then a
    // run of markers and a short line after it.
    for (int k = 0; k < 130; ++k) {
        owner.DrawTo(1, 10 + k % 80, 20 + k % 7);
        if (k % 43 == 0) same("a point appended");
    }
    owner.AddMarkers(1, y, y, 8);
    owner.AddPolyline(1, std::span(x).first(5), std::span(y).first(5));
    same("markers and a short line appended");
    sharer.SetUseDataOf(nullptr);
    owner.ClearData();
    EXPECT_EQ(sharer.ElementCount(), 4635);
    same("cleared, the sharer on a copy of its own");
    e = sharer.Element(2000);
    e.X = 95;
    sharer.SetElement(2000, e);
    same("the copy changed");
}

// Lists grown in steps of every size, with runs that end inside a block, gaps, and kinds and
// colours changing: the index extended after each step must be the one built afresh.
TEST(ElementRuns, AnIndexExtendedIsTheIndexBuiltAfresh) {
    // Runs of hundreds of points too: a line with gaps, markers, a line changing colour.
    std::vector<TDataElement> longRuns;
    TDataElement e;
    for (int k = 0; k < 1400; ++k) {
        e.Kind = k < 700 ? ekLineTo : k < 1000 ? ekMarker : ekLineTo;
        e.SubType = 8;
        e.Color = k < 1250 ? clBlack : clRed;
        e.X = k % 211 == 5 ? std::numeric_limits<double>::quiet_NaN() : k * 0.07;
        e.Y = std::sin(k * 0.3) * 40 + 50;
        longRuns.push_back(e);
    }
    auto same = [](const TPointIndex::TBlock& a, const TPointIndex::TBlock& b) {
        return std::tie(a.BaseX, a.BaseY, a.ScaleX, a.ScaleY) == std::tie(b.BaseX, b.BaseY, b.ScaleX, b.ScaleY);
    };
    auto expectSame = [&](const TPointIndex& grown, const TPointIndex& fresh, std::size_t n) {
        ASSERT_EQ(grown.Stretches().size(), fresh.Stretches().size()) << n;
        for (std::size_t k = 0; k < fresh.Stretches().size(); ++k) {
            const TPointIndex::TStretch &a = grown.Stretches()[k], &b = fresh.Stretches()[k];
            ASSERT_TRUE(a.Begin == b.Begin && a.End == b.End && a.FirstOffset == b.FirstOffset && a.FirstBlock == b.FirstBlock)
                << n << " elements, stretch " << k;
        }
        ASSERT_EQ(grown.Blocks().size(), fresh.Blocks().size()) << n;
        for (std::size_t k = 0; k < fresh.Blocks().size(); ++k) {
            ASSERT_TRUE(same(grown.Blocks()[k], fresh.Blocks()[k])) << n << " elements, block " << k;
            ASSERT_EQ(grown.YBounds(k), fresh.YBounds(k)) << n << " elements, block " << k;
        }
        // The levels above bound the same groups of blocks: each entry alone.
        const std::size_t points = fresh.Blocks().size() * TPointIndex::kBlock;
        auto none = [](std::size_t, std::size_t) { return TYBounds{}; };
        for (std::size_t unit = 16 * TPointIndex::kBlock; unit < 16 * points; unit *= 16)
            for (std::size_t a = 0; a < points; a += unit)
                ASSERT_EQ(grown.YLevels().Range(a, std::min(points, a + unit), none),
                          fresh.YLevels().Range(a, std::min(points, a + unit), none))
                    << n << " elements, " << a << " by " << unit;
        ASSERT_EQ(grown.RunStarts(), fresh.RunStarts()) << n;
        // Bit for bit: the offsets of gaps are NaN.
        ASSERT_EQ(grown.Offsets().size(), fresh.Offsets().size()) << n;
        ASSERT_TRUE(fresh.Offsets().empty() ||
                    std::memcmp(grown.Offsets().data(), fresh.Offsets().data(), fresh.Offsets().size() * sizeof(fresh.Offsets()[0])) == 0)
            << n;
    };
    std::mt19937 rng(5);
    for (std::vector<TDataElement> all : {RandomList(5), longRuns}) {
        TPointIndex grown;
        for (std::size_t n = 0; n < all.size();) {
            n = std::min(all.size(), n + (rng() % 3 == 0 ? 1 : rng() % 300));
            const std::span<const TDataElement> list(all.data(), n);
            grown.Extend(list);
            // One element of what is indexed moved (a gap stays a gap): one block is made again.
            if (n > 0) {
                const std::size_t i = rng() % n;
                const TDataElement before = all[i];
                all[i].X = std::isnan(before.X) ? before.X : before.X * 0.5 + 3;
                all[i].Y = std::isnan(before.Y) ? before.Y : -before.Y;
                ASSERT_TRUE(grown.Update(list, i, before)) << n;
                // Another kind of element changes the runs: that is refused.
                TDataElement other = all[i];
                other.Kind = other.Kind == ekMarker ? ekLineTo : ekMarker;
                std::swap(other, all[i]);
                EXPECT_FALSE(grown.Update(list, i, other)) << n;
                std::swap(other, all[i]);
            }
            TPointIndex fresh;
            fresh.Build(list);
            expectSame(grown, fresh, n);
        }
    }
}

// With AutoRedraw on, a paint after appends alone draws only the new elements on the picture
// of the last one. Appends of every kind, one at a time and in bulk, with gaps, colour changes,
// styled and wide pens between them, and changes in between that must make the next paint draw
// everything: after each step the picture is that of a chart drawing the whole list afresh.
TEST(ElementRuns, PaintsAfterAppendsShowWhatAFullPaintShows) {
    TRunChart live;
    live.SetAutoRedraw(true);
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-10, 110);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto same = [&](int step) {
        TRunChart fresh;
        fresh.SetLayerRanges(1, false, live.Scale1X().RangeLow(), live.Scale1Y().RangeLow(), live.Scale1X().RangeHigh(),
                             live.Scale1Y().RangeHigh(), false);
        fresh.SetClassDrawFlag(3, live.ClassDrawFlag(3));
        fresh.AddElements(*live.DisplayList());
        ASSERT_TRUE(live.Shown() == fresh.Pixels()) << "step " << step;
    };
    for (int step = 0; step < 160; ++step) {
        live.SetDataColor(step % 40 < 30 ? clBlack : clRed);
        live.SetPenStyle(step % 50 >= 40 ? psDash : psSolid);
        live.SetLineWidth(step % 60 >= 50 ? 3 : 1);
        live.SetClassDefault(step % 7 == 3 ? 3 : 0);
        const double xs[] = {u(rng), u(rng), u(rng)}, ys[] = {u(rng), u(rng), u(rng)};
        switch (step % 23) {
            case 5: live.MoveTo(1, xs[0], ys[0]); break;
            case 9: live.DrawTo(1, nan, ys[0]); break;
            case 12: live.AddMarkers(1, xs, ys, 9); break;
            case 15: live.AddPolyline(1, xs, ys); break;
            case 18: live.AddText(1, xs[0], ys[0], "t"); break;
            default: live.DrawTo(1, xs[0], ys[0]);
        }
        if (step % 10 == 0 || step % 50 >= 40 || step % 60 >= 50) same(step);
        if (step == 80) live.SetClassDrawFlag(3, false);
        if (step == 100) live.SetLayerRanges(1, false, -20, -20, 120, 120, false);
    }
    same(160);
}

// A pen as wide as an int goes, on a run long enough for the index.
TEST(ElementRuns, APenAsWideAsAnIntGoes) {
    std::vector<TDataElement> list, broken;
    TDataElement e;
    e.Kind = ekLineTo;
    e.LineWidth = std::numeric_limits<int>::max();
    for (int k = 0; k < 100; ++k) {
        e.X = k % 2 ? 150 + k : -50 - k;
        e.Y = 50 + k % 7;
        list.push_back(e);
        TDataElement none = e;
        none.Kind = ekNone;
        broken.push_back(e), broken.push_back(none);
    }
    TRunChart a, b;
    a.AddElements(list);
    b.AddElements(broken);
    EXPECT_TRUE(a.Pixels() == b.Pixels());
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
