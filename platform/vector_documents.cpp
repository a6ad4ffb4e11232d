/*
 * Maps text code points to ones both page formats accept, and chooses between the built-in SVG
 * maker and the Cairo makers.
 */
#include "platform/vector_documents.h"

namespace plotvane {

char32_t PageCodePoint(char32_t c) {
    // Keeps the XML character ranges. Example: 0x1 and the surrogates 0xD800..0xDFFF fall outside
    // them and become U+FFFD, while tab, newline and carriage return pass.
    const bool xml = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0x10FFFF);
    // The mask catches the last two code points of every plane. Example: 0x1FFFF & 0xFFFE is
    // 0xFFFE, and so is 0x1FFFE.
    const bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return xml && !nonCharacter ? c : 0xFFFD;
}

bool VectorFormatAvailable(TVectorFormat format) { return format == vfSvg || CairoAvailable(); }

std::unique_ptr<TVectorDocument> CreateVectorDocument(TVectorFormat format, const std::string& path, double width,
                                                      double height, double scale) {
    // Every format other than vfSvg goes to Cairo.
    if (format == vfSvg) return CreateSvgDocument(path, width, height, scale);
    return CreateCairoDocument(format, path, width, height, scale);
}

#ifndef PLOTVANE_HAVE_CAIRO
// Without Cairo there are no PDF documents and no rasters at other resolutions.
bool CairoAvailable() { return false; }

std::unique_ptr<TVectorDocument> CreateCairoDocument(TVectorFormat, const std::string&, double, double, double) {
    throw EVectorError("this build of Plotvane has no Cairo: it writes no PDF, and PNG at the screen's resolution only");
}
#endif

}  // namespace plotvane
