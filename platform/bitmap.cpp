/*
 * Keeps a picture as a row-major vector of 32-bit pixel words with a canvas pointed at them, fills
 * it from PNG or BMP bytes or from a file, and saves it. Every change of size or content goes
 * through Assign, which re-points the canvas and clears the file stamp; LoadFromFile sets the
 * stamp only after a successful decode, so LoadFromFileIfChanged can skip a reload while size,
 * device, inode and modification time match. A canvas copies or scales a bitmap into its own
 * pixels, or hands it to its vector target.
 */
#include "platform/bitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/coord_limits.h"
#include "platform/exception.h"
#include "platform/picture_file.h"

namespace plotvane {

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Negative sizes were clamped to 0; an unchanged size returns here, keeping both the pixels
    // and the load stamp.
    if (width == FWidth && height == FHeight) return;
    // The product is taken in 64 bits: 50000 x 50000 is 2.5e9, past the range of int.
    if (std::int64_t(width) * height > kMaxImagePixels)
        throw EInvalidGraphic("bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is too large");
    // New area is 0xFFFFFF; only the overlap is copied, so 4 x 3 resized to 2 x 5 copies 2 pixels
    // from each of the first 3 rows.
    std::vector<std::uint32_t> next(std::size_t(width) * height, 0xFFFFFFu);
    const int w = std::min(width, FWidth), h = std::min(height, FHeight);
    if (w > 0)  // an empty picture has no rows to keep
        for (int y = 0; y < h; ++y)
            std::memcpy(next.data() + std::size_t(y) * width, ScanLine(y), std::size_t(w) * sizeof(std::uint32_t));
    // Assign clears FLoadedFrom, so a resized picture no longer counts as the file's.
    Assign(width, height, std::move(next));
}

void TBitmap::Assign(int width, int height, std::vector<std::uint32_t>&& pixels) {
    FWidth = width;
    FHeight = height;
    FPixels = std::move(pixels);
    // An empty picture gives the canvas a null surface.
    FCanvas.SetSurface(FPixels.empty() ? nullptr : FPixels.data(), width, height);
    FLoadedFrom = {};
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> data) {
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    TDecodedImage img;
    // The leading bytes choose the decoder: the 8-byte PNG signature first, then "BM"; anything
    // else throws before any decoding.
    if (data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0) img = DecodePng(data);
    else if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') img = DecodeBmp(data);
    else throw EInvalidGraphic("unknown picture format: neither a Windows bitmap nor a PNG file");
    Assign(img.Width, img.Height, std::move(img.Pixels));
}

