// Saving the chart as a picture: PNG through the paint's own bitmaps, or PDF, SVG and PNG at
// another resolution through a vector document that the scales and the chart area draw on by
// the printer's rules, exactly as a paint draws them.
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "chart/paint/element_pass.h"
#include "chart/plotvane.h"
#include "platform/screen.h"
#include "platform/vector_device.h"

namespace plotvane {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TExportFormat FormatOf(const std::string& path, TExportFormat asked) {
    if (asked != efAuto) {
        if (asked == efPng || asked == efSvg || asked == efPdf) return asked;
        throw EZelvoPlotvaneError("Unknown picture format " + std::to_string(int(asked)) + ".");
    }
    const std::size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
    const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : Lower(path.substr(dot));
    if (ext == ".png") return efPng;
    if (ext == ".svg") return efSvg;
    if (ext == ".pdf") return efPdf;
    throw EZelvoPlotvaneError("Cannot tell the picture format of \"" + path + "\": name it .png, .svg or .pdf.");
}

// A canvas on a vector device for the time of a render, whatever ends it.
class TAttachment {
public:
    TAttachment(TCanvas& canvas, TVectorDevice& device, const TVectorFrame& frame, int ppi)
        : FCanvas(canvas), FSavedPpi(canvas.Handle()->PixelsPerInch) {
        canvas.AttachVector(&device, frame);
        canvas.Handle()->PixelsPerInch = ppi;
    }
    ~TAttachment() {
        FCanvas.AttachVector(nullptr);
        FCanvas.Handle()->PixelsPerInch = FSavedPpi;
    }
    TAttachment(const TAttachment&) = delete;
    TAttachment& operator=(const TAttachment&) = delete;

private:
    TCanvas& FCanvas;
    int FSavedPpi;
};

}  // namespace

void TCustomPlotvane::RenderPicture(TBitmap& picture) {
    // The window may show the control bitmap as it lies: it keeps the picture it shows.
    (void)Surface();
    RenderScales(FControlBitmap.Canvas());
    RenderBackground(FChartBitmap.Canvas(), 0, 0);
    RenderData(FChartBitmap.Canvas(), 0, 0);
    const TRect area = ChartArea();
    FControlBitmap.Canvas().Draw(area.Left, area.Top, FChartBitmap);
    picture.SetSize(FControlBitmap.Width(), FControlBitmap.Height());
    RenderCrossHairsAndCopy(0, 0, FControlBitmap, picture.Canvas());
}

void TCustomPlotvane::RenderVector(TVectorDevice& device, int ppi, int top) {
    const TRect own{0, 0, Width(), Height()};
    const TRect page{0, top, Width(), top + Height()};
    TAttachment scales(FControlBitmap.Canvas(), device, {{0, top}, page}, ppi);
    RenderScales(FControlBitmap.Canvas());
    // The chart area draws straight onto the page at its place, clipped to it, instead of into
    // a bitmap that is then copied.
    const TRect area = ChartArea();
    TRect clip = area.Intersect(own);
    clip.Top += top;
    clip.Bottom += top;
    TAttachment chart(FChartBitmap.Canvas(), device, {{area.Left, area.Top + top}, clip}, ppi);
    RenderBackground(FChartBitmap.Canvas(), 0, 0);
    RenderData(FChartBitmap.Canvas(), 0, 0);
    // The crosshairs go onto the page too; the copy that follows them is of no use here.
    TBitmap unused;
    RenderCrossHairsAndCopy(0, 0, FControlBitmap, unused.Canvas());
}

void TCustomPlotvane::SaveImage(const std::string& path, const TExportOptions& options) {
    SaveStackedImage({this}, path, options);
}

