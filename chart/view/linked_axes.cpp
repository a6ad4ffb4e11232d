// Charts that share one time axis and one history.
#include "chart/linked_axes.h"

#include <algorithm>
#include <cmath>

#include "chart/plotvane.h"

namespace plotvane {

namespace {

// The link's own changes of its members are not sent on again.
class TBusy {
public:
    explicit TBusy(bool& flag) : FFlag(flag), FSaved(flag) { flag = true; }
    ~TBusy() { FFlag = FSaved; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

// The layers of a member that make its time axis: those the mouse moves that are not joined to
// another layer's x axis.
bool IsTimeLayer(TCustomPlotvane& chart, int layer) {
    return chart.MouseAffectsLayer(layer) && chart.JointLayers().XControlledBy(layer) == layer;
}

}  // namespace

int TAxisLink::TimeLayer(TCustomPlotvane& chart) {
    for (int n = 1; n <= kLayers; ++n)
        if (IsTimeLayer(chart, n)) return n;
    return 0;
}

TAxisLink* TCustomPlotvane::LinkToTell() const { return FLink && !FLink->FBusy ? FLink : nullptr; }

TAxisLink::~TAxisLink() {
    for (TCustomPlotvane* m : FMembers) m->FLink = nullptr;
}

void TAxisLink::Add(TCustomPlotvane& chart) {
    if (chart.FLink == this) return;
    if (chart.FLink) chart.FLink->Remove(chart);
    chart.FLink = this;
    FMembers.push_back(&chart);
    if (FMembers.size() < 2) return;
    TCustomPlotvane& first = *FMembers.front();
    if (const int n = TimeLayer(first)) TimeMoved(first, first.XAxisProps(n).RangeLow(), first.XAxisProps(n).RangeHigh());
    TBusy busy(FBusy);
    for (TCustomPlotvane* m : FMembers) {
        m->FHistory.Clear();
        m->PushRangeHistory();
    }
}

void TAxisLink::Remove(TCustomPlotvane& chart) {
    const auto it = std::find(FMembers.begin(), FMembers.end(), &chart);
    if (it == FMembers.end()) return;
    FMembers.erase(it);
    chart.FLink = nullptr;
}

void TAxisLink::TimeMoved(TCustomPlotvane& source, double low, double high) {
    TBusy busy(FBusy);
    // The user's move ends following in every member, as it does in the one moved.
    const bool userMove = source.FUserMoves > 0 || !source.FFollow.On;
    for (TCustomPlotvane* m : FMembers) {
        if (m == &source) continue;
        TPaintBatch batch(*m);
        bool moved = false;
        for (int n = 1; n <= kLayers; ++n) {
            if (!IsTimeLayer(*m, n)) continue;
            const TScaleProps& x = m->XAxisProps(n);
            if (x.RangeLow() == low && x.RangeHigh() == high) continue;
            const TScaleProps& y = m->YAxisProps(n);
            m->SetLayerRanges(n, false, low, y.RangeLow(), high, y.RangeHigh(), false);
            moved = true;
        }
        if (!moved) continue;
        if (userMove) m->FFollow.On = false;
        else if (m->FFollow.On) m->FollowFitStep();  // its vertical axes fit what scrolled into view
        if (m->OnZoomPan) m->OnZoomPan(m);
    }
}

void TAxisLink::Pushed(TCustomPlotvane& source) {
    TBusy busy(FBusy);
    for (TCustomPlotvane* m : FMembers)
        if (m != &source) m->PushRangeHistory();
}

// One member's view that is not its newest entry is an entry of all: the histories stay in step.
void TAxisLink::RecordShown(TCustomPlotvane& source) {
    (void)source;
    TBusy busy(FBusy);
    bool recorded = true;
    for (TCustomPlotvane* m : FMembers) recorded = m->FHistory.ShowsNewest(m->ShownView()) && recorded;
    for (TCustomPlotvane* m : FMembers) {
        if (!recorded) m->FHistory.Push(m->ShownView());
        m->FFollow.Unrecorded = false;
    }
}

void TAxisLink::ReplacedNewest(TCustomPlotvane& source) {
    TBusy busy(FBusy);
    for (TCustomPlotvane* m : FMembers)
        if (m != &source) m->FHistory.ReplaceNewest(m->ShownView());
}

bool TAxisLink::Step(TCustomPlotvane& source, bool back) {
    // A view following scrolled to is recorded first, in every member, as one chart does.
    if (std::any_of(FMembers.begin(), FMembers.end(), [](TCustomPlotvane* m) { return m->FFollow.Unrecorded; }))
        source.RecordShownView();
    TBusy busy(FBusy);
    bool stepped = false;
    for (TCustomPlotvane* m : FMembers) {
        const TRangeView* v = back ? m->FHistory.Back() : m->FHistory.Forward();
        if (v) m->RestoreView(*v);
        if (m == &source) stepped = v != nullptr;
    }
    return stepped;
}

void TAxisLink::Cleared(TCustomPlotvane& source) {
    for (TCustomPlotvane* m : FMembers)
        if (m != &source) m->FHistory.Clear();
}

void TAxisLink::FollowSet(TCustomPlotvane& source, bool on) {
    TBusy busy(FBusy);
    for (TCustomPlotvane* m : FMembers) {
        if (m == &source) continue;
        m->FFollow.On = on;
        if (on) m->ResumeFollowFit();
    }
}

double TAxisLink::Newest() const {
    double newest = -INFINITY;
    for (const TCustomPlotvane* m : FMembers) newest = std::fmax(newest, m->FlaggedNewestX());
    return newest;
}

}  // namespace plotvane
