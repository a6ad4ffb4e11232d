/*
 * Keeps a chart's list, point index and series in one shared block. Charts that show another's
 * list hold the same block, and ShowCopy detaches one with series of its own. The index is built
 * or extended only when Index is called. The sharer table is a fixed array filled from the front.
 */
#include "chart/model/chart_data.h"

#include <algorithm>

#include "chart/model/point_index.h"
#include "chart/model/series_data.h"

namespace plotvane {

// What every chart showing one list shares: the list, its index and its series.
struct TChartData::TShared {
    TDisplayList List;
    TPointIndex Index;
    bool IndexStale = true;
    std::vector<std::shared_ptr<TSeriesData>> Series;  // in the list's order
};

TChartData::TChartData() : FShared(std::make_shared<TShared>()) {
    FClassDraw.fill(true);
    FLayerDraw.fill(true);
}

TChartData::~TChartData() = default;

// Aliasing pointer: it keeps the whole shared block alive while pointing at the list inside it.
std::shared_ptr<const TDisplayList> TChartData::List() const { return {FShared, &FShared->List}; }
const TDisplayList& TChartData::Elements() const { return FShared->List; }
TDisplayList& TChartData::Editable() { return FShared->List; }

void TChartData::ShowListOf(const TChartData& owner) { FShared = owner.FShared; }

// The new block's index starts stale, so it is built at first use.
void TChartData::ShowCopy() {
    auto copy = std::make_shared<TShared>();
    copy->List = FShared->List;
    // The copy's series are its own to change.
    for (const auto& series : FShared->Series) copy->Series.push_back(std::make_shared<TSeriesData>(*series));
    FShared = std::move(copy);
}

const std::vector<std::shared_ptr<TSeriesData>>& TChartData::SeriesTable() const { return FShared->Series; }

int TChartData::ClassOf(const TDataElement& e) const {
    return e.Kind == ekSeries ? SeriesOf(e).ClassNumber : e.ClassNumber;
}

bool TChartData::Holds(const TSeriesData& series) const {
    const auto& all = FShared->Series;
    // The slot must be in range and hold this very object, so a series of another list with the
    // same slot fails.
    return series.Slot < all.size() && all[series.Slot].get() == &series;
}

void TChartData::AddSeries(std::shared_ptr<TSeriesData> series) {
    TShared& s = *FShared;
    // Room first, growing as push_back would: a series added at a time stays cheap.
    auto room = [](auto& v) {
        // With room reserved in both vectors, neither push_back below reallocates; an empty vector
        // gets 4, a full one of 4 grows to 8.
        if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(2 * v.size(), 4));
    };
    room(s.List);
    room(s.Series);
    TDataElement place;
    place.Kind = ekSeries;
    place.Param1 = int(s.Series.size());
    series->Slot = s.Series.size();
    s.List.push_back(place);
    s.Series.push_back(std::move(series));
}

void TChartData::RemoveSeries(const TSeriesData& series) {
    const int slot = int(series.Slot);
    // Every placeholder of that slot goes, then pruning drops the series and renumbers the rest.
    std::erase_if(FShared->List, [&](const TDataElement& e) { return e.Kind == ekSeries && e.Param1 == slot; });
    PruneSeries();
}

void TChartData::PruneSeries() {
    TShared& s = *FShared;
    std::vector<std::shared_ptr<TSeriesData>> kept;
    kept.reserve(s.Series.size());
    for (TDataElement& e : s.List) {
        if (e.Kind != ekSeries) continue;
        std::shared_ptr<TSeriesData>& series = s.Series[std::size_t(e.Param1)];
        // Slot and Param1 are renumbered together, in list order, so they keep matching.
        series->Slot = kept.size();
        e.Param1 = int(kept.size());
        kept.push_back(std::move(series));
    }
    s.Series = std::move(kept);
}

void TChartData::Changed() { FShared->IndexStale = true; }

void TChartData::ElementChanged(std::size_t i, const TDataElement& before) {
    TShared& s = *FShared;
    // A stale index is left for Build; an update that Update cannot make in place marks it stale.
    if (!s.IndexStale && !s.Index.Update(s.List, i, before)) s.IndexStale = true;
}

const TPointIndex& TChartData::Index() {
    TShared& s = *FShared;
    const std::span<const TDataElement> list(s.List);
    // A list shorter than the index covers has lost elements, so the index is rebuilt; a longer
    // one is taken to have grown at its end and is extended.
    if (s.IndexStale || s.Index.Covered() > list.size()) {
        s.Index.Build(list);
        s.IndexStale = false;
    } else if (s.Index.Covered() < list.size()) {
        s.Index.Extend(list);
    }
    return s.Index;
}

bool TChartData::AddSharer(TCustomPlotvane* sharer) {
    if (FSharerCount >= kMaxSharers) return false;
    FSharers[std::size_t(FSharerCount++)] = sharer;
    return true;
}

void TChartData::RemoveSharer(TCustomPlotvane* sharer) {
    const auto end = FSharers.begin() + FSharerCount;
    const auto it = std::find(FSharers.begin(), end, sharer);
    if (it == end) return;
    // Later entries shift down one place and the freed last slot is nulled, so the table stays
    // packed from the front.
    std::copy(it + 1, FSharers.end(), it);
    FSharers.back() = nullptr;
    --FSharerCount;
}

}  // namespace plotvane
