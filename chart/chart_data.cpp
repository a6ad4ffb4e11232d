/*
 * Keeps a display list and its point index in one block that every chart showing that list holds
 * by shared pointer, plus an array of the charts that show this one's list. ShowListOf joins
 * another chart's block, and ShowCopy moves to a private copy whose index starts stale. Edits mark
 * the index stale or, for a single element, try to update it in place. Index() rebuilds or extends
 * the index only when it is asked for.
 */
#include "chart/chart_data.h"

#include <algorithm>

#include "chart/point_index.h"

namespace plotvane {

// What every chart showing one list shares: the list and its index.
struct TChartData::TShared {
    TDisplayList List;
    TPointIndex Index;
    bool IndexStale = true;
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
    FShared = std::move(copy);
}

void TChartData::Changed() { FShared->IndexStale = true; }

// If the index is already stale, the next Index() rebuilds it anyway; if the in-place update
// fails, it falls back to that rebuild.
void TChartData::ElementChanged(std::size_t i, const TDataElement& before) {
    TShared& s = *FShared;
    if (!s.IndexStale && !s.Index.Update(s.List, i, before)) s.IndexStale = true;
}

const TPointIndex& TChartData::Index() {
    TShared& s = *FShared;
    const std::span<const TDataElement> list(s.List);
    // An index that covers more elements than the list holds means elements went, so only a
    // rebuild fits. One that covers fewer means elements were appended, and Extend adds them.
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
