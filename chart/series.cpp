// The handle of a series: checks every change, and tells the chart that holds the series.
#include "chart/series.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "chart/model/series_data.h"

namespace plotvane {

namespace {

// Message for a bad index, e.g. i = 5, n = 3 names point 5 and 3 points.
std::string Range(std::size_t i, std::size_t n) {
    return "Plotvane: Point " + std::to_string(i) + " is out of range: the series holds " + std::to_string(n) +
           " points";
}

// Accepts low..255 inclusive: a marker of -1 passes, a line width of 0 or 256 throws.
void CheckByte(int v, int low, const char* what) {
    if (v < low || v > 255)
        throw EZelvoPlotvaneError("Plotvane: " + std::string(what) + " " + std::to_string(v) + " is outside " +
                                  std::to_string(low) + "..255");
}

}  // namespace

// ---- TSeries ----

TSeries::TSeries(TSeriesOwner& owner, std::shared_ptr<TSeriesData> data, bool readOnly)
    : FOwner(owner), FData(std::move(data)), FReadOnly(readOnly) {}

TSeries::~TSeries() = default;

// Every mutator calls this before checking its argument, so a read-only handle, or one whose owner
// shows another's data, throws before anything is validated or changed.
TSeriesData& TSeries::Editable() {
    if (FReadOnly || FOwner.ShowsOthersData())
        throw EZelvoPlotvaneError("Plotvane: Cannot change the data of another Plotvane. Change it on the Plotvane "
                                  "whose data this one shows.");
    return *FData;
}

// Attribute changes hand the owner the data they touched; point changes notify without it.
void TSeries::AttributesChanged() { FOwner.SeriesAttributesChanged(*FData); }
void TSeries::PointsChanged() { FOwner.SeriesPointsChanged(); }

// One point goes the same checked way as a batch, as two one-element spans.
void TSeries::Append(double x, double y) { Append(std::span(&x, 1), std::span(&y, 1)); }

void TSeries::Append(std::span<const double> x, std::span<const double> y) {
    TSeriesData& d = Editable();
    CheckSpans(x, y);
    // An empty batch returns without notifying the owner.
    if (x.empty()) return;
    // Spans into the series' own columns would move when they grow: append a copy of them.
    auto inside = [](std::span<const double> s, std::span<const double> v) {
        // std::less and less_equal give a total order on pointers even into unrelated arrays,
        // where the built-in operators do not; the test is whether s starts inside v.
        return !v.empty() && std::less_equal<>()(v.data(), s.data()) && std::less<>()(s.data(), v.data() + v.size());
    };
    if (inside(x, d.X()) || inside(x, d.Y()) || inside(y, d.X()) || inside(y, d.Y())) {
        const std::vector<double> cx(x.begin(), x.end()), cy(y.begin(), y.end());
        // The copies are fresh vectors, so the recursive call finds no overlap and reaches
        // d.Append.
        Append(cx, cy);
        return;
    }
    d.Append(x, y);
    PointsChanged();
}

// Notifies even when the series was already empty.
void TSeries::Clear() {
    Editable().Clear();
    PointsChanged();
}

// Only capacity changes, so the owner is not notified.
void TSeries::Reserve(std::size_t n) { Editable().Reserve(n); }

std::size_t TSeries::Count() const { return FData->Count(); }

// Bounds-checked, unlike XValues, which returns the whole column.
double TSeries::X(std::size_t i) const {
    if (i >= Count()) throw EZelvoPlotvaneError(Range(i, Count()));
    return FData->X()[i];
}

double TSeries::Y(std::size_t i) const {
    if (i >= Count()) throw EZelvoPlotvaneError(Range(i, Count()));
    return FData->Y()[i];
}

// The spans view the series' own columns, so an Append that grows them can leave these spans
// pointing at moved memory.
std::span<const double> TSeries::XValues() const { return FData->X(); }
std::span<const double> TSeries::YValues() const { return FData->Y(); }
std::size_t TSeries::NearestPoint(double x) const { return FData->Nearest(x); }

std::size_t TSeries::Retention() const { return FData->Retention(); }
double TSeries::RetentionSpan() const { return FData->RetentionSpan(); }

void TSeries::SetRetention(std::size_t maxPoints) {
    TSeriesData& d = Editable();
    // Keeps the current span and notifies only when SetRetention reports true.
    if (d.SetRetention(maxPoints, d.RetentionSpan())) PointsChanged();
}

void TSeries::SetRetentionSpan(double span) {
    TSeriesData& d = Editable();
    // NaN passes this test and is stored as 0; to_chars writes the rejected value into the
    // message, e.g. -1.5.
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
    // Only the upper end of the enum is checked here.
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
    // CheckByte has kept the value in 0..255, so the narrowing cast keeps it exact.
    d.ClassNumber = std::uint8_t(classNumber);
    AttributesChanged();
}

void TSeries::SetVisible(bool visible) {
    TSeriesData& d = Editable();
    d.Visible = visible;
    d.LegendHidden = false;  // the host's word: no entry while hidden
    AttributesChanged();
}

std::size_t TSeries::MemoryBytes() const { return FData->MemoryBytes(); }

bool TSeries::Attached() const {
    // True only for a writable handle whose owner shows its own data and still holds this series'
    // data.
    return !FReadOnly && !FOwner.ShowsOthersData() && FOwner.HoldsSeries(*FData);
}

}  // namespace plotvane
