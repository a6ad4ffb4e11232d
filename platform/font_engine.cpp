/*
 * Rasterises text with FreeType after fontconfig picks a font file, and caches work at three
 * levels. The levels are the file matched for each name and style, a bounded map of opened faces
 * keyed by name, style, pixel height and height kind, and each face's glyphs under one byte budget
 * shared by all faces. ResolveFontFace matches a file and opens a TFontFace. Glyph loads a glyph
 * on a miss, adds its cost to gGlyphBytes, and trims across the linked list of live faces when
 * over budget. The UTF-8 helpers turn text into the code points Glyph and TextWidth take.
 */
#include "platform/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/coord_limits.h"
#include "platform/exception.h"

namespace plotvane {
namespace {

// Counts every Load, including ones that end in an empty glyph.
std::uint64_t gRasterCount = 0;

// The glyph cache across all faces: its budget, what it holds, a clock for recency, and the list
// of live faces (plain pointers: nothing here may be destroyed before the last face at exit).
std::size_t gGlyphLimit = std::size_t(64) << 20;
// Sum of GlyphCost over every loaded glyph of every live face: Glyph adds, while Evict and the
// destructor subtract the same cost, so the two must stay paired.
std::size_t gGlyphBytes = 0;
// Stamps LastUse on each load and each hit, so a smaller stamp is an older use when TrimGlyphCache
// sorts.
std::uint64_t gUseClock = 0;
TFontFace* gLiveFaces = nullptr;

// Capacity, not size, is what the vector holds. Coverage is never resized after Load, so the cost
// added and the cost later subtracted agree. A 10x12 glyph costs 120 + sizeof(TGlyph) + 32.
std::size_t GlyphCost(const TGlyph& g) { return g.Coverage.capacity() + sizeof(TGlyph) + 32; }

// Faces kept by the face map; more distinct fonts than this drop the least recently used.
constexpr std::size_t kMaxFaces = 48;

// Made on first use; if FT_Init_FreeType fails the exception leaves the static uninitialised, so
// the next call tries again.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw EFontError("cannot initialise the font rasteriser");
        return l;
    }();
    return lib;
}

// Where fontconfig found the face: the path, the face's index inside a collection file, and
// whether fontconfig asks for synthetic bold.
struct FaceFile {
    std::string File;
    int Index = 0;
    bool Embolden = false;
};

