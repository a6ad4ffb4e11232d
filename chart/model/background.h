/*
 * Holds the background image settings: a file name, a fill mode and a coloured area rectangle.
 * Each setter stores its value and then raises OnChange through Changed, so a listener hears every
 * assignment, even one that changes nothing.
 */
#pragma once
#include <string>

#include "base/enums.h"
#include "platform/classes.h"
#include "platform/color.h"

namespace plotvane {

// The chart area's background: an image file and a coloured area in layer 1's coordinates.
class TBakGndImg : public TPersistent {
    PLOTVANE_CLASS(TBakGndImg)
public:
    const std::string& Name() const { return FName; }
    // Without IncludePath only the file-name part is kept.
    void SetName(const std::string& v);
    bool IncludePath() const { return FIncludePath; }
    void SetIncludePath(bool v);
    TBkgFill FillMode() const { return FFillMode; }
    void SetFillMode(TBkgFill v) { FFillMode = v; Changed(); }
    TBGAreaMode AreaMode() const { return FAreaMode; }
    void SetAreaMode(TBGAreaMode v) { FAreaMode = v; Changed(); }
    TColor AreaColor() const { return FAreaColor; }
    void SetAreaColor(TColor v) { FAreaColor = v; Changed(); }
    double AreaLeft() const { return FAreaLeft; }
    void SetAreaLeft(double v) { FAreaLeft = v; Changed(); }
    double AreaRight() const { return FAreaRight; }
    void SetAreaRight(double v) { FAreaRight = v; Changed(); }
    double AreaTop() const { return FAreaTop; }
    void SetAreaTop(double v) { FAreaTop = v; Changed(); }
    double AreaBottom() const { return FAreaBottom; }
    void SetAreaBottom(double v) { FAreaBottom = v; Changed(); }
    TNotifyEvent OnChange;

private:
    // OnChange may be unset; changes then go unannounced.
    void Changed() { if (OnChange) OnChange(this); }
    std::string FName;
    // Off by default, so a name set before this is turned on loses its directory.
    bool FIncludePath = false;
    TBkgFill FFillMode = bfStretch;
    TBGAreaMode FAreaMode = bamNone;
    TColor FAreaColor = 0xDDDDDD;
    // The default area spans -1 to 1 on both axes, with top above bottom as in layer 1's data
    // coordinates.
    double FAreaLeft = -1.0, FAreaRight = 1.0, FAreaTop = 1.0, FAreaBottom = -1.0;
};

}  // namespace plotvane
