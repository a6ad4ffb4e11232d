// An axis property object shown by its internal scale.
#include "chart/model/series_data.h"
#include "chart/plotvane.h"

namespace plotvane {

void TCustomPlotvane::ApplyScaleProps(TScale& s, const TScaleProps& p) {
    s.SetSettings(p.Settings());
    // The axis line lies ScalePos pixels outside the chart area's first or last row or column;
    // the scale is as large as the chart, so its margin puts the base line there.
    const TRect area = ChartArea();
    const long long pos = Px(p.ScalePos());
    switch (p.ScaleType()) {
        case sctXB: s.SetMarginBottom(SaturatedInt(Height() - 1 - (area.Top - pos))); break;
        case sctXT: s.SetMarginTop(SaturatedInt(pos + area.LastRow())); break;
        case sctYL: s.SetMarginLeft(SaturatedInt(pos + area.LastColumn())); break;
        case sctYR: s.SetMarginRight(SaturatedInt(Width() - 1 - (area.Left - pos))); break;
    }
    s.SetVisible(p.Visible());
    s.Font().Assign(p.Font());
    s.SetDateFormat(p.DateFormat());
}

void TCustomPlotvane::ApplyLayerScaleProps(int layer) {
    const std::size_t i = std::size_t(layer);
    ApplyScaleProps(*FXScales[i], *FXProps[i]);
    ApplyScaleProps(*FYScales[i], *FYProps[i]);
}

int TCustomPlotvane::YAxisLabelWidth(int layer) {
    if (!IsLayer(layer)) return 0;
    return FYScales[std::size_t(layer)]->LabelWidth(FControlBitmap.Canvas());
}

int TCustomPlotvane::YAxisLabelPower(int layer) {
    if (!IsLayer(layer)) return 0;
    TScale& scale = *FYScales[std::size_t(layer)];
    scale.LabelWidth(FControlBitmap.Canvas());
    return scale.LabelPower();
}

namespace {

// Pixels beyond an axis's widest label, and the least margin of a side with nothing to hold.
constexpr int kLabelSlack = 6, kLeastMargin = 10;
// Between a horizontal axis's line and its labels' tops (the scale's rule).
constexpr int kHorzLabelOffset = 7;

}  // namespace

void TCustomPlotvane::SetAutoAxes(bool v) {
    if (FAuto.Axes == v) return;
    FAuto.Axes = v;
    TPaintBatch batch(*this);
    ApplyAutoLayout();
}

void TCustomPlotvane::SetAutoMargins(bool v) {
    if (FAuto.Margins == v) return;
    FAuto.Margins = v;
    Repaint_();
}

void TCustomPlotvane::ApplyAutoLayout() {
    if (!FAuto.Axes && !FAuto.Margins) return;
    // What this changes paints nothing: the paint under way, or the batch around it, shows it.
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FPaintSuspended, FPaintSuspended};
    FPaintSuspended = true;
    if (FAuto.Axes) {
        std::array<bool, kLayers + 1> holds{};
        for (const auto& s : FData.SeriesTable()) holds[std::size_t(s->Layer)] = true;
        // Each axis beyond the labels of the one before it.
        int pos = 0;
        for (int n = 2; n <= kLayers; ++n) {
            TScalePropsVert& axis = *FYProps[std::size_t(n)];
            bool& shown = FAuto.Shown[std::size_t(n)];
            if (!holds[std::size_t(n)]) {
                if (shown) axis.SetVisible(false);
                shown = false;
                continue;
            }
            shown = true;
            if (!axis.Visible()) axis.SetVisible(true);
            if (axis.ScaleLocation() != slRight) axis.SetScaleLocation(slRight);
            if (axis.ScalePos() != pos) axis.SetScalePos(pos);
            pos += Logical(Px(kVertLabelOffset) + YAxisLabelWidth(n) + Px(kLabelSlack));
        }
    }
    if (!FAuto.Margins) return;
    TCanvas& c = FControlBitmap.Canvas();
    auto textHeight = [&](const TFont& f) {
        c.Font().Assign(f);
        return c.TextHeight("Ag");
    };
    // Above: the captions (the chart's and the vertical axes'), else half a label, where the top
    // tick's label reaches; below: the horizontal axes' labels and captions.
    // Measured in device pixels, kept as logical ones.
    int top = 0, bottom = Px(kLeastMargin);
    bool captions = !FLook.Caption.empty();
    for (int n = 1; n <= kLayers; ++n) {
        const TScalePropsVert& y = *FYProps[std::size_t(n)];
        if (!y.Visible()) continue;
        top = std::max(top, textHeight(y.Font()) / 2 + Px(2));
        captions = captions || !y.Caption().empty();
        const TScalePropsHoriz& x = *FXProps[std::size_t(n)];
        if (!x.Visible() || x.ScaleLocation() != slBottom) continue;
        const int h = textHeight(x.Font()), rows = x.LabelType() == ftDateTime ? 2 : 1;
        int need = Px(x.ScalePos()) + Px(kHorzLabelOffset) + rows * h + Px(2);
        if (!x.Caption().empty()) need = std::max(need, Px(x.ScalePos()) + Px(x.CaptionPosY()) + h + Px(2));
        bottom = std::max(bottom, need);
    }
    if (captions) top = std::max(top, textHeight(Font()) + 2 * Px(kLabelSlack));
    top = Logical(std::max(top, Px(kLeastMargin)));
    bottom = Logical(bottom);
    if (top != FLayout.MarginTop) SetMarginTop(top);
    if (bottom != FLayout.MarginBottom) SetMarginBottom(bottom);
    // The sides, once the height is known: it decides the ticks and so the labels' widths.
    int left = Px(kLeastMargin), right = Px(kLeastMargin);
    for (int n = 1; n <= kLayers; ++n) {
        const TScalePropsVert& y = *FYProps[std::size_t(n)];
        if (!y.Visible()) continue;
        int& side = y.ScaleLocation() == slRight ? right : left;
        side = std::max(side, Px(y.ScalePos()) + Px(kVertLabelOffset) + YAxisLabelWidth(n) + Px(kLabelSlack));
    }
    if (FLegend->Visible() && FLegend->Position() == lpOutsideRight) {
        const TSize legend = FLegend->Extent(c, int(ChartArea().Height()));
        if (legend.cx > 0) {
            FLegend->SetOutsideGap(Logical(right));
            right += legend.cx + Px(TLegend::kInset);
        }
    }
    left = Logical(left);
    right = Logical(right);
    if (left != FLayout.MarginLeft) SetMarginLeft(left);
    if (right != FLayout.MarginRight) SetMarginRight(right);
}

}  // namespace plotvane
