/*
 * Publishes the text label's properties and defines the TCustomTextLabel members that do more than
 * store a value. The constructor routes the owned font's change event into the label's Changed, so
 * edits to the font in place surface as the label's OnChange. SetLayer rejects bad layer numbers,
 * and SetCaption cleans control characters.
 */
#include "base/textlabel.h"

#include "base/layers.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TTextLabel, TPersistent)

void TTextLabel::RegisterPublished(TClassBuilder<TTextLabel>& b) {
    b.Float("PosX", &TTextLabel::PosX, &TTextLabel::SetPosX);
    b.Float("PosY", &TTextLabel::PosY, &TTextLabel::SetPosY);
    b.Int("Layer", &TTextLabel::Layer, &TTextLabel::SetLayer);
    b.Enum("AttachToData", TTxtLblAttachModeInfo(), &TTextLabel::AttachToData, &TTextLabel::SetAttachToData);
    b.Color("ColorBkg", &TTextLabel::ColorBkg, &TTextLabel::SetColorBkg);
    b.Color("ColorBorder", &TTextLabel::ColorBorder, &TTextLabel::SetColorBorder);
    b.Color("ColorShadow", &TTextLabel::ColorShadow, &TTextLabel::SetColorShadow);
    b.Int("ShadowDx", &TTextLabel::ShadowDx, &TTextLabel::SetShadowDx);
    b.Int("ShadowDy", &TTextLabel::ShadowDy, &TTextLabel::SetShadowDy);
    b.Bool("Transparent", &TTextLabel::Transparent, &TTextLabel::SetTransparent);
    b.Enum("Alignment", TAlignmentInfo(), &TTextLabel::Alignment, &TTextLabel::SetAlignment);
    b.Enum("VerticalAlignment", TVerticalAlignmentInfo(), &TTextLabel::VerticalAlignment,
           &TTextLabel::SetVerticalAlignment);
    // The cast picks the non-const Font overload, so the stream gets a font it can fill in place.
    b.Object("Font", static_cast<TFont& (TTextLabel::*)()>(&TTextLabel::Font));
    b.Enum("Mode", TTxtLblModeInfo(), &TTextLabel::Mode, &TTextLabel::SetMode);
    b.String("Caption", &TTextLabel::Caption, &TTextLabel::SetCaption);
    b.Bool("Visible", &TTextLabel::Visible, &TTextLabel::SetVisible);
    b.Event("OnChange", &TTextLabel::OnChange);
}

TCustomTextLabel::TCustomTextLabel() {
    // A font changed in place (by a property stream, say) shows like one set through SetFont.
    FFont.OnChange = [this](TObject*) { Changed(); };
}

// Clears the hook whose lambda captures this before FFont is destroyed with the label.
TCustomTextLabel::~TCustomTextLabel() { FFont.OnChange = nullptr; }

void TCustomTextLabel::SetLayer(int v) {
    // Ignores rather than clamps: 0 or 17 keeps the current layer and fires nothing.
    if (!IsLayer(v)) return;
    FLayer = v;
    Changed();
}

void TCustomTextLabel::SetCaption(const std::string& v) {
    FCaption = v;
    for (char& c : FCaption)
        if (static_cast<unsigned char>(c) < 32 && c != '\n') c = ' ';
    Changed();
}

}  // namespace plotvane
