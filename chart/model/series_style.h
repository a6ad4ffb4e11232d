#pragma once
// How a series draws its points: named by the series' data and by its public handle alike.
#include <cstdint>

namespace plotvane {

enum TSeriesDraw : std::uint8_t { sdLine, sdMarkers, sdLineAndMarkers };

}  // namespace plotvane