// Asks fontconfig for the file of a family and style; unknown names fall back to sans-serif.
FaceFile MatchFace(const std::string& name, bool bold, bool italic) {
    // Only successful matches are kept, and never dropped; a name that fails asks fontconfig again
    // each time.
    static std::map<std::tuple<std::string, bool, bool>, FaceFile> cache;
    const auto key = std::make_tuple(name, bold, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    if (!FcInit()) throw EFontError("cannot initialise the font configuration");
    FcPattern* pat = FcPatternCreate();
    if (!name.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Added after the requested family, so a name with no installed match still resolves to a sans
    // face; an empty name asks for sans-serif alone.
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Config substitution and then defaults, both before FcFontMatch, as fontconfig expects.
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
    : FImpl(std::make_unique<Impl>()), FEmbolden(embolden), FFile(file), FIndex(index) {
    if (FT_New_Face(Library(), file.c_str(), index, &FImpl->Face) != 0)
        throw EFontError("cannot open the font file \"" + file + "\"");
    // Reached only after FT_New_Face succeeded; a constructor that throws never runs the
    // destructor, so the list holds opened faces only.
    FNextLive = gLiveFaces;
    if (gLiveFaces) gLiveFaces->FPrevLive = this;
    gLiveFaces = this;
    FT_Face f = FImpl->Face;
    int em = pixelHeight;
    if (cellHeight && FT_IS_SCALABLE(f)) {
        // A positive height is the whole cell; the em is the part of it without the leading.
        const long units = long(f->ascender) - long(f->descender);
        // A positive height is the ascender-to-descender cell. With pixelHeight 20, units_per_EM
        // 2048, ascender 1900 and descender -500, units is 2400 and em = lround(20 * 2048 / 2400)
        // = 17.
        if (units > 0) em = int(std::lround(double(pixelHeight) * f->units_per_EM / double(units)));
    }
    em = std::clamp(em, 1, 2000);
    FEm = em;
    // A bitmap-only face that rejects the size falls back to its first fixed strike, whose metrics
    // then feed the lines below.
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(em)) != 0 && f->num_fixed_sizes > 0) FT_Select_Size(f, 0);
    // Metrics are 26.6 fixed point; +63 >> 6 rounds up, so an ascender of 1000 (15.625 px) gives
    // 16. The descender is negative in FreeType and is negated into a distance below the baseline.
    FAscent = int((f->size->metrics.ascender + 63) >> 6);
    FDescent = int((-f->size->metrics.descender + 63) >> 6);
    if (FT_IS_SCALABLE(f)) {
        const double scale = double(f->size->metrics.y_ppem) / f->units_per_EM;
        // underline_position is negative below the baseline; both values convert from font units
        // at the face's actual ppem and stay at least 1. A non-scalable face keeps 1 and 1.
        FUnderlinePos = std::max(1, int(std::lround(-f->underline_position * scale)));
        FLineThickness = std::max(1, int(std::lround(f->underline_thickness * scale)));
    }
}

std::string TFontFace::FamilyName() const { return FImpl->Face->family_name ? FImpl->Face->family_name : ""; }
bool TFontFace::BoldFace() const { return FImpl->Face->style_flags & FT_STYLE_FLAG_BOLD; }
bool TFontFace::ItalicFace() const { return FImpl->Face->style_flags & FT_STYLE_FLAG_ITALIC; }

unsigned TFontFace::GlyphIndex(char32_t code) const { return FT_Get_Char_Index(FImpl->Face, FT_ULong(code)); }

TFontFace::~TFontFace() {
    // Takes every loaded glyph's cost off the shared total, so the budget stays right after a face
    // goes.
    for (std::size_t c = 0; c < FAscii.size(); ++c)
        if (FAsciiLoaded[c]) gGlyphBytes -= GlyphCost(FAscii[c]);
    for (const auto& [code, g] : FOther) gGlyphBytes -= GlyphCost(g);
    // Only faces that opened are in the list.
    if (FPrevLive) FPrevLive->FNextLive = FNextLive;
    else if (gLiveFaces == this) gLiveFaces = FNextLive;
    if (FNextLive) FNextLive->FPrevLive = FPrevLive;
    if (FImpl && FImpl->Face) FT_Done_Face(FImpl->Face);
}

// The cost is subtracted without checking, so every caller passes a loaded ASCII code. Erasing
// from FOther invalidates references to that glyph.
void TFontFace::Evict(char32_t code) {
    if (code < 128) {
        gGlyphBytes -= GlyphCost(FAscii[code]);
        FAscii[code] = TGlyph{};
        FAsciiLoaded[code] = false;
    } else if (const auto it = FOther.find(code); it != FOther.end()) {
        gGlyphBytes -= GlyphCost(it->second);
        FOther.erase(it);
    }
}

// Drops the least recently used glyphs of all faces down to three quarters of the budget (so
// that a trim is rare), never the glyph being handed out.
void TrimGlyphCache(const TGlyph* keep) {
    // Snapshot of every cached glyph except keep, compared by address, so the glyph Glyph is about
    // to return survives.
    struct Entry {
        std::uint64_t LastUse;
        TFontFace* Face;
        char32_t Code;
    };
    std::vector<Entry> all;
    for (TFontFace* f = gLiveFaces; f; f = f->FNextLive) {
        for (char32_t c = 0; c < 128; ++c)
            if (f->FAsciiLoaded[c] && &f->FAscii[c] != keep) all.push_back({f->FAscii[c].LastUse, f, c});
        for (const auto& [code, g] : f->FOther)
            if (&g != keep) all.push_back({g.LastUse, f, code});
    }
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.LastUse < b.LastUse; });
    // A 64 MiB limit trims down to 48 MiB; if the list runs out first, the trim stops there.
    const std::size_t target = gGlyphLimit / 4 * 3;
    for (const Entry& e : all) {
        if (gGlyphBytes <= target) break;
        e.Face->Evict(e.Code);
    }
}

void TFontFace::Load(char32_t code, TGlyph& g) {
    FT_Face f = FImpl->Face;
    ++gRasterCount;
    g.LastUse = ++gUseClock;
    // Falls back to U+FFFD when the face lacks the code; if that fails too, the glyph stays empty
    // with zero advance yet is still counted and cached.
    if (FT_Load_Char(f, code, FT_LOAD_DEFAULT) != 0 && FT_Load_Char(f, 0xFFFD, FT_LOAD_DEFAULT) != 0)
        return;  // an empty glyph: nothing to draw, no advance
    FT_GlyphSlot slot = f->glyph;
    if (FEmbolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, f->size->metrics.y_ppem * 3);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    // Advance in 26.6, rounded to the nearest pixel by +32 >> 6.
    g.Advance = int((slot->advance.x + 32) >> 6);
    g.Left = slot->bitmap_left;
    g.Top = slot->bitmap_top;
    g.Width = int(bm.width);
    g.Height = int(bm.rows);
    g.Coverage.assign(std::size_t(g.Width) * g.Height, 0);
    for (int y = 0; y < g.Height; ++y) {
        // pitch is the buffer's own row step, which can exceed the width through padding.
        const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < g.Width; ++x) {
            std::uint8_t v;
            // Monochrome bitmaps pack 8 pixels per byte, most significant bit first, and expand to
            // 0 or 255.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            else v = row[x];
            g.Coverage[std::size_t(y) * g.Width + x] = v;
        }
    }
}

