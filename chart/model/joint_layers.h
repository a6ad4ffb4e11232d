#pragma once
#include <array>
#include <functional>

#include "base/layers.h"
#include "platform/classes.h"

namespace plotvane {

// Which layer's horizontal and vertical range each layer shows; joins are one level deep.
class TJointLayers : public TPersistent {
    PLOTVANE_CLASS(TJointLayers)
public:
    TJointLayers();

    int XControlledBy(int layer) const { return FX[std::size_t(layer)]; }
    int YControlledBy(int layer) const { return FY[std::size_t(layer)]; }
    // Raise EZelvoPlotvaneError for a join that would break the rules; nothing changes then.
    void SetXControlledBy(int layer, int controller);
    void SetYControlledBy(int layer, int controller);

    // A join was made: the owner gives the layer its controller's range (horizontal or vertical).
    std::function<void(bool horizontal, int layer, int controller)> OnJoin;
    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent& dest) const override;

private:
    void Join(bool horizontal, int layer, int controller);
    std::array<int, kLayers + 1> FX{}, FY{};  // 1-based
};

}  // namespace plotvane
