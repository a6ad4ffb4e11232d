// The legend: its settings, its measure and its drawing.
#include "chart/model/legend.h"

#include <algorithm>
#include <climits>
#include <string>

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
    long long Width = 0, Height = 0, RowHeight = 0, TextHeight = 0, ColumnWidth = 0;
    long long Rows = 0, Columns = 0;
    // The fixed sizes in the canvas's device pixels.
    long long Frame = 1, Pad = kPad, RowGap = kRowGap, Sample = kSample, NameGap = kNameGap, ColumnGap = 0, Inset = TLegend::kInset,
              OutsideGap = 0;
};

namespace {

constexpr int kColumnGap = 12;
constexpr std::string_view kRightMark = " (right)";
constexpr TColor kHiddenColor = 0x00A0A0A0;

std::string Label(const TLegendEntry& e) {
    std::string s(e.Name);
    if (e.Right) s += kRightMark;
    return s;
}

// The height the box may take in a chart area of that height: inside it, clear of the frame.
long long RowsRoom(const TCanvas& c, long long areaHeight) { return areaHeight - 2 * (c.Px(TLegend::kInset) + c.Px(1)); }

}  // namespace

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
    if (v <= kLastLegendPosition) Set(FPosition, v);
}

void TLegend::SetFrameColor(TColor v) { Set(FFrameColor, v); }
void TLegend::SetBackgroundColor(TColor v) { Set(FBackgroundColor, v); }

TLegend::TLayout TLegend::Measure(TCanvas& c, const std::vector<TLegendEntry>& entries, long long rowsHeight) const {
    c.Font().Assign(FFont);
    ApplyPrinterFontRule(c, FFont.Size());
    TLayout l;
    l.Frame = c.Px(1), l.Pad = c.Px(kPad), l.RowGap = c.Px(kRowGap), l.Sample = c.Px(kSample), l.NameGap = c.Px(kNameGap);
    l.ColumnGap = c.Px(kColumnGap), l.Inset = c.Px(kInset), l.OutsideGap = c.Px(FOutsideGap);
    long long nameWidth = 0;
    int widest = 1;
    for (const TLegendEntry& e : entries) {
        nameWidth = std::max<long long>(nameWidth, c.TextWidth(e.Name) + (e.Right ? c.TextWidth(kRightMark) : 0));
        if (e.Line) widest = std::max(widest, c.Px(e.LineWidth));
    }
    l.TextHeight = c.TextHeight("");
    l.RowHeight = std::max<long long>({l.TextHeight, c.Px(kMarkerHeight), widest});
    const long long n = (long long)entries.size();
    // As many rows as the room holds (one at least), then the columns balanced.
    long long rows = n;
    if (rowsHeight < LLONG_MAX) rows = std::clamp((rowsHeight - 2 * l.Frame - 2 * l.Pad + l.RowGap) / (l.RowHeight + l.RowGap), 1LL, std::max(n, 1LL));
    l.Columns = (n + rows - 1) / rows;
    l.Rows = (n + l.Columns - 1) / l.Columns;
    l.ColumnWidth = l.Sample + l.NameGap + nameWidth;
    l.Width = 2 * l.Frame + 2 * l.Pad + l.Columns * l.ColumnWidth + (l.Columns - 1) * l.ColumnGap;
    l.Height = 2 * l.Frame + 2 * l.Pad + l.Rows * l.RowHeight + (l.Rows - 1) * l.RowGap;
    return l;
}

TSize TLegend::Extent(TCanvas& canvas) const { return Extent(canvas, INT_MAX); }

TSize TLegend::Extent(TCanvas& canvas, int areaHeight) const {
    if (!FVisible) return {};
    const std::vector<TLegendEntry> entries = FEntries();
    if (entries.empty()) return {};
    const TCanvasState keep(canvas);
    const TLayout l = Measure(canvas, entries, areaHeight == INT_MAX ? LLONG_MAX : RowsRoom(canvas, areaHeight));
    return {SaturatedInt(l.Width), SaturatedInt(l.Height)};
}

void TLegend::Corner(const TLayout& l, const TRect& area, TLegendPosition position, long long& x, long long& y) const {
    // kInset pixels clear of the frame.
    const long long left = (long long)area.Left + l.Frame + l.Inset, right = area.LastColumn() - l.Inset - l.Width,
                    top = (long long)area.Top + l.Frame + l.Inset, bottom = area.LastRow() - l.Inset - l.Height,
                    middleX = (long long)area.Left + (area.Width() - l.Width) / 2,
                    middleY = (long long)area.Top + (area.Height() - l.Height) / 2;
    switch (position) {
        case lpTopLeft: x = left; y = top; break;
        case lpTopRight: x = right; y = top; break;
        case lpBottomLeft: x = left; y = bottom; break;
        case lpBottomRight: x = right; y = bottom; break;
        case lpTopCenter: x = middleX; y = top; break;
        case lpBottomCenter: x = middleX; y = bottom; break;
        case lpLeftCenter: x = left; y = middleY; break;
        case lpRightCenter: x = right; y = middleY; break;
        case lpOutsideRight:
            x = (long long)area.Right + l.OutsideGap;
            y = area.Top;
            break;
    }
}

