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
    std::vector<std::shared_ptr<TSeriesData>> Series;  // ascending Id
    int NextSeriesId = 1;
};

TChartData::TChartData() : FShared(std::make_shared<TShared>()) {
    FClassDraw.fill(true);
    FLayerDraw.fill(true);
}

TChartData::~TChartData() = default;

std::shared_ptr<const TDisplayList> TChartData::List() const { return {FShared, &FShared->List}; }
const TDisplayList& TChartData::Elements() const { return FShared->List; }
TDisplayList& TChartData::Editable() { return FShared->List; }

void TChartData::ShowListOf(const TChartData& owner) { FShared = owner.FShared; }

void TChartData::ShowCopy() {
    auto copy = std::make_shared<TShared>();
    copy->List = FShared->List;
    // The copy's series are its own to change.
    for (const auto& series : FShared->Series) copy->Series.push_back(std::make_shared<TSeriesData>(*series));
    copy->NextSeriesId = FShared->NextSeriesId;
    FShared = std::move(copy);
}

const std::vector<std::shared_ptr<TSeriesData>>& TChartData::SeriesTable() const { return FShared->Series; }
std::vector<std::shared_ptr<TSeriesData>>& TChartData::EditableSeries() { return FShared->Series; }

const TSeriesData* TChartData::SeriesById(int id) const {
    const auto& all = FShared->Series;
    const auto it = std::lower_bound(all.begin(), all.end(), id, [](const auto& s, int v) { return s->Id < v; });
    return it != all.end() && (*it)->Id == id ? it->get() : nullptr;
}

int TChartData::NewSeriesId() { return FShared->NextSeriesId++; }

void TChartData::PruneSeries() {
    std::vector<int> kept;
    for (const TDataElement& e : FShared->List)
        if (e.Kind == ekSeries) kept.push_back(e.Param1);
    std::sort(kept.begin(), kept.end());
    std::erase_if(FShared->Series, [&](const auto& s) { return !std::binary_search(kept.begin(), kept.end(), s->Id); });
}

void TChartData::Changed() { FShared->IndexStale = true; }

void TChartData::ElementChanged(std::size_t i, const TDataElement& before) {
    TShared& s = *FShared;
    if (!s.IndexStale && !s.Index.Update(s.List, i, before)) s.IndexStale = true;
}

const TPointIndex& TChartData::Index() {
    TShared& s = *FShared;
    const std::span<const TDataElement> list(s.List);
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
    std::copy(it + 1, FSharers.end(), it);
    FSharers.back() = nullptr;
    --FSharerCount;
}

}  // namespace plotvane
