#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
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
    std::uint64_t LastUse = 0;  // for the cache: higher is more recent
};

// A face at one pixel size, with its glyphs cached: a glyph is rasterised once while it stays in
// the cache. All faces share one budget in bytes; the least recently used glyphs leave first.
// A glyph reference stays valid until the next Glyph or TextWidth call on any face.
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
    // What a vector device needs to draw the same glyphs: the file, the face in it, the em in
    // pixels, synthetic bold, and the face's glyph index of a code point.
    const std::string& File() const { return FFile; }
    int Index() const { return FIndex; }
    int EmPixels() const { return FEm; }
    bool Emboldened() const { return FEmbolden; }
    // The face's family name as the file gives it, and whether the face itself is bold or italic.
    std::string FamilyName() const;
    bool BoldFace() const;
    bool ItalicFace() const;
    unsigned GlyphIndex(char32_t code) const;
    // Clamped to the int range.
    int TextWidth(std::string_view utf8);

private:
    friend void TrimGlyphCache(const TGlyph* keep);
    void Load(char32_t code, TGlyph& slot);
    void Evict(char32_t code);
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    int FAscent = 0, FDescent = 0, FUnderlinePos = 1, FLineThickness = 1;
    bool FEmbolden = false;
    std::string FFile;
    int FIndex = 0, FEm = 0;
    std::array<TGlyph, 128> FAscii;
    std::array<bool, 128> FAsciiLoaded{};
    std::unordered_map<char32_t, TGlyph> FOther;
    TFontFace *FPrevLive = nullptr, *FNextLive = nullptr;  // every face, for trimming
};

// The face for a font's name, style and height; raises EFontError when no font exists. The map
// keeps the most recently used faces only; a caller keeps its face alive by holding the pointer.
std::shared_ptr<TFontFace> ResolveFontFace(const TFont& font);

// The glyph cache's budget in bytes (coverage and bookkeeping of every face's glyphs), and what it
// holds now. Lowering the budget trims at once.
void SetGlyphCacheLimit(std::size_t bytes);
std::size_t GlyphCacheLimit();
std::size_t GlyphCacheBytes();

// Decodes one code point and advances; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
// Appends a code point as UTF-8; with NextCodePoint it makes any text valid UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// Total glyphs rasterised since start: lets tests and benchmarks see the cache work.
std::uint64_t GlyphRasterCount();

}  // namespace plotvane