TRect TLegend::Box(TCanvas& c, const TRect& area, TLegendPosition position) const {
    if (!FVisible) return {};
    const std::vector<TLegendEntry> entries = FEntries();
    if (entries.empty()) return {};
    const TCanvasState keep(c);
    const TLayout l = Measure(c, entries, RowsRoom(c, area.Height()));
    long long x = 0, y = 0;
    Corner(l, area, position, x, y);
    return {LimitCoordinate(x), LimitCoordinate(y), LimitCoordinate(x + l.Width), LimitCoordinate(y + l.Height)};
}

int TLegend::SeriesAt(TCanvas& c, const TRect& area, int px, int py) const {
    if (!FVisible) return -1;
    const std::vector<TLegendEntry> entries = FEntries();
    if (entries.empty()) return -1;
    const TCanvasState keep(c);
    const TLayout l = Measure(c, entries, RowsRoom(c, area.Height()));
    long long x = 0, y = 0;
    Corner(l, area, FPosition, x, y);
    // Each entry's cell: its column's width and its row with half the gaps around it.
    const long long dx = px - (x + l.Frame + l.Pad), dy = py - (y + l.Frame + l.Pad) + l.RowGap / 2;
    if (dx < 0 || dy < 0) return -1;
    const long long column = dx / (l.ColumnWidth + l.ColumnGap), row = dy / (l.RowHeight + l.RowGap);
    if (column >= l.Columns || row >= l.Rows || dx - column * (l.ColumnWidth + l.ColumnGap) >= l.ColumnWidth) return -1;
    const long long k = column * l.Rows + row;
    return k < (long long)entries.size() ? entries[std::size_t(k)].Series : -1;
}

void TLegend::Paint(TCanvas& c, const TRect& area, bool blackAndWhite) const {
    if (!FVisible) return;
    const std::vector<TLegendEntry> entries = FEntries();
    if (entries.empty()) return;
    const TCanvasState keep(c);
    const TLayout l = Measure(c, entries, RowsRoom(c, area.Height()));
    long long x = 0, y = 0;
    Corner(l, area, FPosition, x, y);
    c.Pen().SetMode(pmCopy);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(FFrameColor);
    c.Brush().SetColor(FBackgroundColor);
    c.Rectangle(LimitCoordinate(x), LimitCoordinate(y), LimitCoordinate(x + l.Width), LimitCoordinate(y + l.Height));

    const TColor text = blackAndWhite ? clBlack : FFont.Color();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const TLegendEntry& e = entries[k];
        const long long column = (long long)k / l.Rows, row = y + l.Frame + l.Pad + ((long long)k % l.Rows) * (l.RowHeight + l.RowGap);
        const long long sampleLeft = x + l.Frame + l.Pad + column * (l.ColumnWidth + l.ColumnGap), nameLeft = sampleLeft + l.Sample + l.NameGap;
        const TColor color = blackAndWhite ? clBlack : e.Color;
        const int cx = LimitCoordinate(sampleLeft + l.Sample / 2), cy = LimitCoordinate(row + l.RowHeight / 2);
        c.Pen().SetColor(color);
        c.Pen().SetWidth(e.LineWidth);
        if (e.Line && !e.Hidden) {
            // The round caps of a wide pen stay within the sample's columns.
            const long long half = std::min<long long>(c.Px(e.LineWidth) / 2, l.Sample / 2);
            c.Pen().SetStyle(e.PenStyle);
            // The gaps of a styled pen show the box.
            c.Brush().SetStyle(bsClear);
            c.MoveTo(LimitCoordinate(sampleLeft + half), cy);
            c.LineTo(LimitCoordinate(sampleLeft + l.Sample - half), cy);
        }
        if (e.Marker >= 0 && !e.Hidden) {
            c.Pen().SetStyle(psSolid);
            c.Brush().SetColor(FBackgroundColor);
            c.Font().SetColor(color);
            DrawMarker(c, e.Marker, cx, cy);
        }
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(e.Hidden ? kHiddenColor : text);
        c.TextOut(LimitCoordinate(nameLeft), LimitCoordinate(row + (l.RowHeight - l.TextHeight) / 2),
                  e.Right ? std::string_view(Label(e)) : e.Name);
    }
}

}  // namespace plotvane
