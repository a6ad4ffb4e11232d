// The ring of views: the only place that counts its slots.
#include "chart/model/range_history.h"

#include <algorithm>

namespace plotvane {

// Slot 0 of the ring is never used, so the first write goes to slot 1.
void TRangeHistory::Clear() {
    FRing.fill(TRangeView{});
    FSlot = 1;
    FCount = 0;
    FCursor = 0;
}

void TRangeHistory::DropViewsAhead() {
    if (FCursor == 0) return;
    // The next write goes to the slot just after the shown view. For example, with FSlot 5 and
    // cursor 2, the shown view is in slot 2 and the next write goes to slot 3.
    FSlot = SlotBack(FCursor - 1);
    FCount -= FCursor;
    FCursor = 0;
}

void TRangeHistory::Push(const TRangeView& view) {
    DropViewsAhead();
    FRing[std::size_t(FSlot)] = view;
    // Wraps 16 back to 1. In a full ring the count stays at kHistory, and this write has replaced
    // the oldest view.
    FSlot = FSlot % kHistory + 1;
    FCount = std::min(FCount + 1, kHistory);
}

void TRangeHistory::ReplaceNewest(const TRangeView& view) {
    // After steps back the newest view is not the shown one, so it is kept and the view is pushed
    // instead.
    if (FCount == 0 || FCursor != 0) {
        Push(view);
        return;
    }
    FRing[std::size_t(SlotBack(0))] = view;
}

void TRangeHistory::RecordShown(const TRangeView& shown) {
    if (Held()) return;
    if (!ShowsNewest(shown)) Push(shown);
}

bool TRangeHistory::ShowsNewest(const TRangeView& shown) {
    DropViewsAhead();
    const TRangeView* newest = Newest();
    if (!newest) return false;
    for (int n = 1; n <= kLayers; ++n)
        if (!(shown[std::size_t(n)] == (*newest)[std::size_t(n)])) return false;
    return true;
}

const TRangeView* TRangeHistory::Back() {
    // Stops at the oldest view: FCursor may reach only FCount - 1.
    if (FCursor + 1 >= FCount) return nullptr;
    ++FCursor;
    return &FRing[std::size_t(SlotBack(FCursor))];
}

const TRangeView* TRangeHistory::Forward() {
    if (FCursor == 0) return nullptr;
    --FCursor;
    return &FRing[std::size_t(SlotBack(FCursor))];
}

const TRangeView* TRangeHistory::Newest() const { return FCount > 0 ? &FRing[std::size_t(SlotBack(0))] : nullptr; }

TRangeEntry TRangeHistory::Entry(int layer, int slot) const {
    if (!IsLayer(layer) || slot < 1 || slot > kHistory) return {};
    return FRing[std::size_t(slot)][std::size_t(layer)];
}

bool TRangeHistory::Release() {
    // True only when this call ends the outermost hold and a push was deferred. A call with no
    // hold changes nothing.
    if (FHolds == 0 || --FHolds > 0 || !FHeldPush) return false;
    FHeldPush = false;
    return true;
}

}  // namespace plotvane
