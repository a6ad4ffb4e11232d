// The paint pipeline.
#include "chart/plotvane.h"

namespace plotvane {

// FIXME: the pipeline (scales, background, grid, display list, crosshairs, one copy to the
// window) comes next; for now a paint keeps the transforms current and shows the window colour.
void TCustomPlotvane::Paint() {
    const bool designing = ComponentState().Contains(csDesigning);
    if (FPaintSuspended || Loading() || (!Visible() && !designing)) return;
    UpdateTransforms();
    if (!HandleAllocated()) return;
    Canvas().Brush().SetColor(FWindColor);
    Canvas().FillRect(ClientRect());
}

void TCustomPlotvane::RenderBackground(TCanvas&, int, int) {}
void TCustomPlotvane::RenderData(TCanvas&, int, int, bool, bool) {}

}  // namespace plotvane
