// The vector device on Cairo: PDF pages, and pictures rasterised at another resolution.
// Compiled into the library only where Cairo is found.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/font_engine.h"
#include "platform/picture_file.h"
#include "platform/vector_documents.h"

namespace plotvane {
namespace {

struct TRgb {
    double R, G, B;
};

TRgb Rgb(TColor color) {
    const std::uint32_t px = ColorToPixel(color);
    return {((px >> 16) & 0xFF) / 255.0, ((px >> 8) & 0xFF) / 255.0, (px & 0xFF) / 255.0};
}

class TCairoDocument final : public TVectorDocument {
public:
    TCairoDocument(TVectorFormat format, const std::string& path, double width, double height, double scale)
        : FFormat(format), FFile(path) {
        // SVG is written by platform/svg_document.cpp.
        if (format != vfPdf && format != vfRaster) throw EVectorError("Cairo writes PDF and PNG only");
        // Through our own writer, which checks every write to the end; Cairo's file writer
        // leaves the result of the last one unseen.
        FSurface = format == vfPdf ? cairo_pdf_surface_create_for_stream(WriteTo, &FFile, width, height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width), int(height));
        if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
            const std::string why = cairo_status_to_string(cairo_surface_status(FSurface));
            cairo_surface_destroy(FSurface);
            throw EVectorError("cannot make the picture: " + why);
        }
        double drawScale = scale;
        if (format == vfPdf) {
            cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_CREATOR, "Plotvane");
            // Cairo keeps a path's points on a grid of 1/256 of its device unit, a PDF page's
            // point: too coarse for a page at hundreds of pixels per inch. The page is drawn
            // kFinePage times larger onto a recording that the page then shows at its size, so
            // the grid is 1/4096 point.
            const cairo_rectangle_t extents{0, 0, width * kFinePage, height * kFinePage};
            FRecording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
            drawScale *= kFinePage;
        }
        FCairo = cairo_create(FRecording ? FRecording : FSurface);
        cairo_scale(FCairo, drawScale, drawScale);
        cairo_set_miter_limit(FCairo, kThinLineMiterLimit);
        cairo_save(FCairo);
    }

    ~TCairoDocument() override {
        for (auto& [key, face] : FFaces) cairo_font_face_destroy(face);
        if (FCairo) cairo_destroy(FCairo);
        if (FRecording) cairo_surface_destroy(FRecording);
        if (FSurface) cairo_surface_destroy(FSurface);
    }

    void StrokePath(const TVectorFrame& f, std::span<const TPoint> points, bool closed, const TPen& pen) override {
        Frame(f);
        cairo_new_path(FCairo);
        for (const TPoint& p : points) cairo_line_to(FCairo, p.X + 0.5, p.Y + 0.5);
        if (closed) cairo_close_path(FCairo);
        Stroke(pen);
    }

    void StrokeFinePath(const TVectorFrame& f, std::span<const TFinePoint> points, const TPen& pen) override {
        Frame(f);
        cairo_new_path(FCairo);
        for (const TFinePoint& p : points) cairo_line_to(FCairo, p.X + 0.5, p.Y + 0.5);
        Stroke(pen);
    }

    void FillPolygon(const TVectorFrame& f, std::span<const TPoint> points, TColor color) override {
        Frame(f);
        cairo_new_path(FCairo);
        for (const TPoint& p : points) cairo_line_to(FCairo, p.X + 0.5, p.Y + 0.5);
        cairo_close_path(FCairo);
        cairo_set_fill_rule(FCairo, CAIRO_FILL_RULE_EVEN_ODD);
        Source(color);
        cairo_fill(FCairo);
    }

    void FillRect(const TVectorFrame& f, const TRect& r, TColor color) override {
        Frame(f);
        cairo_new_path(FCairo);
        cairo_rectangle(FCairo, r.Left, r.Top, double(r.Width()), double(r.Height()));
        Source(color);
        cairo_fill(FCairo);
    }

    void StrokeRect(const TVectorFrame& f, const TRect& r, const TPen& pen) override {
        Frame(f);
        cairo_new_path(FCairo);
        cairo_rectangle(FCairo, r.Left + 0.5, r.Top + 0.5, double(r.Width() - 1), double(r.Height() - 1));
        Stroke(pen);
    }

    void Ellipse(const TVectorFrame& f, const TRect& box, const TPen* pen, const TColor* fill) override {
        Frame(f);
        const double cx = (box.Left + double(box.Right)) / 2, cy = (box.Top + double(box.Bottom)) / 2;
        const double rx = std::max(0.5, (box.Width() - 1) / 2.0), ry = std::max(0.5, (box.Height() - 1) / 2.0);
        cairo_new_path(FCairo);
        cairo_save(FCairo);
        cairo_translate(FCairo, cx, cy);
        cairo_scale(FCairo, rx, ry);
        cairo_arc(FCairo, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(FCairo);
        if (fill) {
            Source(*fill);
            cairo_fill_preserve(FCairo);
        }
        if (pen) Stroke(*pen);
        cairo_new_path(FCairo);
    }

    void Text(const TVectorFrame& f, int x, int y, std::string_view text, const TFont& font, TFontFace& face) override {
        if (text.empty()) return;
        Frame(f);
        cairo_set_font_face(FCairo, FontFace(face));
        cairo_set_font_size(FCairo, face.EmPixels());
        Source(font.Color());
        // One glyph a code point, at the advances the raster path uses, so that text lands where
        // the layout measured it; the clusters keep the text searchable.
        // The text goes again through the decoder: Cairo refuses malformed UTF-8 and noncharacters.
        FGlyphs.clear();
        FClusters.clear();
        FUtf8.clear();
        double pen = x;
        const double baseline = y + face.Ascent();
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t code = NextCodePoint(text, pos);
            const std::size_t start = FUtf8.size();
            AppendUtf8(FUtf8, PageCodePoint(code));
            FGlyphs.push_back({face.GlyphIndex(code), pen, baseline});
            FClusters.push_back({int(FUtf8.size() - start), 1});
            pen += face.Glyph(code).Advance;
        }
        cairo_show_text_glyphs(FCairo, FUtf8.data(), int(FUtf8.size()), FGlyphs.data(), int(FGlyphs.size()),
                               FClusters.data(), int(FClusters.size()), cairo_text_cluster_flags_t(0));
        const TFontStyles style = font.Style();
        auto rule = [&](double top) {
            cairo_new_path(FCairo);
            cairo_rectangle(FCairo, x, top, pen - x, face.LineThickness());
            cairo_fill(FCairo);
        };
        if (style.Contains(fsUnderline)) rule(baseline + face.UnderlinePos());
        if (style.Contains(fsStrikeOut)) rule(baseline - face.Ascent() / 3.0);
    }

    void Image(const TVectorFrame& f, const TRect& dest, const TBitmap& bitmap) override {
        Frame(f);
        const int w = bitmap.Width(), h = bitmap.Height();
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_surface_flush(img);
        unsigned char* data = cairo_image_surface_get_data(img);
        const int stride = cairo_image_surface_get_stride(img);
        // RGB24 holds 0x00RRGGBB in a native 32-bit word, as our pixels do.
        for (int row = 0; row < h; ++row)
            std::memcpy(data + std::size_t(row) * stride, bitmap.ScanLine(row), std::size_t(w) * 4);
        cairo_surface_mark_dirty(img);
        cairo_save(FCairo);
        cairo_translate(FCairo, dest.Left, dest.Top);
        cairo_scale(FCairo, double(dest.Width()) / w, double(dest.Height()) / h);
        cairo_set_source_surface(FCairo, img, 0, 0);
        // Pixels stay pixels, as StretchDraw takes the nearest.
        cairo_pattern_set_filter(cairo_get_source(FCairo), CAIRO_FILTER_NEAREST);
        cairo_new_path(FCairo);
        cairo_rectangle(FCairo, 0, 0, w, h);
        cairo_fill(FCairo);
        cairo_restore(FCairo);
        cairo_surface_destroy(img);
    }

    void Finish() override {
        // A drawing call that failed leaves the context in error and draws nothing after it.
        if (cairo_status(FCairo) != CAIRO_STATUS_SUCCESS)
            throw EVectorError(std::string("cannot draw the picture: ") + cairo_status_to_string(cairo_status(FCairo)));
        cairo_restore(FCairo);
        cairo_destroy(FCairo);
        FCairo = nullptr;
        if (FRecording) {
            cairo_t* page = cairo_create(FSurface);
            cairo_scale(page, 1.0 / kFinePage, 1.0 / kFinePage);
            cairo_set_source_surface(page, FRecording, 0, 0);
            cairo_paint(page);
            const cairo_status_t shown = cairo_status(page);
            cairo_destroy(page);
            if (shown != CAIRO_STATUS_SUCCESS) throw EVectorError(std::string("cannot draw the picture: ") + cairo_status_to_string(shown));
        }
        cairo_surface_flush(FSurface);
        cairo_status_t status = CAIRO_STATUS_SUCCESS;
        // Straight from the surface: a picture larger than a bitmap may be is written too.
        if (FFormat == vfRaster) status = cairo_surface_write_to_png_stream(FSurface, WriteTo, &FFile);
        else cairo_surface_finish(FSurface);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(FSurface);
        // A failed write says why in the file's own error.
        if (status != CAIRO_STATUS_SUCCESS && !FFile.Failed())
            throw EVectorError(std::string("cannot write the picture: ") + cairo_status_to_string(status));
        FFile.Commit();
    }

