// The fast path of a long solid line: its points folded column by column, a block of the index at
// a time where a block allows it.
#include "chart/paint/column_fold.h"

namespace plotvane::detail {

// The span's far end first, then the near end, then the last point. The vertical segments of a
// walk over [Lo, Hi] cover all of it but perhaps the pixel where the walk ends, which is covered
// only if the walk passed it before.
void TElementPass::TColumnFold::EndColumn(const TColumn& c) {
    if (c.Lo == c.Hi) return;  // every point was the first one
    auto to = [&](int y) {
        if (P.LastPoint() != TPoint{c.X, y}) P.Append({c.X, y});
    };
    if (!c.EndCovered) {
        // The walk ends at one end of the span, uncovered: go to the other end and back.
        to(c.Y == c.Hi ? c.Lo : c.Hi);
    } else if (c.Y == c.Hi) {
        to(c.Hi);
        to(c.Lo);
    } else {
        to(c.Lo);
        to(c.Hi);
    }
    to(c.Y);
}

}  // namespace plotvane::detail
