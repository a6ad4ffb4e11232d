// Drawing primitives, each beside the bare memory work any implementation must do.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/bitmap.h"
#include "platform/font_engine.h"

namespace plotvane {
namespace {

// Each full picture is 881 × 449 = 395,569 pixels, so 1,582,276 bytes at the 4 bytes a pixel that
// the byte counts below assume.
constexpr int kW = 881, kH = 449;  // the main window's chart control

void BM_RectangleFill(benchmark::State& state) {
    TBitmap bmp(kW, kH);
    TCanvas& c = bmp.Canvas();
    c.Pen().SetColor(clMoneyGreen);
    c.Brush().SetColor(clMoneyGreen);
    for (auto _ : state) {
        // Pen and brush share one colour, so the outline and the fill together cover every pixel
        // of the bitmap once.
        c.Rectangle(0, 0, kW, kH);
        benchmark::DoNotOptimize(bmp.ScanLine(0));
        // DoNotOptimize with ClobberMemory keeps the compiler from dropping the pixel writes,
        // whose results are never read.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_RectangleFill);

void BM_RectangleFill_Floor_Memset(benchmark::State& state) {
    std::vector<std::uint32_t> buf(std::size_t(kW) * kH);
    for (auto _ : state) {
        // memset counts bytes, so the size of the 32-bit buffer is multiplied by 4.
        std::memset(buf.data(), 0xC0, buf.size() * 4);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_RectangleFill_Floor_Memset);

void BM_Draw(benchmark::State& state) {
    TBitmap dst(kW, kH), src(762, 390);
    for (auto _ : state) {
        // At (100, 20) the 762 × 390 source ends at column 862 and row 410, inside 881 × 449, so
        // nothing is clipped and the counted bytes are the source's.
        dst.Canvas().Draw(100, 20, src);
        benchmark::DoNotOptimize(dst.ScanLine(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 762 * 390 * 4);
}
BENCHMARK(BM_Draw);

void BM_Draw_Floor_Memcpy(benchmark::State& state) {
    std::vector<std::uint32_t> dst(std::size_t(kW) * kH), src(762 * 390);
    for (auto _ : state) {
        for (int y = 0; y < 390; ++y)
            std::memcpy(dst.data() + std::size_t(y + 20) * kW + 100, src.data() + std::size_t(y) * 762, 762 * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 762 * 390 * 4);
}
BENCHMARK(BM_Draw_Floor_Memcpy);

// 10,000 short lines of about 8 pixels, as a data series or a tick row draws them.
void BM_ShortLines(benchmark::State& state) {
    TBitmap bmp(kW, kH);
    TCanvas& c = bmp.Canvas();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // The 10-pixel margin keeps the line's end, at most 8 right and 7 down, inside the
            // bitmap; i = 9999 gives x = 313, y = 43.
            const int x = (i * 7) % (kW - 10), y = (i * 13) % (kH - 10);
            c.MoveTo(x, y);
            c.LineTo(x + 8, y + (i & 7));
        }
        benchmark::DoNotOptimize(bmp.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ShortLines);

// The same pixels written directly: the work that cannot be avoided.
void BM_ShortLines_Floor_Pixels(benchmark::State& state) {
    std::vector<std::uint32_t> buf(std::size_t(kW) * kH);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const int x = (i * 7) % (kW - 10), y = (i * 13) % (kH - 10), dy = i & 7;
            // (t*dy + 4)/8 rounds t*dy/8 to the nearest row; dy = 7, t = 3 gives row y + 3.
            for (int t = 0; t < 8; ++t) buf[std::size_t(y + (t * dy + 4) / 8) * kW + x + t] = 0;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ShortLines_Floor_Pixels);

// 100 labels of five characters; after the first paint only cached glyphs are blitted.
void BM_Label100(benchmark::State& state) {
    TBitmap bmp(kW, kH);
    TCanvas& c = bmp.Canvas();
    c.Brush().SetStyle(bsClear);
    // One paint before the loop rasterises the glyphs, so that work falls outside both the timing
    // and the counter's baseline.
    c.TextOut(0, 0, "04:30");
    const auto before = GlyphRasterCount();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) c.TextOut((i * 37) % 800, (i * 11) % 400, "04:30");
        benchmark::DoNotOptimize(bmp.ScanLine(0));
    }
    state.counters["glyphs_rasterised"] = double(GlyphRasterCount() - before);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Label100);

// Floor: copying the same glyph coverage as a 5 x (7 x 13) pixel block per label.
void BM_Label100_Floor_Blit(benchmark::State& state) {
    std::vector<std::uint32_t> buf(std::size_t(kW) * kH);
    std::vector<std::uint8_t> glyph(7 * 13, 128);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // The largest x0 is 799 and the block spans 35 columns, ending at 833; the largest y0
            // is 399, ending at 411, both inside the buffer.
            const int x0 = (i * 37) % 800, y0 = (i * 11) % 400;
            for (int g = 0; g < 5; ++g)
                for (int r = 0; r < 13; ++r)
                    for (int k = 0; k < 7; ++k) {
                        std::uint32_t& d = buf[std::size_t(y0 + r) * kW + x0 + g * 7 + k];
                        // Masking each channel's low bit before halving keeps bits from crossing
                        // channels: 0xFFFFFF becomes 0x7F7F7F, plus 128 gives 0x7F7FFF.
                        d = (d & 0xFEFEFE) / 2 + glyph[std::size_t(r) * 7 + k];
                    }
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Label100_Floor_Blit);

}  // namespace
}  // namespace plotvane

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
