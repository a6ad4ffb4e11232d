// Windows bitmap files: every header field is checked before it is used.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/bitmap.h"
#include "platform/exception.h"

namespace plotvane {
namespace {

// Compression codes as stored in the 32-bit field at offset 30 of the info header. For
// BI_ALPHABITFIELDS a fourth mask is read, but decoding never uses alpha.
enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

[[noreturn]] void Fail(const std::string& what) { throw EInvalidGraphic("invalid bitmap: " + what); }

// Reads little-endian fields at absolute offsets into the whole file. Every read checks its bounds
// first, so a short file raises EInvalidGraphic naming the field rather than reading past the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> d) : FData(d) {}
    std::size_t Size() const { return FData.size(); }
    std::uint32_t U32(std::size_t at, const char* field) const {
        Need(at, 4, field);
        return std::uint32_t(FData[at]) | std::uint32_t(FData[at + 1]) << 8 | std::uint32_t(FData[at + 2]) << 16 |
               std::uint32_t(FData[at + 3]) << 24;
    }
    std::uint16_t U16(std::size_t at, const char* field) const {
        Need(at, 2, field);
        return std::uint16_t(FData[at] | FData[at + 1] << 8);
    }
    std::int32_t I32(std::size_t at, const char* field) const { return std::int32_t(U32(at, field)); }
    void Need(std::size_t at, std::size_t n, const char* field) const {
        // The test is written as n > size - at, after at > size, so that at + n can never wrap.
        // For example, size 10, at 8, n 4 gives 4 > 2, which fails.
        if (at > FData.size() || n > FData.size() - at) Fail(std::string("file is truncated in the ") + field);
    }
    const std::uint8_t* At(std::size_t at) const { return FData.data() + at; }

private:
    std::span<const std::uint8_t> FData;
};

// A channel given by a bit mask, widened to 8 bits.
struct Channel {
    std::uint32_t Mask = 0;
    int Shift = 0, Bits = 0;
    // Shift is the lowest set bit and Bits the run of set bits above it, capped at bit 31. For
    // example, 0x03E0 gives Shift 5 and Bits 5.
    explicit Channel(std::uint32_t mask = 0) : Mask(mask) {
        if (!mask) return;
        while (!((mask >> Shift) & 1)) ++Shift;
        while (Shift + Bits < 32 && ((mask >> (Shift + Bits)) & 1)) ++Bits;
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (!Mask) return 0;
        const std::uint64_t x = (v & Mask) >> Shift;
        const std::uint64_t top = (std::uint64_t(1) << Bits) - 1;
        // Scales x from 0..top to 0..255, rounding to nearest. With 5 bits, x = 16 and top = 31
        // give (4080 + 15) / 31 = 132. The 64-bit arithmetic keeps a full 32-bit mask from
        // overflowing.
        return std::uint32_t((x * 255 + top / 2) / top);
    }
};

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace

TDecodedImage DecodeBmp(std::span<const std::uint8_t> data) {
    const Reader rd(data);
    rd.Need(0, 14, "file header");
    // The 14-byte file header was checked just above, so data[0] and data[1] exist.
    if (data[0] != 'B' || data[1] != 'M') Fail("the file does not start with \"BM\"");
    const std::uint32_t offBits = rd.U32(10, "file header");
    const std::uint32_t hdrSize = rd.U32(14, "info header size");

    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, bpp = 0, compression = BI_RGB, clrUsed = 0;
    bool core = false;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    // The header size picks the layout. A 12-byte core header has unsigned 16-bit sizes and no
    // compression field. Every other accepted size shares the 40-byte layout. From 52 bytes on,
    // the RGB masks sit inside the header at offset 54, and from 56 bytes the alpha mask does too.
    switch (hdrSize) {
        case 12:
            core = true;
            width = rd.U16(18, "core header");
            height = rd.U16(20, "core header");
            planes = rd.U16(22, "core header");
            bpp = rd.U16(24, "core header");
            break;
        case 40: case 52: case 56: case 64: case 108: case 124:
            width = rd.I32(18, "info header");
            height = rd.I32(22, "info header");
            planes = rd.U16(26, "info header");
            bpp = rd.U16(28, "info header");
            compression = rd.U32(30, "info header");
            clrUsed = rd.U32(46, "info header");
            if (hdrSize >= 52)
                for (int i = 0; i < (hdrSize >= 56 ? 4 : 3); ++i) masks[i] = rd.U32(54 + 4 * std::size_t(i), "info header");
            break;
        default:
            Fail("unsupported info header size " + std::to_string(hdrSize));
    }
    if (planes != 1) Fail("plane count " + std::to_string(planes) + " is not 1");
    if (width <= 0) Fail("width " + std::to_string(width) + " is not positive");
    if (height == 0) Fail("height is 0");
    // A negative height means rows are stored top first. Height is 64-bit, so negating the
    // smallest 32-bit value cannot overflow.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    // The || short-circuits, so the product is formed only once both sides are at most 32768 and
    // fits easily. For example, 32768 x 4096 = 2^27 pixels is refused against the 2^26 limit.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        Fail("size " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Fail("unsupported bit count " + std::to_string(bpp));

    switch (compression) {
        case BI_RGB: break;
        case BI_RLE8:
            if (bpp != 8) Fail("RLE8 compression needs 8 bits per pixel, not " + std::to_string(bpp));
            break;
        case BI_RLE4:
            if (bpp != 4) Fail("RLE4 compression needs 4 bits per pixel, not " + std::to_string(bpp));
            break;
        case BI_BITFIELDS: case BI_ALPHABITFIELDS:
            if (bpp != 16 && bpp != 32) Fail("bit fields need 16 or 32 bits per pixel, not " + std::to_string(bpp));
            // Headers of 52 bytes or more already supplied the masks. A 40-byte header is followed
            // by three or four of them at offset 54.
            if (hdrSize == 40) {
                // The masks follow the 40-byte header.
                const int n = compression == BI_ALPHABITFIELDS ? 4 : 3;
                for (int i = 0; i < n; ++i) masks[i] = rd.U32(54 + 4 * std::size_t(i), "bit field masks");
            }
            break;
        default:
            Fail("unsupported compression " + std::to_string(compression));
    }
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (rle && topDown) Fail("a top-down bitmap cannot be compressed");

    // Palette: after the header (and the masks of a 40-byte bit-field header).
    std::array<std::uint32_t, 256> palette{};
    std::uint32_t paletteSize = 0;
    // A colour count of 0 means the full 2^bpp entries. Core entries are 3 bytes (blue, green,
    // red) and the others are 4. For example, 4 bpp with a 40-byte header reads 16 four-byte
    // entries starting at 54.
    if (bpp <= 8) {
        const std::uint32_t maxEntries = 1u << bpp;
        paletteSize = clrUsed == 0 ? maxEntries : clrUsed;
        if (paletteSize > maxEntries) Fail("palette of " + std::to_string(clrUsed) + " colours for " + std::to_string(bpp) + " bits per pixel");
        const std::size_t entry = core ? 3 : 4;
        const std::size_t at = 14 + std::size_t(hdrSize);
        rd.Need(at, entry * paletteSize, "palette");
        for (std::uint32_t i = 0; i < paletteSize; ++i) {
            const std::uint8_t* p = rd.At(at + i * entry);
            palette[i] = Rgb(p[2], p[1], p[0]);
        }
    }
    // Out-of-range indices show black rather than read past the palette.
    auto color = [&](std::uint32_t index) { return index < paletteSize ? palette[index] : 0u; };

    // After these two checks offBits < data.size(), so data.size() - offBits below cannot wrap.
    if (offBits < 14 + hdrSize) Fail("pixel data offset " + std::to_string(offBits) + " lies inside the headers");
    if (offBits >= data.size()) Fail("pixel data offset " + std::to_string(offBits) + " lies beyond the end of the file");

    TDecodedImage img;
    img.Width = int(width);
    img.Height = int(height);
    // Pixels that run-length data skips with deltas or an early end keep palette colour 0.
    // Uncompressed data overwrites every pixel.
    img.Pixels.assign(std::size_t(width * height), rle ? color(0) : 0u);
    auto row = [&](std::int64_t fileRow) {
        // Bottom-up files store the last image row first. With height 3, file row 0 lands in image
        // row 2.
        const std::int64_t y = topDown ? fileRow : height - 1 - fileRow;
        return img.Pixels.data() + std::size_t(y * width);
    };

    if (!rle) {
        // Each row is rounded up to a multiple of 4 bytes. For example, width 5 at 24 bpp is 120
        // bits, giving (120 + 31) / 32 = 4 words, or 16 bytes.
        const std::uint64_t stride = ((std::uint64_t(width) * bpp + 31) / 32) * 4;
        const std::uint64_t need = stride * std::uint64_t(height);
        if (need > data.size() - offBits)
            Fail("pixel data is truncated: " + std::to_string(need) + " bytes needed, " +
                 std::to_string(data.size() - offBits) + " present");
        Channel r, g, b;
        if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
            r = Channel(masks[0]); g = Channel(masks[1]); b = Channel(masks[2]);
        } else if (bpp == 16) {
            r = Channel(0x7C00); g = Channel(0x03E0); b = Channel(0x001F);
        } else {
            r = Channel(0xFF0000); g = Channel(0xFF00); b = Channel(0xFF);
        }
        for (std::int64_t fy = 0; fy < height; ++fy) {
            const std::uint8_t* src = rd.At(offBits + std::size_t(fy) * stride);
            std::uint32_t* dst = row(fy);
            for (std::int64_t x = 0; x < width; ++x) {
                switch (bpp) {
                    // The most significant bit comes first. For example, x = 10 reads byte 1, bit
                    // 5.
                    case 1: dst[x] = color((src[x >> 3] >> (7 - (x & 7))) & 1); break;
                    // The high nibble holds the left pixel.
                    case 4: dst[x] = color((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
                    case 8: dst[x] = color(src[x]); break;
                    case 16: {
                        const std::uint32_t v = std::uint32_t(src[2 * x] | src[2 * x + 1] << 8);
                        dst[x] = Rgb(r.Get(v), g.Get(v), b.Get(v));
                        break;
                    }
                    case 24: dst[x] = Rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
                    // Only 32 bpp reaches here, since the bit count was validated above.
                    default: {
                        const std::uint8_t* p = src + 4 * x;
                        const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
                        dst[x] = Rgb(r.Get(v), g.Get(v), b.Get(v));
                    }
                }
            }
        }
        return img;
    }

    // Run-length data: runs, end of line, end of bitmap, deltas and absolute runs. A run past
    // the right edge is cut there; data past the last line is ignored.
    const bool four = compression == BI_RLE4;
    std::size_t at = offBits;
    std::int64_t x = 0, fy = 0;
    // x keeps counting past the right edge so later deltas stay consistent, but nothing outside
    // the picture is written.
    auto put = [&](std::uint32_t index) {
        if (x < width && fy < height) row(fy)[x] = color(index);
        ++x;
    };
    auto byte = [&]() {
        rd.Need(at, 1, "run-length data");
        return rd.At(at++)[0];
    };
    for (;;) {
        if (at >= data.size()) break;  // a missing end-of-bitmap marker ends the picture
        const std::uint8_t n = byte();
        const std::uint8_t v = byte();
        // An encoded run is n copies of v. For RLE4, v holds two indices used alternately, high
        // nibble first.
        if (n > 0) {
            for (int i = 0; i < n && x < width; ++i) put(four ? ((i & 1) ? v & 0xF : v >> 4) : v);
            continue;
        }
        // After a zero count, v is an escape: 0 ends the line, 1 ends the bitmap, 2 is a delta of
        // two bytes (right, then file rows onward), and 3 to 255 is an absolute run.
        if (v == 0) { x = 0; ++fy; if (fy >= height) break; continue; }
        if (v == 1) break;
        if (v == 2) {
            x += byte();
            fy += byte();
            if (fy >= height) break;
            continue;
        }
        // Absolute run of v pixels, padded to a 16-bit boundary.
        const std::size_t bytes = four ? (std::size_t(v) + 1) / 2 : v;
        rd.Need(at, bytes, "run-length data");
        for (int i = 0; i < v; ++i) {
            const std::uint8_t b = rd.At(at)[four ? i / 2 : i];
            put(four ? ((i & 1) ? b & 0xF : b >> 4) : b);
        }
        at += bytes + (bytes & 1);
    }
    return img;
}

// Writes a 24-bit uncompressed, bottom-up file with a 40-byte info header and no palette, so the
// pixels start at byte 54.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bmp) {
    const std::uint32_t w = std::uint32_t(bmp.Width()), h = std::uint32_t(bmp.Height());
    const std::uint32_t stride = ((w * 24 + 31) / 32) * 4;
    const std::uint32_t size = 54 + stride * h;
    std::vector<std::uint8_t> out(size, 0);
    auto u32 = [&](std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i)); };
    out[0] = 'B'; out[1] = 'M';
    // A positive height marks the rows as bottom-up. Compression (offset 30), resolution and
    // colour counts stay 0 from the zero-filled buffer.
    u32(2, size); u32(10, 54); u32(14, 40); u32(18, w); u32(22, h);
    out[26] = 1; out[28] = 24;
    u32(34, stride * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        // File row 0 is the picture's last row. Row padding keeps the zeros the buffer was filled
        // with.
        const std::uint32_t* src = bmp.ScanLine(int(h - 1 - y));
        std::uint8_t* dst = out.data() + 54 + std::size_t(y) * stride;
        for (std::uint32_t x = 0; x < w; ++x) {
            // Each 0x00RRGGBB pixel is stored as bytes blue, green, red.
            dst[3 * x] = std::uint8_t(src[x]);
            dst[3 * x + 1] = std::uint8_t(src[x] >> 8);
            dst[3 * x + 2] = std::uint8_t(src[x] >> 16);
        }
    }
    return out;
}

}  // namespace plotvane
