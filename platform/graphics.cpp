/*
 * Registers the streamed properties of pen, brush and font with their defaults and identifier
 * tables, and implements their setters, each of which calls Changed so that an OnChange listener
 * sees every edit, Assign included. A font's Size in points and Height in pixels convert through
 * MulDiv, using the font's own PixelsPerInch.
 */
#include "platform/graphics.h"

#include <cstdint>
#include <cstdlib>
#include <limits>


namespace plotvane {

const TEnumType& PenStyleType() {
    static const TEnumType t{"TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}};
    return t;
}
const TEnumType& PenModeType() {
    static const TEnumType t{"TPenMode", {"pmCopy", "pmXor"}};
    return t;
}
const TEnumType& BrushStyleType() {
    static const TEnumType t{"TBrushStyle", {"bsSolid", "bsClear"}};
    return t;
}
const TEnumType& FontStyleType() {
    static const TEnumType t{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return t;
}
const TIdentMap& CharsetIdents() {
    static const TIdentName names[] = {
        {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
        {128, "SHIFTJIS_CHARSET"}, {161, "GREEK_CHARSET"}, {162, "TURKISH_CHARSET"}, {177, "HEBREW_CHARSET"},
        {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"}, {238, "EASTEUROPE_CHARSET"},
        {255, "OEM_CHARSET"},
    };
    static const TIdentMap map = MakeIdentMap(names);
    return map;
}

PLOTVANE_DEFINE_CLASS(TPen, TPersistent)
PLOTVANE_DEFINE_CLASS(TBrush, TPersistent)
PLOTVANE_DEFINE_CLASS(TFont, TPersistent)

void TPen::RegisterPublished(TClassBuilder<TPen>& b) {
    b.Color("Color", &TPen::Color, &TPen::SetColor, clBlack);
    b.Enum("Mode", PenModeType(), &TPen::Mode, &TPen::SetMode, pmCopy);
    b.Enum("Style", PenStyleType(), &TPen::Style, &TPen::SetStyle, psSolid);
    b.Int("Width", &TPen::Width, &TPen::SetWidth, 1);
}

void TBrush::RegisterPublished(TClassBuilder<TBrush>& b) {
    b.Color("Color", &TBrush::Color, &TBrush::SetColor, clWhite);
    b.Enum("Style", BrushStyleType(), &TBrush::Style, &TBrush::SetStyle, bsSolid);
}

void TFont::RegisterPublished(TClassBuilder<TFont>& b) {
    // Charset has no default and is streamed through the identifier table. Size is not stored
    // because Height already carries the same value.
    b.Int("Charset", &TFont::Charset, &TFont::SetCharset, std::nullopt, &CharsetIdents());
    b.Color("Color", &TFont::Color, &TFont::SetColor);
    b.Int("Height", &TFont::Height, &TFont::SetHeight);
    b.String("Name", &TFont::Name, &TFont::SetName);
    b.Int("Size", &TFont::Size, &TFont::SetSize).NotStored();
    b.Enum("Style", FontStyleType(), &TFont::Style, &TFont::SetStyle);
}

// The sign is handled apart: half the divisor is added to the magnitude before dividing, so halves
// round away from zero. For example, MulDiv(-11, 72, 96) gives p = -792; (792 + 48) / 96 = 8,
// negated to -8.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is formed in 64 bits, so int operands cannot overflow before the division.
    const std::int64_t p = std::int64_t(a) * b;
    const std::int64_t half = std::llabs(c) / 2;
    std::int64_t q = (p >= 0) == (c > 0) ? (std::llabs(p) + half) / std::llabs(c)
                                         : -((std::llabs(p) + half) / std::llabs(c));
    // A quotient outside int's range also gives -1, the same as a zero divisor.
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
    return int(q);
}

void TPen::SetColor(TColor v) { FColor = v; Changed(); }
void TPen::SetWidth(int v) { FWidth = v < 1 ? 1 : v; Changed(); }
void TPen::SetStyle(TPenStyle v) { FStyle = v; Changed(); }
void TPen::SetMode(TPenMode v) { FMode = v; Changed(); }
// Any other source type falls to the base class's Assign.
void TPen::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPen*>(source)) Assign(*p);
    else TPersistent::Assign(source);
}
void TPen::Assign(const TPen& s) {
    // All four fields are copied before a single Changed, so a listener is told once, not four
    // times.
    FColor = s.FColor; FWidth = s.FWidth; FStyle = s.FStyle; FMode = s.FMode;
    Changed();
}

void TBrush::SetColor(TColor v) {
    FColor = v;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle v) { FStyle = v; Changed(); }
void TBrush::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TBrush*>(source)) Assign(*p);
    else TPersistent::Assign(source);
}
void TBrush::Assign(const TBrush& s) { FColor = s.FColor; FStyle = s.FStyle; Changed(); }

void TFont::SetName(const std::string& v) { FName = v; Changed(); }
void TFont::SetHeight(int v) { FHeight = v; Changed(); }
// Negated because the default negative Height means character pixels: a Height of -11 at 96 pixels
// per inch gives 8 points.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
// SetSize(8) at 96 gives MulDiv(8, 96, 72) = (768 + 36) / 72 = 11, so Height becomes -11, the same
// value the getter started from.
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, FPixelsPerInch, 72)); }
void TFont::SetPixelsPerInch(int v) {
    if (v <= 0) return;  // a zero resolution would make Size meaningless
    FPixelsPerInch = v;
    Changed();
}
void TFont::SetStyle(TFontStyles v) { FStyle = v; Changed(); }
void TFont::SetColor(TColor v) { FColor = v; Changed(); }
void TFont::SetCharset(TFontCharset v) { FCharset = v; Changed(); }
void TFont::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TFont*>(source)) Assign(*p);
    else TPersistent::Assign(source);
}
void TFont::Assign(const TFont& s) {
    // PixelsPerInch is copied with Height so that the copy reports the same Size.
    FName = s.FName; FHeight = s.FHeight; FPixelsPerInch = s.FPixelsPerInch;
    FStyle = s.FStyle; FColor = s.FColor; FCharset = s.FCharset;
    Changed();
}

}  // namespace plotvane
