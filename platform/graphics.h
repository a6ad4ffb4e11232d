#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/classes.h"
#include "platform/color.h"

namespace plotvane {

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : std::uint8_t { pmCopy, pmXor };

// The dashes of a styled width-1 pen: the lengths of its runs in pixels, drawn first, then left
// out, and so on; empty for a pen drawn solid. The one table the pixels, SVG and PDF all use.
inline constexpr int kDashRuns[] = {18, 6}, kDotRuns[] = {3, 3}, kDashDotRuns[] = {9, 6, 3, 6},
                     kDashDotDotRuns[] = {9, 3, 3, 3, 3, 3};
constexpr std::span<const int> DashRuns(TPenStyle style) {
    switch (style) {
        case psDash: return kDashRuns;
        case psDot: return kDotRuns;
        case psDashDot: return kDashDotRuns;
        case psDashDotDot: return kDashDotDotRuns;
        default: return {};
    }
}
// No pen has more runs than this: a device may keep them in an array of this size.
inline constexpr std::size_t kMostDashRuns = 6;
static_assert([] {
    for (int s = psSolid; s <= psInsideFrame; ++s)
        if (DashRuns(TPenStyle(s)).size() > kMostDashRuns) return false;
    return true;
}());
enum TBrushStyle : std::uint8_t { bsSolid, bsClear };
enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using TFontCharset = std::uint8_t;

inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

const TEnumType& PenStyleType();
const TEnumType& PenModeType();
const TEnumType& BrushStyleType();
const TEnumType& FontStyleType();
const TIdentMap& CharsetIdents();

// Common base of pen, brush and font: every setter that changes a value reports it.
class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

protected:
    void Changed() {
        if (OnChange) OnChange(this);
    }
};

class TPen : public TGraphicsObject {
    PLOTVANE_CLASS(TPen)
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int Width() const { return FWidth; }
    void SetWidth(int v);  // values below 1 count as 1
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode v);
    void Assign(const TPen& source);
    void Assign(const TPersistent* source) override;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
    PLOTVANE_CLASS(TBrush)
public:
    TColor Color() const { return FColor; }
    // A colour is meant to be seen: a clear brush turns solid.
    void SetColor(TColor v);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle v);
    void Assign(const TBrush& source);
    void Assign(const TPersistent* source) override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

class TFont : public TGraphicsObject {
    PLOTVANE_CLASS(TFont)
public:
    const std::string& Name() const { return FName; }
    void SetName(const std::string& v);
    // Negative: character height in pixels; positive: cell height (with internal leading).
    int Height() const { return FHeight; }
    void SetHeight(int v);
    // Points, converted through PixelsPerInch.
    int Size() const;
    void SetSize(int v);
    // Only the conversion between Size and Height uses it; setting it keeps Height.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset v);
    void Assign(const TFont& source);
    void Assign(const TPersistent* source) override;

private:
    std::string FName = "MS Sans Serif";
    int FHeight = -11;
    int FPixelsPerInch = 96;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontCharset FCharset = DEFAULT_CHARSET;
};

// a * b / c rounded to nearest, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace plotvane
