#pragma once
// The chart's legend: a framed box naming the shown series, each beside a sample of its line and
// marker, in a corner of the chart area or in the margin to its right.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/graphics.h"

namespace plotvane {

enum TLegendPosition : std::uint8_t { lpTopLeft, lpTopRight, lpBottomLeft, lpBottomRight, lpOutsideRight };

// What the legend shows of one series.
struct TLegendEntry {
    std::string_view Name;
    TColor Color = clBlack;
    TPenStyle PenStyle = psSolid;
    int LineWidth = 1;
    bool Line = true;  // a sample of the line; none for a series drawn as markers alone
    int Marker = -1;   // at the sample's centre; -1 for none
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
    // Values beyond lpOutsideRight are ignored.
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
    // of its width plus OutsideGap() + kInset besides any shadow, which the host sets.
    TSize Extent(TCanvas& canvas) const;
    // Draws the box where Position puts it for a chart area covering `area` of the canvas (its
    // frame on the area's first and last columns and rows), and nothing when hidden or without
    // entries. Black and white draws samples and names in black. The canvas's pen, brush and font
    // are put back.
    void Paint(TCanvas& canvas, const TRect& area, bool blackAndWhite) const;

    TNotifyEvent OnChange;

private:
    struct TLayout;
    TLayout Measure(TCanvas& canvas, const std::vector<TLegendEntry>& entries) const;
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
