/*
 * Picks the maker of a vector document by format. SVG is always built in, and PDF and raster go
 * through Cairo. A build without Cairo reports both as unavailable, and creating one throws
 * EVectorError, so a caller can ask VectorFormatAvailable first.
 */
#include "platform/vector_device.h"

#include "platform/vector_documents.h"

namespace plotvane {

bool VectorFormatAvailable(TVectorFormat format) { return format == vfSvg || CairoAvailable(); }

std::unique_ptr<TVectorDocument> CreateVectorDocument(TVectorFormat format, const std::string& path, double width,
                                                      double height, double scale) {
    // Every format other than vfSvg goes to Cairo, vfRaster included.
    if (format == vfSvg) return CreateSvgDocument(path, width, height, scale);
    return CreateCairoDocument(format, path, width, height, scale);
}

#ifndef PLOTVANE_HAVE_CAIRO
// Without Cairo there are no PDF documents and no rasters at other resolutions.
bool CairoAvailable() { return false; }

std::unique_ptr<TVectorDocument> CreateCairoDocument(TVectorFormat, const std::string&, double, double, double) {
    // The message names what such a build can still write.
    throw EVectorError("this build of Plotvane has no Cairo: it writes no PDF, and PNG at the screen's resolution only");
}
#endif

}  // namespace plotvane
