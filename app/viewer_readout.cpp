/*
 * Draws the viewer's overlays on a chart and maps its keys to actions. Hover, Hide and
 * SetHelpShown only change state and repaint the chart, and Draw then paints whichever overlays
 * are on. The readout is a vertical line at the pointer, a ring on each visible series' sample
 * nearest the pointer's time, and a box of the time and values. Rows builds the box's lines and
 * measures them in the legend's font. Sample prefers the ExactNearest callback and otherwise falls
 * back to the series' own nearest point.
 */
#include "app/viewer_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/viewer_layout.h"
#include "platform/dates.h"
#include "platform/window_system.h"

namespace plotvane {

namespace {

constexpr TColor kReadoutLineColor = 0x00909090;
constexpr int kRing = 4;  // the radius of the rings on the samples read

// NaN reads "no value"; %.6g keeps six significant digits, so 1234567 prints as 1.23457e+06.
std::string FormatValue(double v) {
    if (std::isnan(v)) return "no value";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// A box of text lines, each in its colour, with a frame; at (x, y) in the canvas. Its sizes are
// logical pixels, as the canvas's font is.
struct TTextBox {
    // In logical pixels; every use goes through c.Px, so the padding scales with the canvas.
    static constexpr int kPad = 4;
    std::vector<std::pair<std::string, TColor>> Lines;
    // The width is the widest line and the height is the sum of the line heights, each with the
    // padding added on both sides.
    TSize Size(TCanvas& c) const {
        int w = 0, h = 0;
        for (const auto& [text, color] : Lines) {
            const TSize s = c.TextExtent(text);
            w = std::max(w, s.cx);
            h += s.cy;
        }
        return {w + 2 * c.Px(kPad), h + 2 * c.Px(kPad)};
    }
    void Draw(TCanvas& c, int x, int y) const {
        const TSize s = Size(c);
        c.Pen().SetColor(0x00808080);
        c.Pen().SetStyle(psSolid);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(clWhite);
        c.Rectangle(x, y, x + s.cx, y + s.cy);
        // The brush is cleared after the white fill so each TextOut leaves the box's background as
        // it is.
        c.Brush().SetStyle(bsClear);
        int row = y + c.Px(kPad);
        for (const auto& [text, color] : Lines) {
            c.Font().SetColor(color);
            c.TextOut(x + c.Px(kPad), row, text);
            row += c.TextHeight(text);
        }
    }
};

}  // namespace

// Order matters: with the help shown, Esc and F1 close it before any other match, and Ctrl+Delete
// is tested before plain Delete, which would otherwise take it.
TViewerAction ViewerKeyAction(int key, TShiftState shift, bool helpShown) {
    const bool alt = shift.Contains(ssAlt), ctrl = shift.Contains(ssCtrl);
    if (helpShown && (key == VK_ESCAPE || key == VK_F1)) return TViewerAction::CloseHelp;
    if (ctrl && key == VK_DOWN) return TViewerAction::SeriesDown;
    if (ctrl && key == VK_UP) return TViewerAction::SeriesUp;
    if (ctrl && key == VK_DELETE) return TViewerAction::RemoveFile;
    if (key == VK_DELETE) return TViewerAction::SeriesRemove;
    if (ctrl && key == 'O') return TViewerAction::AddFile;
    if (key == VK_BACK || (alt && key == VK_LEFT)) return TViewerAction::Back;
    if (alt && key == VK_RIGHT) return TViewerAction::Forward;
    if (key == VK_HOME) return TViewerAction::Fit;
    if (key == VK_END) return TViewerAction::FollowNewest;
    if (ctrl && key == 'S') return TViewerAction::Save;
    if (ctrl && key == 'P') return TViewerAction::Print;
    if (ctrl && key == 'L') return TViewerAction::SaveLayout;
    if (key == VK_F1) return TViewerAction::Help;
    return TViewerAction::None;
}

void TViewerReadout::SetHelpShown(bool shown) {
    // Skips the repaint when nothing changes.
    if (FHelp == shown) return;
    FHelp = shown;
    FChart.Repaint();
}

void TViewerReadout::Draw(TCanvas& c, int top, int left) const {
    if (FHover) DrawReadout(c, top, left);
    if (FHelp) DrawHelp(c);
}

void TViewerReadout::Hover(bool inside, TShiftState shift, int x, int y) {
    // A held mouse button means a drag (pan or zoom window), so the readout hides instead of
    // following it.
    const bool buttons = shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
    if (!inside || buttons) {
        Hide();
        return;
    }
    // An unchanged position costs no repaint.
    if (FHover && x == FHoverX && y == FHoverY) return;
    FHover = true;
    FHoverX = x;
    FHoverY = y;
    FChart.Repaint();
}

void TViewerReadout::Hide() {
    if (!FHover) return;
    FHover = false;
    FChart.Repaint();
}

std::vector<std::string> TViewerReadout::Lines() const {
    std::vector<std::string> lines;
    if (!FHover) return lines;
    // Borrows the chart's bitmap canvas to measure in the legend's font, since how many rows fit
    // depends on the text height; the canvas's own font is put back afterwards.
    TCanvas& c = FChart.ControlBitmap().Canvas();
    TFont keep;
    keep.Assign(c.Font());
    c.Font().Assign(FChart.Legend().Font());
    for (auto& [text, color] : Rows(c)) lines.push_back(std::move(text));
    c.Font().Assign(keep);
    return lines;
}

std::vector<std::pair<std::string, TColor>> TViewerReadout::Rows(TCanvas& c) const {
    std::vector<std::pair<std::string, TColor>> rows;
    const double t = HoverTime();
    if (FColumns.DateTimes()) {
        // Seconds only where the view is short enough to tell them apart.
        const double span = FChart.XAxisProps(1).RangeHigh() - FChart.XAxisProps(1).RangeLow();
        // Dates are in days: a span under 1/24 shows seconds, under 30 shows minutes, else the
        // date alone.
        rows.emplace_back(FormatDateTime(span < 1.0 / 24 ? "yyyy-mm-dd hh:nn:ss" : span < 30 ? "yyyy-mm-dd hh:nn" : "yyyy-mm-dd", t), clBlack);
    } else {
        // As many decimals as a pixel's width of the axis tells apart.
        const double perPixel = std::fabs(FChart.XAxisProps(1).RangeHigh() - FChart.XAxisProps(1).RangeLow()) /
                                double(std::max<long long>(1, FChart.ChartArea().Width()));
        // For example, a span of 100 over 1000 pixels gives 0.1 per pixel and so 1 decimal; a span
        // of 5000 over 500 pixels gives 10 per pixel, whose -1 clamps to 0.
        const int decimals = std::clamp(int(std::ceil(-std::log10(perPixel))), 0, 12);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, t);
        rows.emplace_back(buf, clBlack);
    }
    struct TRead {
        const TSeries* Series;
        double Value, Distance;  // from the pointer, in pixels
    };
    std::vector<TRead> reads;
    for (std::size_t k = 0; k < FColumns.Series().size(); ++k)
        if (const TSeries* s = FColumns.Series()[k]; s->Visible() && s->Count() > 0) {
            double v = NAN;
            const double distance = Distance(k, *s, t, v);
            reads.push_back({s, v, distance});
        }
    // As many lines as the chart area holds: where they are fewer than the series, those whose
    // value lies nearest the pointer, and how many more there are.
    const int lineHeight = std::max(1, c.TextHeight("Ag"));
    // The rows below the time line that fit: for a 300-row area, a 16-row line height and unscaled
    // pixels, (300 - 4 - 8) / 16 - 1 = 17.
    const long long room = (FChart.ChartArea().Height() - c.Px(4) - 2 * c.Px(TTextBox::kPad)) / lineHeight - 1;
    std::size_t shown = reads.size();
    if ((long long)reads.size() > room) {
        // One row is kept for the "+ N more" line. The stable sort keeps the column order among
        // equal distances, such as the infinite ones of series without a value.
        shown = std::size_t(std::max(room - 1, 0LL));
        std::stable_sort(reads.begin(), reads.end(), [](const TRead& a, const TRead& b) { return a.Distance < b.Distance; });
    }
    for (std::size_t k = 0; k < shown; ++k)
        rows.emplace_back(reads[k].Series->Name() + ": " + FormatValue(reads[k].Value), reads[k].Series->Color());
    if (shown < reads.size()) rows.emplace_back("+ " + std::to_string(reads.size() - shown) + " more", kReadoutLineColor);
    return rows;
}


std::optional<std::pair<double, double>> TViewerReadout::Sample(std::size_t k, const TSeries& s, double t) const {
    // A callback that answers nullopt falls through to the series' own point.
    if (ExactNearest)
        if (auto exact = ExactNearest(k, t)) return exact;
    const std::size_t i = s.NearestPoint(t);
    // An index past the end means the series has no point to offer.
    if (i >= s.Count()) return std::nullopt;
    return std::pair{s.X(i), s.Y(i)};
}

double TViewerReadout::Distance(std::size_t k, const TSeries& s, double t, double& value) const {
    // The nearest sample in time; a series with no time has none.
    const auto sample = Sample(k, s, t);
    value = sample ? sample->second : NAN;
    // Only vertical distance counts, since every sample is read at the pointer's time; a missing
    // value sorts last as infinity.
    if (std::isnan(value)) return INFINITY;
    int px = 0, py = 0;
    FChart.DataToPixel(s.Layer(), sample->first, value, px, py);
    return std::fabs(double(py - FHoverY));
}

const TSeries* TViewerReadout::Nearest() const {
    if (!FHover) return nullptr;
    const double t = HoverTime();
    const TSeries* nearest = nullptr;
    double least = INFINITY, value = 0;
    for (std::size_t k = 0; k < FColumns.Series().size(); ++k)
        if (const TSeries* s = FColumns.Series()[k]; s->Visible() && s->Count() > 0)
            if (const double d = Distance(k, *s, t, value); d < least || !nearest) {
                least = d;
                nearest = s;
            }
    return nearest;
}

double TViewerReadout::HoverTime() const {
    double t = 0, unused = 0;
    // Layer 1 carries the time axis; the value is discarded.
    FChart.PixelToData(1, FHoverX, FHoverY, t, unused);
    return t;
}

void TViewerReadout::DrawReadout(TCanvas& c, int top, int left) const {
    const TRect area = FChart.ChartArea();
    // The canvas is drawn from the chart area's corner, so chart pixels are shifted by (left,
    // top).
    const int x = FHoverX - left, w = int(area.Width()), h = int(area.Height());
    c.Pen().SetColor(kReadoutLineColor);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.MoveTo(x, c.Px(1));
    c.LineTo(x, h - c.Px(1));
    // A ring on each series at the sample the box reads.
    const double t = HoverTime();
    c.Brush().SetStyle(bsClear);
    for (std::size_t k = 0; k < FColumns.Series().size(); ++k) {
        const TSeries* s = FColumns.Series()[k];
        if (!s->Visible() || s->Count() == 0) continue;
        const auto sample = Sample(k, *s, t);
        if (!sample || std::isnan(sample->second)) continue;
        int px = 0, py = 0;
        FChart.DataToPixel(s->Layer(), sample->first, sample->second, px, py);
        c.Pen().SetColor(s->Color());
        const int ring = c.Px(kRing);
        // Right and bottom get +1, so a ring spans 2 * ring + 1 pixels centred on the sample.
        c.Ellipse(px - left - ring, py - top - ring, px - left + ring + 1, py - top + ring + 1);
    }
    c.Font().Assign(FChart.Legend().Font());
    TTextBox box;
    box.Lines = Rows(c);
    const TSize s = box.Size(c);
    const TRect legend = LegendBox(FChart, c);
    // Right of the line and below the pointer if it fits, else the other side; away from the
    // legend where it would cover it; always inside the chart area.
    const int gap = c.Px(8), edge = c.Px(2);
    // 12 pixels below the pointer, kept inside the area; the max keeps the clamp's upper bound at
    // least edge when the box is taller than the area.
    const int y0 = std::clamp(FHoverY - top + c.Px(12), edge, std::max(edge, h - s.cy - edge));
    const int right = x + gap, leftSide = x - gap - s.cx;
    // The right side of the line when the box fits there, else the left.
    int bx = right + s.cx <= w - edge ? right : leftSide;
    const TRect at{bx, y0, bx + s.cx, y0 + s.cy};
    auto overlaps = [](const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    // Over the legend, a box on the right moves left if that side fits; otherwise it stays right
    // only where right fits. The final clamp still keeps it inside the area.
    if (overlaps(at, legend)) bx = bx == right && leftSide >= edge ? leftSide : (right + s.cx <= w - edge ? right : bx);
    box.Draw(c, std::clamp(bx, edge, std::max(edge, w - s.cx - edge)), y0);
}

std::vector<std::string> TViewerReadout::HelpLines() const {
    std::vector<std::string> lines{"Gestures"};
    lines.insert(lines.end(), std::begin(kViewerHelp), std::end(kViewerHelp));
    // The "Read" section and the blank line before it appear only when notes were set.
    if (!FNotes.empty()) {
        lines.emplace_back("");
        lines.emplace_back("Read");
        lines.insert(lines.end(), FNotes.begin(), FNotes.end());
    }
    return lines;
}

void TViewerReadout::DrawHelp(TCanvas& c) const {
    const TRect area = FChart.ChartArea();
    TTextBox box;
    for (const std::string& line : HelpLines()) box.Lines.emplace_back(line, clBlack);
    c.Font().Assign(FChart.Legend().Font());
    const TSize s = box.Size(c);
    // Centred in the chart area, but never closer than 2 pixels to its top-left corner when the
    // box is larger.
    box.Draw(c, std::max(c.Px(2), int(area.Width() - s.cx) / 2), std::max(c.Px(2), int(area.Height() - s.cy) / 2));
}

}  // namespace plotvane
