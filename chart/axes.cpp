// An axis property object shown by its internal scale.
#include "chart/plotvane.h"

namespace plotvane {

void TCustomPlotvane::ApplyScaleProps(TScale& s, const TScaleProps& p) {
    s.SetScaleType(p.ScaleType());
    // The axis line lies ScalePos pixels outside the chart area's first or last row or column;
    // the scale is as large as the chart, so its margin puts the base line there.
    const TRect area = ChartArea();
    const int pos = p.ScalePos();
    switch (p.ScaleType()) {
        case sctXB: s.SetMarginBottom(Height() - 1 - (area.Top - pos)); break;
        case sctXT: s.SetMarginTop(area.Bottom - 1 + pos); break;
        case sctYL: s.SetMarginLeft(area.Right - 1 + pos); break;
        case sctYR: s.SetMarginRight(Width() - 1 - (area.Left - pos)); break;
    }
    s.SetRangeLow(p.RangeLow());
    s.SetRangeHigh(p.RangeHigh());
    s.SetVisible(p.Visible());
    s.SetCaption(p.Caption());
    s.SetCaptionPosX(p.CaptionPosX());
    s.SetCaptionPosY(p.CaptionPosY());
    s.SetCaptionAlignment(p.CaptionAlignment());
    s.SetCaptionAnchor(p.CaptionAnchor());
    s.SetColorScale(p.ColorScale());
    s.SetDecPlaces(p.DecPlaces());
    s.SetLogarithmic(p.Logarithmic());
    s.SetLabelType(p.LabelType());
    s.SetShortTicks(p.ShortTicks());
    s.SetMinTicks(p.MinTicks());
    s.SetScaleInscript(p.ScaleInscript());
    s.SetUserTickText(p.UserTickText());
    s.Font().Assign(p.Font());
    const TDTLabel& f = p.DateFormat();
    TDTLabel& d = s.DateFormat();
    d.SetTimeFormat(f.TimeFormat());
    d.SetDateSeparator(f.DateSeparator());
    d.SetTimeSeparator(f.TimeSeparator());
    d.SetYearLength(f.YearLength());
    d.SetMonthName(f.MonthName());
    d.SetDateForTime(f.DateForTime());
    d.SetDateOrder(f.DateOrder());
}

void TCustomPlotvane::ApplyLayerScaleProps(int layer) {
    const std::size_t i = std::size_t(layer);
    ApplyScaleProps(*FXScales[i], *FXProps[i]);
    ApplyScaleProps(*FYScales[i], *FYProps[i]);
}

}  // namespace plotvane