private:
    static cairo_status_t WriteTo(void* file, const unsigned char* data, unsigned int length) {
        return static_cast<TPictureFile*>(file)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    // The frame's clip and origin, set again only when another canvas draws.
    void Frame(const TVectorFrame& f) {
        if (FHasFrame && f.Origin == FFrame.Origin && f.Clip == FFrame.Clip) return;
        cairo_restore(FCairo);
        cairo_save(FCairo);
        cairo_new_path(FCairo);
        cairo_rectangle(FCairo, f.Clip.Left, f.Clip.Top, double(f.Clip.Width()), double(f.Clip.Height()));
        cairo_clip(FCairo);
        cairo_translate(FCairo, f.Origin.X, f.Origin.Y);
        FFrame = f;
        FHasFrame = true;
    }

    void Source(TColor color) {
        const TRgb c = Rgb(color);
        cairo_set_source_rgb(FCairo, c.R, c.G, c.B);
    }

    void Stroke(const TPen& pen) {
        const int w = std::max(pen.Width(), 1);
        Source(pen.Color());
        cairo_set_line_width(FCairo, w);
        // A thin line covers its pixels' squares; a wide pen is round, as the raster one is.
        cairo_set_line_cap(FCairo, w > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
        // Thin joins are mitred within kThinLineMiterLimit, set once for the page.
        cairo_set_line_join(FCairo, w > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        double d[kMostDashRuns];
        int n = 0;
        if (w == 1)
            for (const int run : DashRuns(pen.Style())) d[n++] = run;
        if (n) cairo_set_line_cap(FCairo, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(FCairo, d, n, 0);
        cairo_stroke(FCairo);
    }

    cairo_font_face_t* FontFace(const TFontFace& face) {
        const auto key = std::make_tuple(face.File(), face.Index(), face.Emboldened());
        if (auto it = FFaces.find(key); it != FFaces.end()) return it->second;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(face.File().c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, face.Index());
        FcPatternAddBool(pattern, FC_EMBOLDEN, face.Emboldened() ? FcTrue : FcFalse);
        cairo_font_face_t* cf = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        FFaces.emplace(key, cf);
        return cf;
    }

    TVectorFormat FFormat;
    TPictureFile FFile;
    static constexpr double kFinePage = 16;
    cairo_surface_t* FSurface = nullptr;
    cairo_surface_t* FRecording = nullptr;  // a PDF page's drawing, kFinePage times its size
    cairo_t* FCairo = nullptr;
    TVectorFrame FFrame;
    bool FHasFrame = false;
    std::map<std::tuple<std::string, int, bool>, cairo_font_face_t*> FFaces;
    std::vector<cairo_glyph_t> FGlyphs;
    std::vector<cairo_text_cluster_t> FClusters;
    std::string FUtf8;
};

}  // namespace

bool CairoAvailable() { return true; }

std::unique_ptr<TVectorDocument> CreateCairoDocument(TVectorFormat format, const std::string& path, double width,
                                                     double height, double scale) {
    return std::make_unique<TCairoDocument>(format, path, width, height, scale);
}

}  // namespace plotvane
