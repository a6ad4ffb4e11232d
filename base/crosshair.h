#pragma once
#include "base/enums.h"
#include "platform/graphics.h"

namespace plotvane {

// A crosshair of the chart, in the data coordinates of its layer. A new one holds zeros until
// its owner sets it up.
class TCrossHair : public TPersistent {
    PLOTVANE_CLASS(TCrossHair)
public:
    double PosX() const { return FPosX; }
    void SetPosX(double v) { FPosX = v; Changed(); }
    double PosY() const { return FPosY; }
    void SetPosY(double v) { FPosY = v; Changed(); }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; Changed(); }
    TCrossHMode Mode() const { return FMode; }
    void SetMode(TCrossHMode v) { FMode = v; Changed(); }
    TPenStyle LineType() const { return FLineType; }
    void SetLineType(TPenStyle v) { FLineType = v; Changed(); }
    int LineWid() const { return FLineWid; }
    void SetLineWid(int v) { FLineWid = v; Changed(); }
    int Layer() const { return FLayer; }
    // A bad layer number becomes the nearest layer.
    void SetLayer(int v);
    TNotifyEvent OnChange;

private:
    void Changed() { if (OnChange) OnChange(this); }
    double FPosX = 0, FPosY = 0;
    TColor FColor = 0;
    TCrossHMode FMode = chOff;
    TPenStyle FLineType = psSolid;
    int FLineWid = 0;
    int FLayer = 0;
};

}  // namespace plotvane
