/*
 * Registers TBakGndImg's properties by name with their getter and setter pairs, and keeps the
 * stored name in step with IncludePath.
 */
#include "chart/model/background.h"

#include "platform/sysutils.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TBakGndImg, TPersistent)

void TBakGndImg::RegisterPublished(TClassBuilder<TBakGndImg>& b) {
    b.String("Name", &TBakGndImg::Name, &TBakGndImg::SetName);
    b.Bool("IncludePath", &TBakGndImg::IncludePath, &TBakGndImg::SetIncludePath);
    b.Enum("FillMode", TBkgFillInfo(), &TBakGndImg::FillMode, &TBakGndImg::SetFillMode);
    b.Enum("AreaMode", TBGAreaModeInfo(), &TBakGndImg::AreaMode, &TBakGndImg::SetAreaMode);
    b.Color("AreaColor", &TBakGndImg::AreaColor, &TBakGndImg::SetAreaColor);
    b.Float("AreaLeft", &TBakGndImg::AreaLeft, &TBakGndImg::SetAreaLeft);
    b.Float("AreaRight", &TBakGndImg::AreaRight, &TBakGndImg::SetAreaRight);
    b.Float("AreaTop", &TBakGndImg::AreaTop, &TBakGndImg::SetAreaTop);
    b.Float("AreaBottom", &TBakGndImg::AreaBottom, &TBakGndImg::SetAreaBottom);
}

void TBakGndImg::SetName(const std::string& v) {
    // The path is stripped at assignment, so it is not kept for a later switch to IncludePath.
    FName = FIncludePath ? v : ExtractFileName(v);
    Changed();
}

void TBakGndImg::SetIncludePath(bool v) {
    FIncludePath = v;
    // Switching off strips the stored name; switching back on cannot bring the directory back.
    if (!v) FName = ExtractFileName(FName);
    Changed();
}

}  // namespace plotvane
