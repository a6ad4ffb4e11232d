// The chart's paint scratch: a use of its mask that throws leaves nothing behind for the next
// paint, and memory taken for an unusually large surface is given back.
#include "chart/model/paint_scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "chart/plotvane.h"
#include "platform/bitmap.h"
#include "tests/platform/picture.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

using detail::TPaintScratch;

// The bytes a mask of a width x height surface needs.
std::size_t MaskNeed(int width, int height) { return std::size_t((width + 63) / 64) * std::size_t(height) * 8; }

using test::TSurface;

TEST(PaintScratch, AMaskUseThatThrowsLeavesNothingForTheNext) {
    // A block marked and never filled, then one pixel marked and filled on a surface of the
    // same size and of others (where the rows of the words left would land elsewhere): only
    // the pixel is filled.
    const std::vector<std::uint32_t> block(20, 0xFFFFFu);
    const std::uint32_t dot[] = {1};
    for (const auto& [w, h] : {std::pair{100, 40}, std::pair{70, 40}, std::pair{200, 30}}) {
        TPaintScratch scratch;
        EXPECT_THROW(
            {
                const TPaintScratch::TMaskUse mask(scratch, 100, 40);
                mask->Mark(30, 10, block, 20);
                throw std::runtime_error("between marking and filling");
            },
            std::runtime_error);
        TSurface got(w, h), want(w, h);
        {
            const TPaintScratch::TMaskUse mask(scratch, w, h);
            mask->Mark(5, 5, dot, 1);
            mask->Fill(got.Bitmap.Canvas(), 0);
        }
        want.Bitmap.Canvas().SetPixel(5, 5, clBlack);
        EXPECT_EQ(test::Picture(got.Bitmap), test::Picture(want.Bitmap)) << w << " x " << h;
    }
}

TEST(PaintScratch, KeepsAboutWhatTheLastUseNeeded) {
    // Uses in this order on one scratch; a mask above the kept limit is given back at once.
    struct TUse {
        int Width, Height;
        bool Kept;
    };
    const TUse uses[] = {{200, 150, true}, {5000, 5000, false}, {1600, 1200, true}, {200, 150, true}, {1600, 1200, true}};
    ASSERT_GT(MaskNeed(5000, 5000), TPaintScratch::kKeptMaskBytes);
    TPaintScratch scratch;
    for (const TUse& u : uses) {
        { const TPaintScratch::TMaskUse mask(scratch, u.Width, u.Height); }
        const std::size_t need = MaskNeed(u.Width, u.Height);
        if (u.Kept) {
            EXPECT_GE(scratch.MaskBytes(), need) << u.Width << " x " << u.Height;
            EXPECT_LE(scratch.MaskBytes(), 2 * need) << u.Width << " x " << u.Height;
        } else {
            EXPECT_EQ(scratch.MaskBytes(), 0u) << u.Width << " x " << u.Height;
        }
    }
}

// A run of markers long enough for the canvas mask.
class TScatterChart : public test::TLiveChart {
public:
    TPaintScratch& Scratch() { return FPaintScratch; }
    TScatterChart(int w, int h) : TLiveChart(w, h) {
        SetAutoRedraw(false);
        SetLayerRanges(1, false, 0, 0, 100, 100, false);
        std::vector<double> x, y;
        for (int k = 0; k < 600; ++k) x.push_back(k % 100), y.push_back((k * 37) % 100);
        AddMarkers(1, x, y, 9);
    }
    std::vector<TColor> Pixels() {
        Render();
        return Shown();
    }
};

TEST(PaintScratch, AChartPaintsAsAFreshOneAfterAUseThatThrew) {
    TScatterChart dirty(300, 200), fresh(300, 200);
    dirty.Pixels();
    const std::vector<std::uint32_t> block(16, 0xFFFFu);
    try {
        const TPaintScratch::TMaskUse mask(dirty.Scratch(), 300, 200);
        mask->Mark(120, 90, block, 16);
        throw std::runtime_error("between marking and filling");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(dirty.Pixels() == fresh.Pixels());
}

TEST(PaintScratch, AChartGivesBackTheMaskOfALargerPaint) {
    TScatterChart chart(1600, 1200);
    chart.Pixels();
    const std::size_t small = 2 * MaskNeed(200, 150);
    EXPECT_GT(chart.Scratch().MaskBytes(), 4 * small);
    chart.SetBounds(0, 0, 200, 150);
    chart.Pixels();
    EXPECT_GT(chart.Scratch().MaskBytes(), 0u);
    EXPECT_LE(chart.Scratch().MaskBytes(), small);
}

}  // namespace
}  // namespace plotvane
