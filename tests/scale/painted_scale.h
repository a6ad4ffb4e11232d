#pragma once
// A scale painted as a chart paints its internal scales, and where its labels put their ink,
// found without the scale's own layout code: each label that OnBeforeTickLabel saw is placed by
// the placement rules of the scale types and rendered alone to find its ink.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "scale/scale.h"

namespace plotvane::test {

// A loaded scale of the given type and size, drawn transparent onto a bitmap of its size.
struct TPaintedScale {
    TBitmap Target;
    TScale Scale{nullptr};
    TPaintedScale(TScaleType type, int width, int height) : Target(width, height) {
        Scale.Loaded();
        Scale.SetBounds(0, 0, width, height);
        Scale.SetScaleType(type);
        Scale.SetTransparent(true);
        Scale.SetEmbedded(true);
        Scale.SetTargetCanvas(&Target.Canvas(), 0, 0);
    }
};

struct TSeenLabel {
    double Value;
    std::string Text;
    bool Date;  // raised right after the label of the same tick: the date of a time of day
};

// Records the labels of every paint of `s` into `seen`.
inline void RecordLabels(TScale& s, std::vector<TSeenLabel>& seen) {
    s.OnBeforeTickLabel = [&seen](TObject*, TScaleType, double v, std::string& text) {
        const bool date = !seen.empty() && seen.back().Value == v;
        seen.push_back({v, text, date});
    };
}

// The ink of `text` in the canvas's font, relative to the top-left corner of its cell.
inline TRect InkOf(TCanvas& font, const std::string& text) {
    const int w = font.TextWidth(text), h = font.TextHeight(text);
    TRect ink{w, h, 0, 0};
    if (w <= 0) return {};
    TBitmap cell(w, h);
    cell.Canvas().Font().Assign(font.Font());
    cell.Canvas().FillSolid({0, 0, w, h}, clWhite);
    cell.Canvas().Brush().SetStyle(bsClear);
    cell.Canvas().TextOut(0, 0, text);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((cell.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF)
                ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
    return ink.IsEmpty() ? TRect{} : ink;
}

// The ink boxes of the labels in control pixels, empty for a label without ink. Horizontal labels are centred on their tick and
// kept 2 pixels inside the control, 7 pixels off the base line, dates one line further out;
// vertical ones stand 8 pixels off it, centred by the height of "0" (numbers and times), by
// their own height (date/time labels), or one line above that (dates).
inline std::vector<TRect> InkBoxes(TScale& s, TCanvas& font, const std::vector<TSeenLabel>& seen) {
    std::vector<TRect> out;
    const bool dateTime = s.LabelType() == ftDateTime;
    const int h0 = font.TextHeight("0");
    for (const TSeenLabel& l : seen) {
        const TRect ink = InkOf(font, l.Text);
        if (ink.IsEmpty()) {
            out.push_back({});
            continue;
        }
        const int w = font.TextWidth(l.Text), h = font.TextHeight(l.Text), p = s.ValueToPixel(l.Value);
        int left, top;
        switch (s.ScaleType()) {
            case sctXT:
            case sctXB: {
                const int half = w / 2;
                left = p + half < s.Width() - 2 ? p - std::min(half, p - 2) : s.Width() - 2 * half - 2;
                const int base = s.ScaleType() == sctXT ? s.MarginTop() : s.Height() - s.MarginBottom() - 1;
                const int line = l.Date ? h : 0;
                top = s.ScaleType() == sctXT ? base + line + 7 : base - line - 7 - h;
                break;
            }
            default: {
                left = s.ScaleType() == sctYL ? s.MarginLeft() + 8 : s.Width() - s.MarginRight() - 1 - w - 8;
                top = l.Date ? p - 3 * (h / 2) : p - (dateTime ? h : h0) / 2;
            }
        }
        out.push_back({left + ink.Left, top + ink.Top, left + ink.Right, top + ink.Bottom});
    }
    return out;
}

// The first two ink boxes that overlap or stand closer than 2 pixels side by side, or "" when
// none do.
inline std::string FirstClash(const std::vector<TRect>& boxes, const std::vector<TSeenLabel>& seen) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const TRect& a = boxes[i];
            const TRect& b = boxes[j];
            if (!a.IsEmpty() && !b.IsEmpty() && a.Left < b.Right + 1 && b.Left < a.Right + 1 && a.Top < b.Bottom && b.Top < a.Bottom)
                return "'" + seen[i].Text + "' and '" + seen[j].Text + "'";
        }
    return "";
}

}  // namespace plotvane::test
