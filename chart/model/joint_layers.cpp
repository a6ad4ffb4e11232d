/*
 * Publishes one controller property per layer and axis and keeps joins one level deep. A layer may
 * follow only a controller that follows itself, and only while no other layer follows that layer.
 * A join of a layer to itself undoes its join.
 */
#include "chart/model/joint_layers.h"

#include <string>
#include <utility>

#include "base/errors.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TJointLayers, TPersistent)

namespace {
template <int N>
int GetX(const TJointLayers& j) { return j.XControlledBy(N); }
template <int N>
int GetY(const TJointLayers& j) { return j.YControlledBy(N); }
template <int N>
void SetX(TJointLayers& j, int v) { j.SetXControlledBy(N, v); }
template <int N>
void SetY(TJointLayers& j, int v) { j.SetYControlledBy(N, v); }

// Pads to two digits, so 3 gives 03 and 12 gives 12, and names read L03xControlledBy.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// One property per layer and axis; the layer number travels in the accessor's type.
template <std::size_t... I>
void RegisterAll(TClassBuilder<TJointLayers>& b, std::index_sequence<I...>) {
    // Static so that the c_str pointers handed to the builder outlive this call.
    static const std::string xNames[] = {("L" + Two(int(I) + 1) + "xControlledBy")...};
    static const std::string yNames[] = {("L" + Two(int(I) + 1) + "yControlledBy")...};
    (b.Int(xNames[I].c_str(), &GetX<int(I) + 1>, &SetX<int(I) + 1>), ...);
    (b.Int(yNames[I].c_str(), &GetY<int(I) + 1>, &SetY<int(I) + 1>), ...);
}
}  // namespace

void TJointLayers::RegisterPublished(TClassBuilder<TJointLayers>& b) {
    RegisterAll(b, std::make_index_sequence<kLayers>());
}

TJointLayers::TJointLayers() {
    // Each layer starts as its own controller, which Join treats as not joined.
    for (int n = 1; n <= kLayers; ++n) FX[std::size_t(n)] = FY[std::size_t(n)] = n;
}

void TJointLayers::SetXControlledBy(int layer, int controller) { Join(true, layer, controller); }
void TJointLayers::SetYControlledBy(int layer, int controller) { Join(false, layer, controller); }

void TJointLayers::Join(bool horizontal, int n, int v) {
    auto& c = horizontal ? FX : FY;
    if (!IsLayer(v)) throw EZelvoPlotvaneError("Destination layer " + std::to_string(v) + " is out of range");
    if (!IsLayer(n)) throw EZelvoPlotvaneError("Destination layer " + std::to_string(n) + " is out of range");
    // Unjoining raises neither OnJoin nor OnChange.
    if (v == n) {
        c[std::size_t(n)] = n;
        return;
    }
    // A controller that follows another layer would make a chain.
    if (c[std::size_t(v)] != v) throw EZelvoPlotvaneError("Destination layer " + std::to_string(v) + " is already joined");
    std::string joiners;
    for (int i = 1; i <= kLayers; ++i)
        if (i != n && c[std::size_t(i)] == n) joiners += (joiners.empty() ? "" : ", ") + std::to_string(i);
    if (!joiners.empty())
        throw EZelvoPlotvaneError("Layer " + std::to_string(n) + " is joined by other layers (" + joiners + ")");
    // The table changes only after every check has passed, so a throw leaves it as it was.
    c[std::size_t(n)] = v;
    if (OnJoin) OnJoin(horizontal, n, v);
    if (OnChange) OnChange(this);
}

void TJointLayers::AssignTo(TPersistent& dest) const {
    auto* d = dynamic_cast<TJointLayers*>(&dest);
    if (!d) return TPersistent::AssignTo(dest);
    // Both tables are copied as they stand, without OnJoin; the OnChange raised is this object's.
    d->FX = FX;
    d->FY = FY;
    if (OnChange) OnChange(const_cast<TJointLayers*>(this));
}

}  // namespace plotvane
