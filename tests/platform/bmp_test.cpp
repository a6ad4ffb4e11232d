#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/bitmap.h"
#include "platform/exception.h"

namespace plotvane {
namespace {

// Builds a Windows bitmap file field by field, so a test can make any header lie.
struct BmpBuilder {
    std::vector<std::uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
    void u16(unsigned v) { u8(v & 0xFF); u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void raw(std::initializer_list<unsigned> v) { for (unsigned b : v) u8(b); }

    // File header + 40-byte info header; the palette and pixels follow.
    static BmpBuilder Info(int w, int h, int bpp, std::uint32_t compression, std::uint32_t colors,
                           std::uint32_t extraHeader = 0) {
        BmpBuilder b;
        b.raw({'B', 'M'});
        b.u32(0);  // file size: lies are common, never trusted
        b.u32(0);
        const std::uint32_t palette = colors * 4;
        b.u32(14 + 40 + extraHeader + palette);
        b.u32(40); b.u32(std::uint32_t(w)); b.u32(std::uint32_t(h)); b.u16(1); b.u16(unsigned(bpp));
        b.u32(compression); b.u32(0); b.u32(2835); b.u32(2835); b.u32(colors); b.u32(0);
        return b;
    }
    void Palette(std::initializer_list<std::uint32_t> rgb) {
        for (std::uint32_t c : rgb) { u8(c & 0xFF); u8((c >> 8) & 0xFF); u8(c >> 16); u8(0); }
    }
    TDecodedImage Decode() const { return DecodeBmp(bytes); }
};

std::vector<std::uint32_t> Px(std::initializer_list<std::uint32_t> v) { return v; }

TEST(Bmp, DecodesEveryDepthBottomUp) {
    // 2 x 2 pictures: top row red, white; bottom row blue, black.
    const auto expected = Px({0xFF0000, 0xFFFFFF, 0x0000FF, 0x000000});
    {
        auto b = BmpBuilder::Info(2, 2, 24, 0, 0);
        b.raw({0xFF, 0, 0, 0, 0, 0, 0, 0});            // bottom row, padded to 8
        b.raw({0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});   // top row
        EXPECT_EQ(b.Decode().Pixels, expected);
    }
    {
        auto b = BmpBuilder::Info(2, 2, 32, 0, 0);
        b.raw({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0});
        EXPECT_EQ(b.Decode().Pixels, expected);
    }
    {
        auto b = BmpBuilder::Info(2, 2, 16, 0, 0);  // 5-5-5
        b.raw({0x1F, 0, 0, 0, 0, 0x7C, 0xFF, 0x7F});
        EXPECT_EQ(b.Decode().Pixels, expected);
    }
    {
        auto b = BmpBuilder::Info(2, 2, 8, 0, 4);
        b.Palette({0xFF0000, 0xFFFFFF, 0x0000FF, 0x000000});
        b.raw({2, 3, 0, 0, 0, 1, 0, 0});
        EXPECT_EQ(b.Decode().Pixels, expected);
    }
    {
        auto b = BmpBuilder::Info(2, 2, 4, 0, 4);
        b.Palette({0xFF0000, 0xFFFFFF, 0x0000FF, 0x000000});
        b.raw({0x23, 0, 0, 0, 0x01, 0, 0, 0});
        EXPECT_EQ(b.Decode().Pixels, expected);
    }
    {
        auto b = BmpBuilder::Info(2, 2, 1, 0, 2);
        b.Palette({0xFFFFFF, 0x000000});
        b.raw({0x40, 0, 0, 0, 0x00, 0, 0, 0});
        EXPECT_EQ(b.Decode().Pixels, Px({0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000}));
    }
}

TEST(Bmp, TopDownBitFieldsAndCoreHeader) {
    {
        // 16-bit 5-6-5 bit fields, top-down: first row in the file is the top row.
        auto b = BmpBuilder::Info(1, -2, 16, 3, 0, 12);
        b.u32(0xF800); b.u32(0x07E0); b.u32(0x001F);
        b.raw({0x00, 0xF8, 0, 0, 0x1F, 0x00, 0, 0});
        EXPECT_EQ(b.Decode().Pixels, Px({0xFF0000, 0x0000FF}));
    }
    {
        // The old 12-byte header with a three-byte palette.
        BmpBuilder b;
        b.raw({'B', 'M'}); b.u32(0); b.u32(0); b.u32(14 + 12 + 6);
        b.u32(12); b.u16(2); b.u16(1); b.u16(1); b.u16(1);
        b.raw({0, 0, 0, 0xFF, 0xFF, 0xFF});  // black, white
        b.raw({0x80, 0, 0, 0});
        EXPECT_EQ(b.Decode().Pixels, Px({0xFFFFFF, 0x000000}));
    }
}

TEST(Bmp, RunLengthEncoded) {
    {
        // 4 x 2 RLE8: bottom row a run of 3 then one absolute pixel; delta; top row two runs.
        auto b = BmpBuilder::Info(4, 2, 8, 1, 3);
        b.Palette({0x000000, 0xFF0000, 0x0000FF});
        b.raw({3, 1, 0, 3, 2, 2, 2, 0});  // run of three 1s, absolute run [2, 2, 2] cut at the edge
        b.raw({0, 0});                    // end of line
        b.raw({0, 2, 1, 0});              // delta right by 1
        b.raw({2, 2, 0, 1});              // two 2s, end of bitmap
        const auto img = b.Decode();
        EXPECT_EQ(img.Pixels, Px({0x000000, 0x0000FF, 0x0000FF, 0x000000,
                                  0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF}));
    }
    {
        // RLE4: a run alternates its two nibbles; an absolute run of 3 nibbles is padded.
        auto b = BmpBuilder::Info(5, 1, 4, 2, 3);
        b.Palette({0x000000, 0xFF0000, 0x0000FF});
        b.raw({2, 0x12, 0, 3, 0x21, 0x20, 0, 1});
        EXPECT_EQ(b.Decode().Pixels, Px({0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0x0000FF}));
    }
}

TEST(Bmp, BrokenFilesRaiseClearErrors) {
    auto valid = [] {
        auto b = BmpBuilder::Info(2, 2, 24, 0, 0);
        b.raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        return b;
    };
    struct Case {
        const char* what;
        std::function<void(BmpBuilder&)> corrupt;
        const char* message;
    };
    const Case cases[] = {
        {"not a bitmap", [](BmpBuilder& b) { b.bytes[0] = 'X'; }, "does not start with \"BM\""},
        {"cut in the header", [](BmpBuilder& b) { b.bytes.resize(30); }, "truncated in the info header"},
        {"cut in the pixels", [](BmpBuilder& b) { b.bytes.resize(b.bytes.size() - 3); }, "pixel data is truncated"},
        {"height lies", [](BmpBuilder& b) { b.bytes[22] = 200; }, "pixel data is truncated"},
        {"width lies", [](BmpBuilder& b) { b.bytes[18] = 0xFF; b.bytes[19] = 0xFF; b.bytes[20] = 0xFF; b.bytes[21] = 0x7F; }, "is too large"},
        {"zero width", [](BmpBuilder& b) { b.bytes[18] = 0; }, "width 0 is not positive"},
        {"zero height", [](BmpBuilder& b) { b.bytes[22] = 0; }, "height is 0"},
        {"odd depth", [](BmpBuilder& b) { b.bytes[28] = 7; }, "unsupported bit count 7"},
        {"two planes", [](BmpBuilder& b) { b.bytes[26] = 2; }, "plane count 2 is not 1"},
        {"unknown header", [](BmpBuilder& b) { b.bytes[14] = 41; }, "unsupported info header size 41"},
        {"unknown compression", [](BmpBuilder& b) { b.bytes[30] = 9; }, "unsupported compression 9"},
        {"RLE on 24 bits", [](BmpBuilder& b) { b.bytes[30] = 1; }, "RLE8 compression needs 8 bits per pixel"},
        {"offset beyond end", [](BmpBuilder& b) { b.bytes[10] = 0xFF; b.bytes[11] = 0xFF; }, "beyond the end of the file"},
        {"offset in header", [](BmpBuilder& b) { b.bytes[10] = 20; }, "inside the headers"},
    };
    for (const Case& k : cases) {
        BmpBuilder b = valid();
        ASSERT_NO_THROW(b.Decode());
        k.corrupt(b);
        try {
            b.Decode();
            ADD_FAILURE() << k.what << ": no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(k.message), std::string::npos) << k.what << ": " << e.Message();
        }
    }
    {
        // A palette that claims more colours than the depth allows, or more than the file holds.
        auto b = BmpBuilder::Info(1, 1, 1, 0, 3);
        EXPECT_THROW(b.Decode(), EInvalidGraphic);
        auto c = BmpBuilder::Info(1, 1, 8, 0, 256);
        EXPECT_THROW(c.Decode(), EInvalidGraphic);
    }
    {
        // Palette indices past a short palette show black instead of reading beyond it.
        auto b = BmpBuilder::Info(2, 1, 8, 0, 1);
        b.Palette({0xFFFFFF});
        b.raw({0, 200, 0, 0});
        EXPECT_EQ(b.Decode().Pixels, Px({0xFFFFFF, 0x000000}));
    }
    {
        // Run-length data cut in an absolute run.
        auto b = BmpBuilder::Info(8, 1, 8, 1, 1);
        b.Palette({0});
        b.raw({0, 6, 0, 0});
        EXPECT_THROW(b.Decode(), EInvalidGraphic);
    }
}

TEST(Bmp, FileRoundTripAndPng) {
    TBitmap bmp(3, 2);
    bmp.Canvas().SetPixel(0, 0, clRed);
    bmp.Canvas().SetPixel(2, 1, clBlue);
    const auto dir = std::filesystem::temp_directory_path();
    const std::string bmpFile = (dir / "plotvane_roundtrip.bmp").string();
    const std::string pngFile = (dir / "plotvane_roundtrip.png").string();
    bmp.SaveToFile(bmpFile);
    bmp.SavePngFile(pngFile);
    for (const std::string& f : {bmpFile, pngFile}) {
        TBitmap back;
        back.LoadFromFile(f);
        ASSERT_EQ(back.Width(), 3);
        ASSERT_EQ(back.Height(), 2);
        EXPECT_EQ(back.Canvas().Pixels(0, 0), clRed) << f;
        EXPECT_EQ(back.Canvas().Pixels(2, 1), clBlue) << f;
        EXPECT_EQ(back.Canvas().Pixels(1, 1), clWhite) << f;
        std::remove(f.c_str());
    }
    TBitmap missing;
    try {
        missing.LoadFromFile((dir / "plotvane_no_such_file.bmp").string());
        ADD_FAILURE();
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find("cannot open"), std::string::npos);
    }
    const std::uint8_t brokenPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0};
    EXPECT_THROW(missing.LoadFromMemory(brokenPng), EInvalidGraphic);
}

// What is not a regular picture file of sane size is refused before a byte is read: a plain
// open of a FIFO would wait forever, /dev/zero would read until memory runs out.
TEST(Bmp, PicturePathsThatAreNoPictureFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_paths_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo").string(), big = (dir / "big.bmp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(big).close();
    ASSERT_EQ(truncate(big.c_str(), kMaxPictureFileBytes + 1), 0);  // sparse: no disk space taken
    struct Case { std::string path; const char* message; };
    const Case cases[] = {
        {dir.string(), "is a folder"},
        {"/dev/zero", "is not a regular file"},
        {fifo, "is not a regular file"},
        {big, "is larger than"},
        {(dir / "missing.bmp").string(), "cannot open"},
    };
    for (const Case& k : cases) {
        TBitmap b;
        try {
            b.LoadFromFile(k.path);
            ADD_FAILURE() << k.path;
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(k.message), std::string::npos) << k.path << ": " << e.Message();
        }
    }
    std::filesystem::remove_all(dir);
}

