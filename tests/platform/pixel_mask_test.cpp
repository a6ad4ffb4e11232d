#include "platform/pixel_mask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "tests/platform/picture.h"

namespace plotvane {
namespace {

using test::Picture;

using test::TSurface;

TEST(PixelMask, FillsWhatIsMarkedOnceAndClears) {
    // Shapes across every edge and across the boundary of the 64-bit words, overlapping, wholly
    // beyond the surface, 32 pixels wide: on surfaces a whole number of words wide and not, the
    // pixels filled are those set one by one.
    struct TShape {
        int x, y;
        std::vector<std::uint32_t> rows;
        int width;
    };
    const std::vector<TShape> shapes = {
        {-2, -1, {0b10111, 0b01110, 0b11011}, 5},         // top-left corner
        {60, 2, {0b1111111, 0b1000001}, 7},               // across the word boundary
        {62, 3, {0b11}, 2},                               // overlapping the one before
        {-40, 4, {0xFFFFFFFFu}, 32},                      // wholly left
        {3, 6, {0xF000000Fu, 0x80000001u}, 32},           // as wide as a shape goes
        {0, -9, {1, 1, 1}, 1},                            // wholly above
    };
    for (int w : {64, 70}) {
        const int h = 8;
        TSurface got(w, h), want(w, h);
        std::vector<TShape> all = shapes;
        all.push_back({w - 3, h - 2, {0b11111, 0b10101, 0b11111}, 5});  // bottom-right corner
        TPixelMask mask;
        mask.Reset(w, h);
        for (const TShape& s : all) {
            mask.Mark(s.x, s.y, s.rows, s.width);
            for (std::size_t r = 0; r < s.rows.size(); ++r)
                for (int b = 0; b < s.width; ++b)
                    if (s.rows[r] >> b & 1) want.Bitmap.Canvas().SetPixel(s.x + b, s.y + int(r), clBlack);
        }
        mask.Fill(got.Bitmap.Canvas(), 0);
        EXPECT_EQ(Picture(got.Bitmap), Picture(want.Bitmap)) << w << " wide";
        // Filled, the mask is clear: on a surface of another size it marks and fills afresh.
        TSurface again(w - 1, h), one(w - 1, h);
        mask.Reset(w - 1, h);
        const std::uint32_t column[] = {1, 0, 1};
        mask.Mark(1, 1, column, 1);
        mask.Fill(again.Bitmap.Canvas(), 0);
        one.Bitmap.Canvas().SetPixel(1, 1, clBlack);
        one.Bitmap.Canvas().SetPixel(1, 3, clBlack);
        EXPECT_EQ(Picture(again.Bitmap), Picture(one.Bitmap)) << w << " wide";
    }
}

}  // namespace
}  // namespace plotvane
