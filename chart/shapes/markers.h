#pragma once
#include <array>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace plotvane {

inline constexpr int kGeometricMarkers = 52;

// Draws marker `markerType` (0..255) centred on the canvas point (x, y) in the canvas's pen
// colour: 0..51 are small shapes of fixed pixel size, the others one character of the canvas's
// font (200..209 are the digits 0..9). A geometric marker leaves the brush solid in the colour it
// had at the call; a character marker changes only the pen position. Other types draw nothing.
void DrawMarker(TCanvas& canvas, int markerType, int x, int y);

// A geometric marker as the pixels it sets around its point, for drawing many: with a thin solid
// pen in copy mode, a marker sets the same pixels at every point, offset, all in
// the pen colour, and leaves the canvas the same way.
struct TMarkerStamp {
    static constexpr int kReach = 12;  // no shape reaches further from its point
    // Row r holds the pixels of row y + Top + r; bit b of a row is column x + Left + b.
    std::array<std::uint32_t, 2 * kReach + 1> Rows{};
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::uint32_t Pixel = 0;  // the colour of them all, as a pixel value
    TBrushStyle BrushAfter = bsSolid;
    bool MovesPen = false;
    TPoint PenOffset;  // where the marker leaves the pen, from its point, when it moves it
};

// The stamp of markerType as DrawMarker would draw it on this canvas as it stands, or false
// where a stamp would not give the same pixels (a character marker, the printer, a wide or
// patterned pen, a pen mode that reads the canvas). The marker is drawn on the two grounds,
// which the caller keeps so that making a stamp allocates nothing.
bool MakeMarkerStamp(const TCanvas& canvas, int markerType, TMarkerStamp& stamp, std::array<TBitmap, 2>& grounds);

}  // namespace plotvane
