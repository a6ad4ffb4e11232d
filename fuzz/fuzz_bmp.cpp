// Feeds arbitrary bytes to the picture decoders; any crash or sanitizer report is a finding.
#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plotvane::TBitmap bmp;
    try {
        bmp.LoadFromMemory({data, size});
        // Touch every decoded pixel so a short buffer would show.
        std::uint32_t sum = 0;
        for (std::uint32_t px : bmp.PixelData()) sum += px;
        bmp.Canvas().SetPixel(0, 0, plotvane::TColor(sum & 0xFFFFFF));
    } catch (const plotvane::EInvalidGraphic&) {
    }
    return 0;
}