// Both writers, as a caller uses them.
void SaveBmp(const TBitmap& b, const std::string& file) { b.SaveToFile(file); }
void SavePng(const TBitmap& b, const std::string& file) { b.SavePngFile(file); }

std::vector<std::string> Listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A picture is written whole or not at all: a link of its name is replaced, not followed (its
// target stays as it was), and a write that fails leaves neither a part nor a temporary file.
TEST(Bmp, PictureFilesAreReplacedWhole) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_replace_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "folder");
    const std::string target = (dir / "target").string(), link = (dir / "picture").string();
    TBitmap red(300, 200);  // noise, so that neither format packs it small
    std::uint32_t noise = 1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) red.Canvas().SetPixel(x, y, TColor((noise = noise * 1664525u + 1013904223u) >> 8));
    red.Canvas().SetPixel(299, 199, clRed);
    for (auto save : {SaveBmp, SavePng}) {
        std::ofstream(target) << "keep";
        std::filesystem::create_symlink(target, link);
        save(red, link);
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        TBitmap back;
        back.LoadFromFile(link);
        EXPECT_EQ(back.Canvas().Pixels(299, 199), clRed);
        std::ifstream kept(target);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == "keep") << "the link's target was written";
        std::filesystem::remove(link);

        const std::vector<std::string> before = Listing(dir);
        EXPECT_THROW(save(red, (dir / "folder").string()), EInvalidGraphic);  // a folder of that name
        EXPECT_THROW(save(red, (dir / "none" / "p").string()), EInvalidGraphic);
        // A file size limit stops the write part way.
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(save(red, link), EInvalidGraphic);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(Listing(dir), before);
    }
    std::filesystem::remove_all(dir);
}

