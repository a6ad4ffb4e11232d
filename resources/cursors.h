#pragma once
#include <optional>
#include <string_view>

#include "platform/screen.h"

namespace plotvane {

// The cursor pictures compiled into the program, by resource name.
std::optional<TCursorImage> LoadCursorA(std::string_view name);
// Screen cursors 1 to 4: "CURHAND", "CURZOOMW", "CURZOOMD", "CURZOOMP".
void RegisterChartCursors();

}  // namespace plotvane
