#pragma once
// Which tick labels a scale draws, so that none runs into another: pure functions over the
// boxes of the labels, measured and placed by the drawing code.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plotvane {

// Where a label stands beside its tick.
enum TLabelRole : std::uint8_t {
    lrTick,      // a number or an elapsed time; vertical scales centre it by the height of "0"
    lrDateTime,  // a date/time label; vertical scales centre it by its own height
    lrDate,      // the date written one line further out than the time of day of its tick
};

struct TPlannedLabel {
    std::string Text;
    TPoint Origin;        // the top-left corner of the text's cell in control pixels
    TRect Box;            // the text's core (LabelCore); empty for an empty text
    double Value = 0;     // the tick's value as the events report it
    int Pos = 0;          // the tick's pixel along the scale
    int Tick = 0;         // which tick of the drawing sequence carries the label
    TLabelRole Role = lrTick;
    bool Yields = false;     // gives way first: the 2 and 5 of a decade, the first date of a time axis
    bool Displaced = false;  // pushed off the middle of its tick by the edge of the control
    bool Shown = true;
};

// What the scales painted into one picture share: the chart area, which nothing of a scale may
// cover, and the boxes of the labels drawn so far, which later labels keep clear of.
struct TScaleNeighbours {
    TRect KeepOut;
    std::vector<TRect> Labels;
};

// Horizontal scales write dates on a line of their own (1); vertical ones stack everything (0).
inline int LabelLine(const TPlannedLabel& l, bool horizontal) { return horizontal && l.Role == lrDate ? 1 : 0; }

// The core of a text cell: without the room above the figures and the descent below the line
// (about a fifth and a quarter of the cell), where the ink of figures and capitals lies. Cells
// of stacked labels may overlap outside it without their texts touching.
TRect LabelCore(const TRect& cell);

// What the labels of a scale keep clear of.
struct TLabelObstacles {
    std::span<const TRect> Labels;  // drawn before by other scales
    TRect KeepOut;                  // the chart area
    TRect Caption;                  // the core of the scale's own caption, which goes where it is put
};

// A label core, or a caption, covers one of the obstacles.
bool LabelBlocked(const TRect& box, const TLabelObstacles& obstacles);

// Two label cores run into each other: they overlap, or come closer than `gap` along the scale.
bool LabelsCollide(const TRect& a, const TRect& b, bool horizontal, int gap);

// How many times as far apart the ticks must be for the labels to stand `gap` apart at their
// ticks' middles (the edge of the control and labels that yield aside): 1 when they already do.
// Labels of one tick never count against each other.
double LabelCrowding(std::span<const TPlannedLabel> labels, bool horizontal, int gap);

// Sets Shown: a label is dropped when it covers an obstacle, or runs into a neighbour on its
// line, where the one that yields or is displaced gives way, else the later one. Labels with an
// empty text are always shown (they take no room). `stack` is scratch.
void ChooseLabels(std::span<TPlannedLabel> labels, bool horizontal, int gap, const TLabelObstacles& obstacles,
                  std::vector<int>& stack);

}  // namespace plotvane
