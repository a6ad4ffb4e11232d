// A round pen of even width takes integer arithmetic instead of the reference's long double: both
// must give the same spans, and a canvas at a device scale must stroke a dense line exactly as
// the reference strokes its segments one by one.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "platform/bitmap.h"
#include "platform/round_pen.h"

namespace plotvane {
namespace {

using TSpans = std::vector<std::array<int, 3>>;

constexpr int kWidth = 48, kHeight = 40;

TSpans Reference(int x0, int y0, int x1, int y1, int w) {
    TSpans out;
    RoundPenSpans(x0, y0, x1, y1, w, kWidth, kHeight, [&](int y, int a, int b) { out.push_back({y, a, b}); });
    return out;
}

TSpans Even(int x0, int y0, int x1, int y1, int w) {
    TSpans out;
    EvenPenSpans(x0, y0, x1, y1, w, kWidth, kHeight, [&](int y, int a, int b) { out.push_back({y, a, b}); });
    return out;
}

TEST(RoundPen, EvenWidthsGiveTheReferenceSpans) {
    struct TCase {
        const char* Name;
        int X0, Y0, X1, Y1;
    } cases[] = {
        {"steep, one column over", 20, 2, 21, 37},
        {"steep upwards", 21, 37, 20, 2},
        {"flat", 1, 20, 46, 23},
        {"flat leftwards", 46, 23, 1, 20},
        {"diagonal", 3, 3, 36, 36},
        {"3-4-5", 10, 10, 13, 14},
        {"vertical", 24, 5, 24, 30},
        {"vertical upwards", 24, 30, 24, 5},
        {"vertical from above the surface", 0, -20, 0, 10},
        {"vertical at the right edge", kWidth, 30, kWidth, 3},
        {"horizontal", 5, 12, 40, 12},
        {"a point", 17, 17, 17, 17},
        {"off the top and left", -30, -25, 12, 9},
        {"off the right and bottom", 30, 20, 70, 66},
        {"beyond the surface", -40, 50, 90, 60},
        {"through a corner", -5, 44, 4, 35},
    };
    for (const TCase& k : cases)
        for (int w : {2, 4, 6, 10, kEvenPenWidth}) {
            SCOPED_TRACE(testing::Message() << k.Name << ", width " << w);
            ASSERT_TRUE(EvenPenExact(k.X0, k.Y0, k.X1, k.Y1, w));
            EXPECT_EQ(Even(k.X0, k.Y0, k.X1, k.Y1, w), Reference(k.X0, k.Y0, k.X1, k.Y1, w));
        }
    // Many more, of every slope and length, and ends far apart within the limits.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> near(-30, 78), far(-kEvenPenLength / 2, kEvenPenLength / 2);
    for (int i = 0; i < 20000; ++i) {
        const int w = 2 * (1 + int(rng() % 6));
        const bool longOne = i % 10 == 0;
        const int x0 = near(rng), y0 = near(rng);
        const int x1 = longOne ? x0 + far(rng) : near(rng), y1 = longOne ? y0 + far(rng) : near(rng);
        ASSERT_EQ(Even(x0, y0, x1, y1, w), Reference(x0, y0, x1, y1, w)) << x0 << "," << y0 << " " << x1 << "," << y1 << " w " << w;
    }
}

TEST(RoundPen, ExactOnlyForEvenWidthsWithinTheLimits) {
    EXPECT_TRUE(EvenPenExact(0, 0, kEvenPenLength, -kEvenPenLength, 2));
    EXPECT_FALSE(EvenPenExact(0, 0, 5, 5, 3));  // odd widths have ties the reference decides
    EXPECT_FALSE(EvenPenExact(0, 0, 5, 5, 1));
    EXPECT_FALSE(EvenPenExact(0, 0, 5, 5, kEvenPenWidth + 2));
    EXPECT_FALSE(EvenPenExact(0, 0, kEvenPenLength + 1, 0, 2));
    EXPECT_FALSE(EvenPenExact(kEvenPenReach + 1, 0, kEvenPenReach, 0, 2));
    EXPECT_FALSE(EvenPenExact(0, -2000000000, 0, 2000000000, 2));
}

// A dense noisy line as a chart's series gives it: many points per column, columns in either
// order, stretches far beyond the surface. Stroked through the canvas at each scale, it must set
// exactly the pixels of the reference's segments.
TEST(RoundPen, ADenseLineAtADeviceScaleIsTheUnionOfItsSegments) {
    std::mt19937 rng(3);
    for (double scale : {2.0, 1.5, 3.0, 4.0}) {
        for (int shape = 0; shape < 3; ++shape) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", shape " << shape);
            std::vector<TPoint> pts;
            for (int i = 0; i < 3000; ++i) {
                const int column = shape == 1 ? kWidth - i / 60 : i / 60 - 2;  // reversed x in shape 1
                const int wave = shape == 2 ? (i % 700 < 350 ? -900000 : 900000) : int(rng() % 30);
                pts.push_back({column, 5 + wave + int(rng() % 9)});
            }
            TBitmap bmp;
            bmp.SetSize(kWidth, kHeight);
            TCanvas& c = bmp.Canvas();
            c.SetDeviceScale(scale);
            c.FillSolid({0, 0, kWidth, kHeight}, clWhite);
            c.Pen().SetColor(clBlack);
            c.Polyline(pts);
            const int w = c.PenWidth();
            std::vector<std::uint32_t> expected(std::size_t(kWidth) * kHeight, 0xFFFFFF);
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                RoundPenSpans(pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, w, kWidth, kHeight, [&](int y, int a, int b) {
                    for (int x = a; x <= b; ++x) expected[std::size_t(y) * kWidth + x] = 0;
                });
            std::vector<std::uint32_t> shown;
            for (int y = 0; y < kHeight; ++y) shown.insert(shown.end(), bmp.ScanLine(y), bmp.ScanLine(y) + kWidth);
            EXPECT_TRUE(shown == expected);
        }
    }
}

}  // namespace
}  // namespace plotvane
