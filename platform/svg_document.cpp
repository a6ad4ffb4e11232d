// The vector device as an SVG 1.1 file of our own: paths, rectangles and ellipses, texts as
// <text> elements (so that they can be selected and searched) with each character at the pen
// position the raster path gives it, pictures as embedded PNG. Needs nothing but the library.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/font_engine.h"
#include "platform/picture_file.h"
#include "platform/vector_documents.h"

namespace plotvane {
namespace {

std::string Base64(const std::vector<std::uint8_t>& data) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8 | data[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < data.size()) {
        const unsigned v = unsigned(data[i]) << 16 | (i + 1 < data.size() ? unsigned(data[i + 1]) << 8 : 0u);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < data.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

class TSvgDocument final : public TVectorDocument {
public:
    TSvgDocument(const std::string& path, double width, double height, double scale) : FFile(path) {
        FOut.reserve(1 << 16);
        FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"";
        Number(width);
        FOut += "pt\" height=\"";
        Number(height);
        // The view box is in the canvas's pixels: the drawing needs no scaling of its own.
        FOut += "pt\" viewBox=\"0 0 ";
        Number(width / scale);
        FOut += ' ';
        Number(height / scale);
        FOut += "\" stroke-miterlimit=\"";
        Number(kThinLineMiterLimit);
        FOut += "\">\n";
    }

    void StrokePath(const TVectorFrame& f, std::span<const TPoint> points, bool closed, const TPen& pen) override {
        if (Hidden(f, points, Reach(pen))) return;
        Frame(f);
        FOut += "<path d=\"";
        Points(points);
        if (closed) FOut += 'Z';
        FOut += "\" fill=\"none\"";
        Stroke(pen);
        FOut += "/>\n";
    }

    void StrokeFinePath(const TVectorFrame& f, std::span<const TFinePoint> points, const TPen& pen) override {
        if (points.empty()) return;
        double left = points[0].X, right = left, top = points[0].Y, bottom = top;
        for (const TFinePoint& p : points) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        if (Hidden(f, (long long)std::floor(left), (long long)std::floor(top), (long long)std::ceil(right),
                   (long long)std::ceil(bottom), Reach(pen)))
            return;
        Frame(f);
        // Digits enough for a hundredth of the output's pixel.
        const int decimals = std::clamp(int(std::ceil(std::log10(100 * Resolution()) - 1e-9)), 2, 6);
        FOut += "<path d=\"";
        for (std::size_t i = 0; i < points.size(); ++i) {
            FOut += i == 0 ? "M" : i == 1 ? "L" : " ";
            Fixed(points[i].X + 0.5, decimals);
            FOut += ' ';
            Fixed(points[i].Y + 0.5, decimals);
        }
        FOut += "\" fill=\"none\"";
        Stroke(pen);
        FOut += "/>\n";
    }

    void FillPolygon(const TVectorFrame& f, std::span<const TPoint> points, TColor color) override {
        if (Hidden(f, points, 1)) return;
        Frame(f);
        FOut += "<path d=\"";
        Points(points);
        FOut += "Z\" fill-rule=\"evenodd\"";
        Fill(color);
        FOut += "/>\n";
    }

    void FillRect(const TVectorFrame& f, const TRect& r, TColor color) override {
        if (Hidden(f, r, 0)) return;
        Frame(f);
        Rect(r.Left, r.Top, double(r.Width()), double(r.Height()));
        Fill(color);
        FOut += "/>\n";
    }

    void StrokeRect(const TVectorFrame& f, const TRect& r, const TPen& pen) override {
        if (Hidden(f, r, Reach(pen))) return;
        Frame(f);
        Rect(r.Left + 0.5, r.Top + 0.5, double(r.Width() - 1), double(r.Height() - 1));
        FOut += " fill=\"none\"";
        Stroke(pen);
        FOut += "/>\n";
    }

    void Ellipse(const TVectorFrame& f, const TRect& box, const TPen* pen, const TColor* fill) override {
        if (Hidden(f, box, pen ? Reach(*pen) : 1)) return;
        Frame(f);
        FOut += "<ellipse cx=\"";
        Number((box.Left + double(box.Right)) / 2);
        FOut += "\" cy=\"";
        Number((box.Top + double(box.Bottom)) / 2);
        FOut += "\" rx=\"";
        Number(std::max(0.5, (box.Width() - 1) / 2.0));
        FOut += "\" ry=\"";
        Number(std::max(0.5, (box.Height() - 1) / 2.0));
        FOut += '"';
        if (fill) Fill(*fill);
        else FOut += " fill=\"none\"";
        if (pen) Stroke(*pen);
        FOut += "/>\n";
    }

    void Text(const TVectorFrame& f, int x, int y, std::string_view text, const TFont& font, TFontFace& face) override {
        // What the clip leaves out is left out of the file, as a PDF page leaves it out: the
        // chart may draw a thousand long names that lie beyond its edge. A glyph's ink may reach
        // an em past its cell.
        const long long em = face.EmPixels(), top = (long long)y + f.Origin.Y;
        if (text.empty() || top + face.CellHeight() + em <= f.Clip.Top || top - em >= f.Clip.Bottom) return;
        const long long left = (long long)f.Clip.Left - f.Origin.X - em, right = (long long)f.Clip.Right - f.Origin.X + em;
        // Each character at the raster path's pen position, so the text lands where the layout
        // measured it whatever the viewer's shaping does.
        FXs.clear();
        FText.clear();
        long long pen = x;
        for (std::size_t pos = 0; pos < text.size() && pen < right;) {
            const char32_t code = NextCodePoint(text, pos);
            const long long next = pen + face.Glyph(code).Advance;
            if (next > left) {
                if (!FXs.empty()) FXs += ' ';
                FXs += std::to_string(pen);
                AppendUtf8(FText, code);
            }
            pen = next;
        }
        if (FText.empty()) return;
        Frame(f);
        FOut += "<text xml:space=\"preserve\" x=\"";
        FOut += FXs;
        FOut += "\" y=\"";
        FOut += std::to_string(y + face.Ascent());
        FOut += "\" font-family=\"";
        Escaped(face.FamilyName());
        FOut += "\" font-size=\"";
        FOut += std::to_string(face.EmPixels());
        FOut += '"';
        if (face.BoldFace() || face.Emboldened()) FOut += " font-weight=\"bold\"";
        if (face.ItalicFace()) FOut += " font-style=\"italic\"";
        const TFontStyles style = font.Style();
        if (style.Contains(fsUnderline) || style.Contains(fsStrikeOut))
            FOut += style.Contains(fsUnderline) ? " text-decoration=\"underline\"" : " text-decoration=\"line-through\"";
        Fill(font.Color());
        FOut += ">";
        Escaped(FText);
        FOut += "</text>\n";
    }

    void Image(const TVectorFrame& f, const TRect& dest, const TBitmap& bitmap) override {
        Frame(f);
        FOut += "<image";
        FOut += " x=\"" + std::to_string(dest.Left) + "\" y=\"" + std::to_string(dest.Top) + "\" width=\"" +
                std::to_string(dest.Width()) + "\" height=\"" + std::to_string(dest.Height()) +
                "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" xlink:href=\"data:image/png;base64,";
        FOut += Base64(EncodePng(bitmap));
        FOut += "\"/>\n";
    }

    void Finish() override {
        CloseFrame();
        FOut += "</svg>\n";
        FFile.Write(FOut.data(), FOut.size());
        FFile.Commit();
    }

private:
    // What lies wholly beyond the clip is left out of the file, as the page shows nothing of it:
    // a chart may draw a thousand legend samples past its edge. A shape's pixels span left..right
    // and top..bottom, both ends in (before the origin is added), its ink at most `reach` beyond.
    static bool Hidden(const TVectorFrame& f, long long left, long long top, long long right, long long bottom, long long reach) {
        return right + reach + f.Origin.X < f.Clip.Left || left - reach + f.Origin.X >= f.Clip.Right ||
               bottom + reach + f.Origin.Y < f.Clip.Top || top - reach + f.Origin.Y >= f.Clip.Bottom;
    }
    static bool Hidden(const TVectorFrame& f, const TRect& r, long long reach) {
        return Hidden(f, r.Left, r.Top, (long long)r.Right - 1, (long long)r.Bottom - 1, reach);
    }
    static bool Hidden(const TVectorFrame& f, std::span<const TPoint> points, long long reach) {
        if (points.empty()) return false;
        long long left = points[0].X, right = left, top = points[0].Y, bottom = top;
        for (const TPoint& p : points) {
            left = std::min<long long>(left, p.X);
            right = std::max<long long>(right, p.X);
            top = std::min<long long>(top, p.Y);
            bottom = std::max<long long>(bottom, p.Y);
        }
        return Hidden(f, left, top, right, bottom, reach);
    }
    // How far a pen's ink reaches past its path's pixels: half its width and a mitre or cap.
    static long long Reach(const TPen& pen) { return pen.Width() + 2; }

    void Frame(const TVectorFrame& f) {
        if (FHasFrame && f.Origin == FFrame.Origin && f.Clip == FFrame.Clip) return;
        CloseFrame();
        const std::string id = "c" + std::to_string(++FClips);
        FOut += "<clipPath id=\"" + id + "\">";
        Rect(f.Clip.Left, f.Clip.Top, double(f.Clip.Width()), double(f.Clip.Height()));
        FOut += "/></clipPath>\n<g clip-path=\"url(#" + id + ")\"><g transform=\"translate(" + std::to_string(f.Origin.X) +
                "," + std::to_string(f.Origin.Y) + ")\">\n";
        FFrame = f;
        FHasFrame = true;
    }
    void CloseFrame() {
        if (FHasFrame) FOut += "</g></g>\n";
        FHasFrame = false;
    }

    void Number(double v) {
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%.6g", v);
        FOut.append(buf, std::size_t(n));
    }
    // v with at most `decimals` (0 to 6) decimals, no trailing zeros. A path holds tens of
    // thousands of these: the value is rounded once as a whole number of the last decimal's
    // units and written with integer arithmetic. Only a tie of the decimal may round otherwise
    // than printf's would, by that last unit; values beyond the exact integers go through printf.
    void Fixed(double v, int decimals) {
        static constexpr long long kUnits[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const long long unit = kUnits[decimals];
        const double scaled = std::nearbyint(v * double(unit));
        if (!(std::fabs(scaled) < 0x1p53)) {
            char buf[400];
            int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
            while (n > 0 && buf[n - 1] == '0') --n;
            if (n > 0 && buf[n - 1] == '.') --n;
            FOut.append(buf, std::size_t(n));
            return;
        }
        long long units = (long long)scaled;
        char buf[32];
        char* end = buf + sizeof buf;
        char* p = end;
        if (units < 0) FOut += '-', units = -units;
        long long whole = units / unit, part = units % unit;
        int digits = decimals;
        while (digits > 0 && part % 10 == 0) part /= 10, --digits;
        if (digits > 0) {
            for (int i = 0; i < digits; ++i) *--p = char('0' + part % 10), part /= 10;
            *--p = '.';
        }
        do *--p = char('0' + whole % 10), whole /= 10;
        while (whole > 0);
        FOut.append(p, std::size_t(end - p));
    }
    // A pixel centre: the integer and a half, written without a float conversion.
    void Centre(int v) {
        if (v < 0) {
            // -3 + 0.5 is -2.5
            FOut += '-';
            FOut += std::to_string(-(long long)v - 1);
        } else {
            FOut += std::to_string(v);
        }
        FOut += ".5";
    }
    void Points(std::span<const TPoint> points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            FOut += i == 0 ? "M" : i == 1 ? "L" : " ";
            Centre(points[i].X);
            FOut += ' ';
            Centre(points[i].Y);
        }
    }
    void Rect(double x, double y, double w, double h) {
        FOut += "<rect x=\"";
        Number(x);
        FOut += "\" y=\"";
        Number(y);
        FOut += "\" width=\"";
        Number(w);
        FOut += "\" height=\"";
        Number(h);
        FOut += '"';
    }
    // A fill attribute of the colour.
    void Fill(TColor color) {
        FOut += " fill=\"";
        Color(color);
        FOut += '"';
    }
    void Color(TColor color) {
        static constexpr char kHex[] = "0123456789abcdef";
        const std::uint32_t px = ColorToPixel(color) & 0xFFFFFF;
        FOut += '#';
        for (int shift = 20; shift >= 0; shift -= 4) FOut += kHex[(px >> shift) & 15];
    }
    void Stroke(const TPen& pen) {
        const int w = std::max(pen.Width(), 1);
        FOut += " stroke=\"";
        Color(pen.Color());
        FOut += "\"";
        if (w > 1) {
            FOut += " stroke-width=\"" + std::to_string(w) + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
            return;
        }
        const std::span<const int> dash = DashRuns(pen.Style());
        if (!dash.empty()) {
            FOut += " stroke-dasharray=\"";
            for (std::size_t i = 0; i < dash.size(); ++i) FOut += (i ? " " : "") + std::to_string(dash[i]);
            FOut += '"';
        }
        // A thin line covers its pixels' squares.
        else FOut += " stroke-linecap=\"square\"";
    }
    // Valid UTF-8 of the characters a page may hold, with XML's markup escaped.
    void Escaped(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t c = PageCodePoint(NextCodePoint(text, pos));
            switch (c) {
                case '&': FOut += "&amp;"; break;
                case '<': FOut += "&lt;"; break;
                case '>': FOut += "&gt;"; break;
                case '"': FOut += "&quot;"; break;
                default: AppendUtf8(FOut, c);
            }
        }
    }

    TPictureFile FFile;
    std::string FOut;
    std::string FXs, FText;  // a text's positions and characters, kept for the next
    TVectorFrame FFrame;
    bool FHasFrame = false;
    int FClips = 0;
};

}  // namespace

std::unique_ptr<TVectorDocument> CreateSvgDocument(const std::string& path, double width, double height, double scale) {
    return std::make_unique<TSvgDocument>(path, width, height, scale);
}

}  // namespace plotvane
