// An axis property object shown by its internal scale.
#include "chart/plotvane.h"

namespace plotvane {

void TCustomPlotvane::ApplyScaleProps(TScale& s, const TScaleProps& p) {
    s.SetSettings(p.Settings());
    // The axis line lies ScalePos pixels outside the chart area's first or last row or column;
    // the scale is as large as the chart, so its margin puts the base line there.
    const TRect area = ChartArea();
    const long long pos = p.ScalePos();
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

}  // namespace plotvane
