// The display list: the operations that fill and change it, and the draw flags.
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "chart/plotvane.h"
#include "chart/model/reserve.h"
#include "chart/model/series_data.h"

namespace plotvane {

// The buffer is zeroed before the copy, so a shorter text is followed by zeros and no part of an
// earlier text survives.
void TDataElement::SetText(std::string_view text) {
    if (text.size() > std::size_t(kMaxElementText))
        throw EZelvoPlotvaneError("Plotvane: Text of " + std::to_string(text.size()) +
                                  " characters is longer than 17: \"" + std::string(text) + "\"");
    std::memset(Text, 0, sizeof Text);
    std::memcpy(Text, text.data(), text.size());
}

// strnlen bounds the length by the buffer, so a record without a terminating zero reads as the
// full buffer and never runs past it.
std::string_view TDataElement::TextView() const { return {Text, strnlen(Text, sizeof Text)}; }

namespace {

void CheckLayer(int layer) {
    if (!IsLayer(layer))
        throw EZelvoPlotvaneError("Plotvane: Layer " + std::to_string(layer) + " is outside 1..16");
}

void CheckClass(int classNumber) {
    if (classNumber < 0 || classNumber > 255)
        throw EZelvoPlotvaneError("Plotvane: Class " + std::to_string(classNumber) + " is outside 0..255");
}

// Series records are refused here, because a series comes only from AddSeries, with an entry in
// the series table behind it.
void CheckElement(const TDataElement& e) {
    CheckLayer(e.Layer);
    if (e.Kind == ekSeries) throw EZelvoPlotvaneError("Plotvane: A series element is made by AddSeries");
    // A record filled by hand may lack the terminating zero: then its text is 18 characters long.
    if (strnlen(e.Text, sizeof e.Text) > std::size_t(kMaxElementText))
        throw EZelvoPlotvaneError("Plotvane: Text of an element is longer than 17 characters");
}

// The growth policy and limit checks belong to ReserveRoom; it calls back with the capacity to
// reserve.
void Reserve(TDisplayList& list, std::size_t n) {
    ReserveRoom(n, list.size(), list.capacity(), sizeof(TDataElement), list.max_size(), "elements",
                [&](std::size_t capacity) { list.reserve(capacity); });
}

}  // namespace

// Every edit starts here, so a chart showing another chart's data throws before changing anything.
// The list returned is the shared one, seen by every sharer.
TDisplayList& TCustomPlotvane::OwnList() {
    if (FData.UseDataOf)
        throw EZelvoPlotvaneError("Plotvane: Cannot change the data of another Plotvane. Change it on the Plotvane "
                                  "whose data this one shows.");
    return FData.Editable();
}

void TCustomPlotvane::DataChanged() {
    // Any change but an append makes the index (one for all the charts showing the list) build
    // again.
    FData.Changed();
    ListRewritten();
}

// A single changed element lets the index try an in-place update instead of a full rebuild.
void TCustomPlotvane::ElementChanged(std::size_t i, const TDataElement& before) {
    FData.ElementChanged(i, before);
    ListRewritten();
}

// Drops the append snapshot of this chart and of every sharer, so each one's next paint draws
// everything, and then repaints them as DataAppended does.
void TCustomPlotvane::ListRewritten() {
    FAppendSnapshot.Valid = false;
    for (TCustomPlotvane* s : FData.Sharers()) s->FAppendSnapshot.Valid = false;
    DataAppended();
}

// Leaves the snapshots valid, unlike ListRewritten, and repaints this chart and each sharer.
void TCustomPlotvane::DataAppended() {
    // The index is extended by the next paint.
    RepaintAppended();
    for (TCustomPlotvane* s : FData.Sharers()) s->RepaintAppended();
}

// Paint sees Painting set to true for this call only; the guard sets it back to false even when
// Paint throws.
void TCustomPlotvane::RepaintAppended() {
    if (!FAutoRedraw && !ComponentState().Contains(csDesigning)) return;
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = false; }
    } restore{FAppendSnapshot.Painting};
    FAppendSnapshot.Painting = true;
    Paint();
}

