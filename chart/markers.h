#pragma once
#include "platform/canvas.h"

namespace plotvane {

inline constexpr int kGeometricMarkers = 52;

// Draws marker `markerType` (0..255) centred on the canvas point (x, y) in the canvas's pen
// colour: 0..51 are small shapes of fixed pixel size, the others one character of the canvas's
// font (200..209 are the digits 0..9). A geometric marker leaves the brush solid in the colour it
// had at the call; a character marker changes only the pen position. Other types draw nothing.
void DrawMarker(TCanvas& canvas, int markerType, int x, int y);

// For a marker that DrawMarker would draw on this canvas, as it stands, as one solid square of
// the pen colour: half its side (the square spans x - k .. x + k), or 0 for any other. Such a
// marker also sets the brush style solid.
int SolidSquareMarker(const TCanvas& canvas, int markerType);

}  // namespace plotvane
