// Data sharing and the appearance setters with rules of their own.
#include <cmath>

#include "chart/plotvane.h"
#include "platform/forms.h"

namespace plotvane {

void TCustomPlotvane::SetGridDx(double v) {
    if (v < -3.0 || std::isnan(v)) return;
    FLook.GridDx = v;
    Repaint_();
}

void TCustomPlotvane::SetGridDy(double v) {
    if (v < -3.0 || std::isnan(v)) return;
    FLook.GridDy = v;
    Repaint_();
}

void TCustomPlotvane::SetUseDataOf(TCustomPlotvane* c) {
    if (c == this) {
        MessageDlg("Plotvane: Cannot share data with myself", mtInformation, {mbOK}, 0);
        return;
    }
    if (!FData.Sharers().empty()) {
        MessageDlg("Plotvane: Cannot use foreign data. Other Plotvanes are using my own data.", mtInformation, {mbOK}, 0);
        return;
    }
    if (c == FData.UseDataOf) return;
    if (!c) {
        // The chart keeps showing what it showed, as a copy of its own: later changes to either
        // list must not show in the other.
        FData.UseDataOf->FData.RemoveSharer(this);
        FData.UseDataOf = nullptr;
        ShowCopy();
        Repaint_();
        return;
    }
    TCustomPlotvane* owner = c->FData.UseDataOf ? c->FData.UseDataOf : c;
    if (owner == FData.UseDataOf) return;
    if (owner->DataSharerCount() >= kMaxSharers) {
        MessageDlg("Plotvane: Max. number of data shares exceeded", mtInformation, {mbOK}, 0);
        return;
    }
    if (FData.UseDataOf) FData.UseDataOf->FData.RemoveSharer(this);
    FData.UseDataOf = owner;
    ShowListOf(owner->FData);
    owner->FData.AddSharer(this);
    Repaint_();
}

}  // namespace plotvane
