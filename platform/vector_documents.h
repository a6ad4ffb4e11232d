#pragma once
// The makers of the vector documents that CreateVectorDocument chooses among: SVG of our own,
// PDF and rasters through Cairo where the library has it (platform/cairo/).
#include "platform/vector_device.h"

namespace plotvane {

// The character a PDF or SVG page holds for a code point of a text: XML refuses control
// characters and surrogates, Cairo refuses noncharacters (U+FFFE, U+FDD0, U+1FFFF), so that
// either would make a file no reader takes; they become U+FFFD, the same on both pages.
char32_t PageCodePoint(char32_t code);

// Joins of thin lines are mitred up to a right angle, whose tip is the corner of its point's
// pixel; sharper ones are bevelled, so that a spike of data ends at its point, as on the screen.
inline constexpr double kThinLineMiterLimit = 1.415;

std::unique_ptr<TVectorDocument> CreateSvgDocument(const std::string& path, double width, double height, double scale);
bool CairoAvailable();
std::unique_ptr<TVectorDocument> CreateCairoDocument(TVectorFormat format, const std::string& path, double width,
                                                     double height, double scale);

}  // namespace plotvane
