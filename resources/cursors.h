#pragma once
#include <optional>
#include <string_view>

#include "platform/screen.h"

namespace plotvane {

// The cursor pictures compiled into the program, by resource name.
std::optional<TCursorImage> LoadCursorA(std::string_view name);
// The screen cursor numbers RegisterChartCursors fills, in the order of its pictures
// "CURHAND", "CURZOOMW", "CURZOOMD", "CURZOOMP".
inline constexpr TCursor crHand = 1, crZoomWindow = 2, crZoomDrag = 3, crZoomPosition = 4;
void RegisterChartCursors();

}  // namespace plotvane