namespace {

// Closes the descriptor on every way out.
struct TFd {
    int Fd;
    // A negative Fd means there is nothing to close.
    ~TFd() {
        if (Fd >= 0) close(Fd);
    }
};

// Opens a picture file without waiting (a FIFO without a writer would block a plain open) and
// refuses anything but a regular file of sane size before reading a byte of it.
int OpenPictureFile(const std::string& fileName, struct stat& st) {
    // This first look refuses folders, FIFOs and oversized files before open is tried.
    if (stat(fileName.c_str(), &st) != 0) throw EInvalidGraphic("cannot open picture file \"" + fileName + "\": " + std::strerror(errno));
    const auto refuse = [&](const struct stat& s) {
        if (S_ISDIR(s.st_mode)) throw EInvalidGraphic("picture file \"" + fileName + "\" is a folder");
        if (!S_ISREG(s.st_mode)) throw EInvalidGraphic("picture file \"" + fileName + "\" is not a regular file");
        if (s.st_size > kMaxPictureFileBytes)
            throw EInvalidGraphic("picture file \"" + fileName + "\" is larger than " + std::to_string(kMaxPictureFileBytes) + " bytes");
    };
    refuse(st);
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw EInvalidGraphic("cannot open picture file \"" + fileName + "\": " + std::strerror(errno));
    // The name may have been replaced between the two looks: what counts is what was opened.
    if (fstat(fd, &st) != 0) {
        close(fd);
        throw EInvalidGraphic("cannot read picture file \"" + fileName + "\"");
    }
    // On a refusal the descriptor is closed here, because it is not yet held by a TFd.
    try {
        refuse(st);
    } catch (...) {
        close(fd);
        throw;
    }
    return fd;
}

TFileStamp Stamp(const std::string& fileName, const struct stat& st) {
    // Modification time in nanoseconds: seconds times 1e9 plus the nanosecond part.
    return {fileName, std::int64_t(st.st_size), std::int64_t(st.st_dev), std::int64_t(st.st_ino),
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

void TBitmap::LoadFromFile(const std::string& fileName) {
    struct stat st {};
    const TFd fd{OpenPictureFile(fileName, st)};
    // One byte more than the size tells a file that grew since fstat: it is read up to the cap.
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // Buffer full: it doubles, capped at kMaxPictureFileBytes + 1; a full buffer at the cap
        // throws. A 100-byte file gets 101 bytes; if it grew, 202, then 404, until read returns 0.
        if (got == bytes.size()) {
            if (std::int64_t(got) >= kMaxPictureFileBytes)
                throw EInvalidGraphic("picture file \"" + fileName + "\" is larger than " + std::to_string(kMaxPictureFileBytes) + " bytes");
            bytes.resize(std::min<std::size_t>(got * 2, std::size_t(kMaxPictureFileBytes) + 1));
        }
        const ssize_t n = read(fd.Fd, bytes.data() + got, bytes.size() - got);
        // A read cut short by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EInvalidGraphic("cannot read picture file \"" + fileName + "\": " + std::strerror(errno));
        if (n == 0) break;
        got += std::size_t(n);
    }
    // Trims to the bytes actually read.
    bytes.resize(got);
    try {
        LoadFromMemory(bytes);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(fileName + ": " + e.Message());
    }
    // The stamp comes from fstat of the opened descriptor and is set only after the decode, since
    // Assign cleared it.
    FLoadedFrom = Stamp(fileName, st);
}

void TBitmap::LoadFromFileIfChanged(const std::string& fileName) {
    struct stat st {};
    // An empty Path means never loaded from a file, or changed since; a failing stat falls through
    // to LoadFromFile, which reports the error.
    if (!FLoadedFrom.Path.empty() && stat(fileName.c_str(), &st) == 0 && Stamp(fileName, st) == FLoadedFrom) return;
    LoadFromFile(fileName);
}

void TBitmap::SaveToFile(const std::string& fileName) const { WritePictureFile(fileName, EncodeBmp(*this)); }

// File errors reach callers as EInvalidGraphic; Commit is reached only after the whole write
// succeeded.
void WritePictureFile(const std::string& fileName, std::span<const std::uint8_t> bytes) {
    try {
        TPictureFile file(fileName);
        file.Write(bytes.data(), bytes.size());
        file.Commit();
    } catch (const EPictureFileError& e) {
        throw EInvalidGraphic(e.Message());
    }
}

void TBitmap::SavePngFile(const std::string& fileName) const { WritePngFile(fileName, *this); }

// A canvas draws a bitmap here, beside the pixels it reads.
namespace {
using i64 = long long;
}  // namespace

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (FVector) {
        if (!bitmap.Empty())
            FVector->Image(FFrame, {x, y, SaturatedInt(i64(x) + bitmap.Width()), SaturatedInt(i64(y) + bitmap.Height())}, bitmap);
        return;
    }
    if (!FPixels || bitmap.Empty()) return;
    // Clips the source to the canvas: x = -3, bitmap width 10, canvas width 5 gives sx0 = 3 and
    // sx1 = min(10, 8) = 8, copying source columns 3 to 7 to canvas columns 0 to 4.
    const i64 sx0 = std::max<i64>(0, -i64(x)), sy0 = std::max<i64>(0, -i64(y));
    const i64 sx1 = std::min<i64>(bitmap.Width(), i64(FWidth) - x);
    const i64 sy1 = std::min<i64>(bitmap.Height(), i64(FHeight) - y);
    if (sx0 >= sx1 || sy0 >= sy1) return;
    for (i64 sy = sy0; sy < sy1; ++sy)
        std::memcpy(FPixels + std::size_t(y + sy) * FWidth + (x + sx0), bitmap.ScanLine(int(sy)) + sx0,
                    std::size_t(sx1 - sx0) * sizeof(std::uint32_t));
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    const TRect d = dest.Normalized();
    if (FVector) {
        if (!bitmap.Empty() && !d.IsEmpty()) FVector->Image(FFrame, d, bitmap);
        return;
    }
    if (!FPixels || bitmap.Empty() || d.IsEmpty()) return;
    // Same size needs no scaling, only the plain copy.
    if (d.Width() == bitmap.Width() && d.Height() == bitmap.Height()) return Draw(d.Left, d.Top, bitmap);
    const i64 cL = std::max<i64>(d.Left, 0), cR = std::min<i64>(d.Right, FWidth);
    const i64 rT = std::max<i64>(d.Top, 0), rB = std::min<i64>(d.Bottom, FHeight);
    if (cL >= cR || rT >= rB) return;
    // Nearest source pixel for each destination centre.
    const i64 dw = d.Width(), dh = d.Height(), sw = bitmap.Width(), sh = bitmap.Height();
    // FColumnMap is a member reused across calls.
    FColumnMap.resize(std::size_t(cR - cL));
    // Source column of each destination pixel centre: sw = 2, dw = 4 maps offsets 0 to 3 to
    // columns 0, 0, 1, 1.
    for (i64 x = cL; x < cR; ++x)
        FColumnMap[std::size_t(x - cL)] = int(((2 * (x - d.Left) + 1) * sw) / (2 * dw));
    // An enlarged picture repeats its rows: a row that comes from the same source row as the
    // one above is a copy of it.
    i64 lastRow = -1;
    for (i64 y = rT; y < rB; ++y) {
        const i64 row = ((2 * (y - d.Top) + 1) * sh) / (2 * dh);
        std::uint32_t* dst = FPixels + std::size_t(y) * FWidth;
        // lastRow starts at -1, so a copied row always has a row above drawn in this call.
        if (row == lastRow) {
            std::memcpy(dst + cL, dst - FWidth + cL, std::size_t(cR - cL) * sizeof(std::uint32_t));
            continue;
        }
        lastRow = row;
        const std::uint32_t* src = bitmap.ScanLine(int(row));
        for (i64 x = cL; x < cR; ++x) dst[x] = src[FColumnMap[std::size_t(x - cL)]];
    }
}

}  // namespace plotvane