// The snapshot described the list shown before, so pointing at another list drops it; ShowCopy
// does the same.
void TCustomPlotvane::ShowListOf(const TChartData& owner) {
    FData.ShowListOf(owner);
    FAppendSnapshot.Valid = false;
}

void TCustomPlotvane::ShowCopy() {
    FData.ShowCopy();
    FAppendSnapshot.Valid = false;
}

void TCustomPlotvane::ReserveElements(std::size_t n) { Reserve(OwnList(), n); }

int TCustomPlotvane::AddElement(const TDataElement& e) {
    TDisplayList& list = OwnList();
    CheckElement(e);
    list.push_back(e);
    DataAppended();
    return int(list.size()) - 1;
}

void TCustomPlotvane::AddElements(std::span<const TDataElement> es) {
    TDisplayList& list = OwnList();
    // Every element is checked before any is added, so one bad element leaves the list as it was,
    // and the error names its position.
    for (std::size_t i = 0; i < es.size(); ++i) {
        try {
            CheckElement(es[i]);
        } catch (const EZelvoPlotvaneError& err) {
            throw EZelvoPlotvaneError(std::string(err.Message()) + " (element " + std::to_string(i) +
                                      "); nothing was added");
        }
    }
    if (es.empty()) return;
    // The span may lie in the list itself (a chart appending its own list): making room can move
    // it, so such a span is appended by position after the room is made.
    const TDataElement* data = list.data();
    // std::less and less_equal give a total order on pointers, so the test is defined even for
    // unrelated memory. For example, with 10 elements and a span at data + 4 of length 3, from is
    // 4.
    const bool own = !list.empty() && std::less_equal<>()(data, es.data()) && std::less<>()(es.data(), data + list.size());
    const std::size_t from = own ? std::size_t(es.data() - data) : 0;
    // After Reserve, no push_back reallocates, and each index from + i lies in the part of the
    // list that existed before.
    Reserve(list, es.size());
    if (own) {
        for (std::size_t i = 0; i < es.size(); ++i) list.push_back(list[from + i]);
    } else {
        list.insert(list.end(), es.begin(), es.end());
    }
    DataAppended();
}

TDataElement TCustomPlotvane::MakeElement(TElementKind kind, int layer, double x, double y) const {
    TDataElement e;
    e.Kind = kind;
    e.Layer = layer;
    e.X = x;
    e.Y = y;
    e.Color = FNew.DataColor;
    e.FillColor = FNew.FillColor;
    e.PenStyle = FNew.PenStyle;
    e.LineWidth = FNew.LineWidth;
    e.ClassNumber = FNew.ClassDefault;
    return e;
}

void TCustomPlotvane::MoveTo(int layer, double x, double y) { AddElement(MakeElement(ekMoveTo, layer, x, y)); }

void TCustomPlotvane::DrawTo(int layer, double x, double y) { AddElement(MakeElement(ekLineTo, layer, x, y)); }

void TCustomPlotvane::AddPolyline(int layer, std::span<const double> x, std::span<const double> y) {
    TDisplayList& list = OwnList();
    CheckLayer(layer);
    CheckSpans(x, y);
    // An empty input returns after the checks, with no repaint.
    if (x.empty()) return;
    Reserve(list, x.size());
    // The first point moves and the rest draw to: three points give one MoveTo and two LineTo
    // records, all with the current new-element attributes.
    TDataElement e = MakeElement(ekMoveTo, layer, x[0], y[0]);
    list.push_back(e);
    e.Kind = ekLineTo;
    for (std::size_t i = 1; i < x.size(); ++i) {
        e.X = x[i];
        e.Y = y[i];
        list.push_back(e);
    }
    DataAppended();
}

