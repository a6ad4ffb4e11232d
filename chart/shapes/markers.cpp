// The marker symbols: 52 small shapes and the character markers.
#include "chart/shapes/markers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/bitmap.h"

namespace plotvane {
namespace {

// Seven rows per shape; bit 6 of a row is column x - 3, bit 0 column x + 3.
using TBitRows = std::array<std::uint8_t, 7>;

const TBitRows* BitPattern(int type) {
    static constexpr TBitRows plus3{0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00};
    static constexpr TBitRows plus5{0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00};
    static constexpr TBitRows plus7{0x08, 0x08, 0x08, 0x7F, 0x08, 0x08, 0x08};
    static constexpr TBitRows cross3{0x00, 0x00, 0x14, 0x08, 0x14, 0x00, 0x00};
    static constexpr TBitRows cross5{0x00, 0x22, 0x14, 0x08, 0x14, 0x22, 0x00};
    static constexpr TBitRows cross7{0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};
    static constexpr TBitRows checker{0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55};
    static constexpr TBitRows thickCross{0x63, 0x77, 0x3E, 0x1C, 0x3E, 0x77, 0x63};
    switch (type) {
        case 1: return &plus3;
        case 2: return &plus5;
        case 3: return &plus7;
        case 4: return &cross3;
        case 5: return &cross5;
        case 6: return &cross7;
        case 18: return &checker;
        case 25: return &thickCross;
        default: return nullptr;
    }
}

// Row r (1..7) lands on y - 4 + r, so y - 3 to y + 3, and bit b on x + 3 - b; for example, row 4
// bit 3 is (x, y). Above scale 1, each bit fills the rectangle from Px(3 - b) to Px(4 - b) across
// and from Px(r - 4) to Px(r - 3) down, so the rectangles of neighbouring bits share their edges.
void DrawBits(TCanvas& c, const TBitRows& rows, int x, int y, TColor color) {
    for (int r = 1; r <= 7; ++r) {
        const unsigned bits = rows[std::size_t(r - 1)];
        if (bits == 0) continue;
        for (int b = 0; b <= 6; ++b) {
            if (!(bits & (1u << b))) continue;
            // At a device scale each bit is a block of that many pixels each way.
            if (c.DeviceScale() == 1) c.SetPixel(x + 3 - b, y - 4 + r, color);
            else c.FillSolid({x + c.Px(3 - b), y + c.Px(r - 4), x + c.Px(4 - b), y + c.Px(r - 3)}, color);
        }
    }
}

// MoveTo the first point, LineTo the others.
void Path(TCanvas& c, std::initializer_list<TPoint> pts) {
    // The first point is read without a check, so every caller passes at least one point; with
    // just one point, only the pen moves.
    auto p = pts.begin();
    c.MoveTo(p->X, p->Y);
    for (++p; p != pts.end(); ++p) c.LineTo(p->X, p->Y);
}

// An outline only, since Path draws lines and touches no brush, closed by going back to its first
// corner; types 10..12 pass k = 1..3.
void Square(TCanvas& c, int x, int y, int k) {
    const int d = c.Px(k);
    Path(c, {{x - d, y - d}, {x - d, y + d}, {x + d, y + d}, {x + d, y - d}, {x - d, y - d}});
}
void Diamond(TCanvas& c, int x, int y) {
    const int d = c.Px(3);
    Path(c, {{x - d, y}, {x, y + d}, {x + d, y}, {x, y - d}, {x - d, y}});
}
// The arms reach lo to the left and up and hi to the right and down, to match the shapes drawn
// with them, whose right and bottom bounds sit at the greater offset.
void Plus(TCanvas& c, int x, int y, int lo, int hi) {
    Path(c, {{x - c.Px(lo), y}, {x + c.Px(hi), y}});
    Path(c, {{x, y - c.Px(lo)}, {x, y + c.Px(hi)}});
}

// The lines the printer draws instead of the bit patterns, so that they scale with its pen.
void PrinterShape(TCanvas& c, int type, int x, int y) {
    // Types 1..3 give arms of k = 2..4 and types 4..6 give diagonals of k = 2..4. These are in the
    // canvas's own units with no Px, so that they scale with the printer's pen.
    if (type >= 1 && type <= 3) {
        const int k = type + 1;
        Path(c, {{x - k, y}, {x + k, y}});
        Path(c, {{x, y - k}, {x, y + k}});
    } else if (type >= 4 && type <= 6) {
        const int k = type - 2;
        Path(c, {{x - k, y - k}, {x + k, y + k}});
        Path(c, {{x - k, y + k}, {x + k, y - k}});
    } else if (type == 18) {
        // One zero-length line for each cell of the 7 by 7 grid whose i + j is even: 25 dots from
        // x - 3 to x + 3.
        for (int i = 1; i <= 7; ++i)
            for (int j = 1; j <= 7; ++j)
                if ((i + j) % 2 == 0) Path(c, {{x + i - 4, y + j - 4}, {x + i - 4, y + j - 4}});
    } else if (type == 25) {
        // The two main diagonals, each flanked by the two diagonals one pixel off it.
        Path(c, {{x - 3, y - 3}, {x + 3, y + 3}});
        Path(c, {{x - 3, y - 2}, {x + 2, y + 3}});
        Path(c, {{x - 2, y - 3}, {x + 3, y + 2}});
        Path(c, {{x - 3, y + 3}, {x + 3, y - 3}});
        Path(c, {{x - 3, y + 2}, {x + 2, y - 3}});
        Path(c, {{x - 2, y + 3}, {x + 3, y - 2}});
    }
}

// The character of a marker type as text: codes 128..255 are read in the platform's ANSI code
// page, whose upper half is Latin-1 apart from 0x80..0x9F.
std::string MarkerText(int type) {
    static constexpr char16_t k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Types 200..209 show the digits '0'..'9'; every other type is its own code.
    const int code = type >= 200 && type <= 209 ? '0' + (type - 200) : type;
    // Codes 0x80..0x9F go through the table and all others are kept as they are. The result is
    // then encoded as UTF-8 in one, two or three bytes. For example, code 0xE9 gives the bytes
    // 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    const unsigned cp = code >= 0x80 && code < 0xA0 ? k80[code - 0x80] : unsigned(code);
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// Only the filled squares 7..9 under a one-pixel, non-clear pen in copy mode qualify, where the
// outline falls on the fill's own pixels and colour.
bool SolidSquare(const TCanvas& c, int type) {
    return type >= 7 && type <= 9 && c.Pen().Width() <= 1 && c.Pen().Style() != psClear && c.Pen().Mode() == pmCopy;
}

}  // namespace

// Refused for negative types, character markers, vector canvases and pens that are not thin and
// solid. Otherwise the marker is drawn on a black ground and on a white one, and the pixels that
// agree on both are the ones it sets. These become a bit mask with its offset from the centre and
// its single colour, for SeriesMarkers to stamp.
bool MakeMarkerStamp(const TCanvas& c, int type, TMarkerStamp& stamp, std::array<TBitmap, 2>& ground) {
    if (type < 0 || type >= kGeometricMarkers || c.Caps().Vector || !c.ThinSolidPen()) return false;
    // Drawn on two grounds: the pixels the marker sets are the same on both.
    constexpr int n = 2 * TMarkerStamp::kReach + 1, centre = TMarkerStamp::kReach;
    // The pen starts far outside the bitmap, so that a pen still there after drawing shows that
    // the marker never moves it.
    constexpr TPoint kAway{-1000, -1000};
    for (int k = 0; k < 2; ++k) {
        ground[k].SetSize(n, n);
        TCanvas& d = ground[k].Canvas();
        d.SetDeviceScale(c.DeviceScale());
        d.FillPixels({0, 0, n, n}, k ? 0xFFFFFFu : 0u);
        d.Pen().Assign(c.Pen());
        d.Brush().Assign(c.Brush());
        d.MoveTo(kAway.X, kAway.Y);
        DrawMarker(d, type, centre, centre);
        // A marker that leaves the pen or brush colour changed cannot be replayed as a bare pixel
        // mask.
        if (d.Pen().Color() != c.Pen().Color() || d.Brush().Color() != c.Brush().Color()) return false;
        // Both grounds give the same pen and brush results, so the second pass only writes the
        // same values again. SeriesMarkers applies them once after stamping.
        stamp.BrushAfter = d.Brush().Style();
        stamp.MovesPen = d.PenPos() != kAway;
        stamp.PenOffset = {d.PenPos().X - centre, d.PenPos().Y - centre};
    }
    // The bounds start inverted, so the first pixel found sets them.
    int left = n, right = -1, top = n, bottom = -1;
    std::uint32_t color = 0;
    bool any = false;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t a = ground[0].ScanLine(y)[x], b = ground[1].ScanLine(y)[x];
            if (a != b) continue;
            // One colour, and nothing at the edge, where a larger shape might have been cut.
            if ((any && a != color) || x == 0 || y == 0 || x == n - 1 || y == n - 1) return false;
            color = a;
            any = true;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    stamp.Rows.fill(0);
    stamp.Pixel = color;
    stamp.Left = left - centre, stamp.Top = top - centre;
    // With no pixel set, the stamp is empty: zero width and height.
    stamp.Width = any ? right - left + 1 : 0, stamp.Height = any ? bottom - top + 1 : 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (ground[0].ScanLine(y)[x] == ground[1].ScanLine(y)[x]) stamp.Rows[std::size_t(y - top)] |= 1u << (x - left);
    return true;
}

// Types outside 0..255 draw nothing. Types from kGeometricMarkers up are drawn as text, centred on
// (x, y) by their measured width and height in the canvas's current font.
void DrawMarker(TCanvas& c, int type, int x, int y) {
    if (type < 0 || type > 255) return;
    if (type >= kGeometricMarkers) {
        const std::string ch = MarkerText(type);
        c.TextOut(x - c.TextWidth(ch) / 2, y - c.TextHeight(ch) / 2, ch);
        return;
    }
    const TColor color = c.Pen().Color();
    if (SolidSquare(c, type)) {
        // A filled square outlined in its own fill colour: its rows in one colour, without the
        // brush round trip (which leaves the brush solid).
        const int k = type - 6;
        c.FillSolid({x - c.Px(k), y - c.Px(k), x + c.Px(k + 1), y + c.Px(k + 1)}, color);
        if (c.Brush().Style() != bsSolid) c.Brush().SetStyle(bsSolid);
        return;
    }
    // filled() turns the brush to the pen's colour so that filled shapes take the series' colour;
    // the brush's own colour comes back at the end.
    const TColor savedBrush = c.Brush().Color();
    TBrush& brush = c.Brush();
    auto filled = [&] { brush.SetColor(color); };
    // The brush style ends up solid after this, whatever it was before.
    auto hollow = [&](auto&& draw) {
        brush.SetStyle(bsClear);
        draw();
        brush.SetStyle(bsSolid);
    };
    auto polygon = [&](bool fill, std::initializer_list<TPoint> pts) {
        if (fill) {
            filled();
            c.Polygon(pts);
        } else {
            hollow([&] { c.Polygon(pts); });
        }
    };
    // Types 1..6, 18 and 25 are bit patterns; on a vector canvas they are drawn as lines instead.
    if (const TBitRows* bits = BitPattern(type)) {
        if (c.Caps().Vector) PrinterShape(c, type, x, y);
        else DrawBits(c, *bits, x, y, color);
    } else {
        switch (type) {
            case 0: c.SetPixel(x, y, color); break;
            case 7:
            case 8:
            case 9: {
                // Types 7..9 give k = 1..3 through the brush, the path taken when SolidSquare
                // refuses.
                const int k = type - 6;
                filled();
                c.Rectangle(x - c.Px(k), y - c.Px(k), x + c.Px(k + 1), y + c.Px(k + 1));
                break;
            }
            case 10:
            case 11:
            case 12: Square(c, x, y, type - 9); break;
            case 13:
                Diamond(c, x, y);
                c.SetPixel(x, y, color);
                break;
            case 14: polygon(true, {{x - c.Px(2), y}, {x, y + c.Px(2)}, {x + c.Px(2), y}, {x, y - c.Px(2)}}); break;
            case 15: polygon(true, {{x - c.Px(3), y}, {x, y + c.Px(3)}, {x + c.Px(3), y}, {x, y - c.Px(3)}}); break;
            case 16: hollow([&] { c.Ellipse(x - c.Px(2), y - c.Px(2), x + c.Px(3), y + c.Px(3)); }); break;
            case 17: hollow([&] { c.Ellipse(x - c.Px(3), y - c.Px(3), x + c.Px(4), y + c.Px(4)); }); break;
            case 19: Diamond(c, x, y); break;
            case 20:
            case 21: {
                // Types 20 and 21 give arms of 3 and 4.
                const int k = type - 17;
                Path(c, {{x, y}, {x - c.Px(k), y + c.Px(k)}});
                Path(c, {{x, y}, {x + c.Px(k), y + c.Px(k)}});
                break;
            }
            case 22:
            case 23: {
                // Types 22 and 23 give arms of 3 and 4, pointing up.
                const int k = type - 19;
                Path(c, {{x, y}, {x - c.Px(k), y - c.Px(k)}});
                Path(c, {{x, y}, {x + c.Px(k), y - c.Px(k)}});
                break;
            }
            case 24:
                filled();
                c.Ellipse(x - c.Px(3), y - c.Px(3), x + c.Px(4), y + c.Px(4));
                break;
            case 26:
                filled();
                c.Ellipse(x - c.Px(2), y - c.Px(2), x + c.Px(3), y + c.Px(3));
                break;
            case 27: hollow([&] { c.Ellipse(x - c.Px(2), y - c.Px(2), x + c.Px(2), y + c.Px(2)); }); break;
            case 28:
                filled();
                c.Ellipse(x - c.Px(2), y - c.Px(2), x + c.Px(2), y + c.Px(2));
                break;
            case 29:
            // In each pair, one type is filled and the other hollow: 29 and 30 filled, 31 and 32
            // hollow; further on, the odd or higher type of each pair is the filled one.
            case 31: polygon(type == 29, {{x - c.Px(2), y}, {x, y + c.Px(2)}, {x + c.Px(2), y}}); break;
            case 30:
            case 32: polygon(type == 30, {{x - c.Px(3), y}, {x, y + c.Px(3)}, {x + c.Px(3), y}}); break;
            case 33:
            case 34: polygon(type == 34, {{x - c.Px(4), y - c.Px(3)}, {x, y + c.Px(4)}, {x + c.Px(4), y - c.Px(3)}}); break;
            case 35:
            case 36: polygon(type == 36, {{x - c.Px(4), y + c.Px(3)}, {x, y - c.Px(4)}, {x + c.Px(4), y + c.Px(3)}}); break;
            case 37:
                Path(c, {{x - c.Px(3), y}, {x + c.Px(4), y}});
                Path(c, {{x, y}, {x, y - c.Px(8)}});
                break;
            case 38:
                Path(c, {{x - c.Px(3), y - c.Px(2)}, {x + c.Px(4), y - c.Px(2)}});
                Path(c, {{x - c.Px(3), y + c.Px(2)}, {x + c.Px(4), y + c.Px(2)}});
                Path(c, {{x, y - c.Px(2)}, {x, y + c.Px(2)}});
                break;
            case 39:
                hollow([&] { c.Ellipse(x - c.Px(3), y - c.Px(3), x + c.Px(4), y + c.Px(4)); });
                Plus(c, x, y, 3, 4);
                break;
            case 40:
            case 41: polygon(type == 41, {{x + c.Px(3), y - c.Px(2)}, {x - c.Px(2), y}, {x + c.Px(3), y + c.Px(2)}}); break;
            case 42:
            case 43: polygon(type == 43, {{x + c.Px(4), y - c.Px(3)}, {x - c.Px(3), y}, {x + c.Px(4), y + c.Px(3)}}); break;
            case 44:
            case 45: polygon(type == 45, {{x - c.Px(3), y - c.Px(2)}, {x + c.Px(2), y}, {x - c.Px(3), y + c.Px(2)}}); break;
            case 46:
            case 47: polygon(type == 47, {{x - c.Px(4), y - c.Px(3)}, {x + c.Px(3), y}, {x - c.Px(4), y + c.Px(3)}}); break;
            case 48:
                hollow([&] { c.Rectangle(x - c.Px(3), y - c.Px(3), x + c.Px(4), y + c.Px(4)); });
                Plus(c, x, y, 3, 4);
                break;
            case 49:
                hollow([&] { c.Rectangle(x - c.Px(2), y - c.Px(2), x + c.Px(3), y + c.Px(3)); });
                Plus(c, x, y, 4, 5);
                break;
            case 50:
                // The style is set solid without a fill colour. Only lines follow, so this only
                // sets what the brush is left as.
                brush.SetStyle(bsSolid);
                Plus(c, x, y, 4, 5);
                Path(c, {{x - c.Px(3), y - c.Px(3)}, {x + c.Px(4), y + c.Px(4)}});
                Path(c, {{x - c.Px(3), y + c.Px(3)}, {x + c.Px(4), y - c.Px(4)}});
                break;
            case 51:
                brush.SetStyle(bsSolid);
                Plus(c, x, y, 4, 5);
                Path(c, {{x - c.Px(1), y - c.Px(3)}, {x + c.Px(2), y - c.Px(3)}});
                Path(c, {{x - c.Px(1), y + c.Px(3)}, {x + c.Px(2), y + c.Px(3)}});
                Path(c, {{x - c.Px(3), y - c.Px(1)}, {x - c.Px(3), y + c.Px(2)}});
                Path(c, {{x + c.Px(3), y - c.Px(1)}, {x + c.Px(3), y + c.Px(2)}});
                break;
            default: break;
        }
    }
    // The brush colour is put back, but not its style: the fill paths leave the brush style as
    // they set it.
    brush.SetColor(savedBrush);
}

}  // namespace plotvane