void TCustomPlotvane::SaveStackedImage(const std::vector<TCustomPlotvane*>& charts, const std::string& path,
                                       const TExportOptions& options) {
    if (charts.empty()) throw EZelvoPlotvaneError("No chart to save as a picture.");
    if (path.empty()) throw EZelvoPlotvaneError("No file name to save the picture to.");
    const TExportFormat format = FormatOf(path, options.Format);
    const int screenPpi = Screen().PixelsPerInch();
    const int ppi = options.Ppi == 0 ? screenPpi : options.Ppi;
    if (ppi < kMinExportPpi || ppi > kMaxExportPpi)
        throw EZelvoPlotvaneError("Resolution " + std::to_string(ppi) + " ppi is out of range " +
                                  std::to_string(kMinExportPpi) + " to " + std::to_string(kMaxExportPpi) + ".");
    const double scale = double(ppi) / screenPpi;
    // A figure does not depend on the screen's device scale: it is laid out at scale 1, at the
    // controls' size in logical pixels.
    const auto logical = [](const TCustomPlotvane& c, int side) {
        const double device = c.DeviceScale();
        return device == 1 ? (long long)side : std::max(1LL, std::llround(side / device));
    };
    const long long logicalW = logical(*charts.front(), charts.front()->Width());
    std::vector<long long> logicalH;
    long long logicalSum = 0;
    for (TCustomPlotvane* c : charts) logicalSum += logicalH.emplace_back(logical(*c, c->Height()));
    const long long w = options.Width != 0 ? options.Width : std::llround(logicalW * scale);
    const long long h = options.Height != 0 ? options.Height : std::llround(logicalSum * scale);
    if (w < 1 || h < 1 || w > kMaxExportSide || h > kMaxExportSide)
        throw EZelvoPlotvaneError("Picture size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range 1 to " +
                                  std::to_string(kMaxExportSide) + ".");
    // Laid out in screen pixels, as on the screen; the output is that layout scaled.
    const int lw = int(std::max(1LL, std::llround(w / scale))), lh = int(std::max(1LL, std::llround(h / scale)));
    if ((long long)lw * lh > kMaxImagePixels)
        throw EZelvoPlotvaneError("Picture size " + std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(ppi) +
                                  " ppi is laid out on " + std::to_string(lw) + " x " + std::to_string(lh) +
                                  " screen pixels, more than a chart paints: ask for more pixels per inch.");
    const bool raster = format == efPng && (lw == w && lh == h);
    if ((format == efPdf || (format == efPng && !raster)) && !VectorFormatAvailable(vfPdf))
        throw EZelvoPlotvaneError(format == efPng ? "PNG at another resolution than the screen's needs a build of Plotvane with Cairo."
                                                  : "PDF needs a build of Plotvane with Cairo.");
    // Each chart's rows of the picture: its share of the height as on the screen.
    std::vector<int> tops{0};
    long long before = 0;
    for (long long rows : logicalH) {
        before += rows;
        tops.push_back(int(std::llround(double(lh) * double(before) / double(logicalSum))));
    }
    // Whatever fails on the way (a file that cannot be written, a font, a drawing) is the
    // chart's error; the file appears whole or the old one stays (TPictureFile).
    try {
        struct TSizeBack {
            TCustomPlotvane& Chart;
            int W, H;
            double Scale;
            TSizeBack(TCustomPlotvane& c) : Chart(c), W(c.Width()), H(c.Height()), Scale(c.DeviceScale()) {}
            TSizeBack(const TSizeBack&) = delete;
            TSizeBack& operator=(const TSizeBack&) = delete;
            ~TSizeBack() {
                if (Chart.Width() == W && Chart.Height() == H && Chart.DeviceScale() == Scale) return;
                // The paint's own failure (a logarithmic axis out of range) shows at the next paint.
                try {
                    if (Chart.DeviceScale() != Scale) Chart.SetDeviceScale(Scale);
                    Chart.SetBounds(Chart.Left(), Chart.Top(), W, H);
                    Chart.Paint();
                } catch (const Exception&) {
                }
            }
        };
        std::vector<std::unique_ptr<TSizeBack>> back;
        for (std::size_t k = 0; k < charts.size(); ++k) {
            TCustomPlotvane& c = *charts[k];
            back.push_back(std::make_unique<TSizeBack>(c));
            if (c.DeviceScale() != 1) c.SetDeviceScale(1);
            const int rows = std::max(1, tops[k + 1] - tops[k]);
            if (lw != c.Width() || rows != c.Height()) {
                c.SetBounds(c.Left(), c.Top(), lw, rows);
                if (c.Width() != lw || c.Height() != rows)
                    throw EZelvoPlotvaneError("Picture size " + std::to_string(w) + " x " + std::to_string(h) +
                                              " leaves no room for the chart area within the margins.");
            }
        }
        // Each chart's own figure is told it comes, at its size and fineness, and that it went,
        // before the sizes go back.
        struct TFigureTold {
            std::vector<TCustomPlotvane*> Told;
            TFigureTold() = default;
            TFigureTold(const TFigureTold&) = delete;
            TFigureTold& operator=(const TFigureTold&) = delete;
            ~TFigureTold() {
                for (auto c = Told.rbegin(); c != Told.rend(); ++c) try {
                        if ((*c)->OnFigure) (*c)->OnFigure(*c, false, 0);
                    } catch (const std::exception&) {
                    }
            }
        } told;
        const double columnsPerPixel = raster ? 1 : detail::TElementPass::kFineColumnsPerPixel * scale;
        for (TCustomPlotvane* c : charts) {
            told.Told.push_back(c);
            if (c->OnFigure) c->OnFigure(c, true, columnsPerPixel);
        }
        if (raster && charts.size() == 1) {
            TBitmap picture;
            charts.front()->RenderPicture(picture);
            WritePngFile(path, picture);
        } else if (raster) {
            TBitmap picture, part;
            picture.SetSize(lw, lh);
            for (std::size_t k = 0; k < charts.size(); ++k) {
                charts[k]->RenderPicture(part);
                picture.Canvas().Draw(0, tops[k], part);
            }
            WritePngFile(path, picture);
        } else {
            // PDF and SVG measure their pages in points.
            const bool page = format != efPng;
            const double unit = page ? 72.0 / ppi : 1.0;
            std::unique_ptr<TVectorDocument> doc =
                CreateVectorDocument(page ? (format == efPdf ? vfPdf : vfSvg) : vfRaster, path, double(w) * unit,
                                     double(h) * unit, scale * unit);
            doc->SetResolution(scale);
            for (std::size_t k = 0; k < charts.size(); ++k) charts[k]->RenderVector(*doc, ppi, tops[k]);
            doc->Finish();
        }
    } catch (const EZelvoError&) {
        throw;
    } catch (const Exception& e) {
        throw EZelvoPlotvaneError(e.Message());
    }
}

}  // namespace plotvane
