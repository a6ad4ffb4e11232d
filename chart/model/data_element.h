#pragma once
// One drawing primitive of a chart's display list, and the list itself.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/enums.h"
#include "platform/classes.h"
#include "chart/model/large_pages.h"
#include "platform/graphics.h"

namespace plotvane {

inline constexpr int kMaxElementText = 17;

PLOTVANE_ENUM(TElementKind, ekNone, ekMarker, ekLine, ekLineTo, ekRectangle, ekFramedRect, ekBar3D, ekText,
              ekMoveTo, ekEllipse, ekReserved10, ekReserved11, ekMoveRel, ekLineRel, ekArrow, ekTextOffset,
              ekRectCentred)
// A series' place in the list (TSeries), made by AddSeries alone: Param1 is the series' slot among
// the chart's series, and no other field counts (the series draws by its own attributes). Apart
// from the classic codes, so that a hand-made list's unknown codes stay unknown.
inline constexpr TElementKind ekSeries = TElementKind(64);

// One drawing primitive of the display list, in the data coordinates of its layer. The narrow
// fields sit together at the end so that the record packs into 88 bytes.
struct TDataElement {
    double X = 0, Y = 0, X2 = 0, Y2 = 0;
    TColor Color = 0, FillColor = 0, FrameShadow = 0, FrameHighlight = 0;
    int LineWidth = 1;
    int Layer = 1;
    int Param1 = 0, Param2 = 0;
    char Text[18] = {};  // up to 17 characters, zero-terminated
    TPenStyle PenStyle = psSolid;
    std::uint8_t ClassNumber = 0;
    std::uint8_t Kind = ekNone;
    bool Hollow = false;
    TFrameStyle FrameStyle = fsNone;
    std::uint8_t SubType = 0;

    // Raises EZelvoPlotvaneError for a text longer than 17 characters.
    void SetText(std::string_view text);
    std::string_view TextView() const;
};
// Shared between a data owner and its sharers: the same list object, kept alive by whoever shows it.
// Its records lie on large pages: a zoomed-out paint reads a few at each pixel column's ends, all
// over a long list.
using TDisplayList = std::vector<TDataElement, TLargePageAllocator<TDataElement>>;

}  // namespace plotvane
