#pragma once
// What a canvas shows while a rectangle is dragged: the picture before, with the one-pixel
// outline of each rectangle inverted (columns Left..Right-1, rows Top..Bottom-1).
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace plotvane::test {

inline std::unique_ptr<TBitmap> CopyOf(const TBitmap& b) {
    auto out = std::make_unique<TBitmap>();
    out->Assign(b.Width(), b.Height(), {b.PixelData().begin(), b.PixelData().end()});
    return out;
}

inline std::unique_ptr<TBitmap> WithOutlines(const TBitmap& before, std::vector<TRect> outlines) {
    std::unique_ptr<TBitmap> p = CopyOf(before);
    TBitmap& out = *p;
    for (TRect r : outlines) {
        r = r.Normalized();
        for (int y = std::max(0, r.Top); y < std::min(out.Height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(out.Width(), r.Right); ++x)
                if (y == r.Top || y == r.LastRow() || x == r.Left || x == r.LastColumn()) out.ScanLine(y)[x] ^= 0xFFFFFF;
    }
    return p;
}

// The first pixel where two pictures of one size differ, or "".
inline std::string FirstDifference(const TBitmap& a, const TBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

}  // namespace plotvane::test
