#pragma once
// A mask of a canvas, one bit per pixel, for many small shapes of one colour: they are marked in
// any order, overlapping or not, and then each row's runs of marked pixels are filled once, rows
// in order. The mask is small enough to stay in the cache where the canvas would not, and a
// pixel covered by many shapes is written once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plotvane {

class TCanvas;

class TPixelMask {
public:
    // Ready for marking on a surface of width x height pixels. The mask is clear between uses
    // (Fill clears what it fills, Clear what a use that stopped short marked), so this only makes
    // room, and gives back what is more than four times the room a smaller surface needs.
    void Reset(int width, int height) {
        FWidth = width;
        FHeight = height;
        FWords = (std::size_t(std::max(width, 0)) + 63) / 64;
        const std::size_t n = FWords * std::size_t(std::max(height, 0));
        if (FBits.capacity() / 4 > n) FBits = std::vector<std::uint64_t>(n);
        else if (FBits.size() < n) FBits.resize(n);
        FTop = height;
        FBottom = -1;
    }

    // Marks a shape at most 32 pixels wide: bit b < width of rows[r] is the pixel (x + b, y + r),
    // and no bit from width on is set. What lies beyond the surface is cut off; coordinates stay
    // far from the int range's ends.
    void Mark(int x, int y, std::span<const std::uint32_t> rows, int width) {
        const int y0 = std::max(y, 0), y1 = std::min(y + int(rows.size()) - 1, FHeight - 1);
        if (y0 > y1 || x >= FWidth || x + width <= 0) return;
        std::uint64_t* row = FBits.data() + std::size_t(y0) * FWords;
        const std::uint32_t* bits = &rows[std::size_t(y0 - y)];
        if (x >= 0 && x + width <= FWidth && (x & 63) + width <= 64) {
            // Wholly inside, within one word: the common case.
            const unsigned bit = unsigned(x) & 63;
            row += std::size_t(x) >> 6;
            for (int r = y0; r <= y1; ++r, row += FWords, ++bits) *row |= std::uint64_t(*bits) << bit;
        } else {
            // Bits left of column 0 and right of the last one cut off; the rest may reach into
            // the next word.
            int cut = 0;
            if (x < 0) cut = -x, x = 0;
            const std::uint64_t keep = FWidth - x >= 32 ? ~std::uint64_t(0) : (std::uint64_t(1) << (FWidth - x)) - 1;
            const unsigned bit = unsigned(x) & 63;
            row += std::size_t(x) >> 6;
            for (int r = y0; r <= y1; ++r, row += FWords, ++bits) {
                const std::uint64_t b = (std::uint64_t(*bits) >> cut) & keep;
                row[0] |= b << bit;
                if (bit > 32)
                    if (const std::uint64_t spill = b >> (64 - bit)) row[1] |= spill;
            }
        }
        FTop = std::min(FTop, y0);
        FBottom = std::max(FBottom, y1);
    }

    // Fills the marked pixels on the canvas in one pixel value (TCanvas::FillPixels) and clears
    // the mask.
    void Fill(TCanvas& canvas, std::uint32_t pixel);

    // Clears what was marked since the last fill without filling it: all of it after a use that
    // threw before its Fill, the rows left after a Fill that threw, nothing after a Fill.
    void Clear() {
        if (FTop <= FBottom)
            std::fill(FBits.begin() + std::ptrdiff_t(std::size_t(FTop) * FWords),
                      FBits.begin() + std::ptrdiff_t(std::size_t(FBottom + 1) * FWords), std::uint64_t(0));
        FTop = FHeight;
        FBottom = -1;
    }
    // The memory held, and giving it all back (a clear mask only).
    std::size_t Bytes() const { return FBits.capacity() * sizeof(std::uint64_t); }
    void Release() { FBits = std::vector<std::uint64_t>(); }

private:
    std::vector<std::uint64_t> FBits;
    std::size_t FWords = 0;  // per row
    int FWidth = 0, FHeight = 0;
    int FTop = 0, FBottom = -1;  // the rows marked since the last fill
};

}  // namespace plotvane
