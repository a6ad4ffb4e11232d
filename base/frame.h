#pragma once
#include "base/enums.h"
#include "platform/canvas.h"

namespace plotvane {

// Draws a frame of the given style whose four edges lie on Left..Right and Top..Bottom (corners
// included), each of its lines `thickness` pixels wide (a bevel's two rings inside each other).
// Changes only the canvas's pen colour and position; any other style draws nothing.
void DrawFrame(TCanvas& canvas, TFrameStyle style, int left, int top, int right, int bottom, TColor highlight,
               TColor light, TColor shadow, TColor dark, TColor line, int thickness = 1);

// Swaps the bit patterns of two doubles.
void ExchangeDoubles(double& a, double& b);

// On the printer's canvas, text gets the height it has on the screen: the canvas font takes the
// screen's resolution, then the source size, then the printer's resolution. Elsewhere nothing.
void ApplyPrinterFontRule(TCanvas& canvas, int sourceSize);

}  // namespace plotvane
