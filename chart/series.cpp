// Series: the data sets a chart holds besides its plain elements, and their handles.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "chart/plotvane.h"
#include "chart/model/series_data.h"
#include "platform/sysutils.h"

namespace plotvane {

namespace {

std::string Range(std::size_t i, std::size_t n) {
    return "Plotvane: Point " + std::to_string(i) + " is out of range: the series holds " + std::to_string(n) +
           " points";
}

void CheckByte(int v, int low, const char* what) {
    if (v < low || v > 255)
        throw EZelvoPlotvaneError("Plotvane: " + std::string(what) + " " + std::to_string(v) + " is outside " +
                                  std::to_string(low) + "..255");
}

// The series' element: what the display list shows of it.
void WriteElement(const TSeriesData& d, TDataElement& e) {
    e.Kind = ekSeries;
    e.Layer = d.Layer;
    e.Color = e.FillColor = d.Color;
    e.PenStyle = d.PenStyle;
    e.LineWidth = d.LineWidth;
    e.ClassNumber = d.ClassNumber;
    e.Param1 = d.Id;
    e.Param2 = d.Draw;
    e.SubType = std::uint8_t(std::max(d.Marker, 0));
    e.Hollow = d.Marker < 0;
    e.SetText(std::string_view(d.Name).substr(0, Utf8Prefix(d.Name, kMaxElementText)));
}

// Okabe and Ito's colours without their yellow (too light on a light ground), then a wine, an
// olive and a dark grey from other colour-blind-safe sets; as 0x00BBGGRR.
constexpr std::array<TColor, 10> kPalette{0xB27200, 0x005ED5, 0x739E00, 0xA779CC, 0x009FE6,
                                          0xE9B456, 0x000000, 0x552288, 0x339999, 0x555555};

}  // namespace

// ---- TSeries ----

TSeries::TSeries(TCustomPlotvane& chart, std::shared_ptr<TSeriesData> data, bool readOnly)
    : FChart(chart), FData(std::move(data)), FReadOnly(readOnly) {}

TSeries::~TSeries() = default;

TSeriesData& TSeries::Editable() {
    if (FReadOnly || FChart.UseDataOf())
        throw EZelvoPlotvaneError("Plotvane: Cannot change the data of another Plotvane. Change it on the Plotvane "
                                  "whose data this one shows.");
    return *FData;
}

void TSeries::AttributesChanged() { FChart.SeriesAttributesChanged(*FData); }
void TSeries::PointsChanged() { FChart.SeriesPointsChanged(); }

void TSeries::Append(double x, double y) { Append(std::span(&x, 1), std::span(&y, 1)); }

void TSeries::Append(std::span<const double> x, std::span<const double> y) {
    TSeriesData& d = Editable();
    CheckSpans(x, y);
    if (x.empty()) return;
    // Spans into the series' own columns would move when they grow: append a copy of them.
    auto inside = [](std::span<const double> s, std::span<const double> v) {
        return !v.empty() && std::less_equal<>()(v.data(), s.data()) && std::less<>()(s.data(), v.data() + v.size());
    };
    if (inside(x, d.X()) || inside(x, d.Y()) || inside(y, d.X()) || inside(y, d.Y())) {
        const std::vector<double> cx(x.begin(), x.end()), cy(y.begin(), y.end());
        Append(cx, cy);
        return;
    }
    d.Append(x, y);
    PointsChanged();
}

void TSeries::Clear() {
    Editable().Clear();
    PointsChanged();
}

void TSeries::Reserve(std::size_t n) { Editable().Reserve(n); }

std::size_t TSeries::Count() const { return FData->Count(); }

double TSeries::X(std::size_t i) const {
    if (i >= Count()) throw EZelvoPlotvaneError(Range(i, Count()));
    return FData->X()[i];
}

double TSeries::Y(std::size_t i) const {
    if (i >= Count()) throw EZelvoPlotvaneError(Range(i, Count()));
    return FData->Y()[i];
}

std::span<const double> TSeries::XValues() const { return FData->X(); }
std::span<const double> TSeries::YValues() const { return FData->Y(); }

std::size_t TSeries::Retention() const { return FData->Retention(); }
double TSeries::RetentionSpan() const { return FData->RetentionSpan(); }

void TSeries::SetRetention(std::size_t maxPoints) {
    TSeriesData& d = Editable();
    if (d.SetRetention(maxPoints, d.RetentionSpan())) PointsChanged();
}

void TSeries::SetRetentionSpan(double span) {
    TSeriesData& d = Editable();
    if (span < 0 || std::isinf(span)) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, span).ptr;
        throw EZelvoPlotvaneError("Plotvane: Retention span " + std::string(text, end) +
                                  " is not a finite span of 0 or more (0 or NaN keeps every point)");
    }
    if (d.SetRetention(d.Retention(), std::isnan(span) ? 0 : span)) PointsChanged();
}

