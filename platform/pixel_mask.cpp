#include "platform/pixel_mask.h"

#include <bit>

#include "platform/canvas.h"

namespace plotvane {

void TPixelMask::Fill(TCanvas& canvas, std::uint32_t pixel) {
    for (int r = FTop; r <= FBottom; ++r) {
        std::uint64_t* row = FBits.data() + std::size_t(r) * FWords;
        int from = -1;  // where the run being read began, or -1
        for (std::size_t q = 0; q < FWords; ++q) {
            const std::uint64_t v = row[q];
            row[q] = 0;
            const int base = int(q * 64);
            // Within a run, its end is the next unmarked bit; outside, a start the next marked one.
            // Bits past the surface's width are never marked.
            std::uint64_t look = from < 0 ? v : ~v;
            while (look) {
                const int at = std::countr_zero(look);
                const std::uint64_t rest = ~std::uint64_t(0) << at;
                if (from < 0) {
                    from = base + at;
                    look = ~v & rest;
                } else {
                    canvas.FillPixels({from, r, base + at, r + 1}, pixel);
                    from = -1;
                    look = v & rest;
                }
            }
        }
        if (from >= 0) canvas.FillPixels({from, r, FWidth, r + 1}, pixel);
    }
    FTop = FHeight;
    FBottom = -1;
}

}  // namespace plotvane
