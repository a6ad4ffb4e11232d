/*
 * Decides which tick labels a scale draws from their measured boxes. ChooseLabels walks each label
 * line in order, drops labels that cover an obstacle, and keeps a stack of the labels still shown
 * on that line. A new label that runs into the top of the stack either removes it, when that one
 * gives way, and goes on to the next, or is dropped itself. LabelCrowding measures, on the same
 * lines, how much further apart ticks must stand for neighbouring labels centred on their ticks to
 * keep the gap.
 */
#include "scale/label_layout.h"

#include <algorithm>
#include <cstdlib>

namespace plotvane {
namespace {

struct Extent {
    long long Lo, Hi;
};

// Along the scale, where the label would stand at the middle of its tick.
Extent AtTick(const TPlannedLabel& l, bool horizontal) {
    // Vertical boxes are used as placed; horizontal ones are re-centred on Pos with their width
    // kept, undoing any displacement.
    if (!horizontal) return {l.Box.Top, l.Box.Bottom};
    const long long lo = (long long)l.Pos - l.Box.Width() / 2;
    return {lo, lo + l.Box.Width()};
}

bool Overlap(const TRect& a, const TRect& b) { return !a.IsEmpty() && !b.IsEmpty() && !a.Intersect(b).IsEmpty(); }

// The earlier label `k` gives way to the later `l`: yielding ones first, then displaced ones.
bool GivesWay(const TPlannedLabel& k, const TPlannedLabel& l) {
    if (k.Yields != l.Yields) return k.Yields;
    return k.Displaced && !l.Displaced;
}

}  // namespace

bool LabelBlocked(const TRect& box, const TLabelObstacles& o) {
    return Overlap(box, o.KeepOut) || Overlap(box, o.Caption) ||
           std::any_of(o.Labels.begin(), o.Labels.end(), [&](const TRect& r) { return Overlap(box, r); });
}

TRect LabelCore(const TRect& cell) {
    if (cell.IsEmpty()) return {};
    const long long h = cell.Height();
    // A cell 20 high loses 4 pixels at the top and 5 at the bottom.
    return {cell.Left, SaturatedInt(cell.Top + h / 5), cell.Right, SaturatedInt(cell.Bottom - h / 4)};
}

bool LabelsCollide(const TRect& a, const TRect& b, bool horizontal, int gap) {
    if (a.IsEmpty() || b.IsEmpty()) return false;
    const long long gx = horizontal ? gap : 0, gy = horizontal ? 0 : gap;
    // The gap widens the test along the scale only: x for horizontal scales, y for vertical ones.
    return a.Left < b.Right + gx && b.Left < a.Right + gx && a.Top < b.Bottom + gy && b.Top < a.Bottom + gy;
}

double LabelCrowding(std::span<const TPlannedLabel> labels, bool horizontal, int gap) {
    double worst = 1;
    for (int line = 0; line < 2; ++line) {
        const TPlannedLabel* prev = nullptr;
        for (const TPlannedLabel& l : labels) {
            if (LabelLine(l, horizontal) != line || l.Box.IsEmpty() || l.Yields) continue;
            if (prev && prev->Tick != l.Tick) {
                const Extent a = AtTick(*prev, horizontal), b = AtTick(l, horizontal);
                // The needed extra room is the overlap plus the gap; for example, apart 40,
                // overlap 6 and gap 4 give 10 and a ratio of 1.25.
                const long long short_ = std::min(a.Hi, b.Hi) - std::max(a.Lo, b.Lo) + gap;
                const long long apart = std::llabs((long long)l.Pos - prev->Pos);
                if (short_ > 0 && apart > 0) worst = std::max(worst, double(apart + short_) / double(apart));
            }
            prev = &l;
        }
    }
    return worst;
}

void ChooseLabels(std::span<TPlannedLabel> labels, bool horizontal, int gap, const TLabelObstacles& obstacles,
                  std::vector<int>& stack) {
    for (int line = 0; line < 2; ++line) {
        stack.clear();
        for (int i = 0; i < int(labels.size()); ++i) {
            TPlannedLabel& l = labels[std::size_t(i)];
            if (LabelLine(l, horizontal) != line) continue;
            l.Shown = true;
            // An empty box stays shown but never enters the stack, so it cannot block later
            // labels.
            if (l.Box.IsEmpty()) continue;
            l.Shown = !LabelBlocked(l.Box, obstacles);
            // After a pop, the next older shown label is tested too, since the new label may reach
            // back past the removed one.
            while (l.Shown && !stack.empty()) {
                TPlannedLabel& k = labels[std::size_t(stack.back())];
                if (!LabelsCollide(k.Box, l.Box, horizontal, gap)) break;
                if (!GivesWay(k, l)) {
                    l.Shown = false;
                    break;
                }
                k.Shown = false;
                stack.pop_back();
            }
            if (l.Shown) stack.push_back(i);
        }
    }
}

}  // namespace plotvane
