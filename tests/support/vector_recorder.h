/*
 * Writes each drawing call of a vector device as one text line in Calls, so tests can compare what
 * was drawn as plain strings. Every point and box has the frame's origin added, which gives device
 * positions. A frame clip that is not empty is appended with its coordinates as stored. Text calls
 * also record the font height in TextHeights, in the same order as their lines. Count then tallies
 * the lines that start with a prefix.
 */
#pragma once
// A vector device that writes down what it is asked to draw, one line a call, in device
// coordinates (the frame's origin added), for the tests of the canvas's forwarding and of the
// chart's drawing on a vector canvas.
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/font_engine.h"
#include "platform/vector_device.h"

namespace plotvane::test {

class TVectorRecorder : public TVectorDevice {
public:
    std::vector<std::string> Calls;

    void StrokePath(const TVectorFrame& f, std::span<const TPoint> points, bool closed, const TPen& pen) override {
        std::ostringstream s;
        // A stroke starts with "closed" or "path", so a test can count the two kinds apart with
        // Count.
        s << (closed ? "closed" : "path") << " w" << pen.Width() << Clip(f);
        for (const TPoint& p : points) s << " " << p.X + f.Origin.X << "," << p.Y + f.Origin.Y;
        Calls.push_back(s.str());
    }
    void FillPolygon(const TVectorFrame& f, std::span<const TPoint> points, TColor) override {
        // Only the number of points is written: a test sees that a polygon was filled, not where
        // it was.
        Calls.push_back("polygon " + std::to_string(points.size()) + Clip(f));
    }
    void FillRect(const TVectorFrame& f, const TRect& r, TColor) override { Calls.push_back("fill" + Box(f, r)); }
    void StrokeRect(const TVectorFrame& f, const TRect& r, const TPen&) override { Calls.push_back("frame" + Box(f, r)); }
    void Ellipse(const TVectorFrame& f, const TRect& r, const TPen* pen, const TColor* fill) override {
        Calls.push_back(std::string("ellipse") + (pen ? " pen" : "") + (fill ? " fill" : "") + Box(f, r));
    }
    std::vector<int> TextHeights;  // the font's height in pixels, of each text

    void Text(const TVectorFrame& f, int x, int y, std::string_view text, const TFont& font, TFontFace&) override {
        // The nth height belongs to the nth "text" line in Calls.
        TextHeights.push_back(font.Height());
        Calls.push_back("text " + std::to_string(x + f.Origin.X) + "," + std::to_string(y + f.Origin.Y) + " " + std::string(text));
    }
    void Image(const TVectorFrame& f, const TRect& r, const TBitmap& b) override {
        Calls.push_back("image " + std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + Box(f, r));
    }

    int Count(const std::string& prefix) const {
        int n = 0;
        // rfind from position 0 matches only at the start, so "path" does not count "closed"
        // strokes, while "p" would count both "path" and "polygon" lines.
        for (const std::string& c : Calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

private:
    static std::string Clip(const TVectorFrame& f) {
        // The clip is written without the frame's origin, unlike the points and boxes.
        return f.Clip.IsEmpty() ? "" : " clip " + std::to_string(f.Clip.Left) + "," + std::to_string(f.Clip.Top) + "," +
                                           std::to_string(f.Clip.Right) + "," + std::to_string(f.Clip.Bottom);
    }
    static std::string Box(const TVectorFrame& f, const TRect& r) {
        // For example, with r = (10,20,30,40) and origin (5,5) this gives " 15,25,35,45".
        return " " + std::to_string(r.Left + f.Origin.X) + "," + std::to_string(r.Top + f.Origin.Y) + "," +
               std::to_string(r.Right + f.Origin.X) + "," + std::to_string(r.Bottom + f.Origin.Y);
    }
};

}  // namespace plotvane::test
