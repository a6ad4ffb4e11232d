#pragma once
// The chart's legend: a framed box naming the shown series, each beside a sample of its line and
// marker, in a corner of the chart area, at the middle of one of its edges, or in the margin to
// its right; entries that do not fit one above the other flow into columns.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/graphics.h"

namespace plotvane {

// The edge midpoints come last, so that the values stored before them keep their meaning.
enum TLegendPosition : std::uint8_t {
    lpTopLeft, lpTopRight, lpBottomLeft, lpBottomRight, lpOutsideRight,
    lpTopCenter, lpBottomCenter, lpLeftCenter, lpRightCenter
};
inline constexpr TLegendPosition kLastLegendPosition = lpRightCenter;

// What the legend shows of one series.
struct TLegendEntry {
    std::string_view Name;
    TColor Color = clBlack;
    TPenStyle PenStyle = psSolid;
    int LineWidth = 1;
    bool Line = true;  // a sample of the line; none for a series drawn as markers alone
    int Marker = -1;   // at the sample's centre; -1 for none
    bool Right = false;   // on an axis on the right: the name says so
    bool Hidden = false;  // hidden from the legend (a click shows it again): a grey name, no sample
    int Series = -1;      // the series' index in its chart, for a click on the entry
};

class TLegend : public TPersistent {
public:
    // The entries to show, in order, asked for at each paint and each Extent.
    using TEntrySource = std::function<std::vector<TLegendEntry>()>;
    // Pixels between the box and the chart area's frame, inside and outside alike.
    static constexpr int kInset = 4;
    static constexpr TColor kDefaultFrameColor = 0xA0A0A0, kDefaultBackgroundColor = clWhite;

    // `fontSize` in points, the chart's.
    TLegend(TEntrySource entries, int fontSize);
    ~TLegend() override;
    TLegend(const TLegend&) = delete;
    TLegend& operator=(const TLegend&) = delete;

    // Off by default. Every change below reports through OnChange; setting the value it has is none.
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    // Values beyond kLastLegendPosition are ignored.
    TLegendPosition Position() const { return FPosition; }
    void SetPosition(TLegendPosition v);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    TColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor v);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor v);
    // Beside the chart area, the pixels between its right frame and the box: kInset by default,
    // more where an axis on the right needs the room (negative values count as 0).
    int OutsideGap() const { return FOutsideGap; }
    void SetOutsideGap(int v) { Set(FOutsideGap, std::max(v, 0)); }

    // The box's size with the canvas's text metrics (it takes the legend's font); 0 x 0 when the
    // legend draws nothing: hidden, or no entries. Beside the chart area it needs a right margin
    // of its width plus OutsideGap() + kInset besides any shadow, which the host sets. With a
    // chart area of `areaHeight` pixels, entries beyond the rows it holds flow into columns (as
    // Paint draws them); without, they stand in one column.
    TSize Extent(TCanvas& canvas) const;
    TSize Extent(TCanvas& canvas, int areaHeight) const;
    // The box in the canvas's pixels at `position` for a chart area covering `area`, as Paint
    // would draw it there; empty when the legend draws nothing.
    TRect Box(TCanvas& canvas, const TRect& area, TLegendPosition position) const;
    // The series (TLegendEntry::Series) of the entry at canvas pixel (x, y) of the box that Paint
    // draws for `area`; -1 where there is none.
    int SeriesAt(TCanvas& canvas, const TRect& area, int x, int y) const;
    // Draws the box where Position puts it for a chart area covering `area` of the canvas (its
    // frame on the area's first and last columns and rows), and nothing when hidden or without
    // entries. Black and white draws samples and names in black. The canvas's pen, brush and font
    // are put back.
    void Paint(TCanvas& canvas, const TRect& area, bool blackAndWhite) const;

    TNotifyEvent OnChange;

private:
    struct TLayout;
    // `rowsHeight`: the height the rows may take, else one column.
    TLayout Measure(TCanvas& canvas, const std::vector<TLegendEntry>& entries, long long rowsHeight) const;
    // The box's top-left corner at `position` for a chart area covering `area`.
    void Corner(const TLayout& l, const TRect& area, TLegendPosition position, long long& x, long long& y) const;
    void Changed() {
        if (OnChange) OnChange(this);
    }
    template <class T>
    void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        Changed();
    }

    TEntrySource FEntries;
    bool FVisible = false;
    TLegendPosition FPosition = lpTopRight;
    TFont FFont;
    TColor FFrameColor = kDefaultFrameColor, FBackgroundColor = kDefaultBackgroundColor;
    int FOutsideGap = kInset;
};

}  // namespace plotvane
