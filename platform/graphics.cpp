#include "platform/graphics.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace plotvane {

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t p = std::int64_t(a) * b;
    const std::int64_t half = std::llabs(c) / 2;
    std::int64_t q = (p >= 0) == (c > 0) ? (std::llabs(p) + half) / std::llabs(c)
                                         : -((std::llabs(p) + half) / std::llabs(c));
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
    return int(q);
}

void TPen::SetColor(TColor v) { FColor = v; Changed(); }
void TPen::SetWidth(int v) { FWidth = v < 1 ? 1 : v; Changed(); }
void TPen::SetStyle(TPenStyle v) { FStyle = v; Changed(); }
void TPen::SetMode(TPenMode v) { FMode = v; Changed(); }
void TPen::Assign(const TPen& s) {
    FColor = s.FColor; FWidth = s.FWidth; FStyle = s.FStyle; FMode = s.FMode;
    Changed();
}

void TBrush::SetColor(TColor v) {
    FColor = v;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle v) { FStyle = v; Changed(); }
void TBrush::Assign(const TBrush& s) { FColor = s.FColor; FStyle = s.FStyle; Changed(); }

void TFont::SetName(const std::string& v) { FName = v; Changed(); }
void TFont::SetHeight(int v) { FHeight = v; Changed(); }
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, FPixelsPerInch, 72)); }
void TFont::SetPixelsPerInch(int v) {
    if (v <= 0) return;  // a zero resolution would make Size meaningless
    FPixelsPerInch = v;
    Changed();
}
void TFont::SetStyle(TFontStyles v) { FStyle = v; Changed(); }
void TFont::SetColor(TColor v) { FColor = v; Changed(); }
void TFont::SetCharset(TFontCharset v) { FCharset = v; Changed(); }
void TFont::Assign(const TFont& s) {
    FName = s.FName; FHeight = s.FHeight; FPixelsPerInch = s.FPixelsPerInch;
    FStyle = s.FStyle; FColor = s.FColor; FCharset = s.FCharset;
    Changed();
}

}  // namespace plotvane
