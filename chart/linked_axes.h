#pragma once
// Charts that share one time axis: stacked panels of a host that move as one.
#include <vector>

namespace plotvane {

class TCustomPlotvane;

// Links the time (x) axes of several charts. In each member the time axis is that of the first
// layer its mouse moves (SetMouseAffectsLayer) that is not joined to another's x axis; in the other
// members, every layer the mouse moves takes its range. (A host that sets that layer's range alone
// leaves the member's other layers where they are, as in a chart of its own.) Whatever moves it in any member moves every member
// alike: a pan, a zoom drag, the wheel, a zoom window, a fit, the host's SetLayerRanges and
// following the newest data (to the newest x of all members). The members keep one history in
// step: a gesture in any member is one entry of each, and a step back or forward in any member
// restores every member's view of that entry. Each member paints its own picture once per change;
// the link adds no work that grows with the members beyond that.
//
// A member's vertical axes stay its own. A member's OnZoomPan is raised when another member's
// gesture moved it, so that a host's reaction to a gesture (margins, say) covers every member.
// The link and its members may be destroyed in any order: each leaves the other.
class TAxisLink {
public:
    TAxisLink() = default;
    ~TAxisLink();
    TAxisLink(const TAxisLink&) = delete;
    TAxisLink& operator=(const TAxisLink&) = delete;

    // A chart joins: it takes the time range of the first member, and every member's history
    // starts anew at the present view. A chart is in one link at most; Add moves it here.
    void Add(TCustomPlotvane& chart);
    void Remove(TCustomPlotvane& chart);
    const std::vector<TCustomPlotvane*>& Members() const { return FMembers; }
    // The layer of a chart's time axis; 0 when its mouse moves none.
    static int TimeLayer(TCustomPlotvane& chart);

    // The time a host's readout shows in every member (NaN: none), for hosts whose pointer in
    // one panel shows a line at the same time in all.
    double SharedTime() const { return FSharedTime; }
    void SetSharedTime(double t) { FSharedTime = t; }

private:
    friend class TCustomPlotvane;
    // Set while the link itself changes members, so that their changes are not sent on again.
    bool FBusy = false;
    std::vector<TCustomPlotvane*> FMembers;
    double FSharedTime = __builtin_nan("");

    // What a member asks of the link (ranges.cpp and follow.cpp call them on their changes).
    void TimeMoved(TCustomPlotvane& source, double low, double high);
    void Pushed(TCustomPlotvane& source);
    void RecordShown(TCustomPlotvane& source);
    void ReplacedNewest(TCustomPlotvane& source);
    bool Step(TCustomPlotvane& source, bool back);
    void Cleared(TCustomPlotvane& source);
    void FollowSet(TCustomPlotvane& source, bool on);
    double Newest() const;
};

}  // namespace plotvane
