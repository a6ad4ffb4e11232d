#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace plotvane {

// Which file, as it was, a picture was read from.
struct TFileStamp {
    std::string Path;
    std::int64_t Size = -1, Device = 0, Inode = 0, MTimeNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

// A 32-bit 0x00RRGGBB picture with its own canvas.
class TBitmap : public TObject {
public:
    TBitmap();
    TBitmap(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int v) { SetSize(v, FHeight); }
    void SetHeight(int v) { SetSize(FWidth, v); }
    // Keeps the overlapping part; new pixels are white. Negative sizes count as 0.
    void SetSize(int width, int height);
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    TCanvas& Canvas() { return FCanvas; }
    std::uint32_t* ScanLine(int y) { return FPixels.data() + std::size_t(y) * FWidth; }
    const std::uint32_t* ScanLine(int y) const { return FPixels.data() + std::size_t(y) * FWidth; }
    std::span<const std::uint32_t> PixelData() const { return FPixels; }

    // Windows bitmap or PNG, told apart by their signatures. Raises EInvalidGraphic naming the fault,
    // also for anything but a regular file of at most kMaxPictureFileBytes; never waits on the open.
    void LoadFromFile(const std::string& fileName);
    // As LoadFromFile, but keeps the picture while the file's path, size and modification time are
    // those of the last load from a file (a paint need not decode it again). Drawing on the canvas
    // in between is not noticed: keep such a bitmap for the picture alone.
    void LoadFromFileIfChanged(const std::string& fileName);
    void LoadFromMemory(std::span<const std::uint8_t> data);
    // Windows bitmap, 24 bits per pixel.
    void SaveToFile(const std::string& fileName) const;
    void SavePngFile(const std::string& fileName) const;

    // Takes over a decoded picture.
    void Assign(int width, int height, std::vector<std::uint32_t>&& pixels);

private:
    TFileStamp FLoadedFrom;  // empty Path: not as read from a file
    int FWidth = 0, FHeight = 0;
    std::vector<std::uint32_t> FPixels;
    TCanvas FCanvas;
};

// Decoded pixels of a picture file.
struct TDecodedImage {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB, top row first
};

// Largest picture a file may ask for (a chart background, not a poster).
inline constexpr int kMaxImageSide = 32768;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 26;
// A picture file larger than the largest picture at four bytes a pixel is not read at all.
inline constexpr std::int64_t kMaxPictureFileBytes = kMaxImagePixels * 4 + (std::int64_t(1) << 20);

TDecodedImage DecodeBmp(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap);
TDecodedImage DecodePng(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);
void WritePngFile(const std::string& fileName, const TBitmap& bitmap);
// Writes a picture file whole or not at all, by the rules of TPictureFile (platform/picture_file.h):
// into a new file in the same folder renamed to its name at the end, so that a link of that name
// is replaced rather than followed and a failed write leaves the old file; a pipe or a character
// device is written in place. Raises EInvalidGraphic.
void WritePictureFile(const std::string& fileName, std::span<const std::uint8_t> bytes);

}  // namespace plotvane
