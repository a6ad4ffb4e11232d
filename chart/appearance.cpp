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

void TCustomPlotvane::RemoveSharer(TCustomPlotvane* sharer) {
    for (int p = 0; p < FSharerCount; ++p) {
        if (FSharers[std::size_t(p)] != sharer) continue;
        for (int q = p; q + 1 < kMaxSharers; ++q) FSharers[std::size_t(q)] = FSharers[std::size_t(q + 1)];
        FSharers[kMaxSharers - 1] = nullptr;
        --FSharerCount;
        return;
    }
}

void TCustomPlotvane::SetUseDataOf(TCustomPlotvane* c) {
    if (c == this) {
        MessageDlg("Plotvane: Cannot share data with myself", mtInformation, {mbOK}, 0);
        return;
    }
    if (FSharerCount > 0) {
        MessageDlg("Plotvane: Cannot use foreign data. Other Plotvanes are using my own data.", mtInformation, {mbOK}, 0);
        return;
    }
    if (c == FUseDataOf) return;
    if (!c) {
        // The chart keeps showing what it showed, as a copy of its own: later changes to either
        // list must not show in the other.
        FUseDataOf->RemoveSharer(this);
        FUseDataOf = nullptr;
        ShowList(std::make_shared<TDisplayList>(*FDisplayList));
        Repaint_();
        return;
    }
    TCustomPlotvane* owner = c->FUseDataOf ? c->FUseDataOf : c;
    if (owner == FUseDataOf) return;
    if (owner->FSharerCount >= kMaxSharers) {
        MessageDlg("Plotvane: Max. number of data shares exceeded", mtInformation, {mbOK}, 0);
        return;
    }
    if (FUseDataOf) FUseDataOf->RemoveSharer(this);
    FUseDataOf = owner;
    ShowList(owner->FDisplayList);
    owner->FSharers[std::size_t(owner->FSharerCount++)] = this;
    Repaint_();
}

}  // namespace plotvane