// The picture is decoded again only when the file changed: same size and time keep it (even if,
// as here, the bytes were swapped behind its back), a new time reads it again.
TEST(Bmp, KeepsThePictureWhileTheFileIsUnchanged) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("plotvane_kept_" + std::to_string(getpid()) + ".bmp")).string();
    TBitmap red(2, 1);
    red.Canvas().SetPixel(0, 0, clRed);
    red.SaveToFile(file);
    const auto written = std::filesystem::last_write_time(file);
    TBitmap b;
    b.LoadFromFileIfChanged(file);
    ASSERT_EQ(b.Canvas().Pixels(0, 0), clRed);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.write("XX", 2);  // no longer a picture
    }
    std::filesystem::last_write_time(file, written);
    EXPECT_NO_THROW(b.LoadFromFileIfChanged(file));
    EXPECT_EQ(b.Canvas().Pixels(0, 0), clRed);
    std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
    EXPECT_THROW(b.LoadFromFileIfChanged(file), EInvalidGraphic);
    // A bitmap changed since its load reads the unchanged file again.
    red.SaveToFile(file);
    b.LoadFromFileIfChanged(file);
    b.SetSize(5, 5);
    b.LoadFromFileIfChanged(file);
    EXPECT_EQ(b.Width(), 2);
    std::remove(file.c_str());
}

}  // namespace
}  // namespace plotvane