int TSeries::Layer() const { return FData->Layer; }
const std::string& TSeries::Name() const { return FData->Name; }
TColor TSeries::Color() const { return FData->Color; }
TPenStyle TSeries::PenStyle() const { return FData->PenStyle; }
int TSeries::LineWidth() const { return FData->LineWidth; }
int TSeries::Marker() const { return FData->Marker; }
TSeriesDraw TSeries::Draw() const { return FData->Draw; }
int TSeries::ClassNumber() const { return FData->ClassNumber; }
bool TSeries::Visible() const { return FData->Visible; }

void TSeries::SetName(std::string name) {
    Editable().Name = std::move(name);
    AttributesChanged();
}

void TSeries::SetColor(TColor color) {
    Editable().Color = color;
    AttributesChanged();
}

void TSeries::SetPenStyle(TPenStyle style) {
    TSeriesData& d = Editable();
    if (style > psInsideFrame)
        throw EZelvoPlotvaneError("Plotvane: Pen style " + std::to_string(int(style)) + " is not a pen style");
    d.PenStyle = style;
    AttributesChanged();
}

void TSeries::SetLineWidth(int width) {
    TSeriesData& d = Editable();
    CheckByte(width, 1, "Line width");
    d.LineWidth = width;
    AttributesChanged();
}

void TSeries::SetMarker(int marker) {
    TSeriesData& d = Editable();
    CheckByte(marker, -1, "Marker type");
    d.Marker = marker;
    AttributesChanged();
}

void TSeries::SetDraw(TSeriesDraw draw) {
    TSeriesData& d = Editable();
    if (draw > sdLineAndMarkers)
        throw EZelvoPlotvaneError("Plotvane: Draw mode " + std::to_string(int(draw)) + " is not a series draw mode");
    d.Draw = draw;
    AttributesChanged();
}

void TSeries::SetClassNumber(int classNumber) {
    TSeriesData& d = Editable();
    CheckByte(classNumber, 0, "Class");
    d.ClassNumber = std::uint8_t(classNumber);
    AttributesChanged();
}

void TSeries::SetVisible(bool visible) {
    Editable().Visible = visible;
    AttributesChanged();
}

std::size_t TSeries::MemoryBytes() const { return FData->MemoryBytes(); }

bool TSeries::Attached() const {
    return !FReadOnly && !FChart.UseDataOf() && FChart.FData.SeriesById(FData->Id) == FData.get();
}

// ---- The chart's series ----

std::span<const TColor> TCustomPlotvane::SeriesPalette() { return kPalette; }

TSeries& TCustomPlotvane::AddSeries(int layer, std::string name) {
    TDisplayList& list = OwnList();
    if (!IsLayer(layer))
        throw EZelvoPlotvaneError("Plotvane: Layer " + std::to_string(layer) + " is outside 1..16");
    auto& table = FData.EditableSeries();
    auto d = std::make_shared<TSeriesData>();
    d->Id = FData.NewSeriesId();
    d->Layer = layer;
    d->Name = std::move(name);
    d->LineWidth = std::max<int>(FNew.LineWidth, 1);
    d->ClassNumber = FNew.ClassDefault;
    // The first colour no series shows, else the next in turn.
    const auto unused = std::find_if(kPalette.begin(), kPalette.end(), [&](TColor c) {
        return std::none_of(table.begin(), table.end(), [&](const auto& s) { return s->Color == c; });
    });
    d->Color = unused != kPalette.end() ? *unused : kPalette[table.size() % kPalette.size()];
    TDataElement e;
    WriteElement(*d, e);
    SyncSeriesHandles();
    // Everything that can fail before anything changes.
    list.reserve(list.size() + 1);
    table.reserve(table.size() + 1);
    FSeriesHandles.reserve(FSeriesHandles.size() + 1);
    auto handle = std::make_unique<TSeries>(*this, d, false);
    list.push_back(e);
    table.push_back(d);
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
    TDisplayList& list = OwnList();
    auto& table = FData.EditableSeries();
    const auto it = std::find(table.begin(), table.end(), series.FData);
    if (&series.FChart != this || it == table.end())
        throw EZelvoPlotvaneError("Plotvane: The series \"" + series.Name() + "\" is not one of this chart's");
    const int id = (*it)->Id;
    std::erase_if(list, [&](const TDataElement& e) { return e.Kind == ekSeries && e.Param1 == id; });
    table.erase(it);
    SyncSeriesHandles();
    DataChanged();
}

void TCustomPlotvane::SeriesAttributesChanged(const TSeriesData& series) {
    TDisplayList& list = OwnList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        TDataElement& e = list[i];
        if (e.Kind != ekSeries || e.Param1 != series.Id) continue;
        const TDataElement before = e;
        WriteElement(series, e);
        ElementChanged(i, before);
        return;
    }
}

bool TCustomPlotvane::SeriesShown(const TSeriesData& s) const {
    return s.Visible && ClassDrawFlag(s.ClassNumber) && LayerDrawFlag(s.Layer);
}

void TCustomPlotvane::SeriesPointsChanged() {
    // The views scroll first, so that the one repaint of the change shows them.
    if (FFollow.On) FollowNewestStep();
    for (TCustomPlotvane* s : FData.Sharers())
        if (s->FFollow.On) s->FollowNewestStep();
    ListRewritten();
}

}  // namespace plotvane
