/*
 * Renders a bitmap as text, one line per scan line, so tests can compare pictures as strings and
 * print readable differences. TSurface gives a white canvas to draw on, and Rows builds the same
 * text from literal rows for an expected picture.
 */
#pragma once
// Small bitmaps written as text: '.' white, '#' black, 'r' red, 'b' blue, '?' anything else.
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace plotvane::test {

inline std::string Picture(const TBitmap& bmp) {
    std::string out;
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            // A pixel matches a letter only when its whole value equals one of these; a value with
            // any other bits set becomes '?'.
            switch (bmp.ScanLine(y)[x]) {
                case 0xFFFFFF: out += '.'; break;
                case 0x000000: out += '#'; break;
                case 0xFF0000: out += 'r'; break;
                case 0x0000FF: out += 'b'; break;
                default: out += '?';
            }
        }
        out += '\n';
    }
    return out;
}

// A white bitmap.
struct TSurface {
    TBitmap Bitmap;
    TSurface(int w, int h) {
        Bitmap.SetSize(w, h);
        Bitmap.Canvas().FillSolid({0, 0, w, h}, clWhite);
    }
};

inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) { out += r; out += '\n'; }
    return out;
}

}  // namespace plotvane::test
