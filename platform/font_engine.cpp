#include "platform/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <map>
#include <algorithm>
#include <string>
#include <tuple>

#include "platform/exception.h"

namespace plotvane {
namespace {

std::uint64_t gRasterCount = 0;

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw EFontError("cannot initialise the font rasteriser");
        return l;
    }();
    return lib;
}

struct FaceFile {
    std::string File;
    int Index = 0;
    bool Embolden = false;
};

// Asks fontconfig for the file of a family and style; unknown names fall back to sans-serif.
FaceFile MatchFace(const std::string& name, bool bold, bool italic) {
    static std::map<std::tuple<std::string, bool, bool>, FaceFile> cache;
    const auto key = std::make_tuple(name, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    if (!FcInit()) throw EFontError("cannot initialise the font configuration");
    FcPattern* pat = FcPatternCreate();
    if (!name.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    FaceFile ff;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        ff.File = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) ff.Index = index;
        FcBool embolden = FcFalse;
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) ff.Embolden = embolden;
    }
    if (match) FcPatternDestroy(match);
    if (ff.File.empty())
        throw EFontError("no font is installed that can show the font \"" + name + "\"");
    cache.emplace(key, ff);
    return ff;
}

}  // namespace

struct TFontFace::Impl {
    FT_Face Face = nullptr;
};

TFontFace::TFontFace(const std::string& file, int index, int pixelHeight, bool cellHeight, bool embolden)
    : FImpl(std::make_unique<Impl>()), FEmbolden(embolden) {
    if (FT_New_Face(Library(), file.c_str(), index, &FImpl->Face) != 0)
        throw EFontError("cannot open the font file \"" + file + "\"");
    FT_Face f = FImpl->Face;
    int em = pixelHeight;
    if (cellHeight && FT_IS_SCALABLE(f)) {
        // A positive height is the whole cell; the em is the part of it without the leading.
        const long units = long(f->ascender) - long(f->descender);
        if (units > 0) em = int(std::lround(double(pixelHeight) * f->units_per_EM / double(units)));
    }
    em = std::clamp(em, 1, 2000);
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(em)) != 0 && f->num_fixed_sizes > 0) FT_Select_Size(f, 0);
    FAscent = int((f->size->metrics.ascender + 63) >> 6);
    FDescent = int((-f->size->metrics.descender + 63) >> 6);
    if (FT_IS_SCALABLE(f)) {
        const double scale = double(f->size->metrics.y_ppem) / f->units_per_EM;
        FUnderlinePos = std::max(1, int(std::lround(-f->underline_position * scale)));
        FLineThickness = std::max(1, int(std::lround(f->underline_thickness * scale)));
    }
}

TFontFace::~TFontFace() {
    if (FImpl && FImpl->Face) FT_Done_Face(FImpl->Face);
}

const TGlyph& TFontFace::Load(char32_t code, TGlyph& g) {
    FT_Face f = FImpl->Face;
    ++gRasterCount;
    if (FT_Load_Char(f, code, FT_LOAD_DEFAULT) != 0 && FT_Load_Char(f, 0xFFFD, FT_LOAD_DEFAULT) != 0)
        return g;  // an empty glyph: nothing to draw, no advance
    FT_GlyphSlot slot = f->glyph;
    if (FEmbolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, f->size->metrics.y_ppem * 3);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.Advance = int((slot->advance.x + 32) >> 6);
    g.Left = slot->bitmap_left;
    g.Top = slot->bitmap_top;
    g.Width = int(bm.width);
    g.Height = int(bm.rows);
    g.Coverage.assign(std::size_t(g.Width) * g.Height, 0);
    for (int y = 0; y < g.Height; ++y) {
        const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < g.Width; ++x) {
            std::uint8_t v;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            else v = row[x];
            g.Coverage[std::size_t(y) * g.Width + x] = v;
        }
    }
    return g;
}

const TGlyph& TFontFace::Glyph(char32_t code) {
    if (code < 128) {
        if (!FAsciiLoaded[code]) {
            FAsciiLoaded[code] = true;
            Load(code, FAscii[code]);
        }
        return FAscii[code];
    }
    auto [it, inserted] = FOther.try_emplace(code);
    if (inserted) Load(code, it->second);
    return it->second;
}

int TFontFace::TextWidth(std::string_view utf8) {
    int w = 0;
    for (std::size_t pos = 0; pos < utf8.size();) w += Glyph(NextCodePoint(utf8, pos)).Advance;
    return w;
}

TFontFace& ResolveFontFace(const TFont& font) {
    const bool bold = font.Style().Contains(fsBold);
    const bool italic = font.Style().Contains(fsItalic);
    int h = font.Height();
    const bool cell = h > 0;
    if (h == 0) h = -MulDiv(8, 96, 72);  // the platform's default size
    const int pixels = std::min(std::abs(h), 2000);
    using Key = std::tuple<std::string, bool, bool, int, bool>;
    static std::map<Key, std::unique_ptr<TFontFace>> faces;
    const Key key{font.Name(), bold, italic, pixels, cell};
    if (auto it = faces.find(key); it != faces.end()) return *it->second;
    const FaceFile ff = MatchFace(font.Name(), bold, italic);
    auto face = std::make_unique<TFontFace>(ff.File, ff.Index, pixels, cell, ff.Embolden);
    return *faces.emplace(key, std::move(face)).first->second;
}

char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(pos++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (c >= 0xF5) extra = -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(pos++) & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

std::uint64_t GlyphRasterCount() { return gRasterCount; }

}  // namespace plotvane
