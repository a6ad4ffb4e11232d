#pragma once
// The views a user passed through, for stepping back and forward: the ranges of every layer at
// each of the last 16 views, in a ring.
#include <array>

#include "base/layers.h"

namespace plotvane {

inline constexpr int kHistory = 16;

// One layer's ranges in a view.
struct TRangeEntry {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;  // x low, y high, x high, y low
    bool operator==(const TRangeEntry&) const = default;
};
// Every layer's ranges (index 0 unused).
using TRangeView = std::array<TRangeEntry, kLayers + 1>;

class TRangeHistory {
public:
    // Empty again.
    void Clear();
    // Records a view as the newest. After steps back, it takes the place of the views ahead of
    // the one shown, as in a browser: a step back then returns to the view the user left. The
    // oldest view falls out of a full ring.
    void Push(const TRangeView& view);
    // Rewrites the newest view (later steps of one gesture); a first one is pushed.
    void ReplaceNewest(const TRangeView& view);
    // Before a gesture changes the view: records the shown view unless it is the newest
    // already, so that a step back after the gesture returns to it even when it was set without
    // recording. A held gesture records nothing here: its push comes when the hold ends.
    void RecordShown(const TRangeView& shown);
    // The first half of RecordShown: drops the views ahead of the one shown and tells whether
    // `shown` is the newest view then. Histories kept in step decide together whether to push.
    bool ShowsNewest(const TRangeView& shown);
    // The view one step back or forward, which becomes the shown one; null at either end.
    const TRangeView* Back();
    const TRangeView* Forward();
    // The newest view, or null while there is none.
    const TRangeView* Newest() const;
    int Count() const { return FCount; }
    // How many steps back from the newest the shown view is.
    int StepsBack() const { return FCursor; }

    // The slot written next (1..kHistory), and slot k of a layer's ring, as the chart publishes them.
    int Slot() const { return FSlot; }
    TRangeEntry Entry(int layer, int slot) const;

    // Pushes while a hold lasts collapse into one, made when the outermost hold ends: one entry per
    // gesture, however many layers and steps it changes. Release is true when that push is due.
    void Hold() { ++FHolds; }
    bool Release();
    bool Held() const { return FHolds > 0; }
    // A push asked for while held, made when the hold ends.
    void DeferPush() { FHeldPush = true; }

private:
    void DropViewsAhead();
    // The ring slot `back` steps before the newest.
    int SlotBack(int back) const { return ((FSlot - 2 - back) % kHistory + kHistory) % kHistory + 1; }

    std::array<TRangeView, kHistory + 1> FRing{};  // slot 0 unused
    int FSlot = 1;
    int FCount = 0;
    int FCursor = 0;
    int FHolds = 0;
    bool FHeldPush = false;
};

}  // namespace plotvane
