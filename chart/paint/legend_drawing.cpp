// The legend: its settings, its measure and its drawing.
#include "chart/model/legend.h"

#include <algorithm>

#include "base/frame.h"
#include "chart/shapes/markers.h"
#include "platform/coord_limits.h"

namespace plotvane {
namespace {

// Inside the frame: the padding around the rows, the rows' spacing, the sample's length and the
// room between sample and name. A sample is long enough to show a dashed pen's gap between two
// dashes.
constexpr int kPad = 4, kRowGap = 2, kSample = 30, kNameGap = 6;
// Rows are tall enough for any geometric marker, which reaches 5 pixels from its centre.
constexpr int kMarkerHeight = 11;

// Puts back what drawing the legend changes on a canvas.
class TCanvasState {
public:
    explicit TCanvasState(TCanvas& c) : FCanvas(c), FAlign(SetTextAlign(c.Handle(), TA_LEFT | TA_TOP)) {
        FPen.Assign(c.Pen());
        FBrush.Assign(c.Brush());
        FFont.Assign(c.Font());
    }
    ~TCanvasState() {
        FCanvas.Pen().Assign(FPen);
        FCanvas.Brush().Assign(FBrush);
        FCanvas.Font().Assign(FFont);
        SetTextAlign(FCanvas.Handle(), FAlign);
    }
    TCanvasState(const TCanvasState&) = delete;
    TCanvasState& operator=(const TCanvasState&) = delete;

private:
    TCanvas& FCanvas;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    unsigned FAlign;
};

}  // namespace

// The box's geometry for one set of entries, in 64 bits: names and counts may be anything.
struct TLegend::TLayout {
    long long Width = 0, Height = 0, RowHeight = 0, TextHeight = 0;
};

TLegend::TLegend(TEntrySource entries, int fontSize) : FEntries(std::move(entries)) {
    FFont.SetName("sans-serif");
    FFont.SetSize(fontSize);
    FFont.SetColor(clBlack);
    // A font changed in place shows like any other setting.
    FFont.OnChange = [this](TObject*) { Changed(); };
}

TLegend::~TLegend() { FFont.OnChange = nullptr; }

void TLegend::SetVisible(bool v) { Set(FVisible, v); }

void TLegend::SetPosition(TLegendPosition v) {
    if (v <= lpOutsideRight) Set(FPosition, v);
}

void TLegend::SetFrameColor(TColor v) { Set(FFrameColor, v); }
void TLegend::SetBackgroundColor(TColor v) { Set(FBackgroundColor, v); }

TLegend::TLayout TLegend::Measure(TCanvas& c, const std::vector<TLegendEntry>& entries) const {
    c.Font().Assign(FFont);
    ApplyPrinterFontRule(c, FFont.Size());
    TLayout l;
    long long nameWidth = 0;
    int widest = 1;
    for (const TLegendEntry& e : entries) {
        nameWidth = std::max<long long>(nameWidth, c.TextWidth(e.Name));
        if (e.Line) widest = std::max(widest, e.LineWidth);
    }
    l.TextHeight = c.TextHeight("");
    l.RowHeight = std::max<long long>({l.TextHeight, kMarkerHeight, widest});
    const long long n = (long long)entries.size();
    l.Width = 2 + 2 * kPad + kSample + kNameGap + nameWidth;
    l.Height = 2 + 2 * kPad + n * l.RowHeight + (n - 1) * kRowGap;
    return l;
}

TSize TLegend::Extent(TCanvas& canvas) const {
    if (!FVisible) return {};
    const std::vector<TLegendEntry> entries = FEntries();
    if (entries.empty()) return {};
    const TCanvasState keep(canvas);
    const TLayout l = Measure(canvas, entries);
    return {SaturatedInt(l.Width), SaturatedInt(l.Height)};
}

void TLegend::Paint(TCanvas& c, const TRect& area, bool blackAndWhite) const {
    if (!FVisible) return;
    const std::vector<TLegendEntry> entries = FEntries();
    if (entries.empty()) return;
    const TCanvasState keep(c);
    const TLayout l = Measure(c, entries);
    // The box's top-left corner, kInset pixels clear of the frame.
    const long long left = (long long)area.Left + 1 + kInset, right = area.LastColumn() - kInset - l.Width,
                    top = (long long)area.Top + 1 + kInset, bottom = area.LastRow() - kInset - l.Height;
    long long x = left, y = top;
    switch (FPosition) {
        case lpTopLeft: break;
        case lpTopRight: x = right; break;
        case lpBottomLeft: y = bottom; break;
        case lpBottomRight:
            x = right;
            y = bottom;
            break;
        case lpOutsideRight:
            x = (long long)area.Right + FOutsideGap;
            y = area.Top;
            break;
    }
    c.Pen().SetMode(pmCopy);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(FFrameColor);
    c.Brush().SetColor(FBackgroundColor);
    c.Rectangle(LimitCoordinate(x), LimitCoordinate(y), LimitCoordinate(x + l.Width), LimitCoordinate(y + l.Height));

    const long long sampleLeft = x + 1 + kPad, nameLeft = sampleLeft + kSample + kNameGap;
    const TColor text = blackAndWhite ? clBlack : FFont.Color();
    long long row = y + 1 + kPad;
    for (const TLegendEntry& e : entries) {
        const TColor color = blackAndWhite ? clBlack : e.Color;
        const int cx = LimitCoordinate(sampleLeft + kSample / 2), cy = LimitCoordinate(row + l.RowHeight / 2);
        c.Pen().SetColor(color);
        c.Pen().SetWidth(e.LineWidth);
        if (e.Line) {
            // The round caps of a wide pen stay within the sample's columns.
            const int half = std::min(e.LineWidth / 2, kSample / 2);
            c.Pen().SetStyle(e.PenStyle);
            // The gaps of a styled pen show the box.
            c.Brush().SetStyle(bsClear);
            c.MoveTo(LimitCoordinate(sampleLeft + half), cy);
            c.LineTo(LimitCoordinate(sampleLeft + kSample - half), cy);
        }
        if (e.Marker >= 0) {
            c.Pen().SetStyle(psSolid);
            c.Brush().SetColor(FBackgroundColor);
            c.Font().SetColor(color);
            DrawMarker(c, e.Marker, cx, cy);
        }
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(text);
        c.TextOut(LimitCoordinate(nameLeft), LimitCoordinate(row + (l.RowHeight - l.TextHeight) / 2), e.Name);
        row += l.RowHeight + kRowGap;
    }
}

}  // namespace plotvane
