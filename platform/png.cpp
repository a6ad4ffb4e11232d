/*
 * Decodes PNG bytes from memory into a width-by-height grid of 0x00RRGGBB pixels and encodes a
 * bitmap back into PNG bytes, both through libpng's simplified png_image interface. Decoding
 * rejects empty or oversized images before allocating anything and flattens transparency onto
 * white. Encoding forces every pixel opaque, and WritePngFile passes the encoded bytes to
 * WritePictureFile.
 */
#include <png.h>

#include <bit>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/exception.h"

namespace plotvane {

TDecodedImage DecodePng(std::span<const std::uint8_t> data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // This call reads only the header; on failure, image.message holds libpng's explanation.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        throw EInvalidGraphic(std::string("invalid PNG: ") + image.message);
    // The pixel count is multiplied in 64 bits, so two sides that each pass the side limit cannot
    // wrap around before they are compared with kMaxImagePixels.
    if (image.width == 0 || image.height == 0 || image.width > std::uint32_t(kMaxImageSide) ||
        image.height > std::uint32_t(kMaxImageSide) ||
        std::int64_t(image.width) * image.height > kMaxImagePixels) {
        // Frees what begin_read allocated, since the throw leaves without finishing the read.
        png_image_free(&image);
        throw EInvalidGraphic("invalid PNG: size " + std::to_string(image.width) + " x " +
                              std::to_string(image.height) + " is too large or empty");
    }
    // Transparent parts are composed onto white, as the picture would show on a fresh bitmap.
    TDecodedImage out;
    out.Width = int(image.width);
    out.Height = int(image.height);
    out.Pixels.resize(std::size_t(image.width) * image.height);
    png_color white{255, 255, 255};
    image.format = PNG_FORMAT_BGR;
    // With a three-byte BGR format, the buffer is 3 x width x height bytes, and a stride of 0
    // passed below means packed rows.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Because the format has no alpha channel, libpng composites transparent pixels onto the given
    // white background.
    if (!png_image_finish_read(&image, &white, rgb.data(), 0, nullptr)) {
        const std::string msg = image.message;
        png_image_free(&image);
        throw EInvalidGraphic("invalid PNG: " + msg);
    }
    // Each B, G, R triple becomes one word; for example, bytes 0x10, 0x20, 0x30 give 0x00302010.
    for (std::size_t i = 0; i < out.Pixels.size(); ++i)
        out.Pixels[i] = std::uint32_t(rgb[3 * i]) | std::uint32_t(rgb[3 * i + 1]) << 8 | std::uint32_t(rgb[3 * i + 2]) << 16;
    return out;
}

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap.Width());
    image.height = png_uint_32(bitmap.Height());
    image.format = PNG_FORMAT_BGRA;
    // Our words are 0x00RRGGBB, which lie in memory as B, G, R, unused; that byte becomes alpha.
    static_assert(std::endian::native == std::endian::little);
    std::vector<std::uint32_t> opaque(bitmap.PixelData().begin(), bitmap.PixelData().end());
    for (auto& px : opaque) px |= 0xFF000000u;
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> out;
    // The first call measures, the second writes.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, opaque.data(), 0, nullptr)) {
        out.resize(size);
        if (png_image_write_to_memory(&image, out.data(), &size, 0, opaque.data(), 0, nullptr)) {
            // The second call sets size to the bytes actually written, so the vector is trimmed to
            // that count.
            out.resize(size);
            return out;
        }
    }
    const std::string msg = image.message;
    png_image_free(&image);
    throw EInvalidGraphic("cannot encode PNG: " + msg);
}

void WritePngFile(const std::string& fileName, const TBitmap& bitmap) {
    if (bitmap.Empty()) throw EInvalidGraphic("cannot write an empty bitmap to \"" + fileName + "\"");
    WritePictureFile(fileName, EncodePng(bitmap));
}

}  // namespace plotvane