void TCustomPlotvane::AddMarkers(int layer, std::span<const double> x, std::span<const double> y, int markerType) {
    TDisplayList& list = OwnList();
    CheckLayer(layer);
    CheckSpans(x, y);
    if (markerType < 0 || markerType > 255)
        throw EZelvoPlotvaneError("Plotvane: Marker type " + std::to_string(markerType) + " is outside 0..255");
    if (x.empty()) return;
    Reserve(list, x.size());
    TDataElement e = MakeElement(ekMarker, layer, 0, 0);
    e.SubType = std::uint8_t(markerType);
    e.Param1 = Font().Size();  // the character markers' size on the printer
    for (std::size_t i = 0; i < x.size(); ++i) {
        e.X = x[i];
        e.Y = y[i];
        list.push_back(e);
    }
    DataAppended();
}

int TCustomPlotvane::AddText(int layer, double x, double y, std::string_view text) {
    TDataElement e = MakeElement(ekText, layer, x, y);
    e.SetText(text);
    e.Param1 = Font().Size();
    // Left alignment is stored as 0, right as 1, and any other alignment as 2.
    e.SubType = std::uint8_t(FLook.TextAlignment == taLeftJustify ? 0 : FLook.TextAlignment == taRightJustify ? 1 : 2);
    return AddElement(e);
}

const TDataElement& TCustomPlotvane::Element(int index) const {
    if (index < 0 || index >= ElementCount())
        throw EZelvoPlotvaneError("Plotvane: Element index " + std::to_string(index) +
                                  " is out of range: the list holds " + std::to_string(ElementCount()) + " elements");
    const TDataElement& e = FData.Elements()[std::size_t(index)];
    // A series takes one record of kind ekSeries; reading it returns the series' own element form
    // instead of the stored record.
    return e.Kind == ekSeries ? FData.SeriesOf(e).AsElement() : e;
}

void TCustomPlotvane::SetElement(int index, const TDataElement& e) {
    TDisplayList& list = OwnList();
    // Element() both range-checks the index, throwing before any write, and supplies the old value
    // that the index update needs.
    const TDataElement before = Element(index);
    if (before.Kind == ekSeries)
        throw EZelvoPlotvaneError("Plotvane: Element " + std::to_string(index) +
                                  " is a series: change it through its TSeries");
    CheckElement(e);
    list[std::size_t(index)] = e;
    ElementChanged(std::size_t(index), before);
}

void TCustomPlotvane::ClearData() {
    TDisplayList& list = OwnList();
    if (list.empty()) return;
    // Frees the memory too: a cleared chart should not keep a million records' worth.
    TDisplayList().swap(list);
    // PruneSeries and SyncSeriesHandles bring the series table and its handles into line with the
    // emptied list.
    FData.PruneSeries();
    SyncSeriesHandles();
    DataChanged();
}

int TCustomPlotvane::RemoveClass(int classNumber) {
    TDisplayList& list = OwnList();
    CheckClass(classNumber);
    // Classes are read through FData.ClassOf, not from the record itself, so series records count
    // by the class FData reports for them.
    const std::size_t n = std::erase_if(list, [&](const TDataElement& e) { return FData.ClassOf(e) == classNumber; });
    // When nothing was removed, the series table, the index and the pictures stay as they were.
    if (n > 0) {
        FData.PruneSeries();
        SyncSeriesHandles();
        DataChanged();
    }
    return int(n);
}

// Class draw flags belong to FData; the repaint shows or hides that class's elements at once.
void TCustomPlotvane::SetClassDrawFlag(int classNumber, bool draw) {
    CheckClass(classNumber);
    FData.SetClassDraw(classNumber, draw);
    Repaint_();
}

void TCustomPlotvane::SetLayerDrawFlag(int layer, bool draw) {
    CheckLayer(layer);
    FData.SetLayerDraw(layer, draw);
    Repaint_();
}

}  // namespace plotvane
