#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics.h"

namespace plotvane {

// One rasterised glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct TGlyph {
    int Width = 0, Height = 0;
    int Left = 0, Top = 0;  // offset of the bitmap from the pen; Top is above the baseline
    int Advance = 0;
    std::vector<std::uint8_t> Coverage;
};

// A face at one pixel size, with its glyphs cached: each glyph is rasterised once.
class TFontFace {
public:
    TFontFace(const std::string& file, int index, int pixelHeight, bool cellHeight, bool embolden);
    ~TFontFace();
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    int CellHeight() const { return FAscent + FDescent; }
    int UnderlinePos() const { return FUnderlinePos; }       // below the baseline
    int LineThickness() const { return FLineThickness; }
    const TGlyph& Glyph(char32_t code);
    int TextWidth(std::string_view utf8);

private:
    const TGlyph& Load(char32_t code, TGlyph& slot);
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    int FAscent = 0, FDescent = 0, FUnderlinePos = 1, FLineThickness = 1;
    bool FEmbolden = false;
    std::array<TGlyph, 128> FAscii;
    std::array<bool, 128> FAsciiLoaded{};
    std::unordered_map<char32_t, TGlyph> FOther;
};

// The cached face for a font's name, style and height; raises EFontError when no font exists.
TFontFace& ResolveFontFace(const TFont& font);

// Decodes one code point and advances; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Total glyphs rasterised since start: lets tests and benchmarks see the cache work.
std::uint64_t GlyphRasterCount();

}  // namespace plotvane
