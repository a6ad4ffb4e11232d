#pragma once
// The makers of the vector documents that CreateVectorDocument chooses among: SVG of our own,
// PDF and rasters through Cairo where the library has it (platform/cairo/).
#include "platform/vector_device.h"

namespace plotvane {

std::unique_ptr<TVectorDocument> CreateSvgDocument(const std::string& path, double width, double height, double scale);
bool CairoAvailable();
std::unique_ptr<TVectorDocument> CreateCairoDocument(TVectorFormat format, const std::string& path, double width,
                                                     double height, double scale);

}  // namespace plotvane
