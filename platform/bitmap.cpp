#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/exception.h"

namespace plotvane {

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight) return;
    if (std::int64_t(width) * height > kMaxImagePixels)
        throw EInvalidGraphic("bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is too large");
    std::vector<std::uint32_t> next(std::size_t(width) * height, 0xFFFFFFu);
    const int w = std::min(width, FWidth), h = std::min(height, FHeight);
    if (w > 0)  // an empty picture has no rows to keep
        for (int y = 0; y < h; ++y)
            std::memcpy(next.data() + std::size_t(y) * width, ScanLine(y), std::size_t(w) * sizeof(std::uint32_t));
    Assign(width, height, std::move(next));
}

void TBitmap::Assign(int width, int height, std::vector<std::uint32_t>&& pixels) {
    FWidth = width;
    FHeight = height;
    FPixels = std::move(pixels);
    FCanvas.SetSurface(FPixels.empty() ? nullptr : FPixels.data(), width, height);
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> data) {
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    TDecodedImage img;
    if (data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0) img = DecodePng(data);
    else if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') img = DecodeBmp(data);
    else throw EInvalidGraphic("unknown picture format: neither a Windows bitmap nor a PNG file");
    Assign(img.Width, img.Height, std::move(img.Pixels));
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EInvalidGraphic("cannot open picture file \"" + fileName + "\"");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EInvalidGraphic("cannot read picture file \"" + fileName + "\"");
    try {
        LoadFromMemory(bytes);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(fileName + ": " + e.Message());
    }
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    const std::vector<std::uint8_t> bytes = EncodeBmp(*this);
    std::ofstream out(fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw EInvalidGraphic("cannot write picture file \"" + fileName + "\"");
}

void TBitmap::SavePngFile(const std::string& fileName) const { WritePngFile(fileName, *this); }

}  // namespace plotvane
