/*
 * Registers the crosshair's published properties for property streams and defines its layer
 * setter. Like every other setter of the class, SetLayer ends by calling Changed, which reaches
 * OnChange.
 */
#include "base/crosshair.h"

#include "base/layers.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TCrossHair, TPersistent)

void TCrossHair::RegisterPublished(TClassBuilder<TCrossHair>& b) {
    b.Float("PosX", &TCrossHair::PosX, &TCrossHair::SetPosX);
    b.Float("PosY", &TCrossHair::PosY, &TCrossHair::SetPosY);
    b.Color("Color", &TCrossHair::Color, &TCrossHair::SetColor);
    b.Int("Layer", &TCrossHair::Layer, &TCrossHair::SetLayer);
    b.Enum("Mode", TCrossHModeInfo(), &TCrossHair::Mode, &TCrossHair::SetMode);
    b.Enum("LineType", PenStyleType(), &TCrossHair::LineType, &TCrossHair::SetLineType);
    b.Int("LineWid", &TCrossHair::LineWid, &TCrossHair::SetLineWid);
    b.Event("OnChange", &TCrossHair::OnChange);
}

void TCrossHair::SetLayer(int v) {
    // Clamps instead of ignoring: 0 becomes layer 1 and 20 becomes 16. This differs from text
    // labels, which keep their old layer when given a bad number.
    FLayer = NearestLayer(v);
    Changed();
}

}  // namespace plotvane
