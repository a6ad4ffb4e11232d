// The prompt for a path keeps its inset and padding in logical pixels on a doubled screen.
#include "app/path_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/bitmap.h"

namespace plotvane {
namespace {

TEST(PathPrompt, BoxGrowsWithTheDeviceScale) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        TBitmap b(200 * scale, 60 * scale);
        TCanvas& c = b.Canvas();
        c.SetDeviceScale(scale);
        c.FillSolid({0, 0, b.Width(), b.Height()}, clWhite);
        TPathPrompt prompt;
        prompt.Open("Open: ");
        prompt.Draw(c, b.Width());
        TRect box{b.Width(), b.Height(), 0, 0};
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (c.Pixels(x, y) == 0x808080)
                    box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        EXPECT_EQ(box.Left, 2 * scale);
        EXPECT_EQ(box.Top, 2 * scale);
        // One line, the padding above and below it, and a wide pen's half beyond the outline.
        EXPECT_EQ(box.Height(), c.TextHeight("Ag") + 2 * 4 * scale + scale / 2);
    }
}

}  // namespace
}  // namespace plotvane
