/*
 * Holds one chart text label's position, layer, look, font, caption and visibility, with
 * TTextLabel as the published class. Every setter except SetFont calls Changed, which fires
 * OnChange only when a handler is set. SetFont only assigns to the owned font, whose own change
 * event the constructor routes to Changed. Only SetLayer and SetCaption alter or refuse what they
 * are given.
 */
#pragma once
#include <string>

#include "base/enums.h"
#include "platform/controls.h"
#include "platform/graphics.h"

namespace plotvane {

// A text label of the chart: state and behaviour; TTextLabel publishes it.
class TCustomTextLabel : public TPersistent {
public:
    TCustomTextLabel();
    ~TCustomTextLabel() override;

    double PosX() const { return FPosX; }
    void SetPosX(double v) { FPosX = v; Changed(); }
    double PosY() const { return FPosY; }
    void SetPosY(double v) { FPosY = v; Changed(); }
    int Layer() const { return FLayer; }
    // A bad layer number is ignored.
    void SetLayer(int v);
    int ShadowDx() const { return FShadowDx; }
    void SetShadowDx(int v) { FShadowDx = v; Changed(); }
    int ShadowDy() const { return FShadowDy; }
    void SetShadowDy(int v) { FShadowDy = v; Changed(); }
    TColor ColorShadow() const { return FColorShadow; }
    void SetColorShadow(TColor v) { FColorShadow = v; Changed(); }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; Changed(); }
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment v) { FVerticalAlignment = v; Changed(); }
    TTxtLblAttachMode AttachToData() const { return FAttachToData; }
    void SetAttachToData(TTxtLblAttachMode v) { FAttachToData = v; Changed(); }
    TColor ColorBkg() const { return FColorBkg; }
    void SetColorBkg(TColor v) { FColorBkg = v; Changed(); }
    TColor ColorBorder() const { return FColorBorder; }
    void SetColorBorder(TColor v) { FColorBorder = v; Changed(); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; Changed(); }
    // This mutable overload lets callers and property streams edit the font in place, and the
    // constructor's hook reports those edits through Changed.
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    // Copies the attributes; the label keeps its own font object.
    void SetFont(const TFont& v) { FFont.Assign(v); }
    const std::string& Caption() const { return FCaption; }
    // Control characters other than line feed become blanks.
    void SetCaption(const std::string& v);
    TTxtLblMode Mode() const { return FMode; }
    void SetMode(TTxtLblMode v) { FMode = v; Changed(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; Changed(); }
    TNotifyEvent OnChange;

protected:
    // Protected so that derived classes can report. The font hook set in the constructor calls it
    // too.
    void Changed() { if (OnChange) OnChange(this); }

private:
    // A new label sits at (100, 10) on layer 1, plain, visible, centred and bottom-aligned, with
    // an empty caption.
    double FPosX = 100.0, FPosY = 10.0;
    // Starts valid, and SetLayer only ever replaces it with a number in 1..kLayers.
    int FLayer = 1;
    int FShadowDx = 0, FShadowDy = 0;
    TColor FColorShadow = 0x808080;
    TAlignment FAlignment = taCenter;
    TVerticalAlignment FVerticalAlignment = vaBottom;
    TTxtLblAttachMode FAttachToData = tlamNone;
    TColor FColorBkg = 0xC0C0C0;
    TColor FColorBorder = 0;
    bool FTransparent = false;
    // Owned by value. The label's lifetime bounds the font's, which is why the destructor clears
    // the font's hook.
    TFont FFont;
    std::string FCaption;
    TTxtLblMode FMode = tlsimple;
    bool FVisible = true;
};

// Adds no state of its own. Its RegisterPublished in textlabel.cpp publishes the inherited
// properties.
class TTextLabel : public TCustomTextLabel {
    PLOTVANE_CLASS(TTextLabel)
};

}  // namespace plotvane
