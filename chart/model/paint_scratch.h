#pragma once
// Memory a chart's paints reuse from one paint to the next, so that a long run of markers
// allocates nothing: the canvas mask and the grounds a marker stamp is made on. The chart owns
// it and only its own paint touches it, on the UI thread (README, "Threads").
#include <array>
#include <cstddef>

#include "platform/bitmap.h"
#include "platform/pixel_mask.h"

namespace plotvane::detail {

class TPaintScratch {
public:
    // A mask of more bytes than this (a surface of about 4096 x 4096 pixels, such as a large
    // export) is given back when its use ends, rather than kept for a paint that will not need it.
    static constexpr std::size_t kKeptMaskBytes = std::size_t(2) << 20;

    TPaintScratch() = default;
    TPaintScratch(const TPaintScratch&) = delete;
    TPaintScratch& operator=(const TPaintScratch&) = delete;

    // The mask for one marking and filling of a width x height surface. However the use ends,
    // by its Fill or by an exception in between, the mask is left clear for the next one.
    class TMaskUse {
    public:
        TMaskUse(TPaintScratch& scratch, int width, int height) : FMask(scratch.FMask) { FMask.Reset(width, height); }
        ~TMaskUse() {
            FMask.Clear();
            if (FMask.Bytes() > kKeptMaskBytes) FMask.Release();
        }
        TMaskUse(const TMaskUse&) = delete;
        TMaskUse& operator=(const TMaskUse&) = delete;
        TPixelMask& operator*() const { return FMask; }
        TPixelMask* operator->() const { return &FMask; }

    private:
        TPixelMask& FMask;
    };

    // Overwritten by every MakeMarkerStamp: nothing to clear.
    std::array<TBitmap, 2>& StampGrounds() { return FGrounds; }

    // What the mask holds between uses.
    std::size_t MaskBytes() const { return FMask.Bytes(); }

private:
    TPixelMask FMask;
    std::array<TBitmap, 2> FGrounds;
};

}  // namespace plotvane::detail
