// The chart's series: adding, finding and removing them, and what a series asks of its chart.
#include <algorithm>
#include <array>

#include "chart/model/legend.h"
#include "chart/model/series_data.h"
#include "chart/plotvane.h"

namespace plotvane {

namespace {

// Okabe and Ito's colours without their yellow (too light on a light ground), then a wine, an
// olive and a dark grey from other colour-blind-safe sets; as 0x00BBGGRR.
constexpr std::array<TColor, 10> kPalette{0xB27200, 0x005ED5, 0x739E00, 0xA779CC, 0x009FE6,
                                          0xE9B456, 0x000000, 0x552288, 0x339999, 0x555555};

// The palette's rounds: its colours solid, then dashed, then dotted, so that up to 30 series are
// told apart by colour and pen together.
constexpr std::array<TPenStyle, 3> kRounds{psSolid, psDash, psDot};

}  // namespace

std::span<const TColor> TCustomPlotvane::SeriesPalette() { return kPalette; }

TSeries& TCustomPlotvane::AddSeries(int layer, std::string name) {
    OwnList();
    if (!IsLayer(layer))
        throw EZelvoPlotvaneError("Plotvane: Layer " + std::to_string(layer) + " is outside 1..16");
    const auto& table = FData.SeriesTable();
    auto d = std::make_shared<TSeriesData>();
    d->Layer = layer;
    d->Name = std::move(name);
    d->LineWidth = std::max<int>(FNew.LineWidth, 1);
    d->ClassNumber = FNew.ClassDefault;
    // The first colour and pen of the rounds that no series shows, else the next in turn.
    const std::size_t styles = kPalette.size() * kRounds.size();
    std::size_t pick = table.size() % styles;
    for (std::size_t k = 0; k < styles; ++k) {
        const TColor c = kPalette[k % kPalette.size()];
        const TPenStyle p = kRounds[k / kPalette.size()];
        if (std::none_of(table.begin(), table.end(), [&](const auto& s) { return s->Color == c && s->PenStyle == p; })) {
            pick = k;
            break;
        }
    }
    d->Color = kPalette[pick % kPalette.size()];
    d->PenStyle = kRounds[pick / kPalette.size()];
    SyncSeriesHandles();
    // Everything that can fail before anything changes.
    FSeriesHandles.reserve(FSeriesHandles.size() + 1);
    auto handle = std::make_unique<TSeries>(*this, d, false);
    FData.AddSeries(std::move(d));
    FSeriesHandles.push_back(std::move(handle));
    DataAppended();
    return *FSeriesHandles.back();
}

int TCustomPlotvane::SeriesCount() const { return int(FData.SeriesTable().size()); }

TSeries& TCustomPlotvane::Series(int index) {
    if (index < 0 || index >= SeriesCount())
        throw EZelvoPlotvaneError("Plotvane: Series index " + std::to_string(index) + " is out of range: the chart holds " +
                                  std::to_string(SeriesCount()) + " series");
    SyncSeriesHandles();
    return *FSeriesHandles[std::size_t(index)];
}

void TCustomPlotvane::SyncSeriesHandles() {
    const auto& table = FData.SeriesTable();
    const bool readOnly = FData.UseDataOf != nullptr;
    auto same = [&](std::size_t i) {
        return FSeriesHandles[i]->FData == table[i] && FSeriesHandles[i]->FReadOnly == readOnly;
    };
    bool inLine = FSeriesHandles.size() == table.size();
    for (std::size_t i = 0; inLine && i < table.size(); ++i) inLine = same(i);
    if (inLine) return;
    // Handles of series still shown keep their address.
    std::vector<std::unique_ptr<TSeries>> handles;
    handles.reserve(table.size());
    for (const auto& d : table) {
        const auto it = std::find_if(FSeriesHandles.begin(), FSeriesHandles.end(), [&](const auto& h) {
            return h && h->FData == d && h->FReadOnly == readOnly;
        });
        handles.push_back(it != FSeriesHandles.end() ? std::move(*it) : std::make_unique<TSeries>(*this, d, readOnly));
    }
    FSeriesHandles = std::move(handles);
}

void TCustomPlotvane::RemoveSeries(const TSeries& series) {
    OwnList();
    if (&series.FOwner != static_cast<const TSeriesOwner*>(this) || !FData.Holds(*series.FData))
        throw EZelvoPlotvaneError("Plotvane: The series \"" + series.Name() + "\" is not one of this chart's");
    FData.RemoveSeries(*series.FData);
    SyncSeriesHandles();
    DataChanged();
}

bool TCustomPlotvane::SeriesShown(const TSeriesData& s) const {
    return s.Visible && ClassDrawFlag(s.ClassNumber) && LayerDrawFlag(s.Layer);
}

std::vector<TLegendEntry> TCustomPlotvane::LegendEntries() const {
    std::vector<TLegendEntry> out;
    // What the chart shows: hidden series, classes and layers have no entry, but a series hidden
    // by a click on its entry keeps it, to be shown again.
    const auto& table = FData.SeriesTable();
    bool left = false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TSeriesData& s = *table[i];
        const bool clicked = !s.Visible && s.LegendHidden && ClassDrawFlag(s.ClassNumber) && LayerDrawFlag(s.Layer);
        if (!SeriesShown(s) && !clicked) continue;
        TLegendEntry e = s.LegendEntry();
        const TScalePropsVert& axis = *FYProps[std::size_t(s.Layer)];
        e.Right = axis.Visible() && axis.ScaleLocation() == slRight;
        left = left || !e.Right;
        e.Hidden = clicked;
        e.Series = int(i);
        out.push_back(e);
    }
    // Only where some series are on the left does the right need saying.
    if (!left)
        for (TLegendEntry& e : out) e.Right = false;
    return out;
}

void TCustomPlotvane::ToggleSeriesFromLegend(int index, bool only) {
    const auto& table = FData.SeriesTable();
    // A chart showing another's data changes none of it.
    if (FData.UseDataOf || index < 0 || std::size_t(index) >= table.size()) return;
    TSeriesData& hit = *table[std::size_t(index)];
    if (only) {
        // Shows that series alone; on the one already alone, all of them again.
        bool alone = hit.Visible;
        for (const auto& s : table)
            if (s.get() != &hit && s->Visible) alone = false;
        for (const auto& s : table) {
            if (!s->Visible && !s->LegendHidden && s.get() != &hit) continue;  // the host hid it
            s->Visible = alone || s.get() == &hit;
            s->LegendHidden = !s->Visible;
        }
    } else {
        hit.Visible = !hit.Visible;
        hit.LegendHidden = !hit.Visible;
    }
    ListRewritten();
}

// ---- What a series asks of its chart ----

bool TCustomPlotvane::ShowsOthersData() const { return FData.UseDataOf != nullptr; }

bool TCustomPlotvane::HoldsSeries(const TSeriesData& series) const { return FData.Holds(series); }

void TCustomPlotvane::SeriesAttributesChanged(const TSeriesData&) {
    // The series draws by its own attributes: the list and the other series stay as they are,
    // only the pictures of the charts showing it are drawn again.
    ListRewritten();
}

void TCustomPlotvane::SeriesPointsChanged() {
    // The views scroll first, so that the one repaint of the change shows them.
    if (FFollow.On) FollowNewestStep();
    for (TCustomPlotvane* s : FData.Sharers())
        if (s->FFollow.On) s->FollowNewestStep();
    ListRewritten();
}

}  // namespace plotvane
