#pragma once
// A device that receives a canvas's primitives as shapes instead of pixels: a PDF or SVG page, or
// a picture rasterised at another resolution. A canvas with one attached (TCanvas::AttachVector)
// forwards every primitive to it in its own pixel coordinates, with the origin and the clip of the
// attachment; the drawing code is the same as on a pixel surface.
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_caps.h"
#include "platform/exception.h"
#include "platform/graphics.h"
#include "platform/types.h"

namespace plotvane {

class TBitmap;
class TFontFace;

// Where a canvas's pixel (0, 0) lies on the device, and the device pixels it may draw on.
struct TVectorFrame {
    TPoint Origin;
    TRect Clip;
};

// A point of a path kept as the data has it rather than on the canvas's pixels: (x, y) stands
// where the centre of pixel (x, y) does for whole numbers.
struct TFinePoint {
    double X = 0, Y = 0;
};

class TVectorDevice {
public:
    virtual ~TVectorDevice() = default;
    // A canvas attached to the device takes these.
    virtual TDeviceCaps Caps() const { return kVectorCaps; }
    // Coordinates are the canvas's pixels; pixel (x, y) is the unit square from (x, y) to
    // (x + 1, y + 1) before the frame's origin is added. A path's points stand for pixel centres.
    virtual void StrokePath(const TVectorFrame& f, std::span<const TPoint> points, bool closed, const TPen& pen) = 0;
    // An open path of fine points; a device that keeps no fractions takes the nearest pixels.
    virtual void StrokeFinePath(const TVectorFrame& f, std::span<const TFinePoint> points, const TPen& pen) {
        FRounded.clear();
        for (const TFinePoint& p : points) FRounded.push_back({int(std::lround(p.X)), int(std::lround(p.Y))});
        StrokePath(f, FRounded, false, pen);
    }
    virtual void FillPolygon(const TVectorFrame& f, std::span<const TPoint> points, TColor color) = 0;
    // Pixels Left..Right-1 of rows Top..Bottom-1.
    virtual void FillRect(const TVectorFrame& f, const TRect& r, TColor color) = 0;
    // The outline through the centres of the box's edge pixels.
    virtual void StrokeRect(const TVectorFrame& f, const TRect& r, const TPen& pen) = 0;
    virtual void Ellipse(const TVectorFrame& f, const TRect& box, const TPen* pen, const TColor* fill) = 0;
    // Text with its top-left at (x, y), each glyph at the pen positions the raster path uses.
    virtual void Text(const TVectorFrame& f, int x, int y, std::string_view text, const TFont& font, TFontFace& face) = 0;
    virtual void Image(const TVectorFrame& f, const TRect& dest, const TBitmap& bitmap) = 0;

    // The output's pixels per canvas pixel at the highest resolution it claims (a page's at the
    // resolution it was laid out for): how finely the drawing keeps a path's points.
    double Resolution() const { return FResolution; }
    void SetResolution(double r) { FResolution = r > 0 && std::isfinite(r) ? r : 1; }

private:
    double FResolution = 1;
    std::vector<TPoint> FRounded;
};

class EVectorError : public Exception { using Exception::Exception; };

enum TVectorFormat : std::uint8_t { vfPdf, vfSvg, vfRaster };

// A document drawn through its device. Widths and heights are the output's: points for PDF and
// SVG, pixels for a raster (written as PNG); Scale maps canvas pixels onto them. The file is
// written by the rules of TPictureFile (platform/picture_file.h): Finish puts it in place once
// every write was checked, or raises; a document dropped unfinished leaves the target as it was.
class TVectorDocument : public TVectorDevice {
public:
    virtual void Finish() = 0;
};

// SVG is always there; PDF and a raster need a build with Cairo.
bool VectorFormatAvailable(TVectorFormat format);
std::unique_ptr<TVectorDocument> CreateVectorDocument(TVectorFormat format, const std::string& path, double width,
                                                      double height, double scale);

}  // namespace plotvane
