#pragma once
// A series: a named data set on one layer, two columns of doubles drawn as a line, markers or
// both. It is one of the chart's plot items: it has its place in the display list's order (a
// placeholder element), and drawing order, draw flags, classes and sharing treat it as any
// element, by its own attributes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "chart/model/series_style.h"
#include "platform/graphics.h"

namespace plotvane {

class TSeries;
struct TSeriesData;

// What a series asks of the chart that holds it (the chart implements it).
class TSeriesOwner {
protected:
    ~TSeriesOwner() = default;

private:
    friend class TSeries;
    // Whether the chart shows another chart's data: then none of its series may change.
    virtual bool ShowsOthersData() const = 0;
    // Whether the chart holds the series now.
    virtual bool HoldsSeries(const TSeriesData& series) const = 0;
    // After a change: the charts showing the series draw it again.
    virtual void SeriesAttributesChanged(const TSeriesData& series) = 0;
    virtual void SeriesPointsChanged() = 0;
};

class TSeries {
public:
    // Made by TCustomPlotvane::AddSeries, or as a read-only view for a chart showing another's data.
    TSeries(TSeriesOwner& owner, std::shared_ptr<TSeriesData> data, bool readOnly);
    ~TSeries();
    TSeries(const TSeries&) = delete;
    TSeries& operator=(const TSeries&) = delete;

    // Every change below checks its input first: bad input raises EZelvoPlotvaneError and changes
    // nothing; so does any change on a view of another chart's series. With the chart's
    // AutoRedraw on, each change repaints once.

    // Points: a NaN in x or y is a gap. x in non-decreasing order draws fastest; any order
    // draws correctly.
    void Append(double x, double y);
    void Append(std::span<const double> x, std::span<const double> y);
    void Clear();
    // Room for n more points in one allocation.
    void Reserve(std::size_t n);
    // The points retained (all of them without a retention).
    std::size_t Count() const;
    // Point i (0-based); raises EZelvoPlotvaneError for an index out of range.
    double X(std::size_t i) const;
    double Y(std::size_t i) const;
    // All the points at once, valid until the next change.
    std::span<const double> XValues() const;
    std::span<const double> YValues() const;
    // The point whose x is nearest to x (of two as near, the one at or after it), as a readout
    // under the pointer shows it; Count() when no point has a number x. It bisects each run of
    // x in order: points in order cost a bisection, not a walk.
    std::size_t NearestPoint(double x) const;

    // Retention, for live data: the series keeps only its last maxPoints points (0: all, the
    // default), and with a span only its points from newest - span on, where newest is the last
    // x appended that is a number (0 or NaN: all; a negative or infinite span raises). The span
    // goes by position: from the front, a point goes while its x is below newest - span or NaN,
    // so with x in order exactly the points of the last span stay, and an x out of order stays
    // until it reaches the front. With both set, a point stays where both keep it. A smaller
    // setting drops points at once (one repaint) and gives their memory back; the columns hold
    // at most about 1.2 times the points retained, and an append that drops points costs a few
    // moves a point, not a move of the rest.
    void SetRetention(std::size_t maxPoints);
    std::size_t Retention() const;
    void SetRetentionSpan(double span);
    // The span as a duration, for x on a time or date/time axis, which counts days: 30 seconds
    // are 30.0 / 86400.
    template <class Rep, class Period>
    void SetRetentionSpan(std::chrono::duration<Rep, Period> span) {
        SetRetentionSpan(std::chrono::duration<double, std::ratio<86400>>(span).count());
    }
    double RetentionSpan() const;

    int Layer() const;
    const std::string& Name() const;
    void SetName(std::string name);
    TColor Color() const;
    void SetColor(TColor color);
    TPenStyle PenStyle() const;
    void SetPenStyle(TPenStyle style);
    // 1..255 pixels.
    int LineWidth() const;
    void SetLineWidth(int width);
    // -1 for none, else a marker type 0..255 as AddMarkers takes it; filled shapes are filled in
    // the series' colour. Markers are drawn with a solid pen of the series' width.
    int Marker() const;
    void SetMarker(int marker);
    TSeriesDraw Draw() const;
    void SetDraw(TSeriesDraw draw);
    // 0..255, as an element's class.
    int ClassNumber() const;
    void SetClassNumber(int classNumber);
    bool Visible() const;
    void SetVisible(bool visible);

    // Whether this is a view of another chart's series (every change refused).
    bool ReadOnly() const { return FReadOnly; }
    // Resident bytes of the points and their index.
    std::size_t MemoryBytes() const;

private:
    friend class TCustomPlotvane;
    friend class TSeriesFeed;
    // Refuses a change of a read-only view.
    TSeriesData& Editable();
    // After a change of an attribute, or of the points.
    void AttributesChanged();
    void PointsChanged();
    // Whether this handle still names a series its chart holds and may change (a chart that
    // shows another's data no longer holds its own).
    bool Attached() const;

    TSeriesOwner& FOwner;
    std::shared_ptr<TSeriesData> FData;
    const bool FReadOnly;
    // Expires with the handle, which lives as long as its series stays in its chart: feeds hold
    // it weakly.
    std::shared_ptr<TSeries> FSelf{this, [](TSeries*) {}};
};

}  // namespace plotvane