// ASCII lives in a fixed array with loaded flags, other codes in an unordered_map whose element
// references survive rehashing. On a miss the slot is claimed before Load. If Load throws, the
// cost is added only so that Evict can take it off and drop the half-made slot, keeping
// gGlyphBytes balanced.
const TGlyph& TFontFace::Glyph(char32_t code) {
    TGlyph* g;
    if (code < 128) {
        g = &FAscii[code];
        if (FAsciiLoaded[code]) {
            g->LastUse = ++gUseClock;
            return *g;
        }
        FAsciiLoaded[code] = true;
    } else {
        auto [it, inserted] = FOther.try_emplace(code);
        g = &it->second;
        if (!inserted) {
            g->LastUse = ++gUseClock;
            return *g;
        }
    }
    try {
        Load(code, *g);
    } catch (...) {
        gGlyphBytes += GlyphCost(*g);  // what Evict takes off again
        Evict(code);
        throw;
    }
    gGlyphBytes += GlyphCost(*g);
    // A trim may evict glyphs returned by earlier calls, but never this one.
    if (gGlyphBytes > gGlyphLimit) TrimGlyphCache(g);
    return *g;
}

int TFontFace::TextWidth(std::string_view utf8) {
    std::int64_t w = 0;
    // Sums in 64 bits and reads only each advance, so a trim inside a later Glyph call does no
    // harm.
    for (std::size_t pos = 0; pos < utf8.size();) w += Glyph(NextCodePoint(utf8, pos)).Advance;
    return SaturatedInt(w);
}

std::shared_ptr<TFontFace> ResolveFontFace(const TFont& font) {
    const bool bold = font.Style().Contains(fsBold);
    const bool italic = font.Style().Contains(fsItalic);
    // Zero means 8 points at 96 pixels per inch, negative so it counts as an em height. A positive
    // height is a cell height, and pixels are capped at 2000 like the face's em.
    const std::int64_t h = font.Height() == 0 ? -MulDiv(8, 96, 72) : font.Height();  // 0: the platform's default size
    const bool cell = h > 0;
    const int pixels = int(std::min<std::int64_t>(h < 0 ? -h : h, 2000));
    using Key = std::tuple<std::string, bool, bool, int, bool>;
    struct Kept {
        std::shared_ptr<TFontFace> Face;
        std::uint64_t LastUse;
    };
    // Least recently used, by its own clock. Dropping an entry only releases the map's pointer: a
    // face a caller still holds stays alive and its glyphs stay in the budget.
    static std::map<Key, Kept> faces;
    static std::uint64_t clock = 0;
    const Key key{font.Name(), bold, italic, pixels, cell};
    if (auto it = faces.find(key); it != faces.end()) {
        it->second.LastUse = ++clock;
        return it->second.Face;
    }
    // May throw EFontError, leaving the map unchanged.
    const FaceFile ff = MatchFace(font.Name(), bold, italic);
    auto face = std::make_shared<TFontFace>(ff.File, ff.Index, pixels, cell, ff.Embolden);
    if (faces.size() >= kMaxFaces)
        faces.erase(std::min_element(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
            return a.second.LastUse < b.second.LastUse;
        }));
    faces.emplace(key, Kept{face, ++clock});
    return face;
}

void SetGlyphCacheLimit(std::size_t bytes) {
    gGlyphLimit = bytes;
    // Raising the limit does nothing at once. A trim here keeps no glyph, so any reference from
    // Glyph may go.
    if (gGlyphBytes > gGlyphLimit) TrimGlyphCache(nullptr);
}

std::size_t GlyphCacheLimit() { return gGlyphLimit; }
std::size_t GlyphCacheBytes() { return gGlyphBytes; }

void AppendUtf8(std::string& out, char32_t c) {
    // Out-of-range values and surrogates become U+FFFD; then U+00E9 gives 0xC3 0xA9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Needs pos < s.size(). A byte of 0x80..0xC1 as a lead (a stray continuation, or an overlong
// two-byte form) and a byte of 0xF5 or above give U+FFFD after consuming one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(pos++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (c >= 0xF5) extra = -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation bytes.
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // pos is left on the bad byte, so the next call decodes it as a new start.
        if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(pos++) & 0x3F);
    }
    // E0 80 80 decodes to 0 and is rejected as overlong; ED A0 80 decodes to U+D800 and is
    // rejected as a surrogate.
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

std::uint64_t GlyphRasterCount() { return gRasterCount; }

}  // namespace plotvane
