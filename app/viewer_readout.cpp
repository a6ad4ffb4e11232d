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

std::string FormatValue(double v) {
    if (std::isnan(v)) return "no value";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// A box of text lines, each in its colour, with a frame; at (x, y) in the canvas.
struct TTextBox {
    static constexpr int kPad = 4;
    std::vector<std::pair<std::string, TColor>> Lines;
    TSize Size(TCanvas& c) const {
        int w = 0, h = 0;
        for (const auto& [text, color] : Lines) {
            const TSize s = c.TextExtent(text);
            w = std::max(w, s.cx);
            h += s.cy;
        }
        return {w + 2 * kPad, h + 2 * kPad};
    }
    void Draw(TCanvas& c, int x, int y) const {
        const TSize s = Size(c);
        c.Pen().SetColor(0x00808080);
        c.Pen().SetStyle(psSolid);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(clWhite);
        c.Rectangle(x, y, x + s.cx, y + s.cy);
        c.Brush().SetStyle(bsClear);
        int row = y + kPad;
        for (const auto& [text, color] : Lines) {
            c.Font().SetColor(color);
            c.TextOut(x + kPad, row, text);
            row += c.TextHeight(text);
        }
    }
};

}  // namespace

TViewerAction ViewerKeyAction(int key, TShiftState shift, bool helpShown) {
    const bool alt = shift.Contains(ssAlt), ctrl = shift.Contains(ssCtrl);
    if (helpShown && (key == VK_ESCAPE || key == VK_F1)) return TViewerAction::CloseHelp;
    if (key == VK_BACK || (alt && key == VK_LEFT)) return TViewerAction::Back;
    if (alt && key == VK_RIGHT) return TViewerAction::Forward;
    if (key == VK_HOME) return TViewerAction::Fit;
    if (key == VK_END) return TViewerAction::FollowNewest;
    if (ctrl && key == 'S') return TViewerAction::Save;
    if (ctrl && key == 'P') return TViewerAction::Print;
    if (key == VK_F1) return TViewerAction::Help;
    return TViewerAction::None;
}

void TViewerReadout::SetHelpShown(bool shown) {
    if (FHelp == shown) return;
    FHelp = shown;
    FChart.Repaint();
}

void TViewerReadout::Draw(TCanvas& c, int top, int left) const {
    if (FHover) DrawReadout(c, top, left);
    if (FHelp) DrawHelp(c);
}

void TViewerReadout::Hover(bool inside, TShiftState shift, int x, int y) {
    const bool buttons = shift.Contains(ssLeft) || shift.Contains(ssRight) || shift.Contains(ssMiddle);
    if (!inside || buttons) {
        Hide();
        return;
    }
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
    const double t = HoverTime();
    if (FColumns.DateTimes()) {
        // Seconds only where the view is short enough to tell them apart.
        const double span = FChart.XAxisProps(1).RangeHigh() - FChart.XAxisProps(1).RangeLow();
        lines.push_back(FormatDateTime(span < 1.0 / 24 ? "yyyy-mm-dd hh:nn:ss" : span < 30 ? "yyyy-mm-dd hh:nn" : "yyyy-mm-dd", t));
    } else {
        // As many decimals as a pixel's width of the axis tells apart.
        const double perPixel = std::fabs(FChart.XAxisProps(1).RangeHigh() - FChart.XAxisProps(1).RangeLow()) /
                                double(std::max<long long>(1, FChart.ChartArea().Width()));
        const int decimals = std::clamp(int(std::ceil(-std::log10(perPixel))), 0, 12);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, t);
        lines.push_back(buf);
    }
    for (const TSeries* s : FColumns.Series())
        if (s->Visible() && s->Count() > 0) {
            // The nearest sample in time; a series with no time has none.
            const std::size_t i = s->NearestPoint(t);
            lines.push_back(s->Name() + ": " + FormatValue(i < s->Count() ? s->Y(i) : NAN));
        }
    return lines;
}

double TViewerReadout::HoverTime() const {
    double t = 0, unused = 0;
    FChart.PixelToData(1, FHoverX, FHoverY, t, unused);
    return t;
}

void TViewerReadout::DrawReadout(TCanvas& c, int top, int left) const {
    const TRect area = FChart.ChartArea();
    const int x = FHoverX - left, w = int(area.Width()), h = int(area.Height());
    c.Pen().SetColor(kReadoutLineColor);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.MoveTo(x, 1);
    c.LineTo(x, h - 1);
    // A ring on each series at the sample the box reads.
    const double t = HoverTime();
    c.Brush().SetStyle(bsClear);
    for (const TSeries* s : FColumns.Series()) {
        if (!s->Visible() || s->Count() == 0) continue;
        const std::size_t i = s->NearestPoint(t);
        if (i == s->Count() || std::isnan(s->Y(i))) continue;
        int px = 0, py = 0;
        FChart.DataToPixel(s->Layer(), s->X(i), s->Y(i), px, py);
        c.Pen().SetColor(s->Color());
        c.Ellipse(px - left - kRing, py - top - kRing, px - left + kRing + 1, py - top + kRing + 1);
    }
    TTextBox box;
    const std::vector<TSeries*>& series = FColumns.Series();
    const std::vector<std::string> lines = Lines();
    std::size_t k = 0;
    for (const std::string& line : lines) {
        TColor color = clBlack;
        if (k > 0) {
            // Skip the hidden series, as Lines did.
            while (!series[k - 1]->Visible() || series[k - 1]->Count() == 0) ++k;
            color = series[k - 1]->Color();
        }
        box.Lines.emplace_back(line, color);
        ++k;
    }
    c.Font().Assign(FChart.Legend().Font());
    const TSize s = box.Size(c);
    const TRect legend = LegendBox(FChart, c);
    // Right of the line and below the pointer if it fits, else the other side; away from the
    // legend where it would cover it.
    const int y0 = std::clamp(FHoverY - top + 12, 2, std::max(2, h - s.cy - 2));
    const int right = x + 8, leftSide = x - 8 - s.cx;
    int bx = right + s.cx <= w - 2 ? right : leftSide;
    const TRect at{bx, y0, bx + s.cx, y0 + s.cy};
    auto overlaps = [](const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    if (overlaps(at, legend)) bx = bx == right && leftSide >= 2 ? leftSide : (right + s.cx <= w - 2 ? right : bx);
    box.Draw(c, bx, y0);
}

void TViewerReadout::DrawHelp(TCanvas& c) const {
    const TRect area = FChart.ChartArea();
    TTextBox box;
    box.Lines.emplace_back("Gestures", clBlack);
    for (const char* line : kViewerHelp) box.Lines.emplace_back(line, clBlack);
    c.Font().Assign(FChart.Legend().Font());
    const TSize s = box.Size(c);
    box.Draw(c, std::max(2, int(area.Width() - s.cx) / 2), std::max(2, int(area.Height() - s.cy) / 2));
}

}  // namespace plotvane
