#pragma once
// A chart's data: the plot items it shows (the display list and the series placed in it), with
// the index of the list's long runs (one index per list, shared by every chart that shows it),
// the charts that show this chart's list, and which classes and layers draw.
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "base/layers.h"
#include "chart/model/data_element.h"

namespace plotvane {

class TCustomPlotvane;
class TPointIndex;
struct TSeriesData;

inline constexpr int kMaxSharers = 4;

class TChartData {
public:
    TChartData();
    ~TChartData();
    TChartData(const TChartData&) = delete;
    TChartData& operator=(const TChartData&) = delete;

    // The list shown, read only; its address tells one list from another.
    std::shared_ptr<const TDisplayList> List() const;
    const TDisplayList& Elements() const;
    // The list to change. Whether this chart may change it is the chart's rule.
    TDisplayList& Editable();

    // Shows the list (and index) of another chart's data, or a copy of the list shown now with
    // an index of its own.
    void ShowListOf(const TChartData& owner);
    void ShowCopy();

    // Elements were appended: the index grows at its next use. Anything else changed the list:
    // the index is built afresh at its next use, unless only element i changed without changing
    // its run (same kind, pen, layer, class, shape, and a gap stays a gap): then only its block
    // is made again.
    void Changed();
    void ElementChanged(std::size_t i, const TDataElement& before);
    // The index, brought up to date with the list.
    const TPointIndex& Index();

    // The plot items are the list's elements and the series, in the list's order: a series has a
    // placeholder element there (kind ekSeries, Param1 its slot in the table below) that carries
    // none of its attributes. The series in that order, which is the order added.
    const std::vector<std::shared_ptr<TSeriesData>>& SeriesTable() const;
    // The series a placeholder stands for.
    const TSeriesData& SeriesOf(const TDataElement& placeholder) const {
        return *SeriesTable()[std::size_t(placeholder.Param1)];
    }
    // An element's class, a series' own for its placeholder.
    int ClassOf(const TDataElement& e) const;
    // Whether the series is one of this list's.
    bool Holds(const TSeriesData& series) const;
    // Appends a series with its placeholder; changes nothing when it raises.
    void AddSeries(std::shared_ptr<TSeriesData> series);
    // Drops a series with its placeholder (a walk of the list).
    void RemoveSeries(const TSeriesData& series);
    // Drops the series whose placeholders left the list, and numbers the rest again.
    void PruneSeries();

    // The charts showing this chart's list, at most kMaxSharers; false when full.
    bool AddSharer(TCustomPlotvane* sharer);
    void RemoveSharer(TCustomPlotvane* sharer);
    std::span<TCustomPlotvane* const> Sharers() const { return {FSharers.data(), std::size_t(FSharerCount)}; }
    // The chart whose list this one shows, or null for its own.
    TCustomPlotvane* UseDataOf = nullptr;

    bool ClassDraw(int c) const { return c >= 0 && c <= 255 && FClassDraw[std::size_t(c)]; }
    bool LayerDraw(int layer) const { return IsLayer(layer) && FLayerDraw[std::size_t(layer)]; }
    void SetClassDraw(int c, bool draw) { FClassDraw[std::size_t(c)] = draw; }
    void SetLayerDraw(int layer, bool draw) { FLayerDraw[std::size_t(layer)] = draw; }

private:
    struct TShared;
    std::shared_ptr<TShared> FShared;
    std::array<TCustomPlotvane*, kMaxSharers> FSharers{};
    int FSharerCount = 0;
    std::array<bool, 256> FClassDraw;
    std::array<bool, kLayers + 1> FLayerDraw;
};

}  // namespace plotvane
