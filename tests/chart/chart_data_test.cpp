#include "chart/model/chart_data.h"

#include <gtest/gtest.h>

#include "chart/model/point_index.h"

namespace plotvane {
namespace {

TEST(ChartData, OneIndexForEveryChartShowingTheList) {
    TChartData owner, sharer;
    TDataElement e;
    e.Kind = ekLineTo;
    for (int k = 0; k < 300; ++k) e.X = k, e.Y = k % 7, owner.Editable().push_back(e);
    sharer.ShowListOf(owner);
    EXPECT_EQ(sharer.List(), owner.List());
    const TPointIndex& index = owner.Index();
    EXPECT_EQ(&sharer.Index(), &index);
    EXPECT_EQ(index.Covered(), 300u);
    owner.Editable().push_back(e);  // an append: the index grows at its next use, for both
    EXPECT_EQ(sharer.Index().Covered(), 301u);
    // A copy has a list and an index of its own.
    sharer.ShowCopy();
    owner.Editable().clear();
    owner.Changed();
    EXPECT_EQ(owner.Index().Covered(), 0u);
    EXPECT_EQ(sharer.Elements().size(), 301u);
    EXPECT_EQ(sharer.Index().Stretches().size(), 1u);
}

TEST(ChartData, ChangingOneElement) {
    TChartData data;
    TDataElement e;
    e.Kind = ekMarker;
    for (int k = 0; k < 300; ++k) e.X = k, e.Y = -k, data.Editable().push_back(e);
    data.Index();
    // A point moved: its block alone is made again; another kind of element: all of it.
    for (std::uint8_t kind : {std::uint8_t(ekMarker), std::uint8_t(ekLineTo)}) {
        const TDataElement before = data.Elements()[150];
        data.Editable()[150].X = 1e6;
        data.Editable()[150].Kind = kind;
        data.ElementChanged(150, before);
        TPointIndex fresh;
        fresh.Build(data.Elements());
        const TPointIndex& index = data.Index();
        ASSERT_EQ(index.Stretches().size(), fresh.Stretches().size()) << int(kind);
        ASSERT_EQ(index.Blocks().size(), fresh.Blocks().size());
        // The moved point widens its block's extent of x.
        for (std::size_t b = 0; b < fresh.Blocks().size(); ++b) EXPECT_EQ(index.Blocks()[b].ScaleX, fresh.Blocks()[b].ScaleX) << b;
    }
}

TEST(ChartData, SharersAndDrawFlags) {
    TChartData data;
    TCustomPlotvane* charts[kMaxSharers + 1] = {};
    for (int k = 0; k <= kMaxSharers; ++k) charts[k] = reinterpret_cast<TCustomPlotvane*>(std::uintptr_t(16 * (k + 1)));
    for (int k = 0; k < kMaxSharers; ++k) EXPECT_TRUE(data.AddSharer(charts[k]));
    EXPECT_FALSE(data.AddSharer(charts[kMaxSharers]));  // full
    data.RemoveSharer(charts[1]);
    data.RemoveSharer(charts[kMaxSharers]);  // not a sharer: nothing happens
    ASSERT_EQ(data.Sharers().size(), std::size_t(kMaxSharers - 1));
    EXPECT_EQ(data.Sharers()[0], charts[0]);
    EXPECT_EQ(data.Sharers()[1], charts[2]);  // the order of the others stays
    EXPECT_EQ(data.Sharers()[2], charts[3]);
    data.SetClassDraw(7, false);
    data.SetLayerDraw(16, false);
    EXPECT_FALSE(data.ClassDraw(7));
    EXPECT_TRUE(data.ClassDraw(8));
    EXPECT_FALSE(data.ClassDraw(256));
    EXPECT_FALSE(data.LayerDraw(16));
    EXPECT_FALSE(data.LayerDraw(0));
    EXPECT_TRUE(data.LayerDraw(1));
}

}  // namespace
}  // namespace plotvane
