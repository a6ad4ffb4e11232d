#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/device_caps.h"
#include "platform/graphics.h"
#include "platform/types.h"
#include "platform/vector_device.h"

namespace plotvane {

class TBitmap;
class TCanvas;
class TFontFace;

// Text alignment flags of the device context.
inline constexpr unsigned TA_NOUPDATECP = 0, TA_UPDATECP = 1;
inline constexpr unsigned TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6;
inline constexpr unsigned TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;

// Device capability indices.
inline constexpr int ASPECTX = 40, ASPECTY = 42, LOGPIXELSX = 88, LOGPIXELSY = 90;

// The device context behind a canvas; a canvas's Handle() points at its own.
struct TDeviceContext {
    TCanvas* Canvas = nullptr;
    int PixelsPerInch = 0;  // 0: the screen's
    int AspectX = 36, AspectY = 36;
    unsigned TextAlign = TA_LEFT | TA_TOP;
};
using HDC = TDeviceContext*;

int GetDeviceCaps(HDC dc, int index);

// Returns the previous alignment.
unsigned SetTextAlign(HDC dc, unsigned flags);

// Draws on a 32-bit 0x00RRGGBB pixel surface owned by someone else, clipped to it.
class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;

    // The surface; a null or empty one makes every primitive a no-op.
    void SetSurface(std::uint32_t* pixels, int width, int height);
    int SurfaceWidth() const { return FWidth; }
    int SurfaceHeight() const { return FHeight; }

    TPen& Pen() { return FPen; }
    const TPen& Pen() const { return FPen; }
    TBrush& Brush() { return FBrush; }
    const TBrush& Brush() const { return FBrush; }
    TFont& Font() { return FFont; }
    HDC Handle() { return &FDC; }

    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);
    void Polyline(std::initializer_list<TPoint> points) { Polyline(std::span<const TPoint>(points.begin(), points.size())); }
    // A path of fine points: kept as they are on a vector device, on the nearest pixels elsewhere.
    void FinePolyline(std::span<const TFinePoint> points);
    void Polygon(std::span<const TPoint> points);
    void Polygon(std::initializer_list<TPoint> points) { Polygon(std::span<const TPoint>(points.begin(), points.size())); }
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Brush only, no outline.
    void FillRect(const TRect& r);
    // Columns Left..Right-1 of rows Top..Bottom-1 in one colour, whatever pen and brush hold.
    void FillSolid(const TRect& r, TColor color) { FillPixels(r, ColorToPixel(color)); }
    // The same with the colour already a pixel value (ColorToPixel), for many small fills.
    void FillPixels(const TRect& r, std::uint32_t pixel);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }

    void SetPixel(int x, int y, TColor color);
    // clNone (-1 as the platform reports it) outside the surface.
    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color) { SetPixel(x, y, color); }

    void TextOut(int x, int y, std::string_view text);
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);
    TSize TextExtent(std::string_view text);

    void Draw(int x, int y, const TBitmap& bitmap);
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);

    // While a device is attached every primitive goes to it, in this canvas's coordinates placed
    // by the frame, and the surface is left alone (it still sizes the drawing code's clipping);
    // null detaches. The canvas then has the device's capabilities.
    void AttachVector(TVectorDevice* device, const TVectorFrame& frame = {}) {
        FVector = device;
        FFrame = frame;
        if (device) FVectorCaps = device->Caps();
    }
    TVectorDevice* VectorDevice() const { return FVector; }

    // Device pixels per logical pixel of what is drawn here (2 on a doubled screen). Coordinates
    // stay device pixels; the sizes the drawing does not state in them follow the scale: the
    // pen's width (a 1-pixel pen strokes 2 pixels wide at scale 2) and its dash lengths, and the
    // font's pixel height. Drawing code takes its own sizes through Px. 1 changes nothing.
    void SetDeviceScale(double scale);
    double DeviceScale() const { return FScale; }
    // A size of `logical` pixels in device pixels: `logical` itself at scale 1.
    int Px(int logical) const { return FScale == 1 ? logical : ScaledPx(logical, FScale); }
    static int ScaledPx(int logical, double scale);
    // The pen's width in device pixels.
    int PenWidth() const { return FScale == 1 ? FPen.Width() : std::max(1, ScaledPx(FPen.Width(), FScale)); }

    // What the device drawn on can do: the attached vector device's, else the surface's (its
    // owner's to set: raster by default).
    const TDeviceCaps& Caps() const { return FVector ? FVectorCaps : FCaps; }
    void SetCaps(const TDeviceCaps& caps) { FCaps = caps; }

    // True when a path stroked now is a plain copy of the pen's colour (solid style, copy mode,
    // a surface to draw on): then a polyline's pixels are the union of its segments' pixels, in
    // any order, however it is cut into pieces (a width-1 line leaves out its last point).
    bool SolidCopyPen() const;
    // The same, of width 1.
    bool ThinSolidPen() const { return SolidCopyPen() && PenWidth() <= 1; }
    // True when a path stroked now is the union of its segments' dashes in the pen's colour: a
    // styled width-1 pen in copy mode with a clear brush, on a surface whose dashes go on from
    // call to call. Then its segments may be
    // drawn in any order and in any pieces, each at the step of the pattern the path has reached
    // there (from 0 at its start, on by each segment's length: the greater of |dx| and |dy|).
    bool ClearDashPen() const;
    // With ClearDashPen, the segments of a path from row rows[k] to rows[k + 1] of column x, the
    // first at step `phase` of the pattern (0 to 23); returns the step after the last.
    int DashColumn(int x, std::span<const int> rows, int phase);
    // With ClearDashPen, one segment at step `phase`, end excluded; returns the step after it.
    int DashSegment(int x0, int y0, int x1, int y1, int phase);

private:
    template <class Plot> void WalkLine(int x0, int y0, int x1, int y1, Plot&& plot) const;
    template <class Span> void WideLine(int x0, int y0, int x1, int y1, Span&& span) const;
    void StrokeSegment(int x0, int y0, int x1, int y1);
    void StrokePath(std::span<const TPoint> points, bool closed);
    void StrokeThinPath(std::span<const TPoint> points, bool closed);
    // Consecutive vertical segments First..Last-1 of a path, in one column: rows Top..Bottom,
    // Length steps in all.
    struct TColumnRun {
        std::size_t First = 0, Last = 0;
        int Top = 0, Bottom = 0;
        long long Length = 0;
    };
    void StrokeDashedColumn(std::span<const TPoint> points, const TColumnRun& run);
    // Rows of column x already set, bit i for row Base + i, not yet written.
    struct TDashWindow {
        long long Base = 0;
        std::uint64_t Bits = 0;
    };
    template <class Row>
    long long DashRows(int x, std::size_t count, Row&& row, long long phase, std::optional<TDashWindow> from = std::nullopt);
    void PutDashes(int x, long long from, std::uint64_t on);
    void FillSpan(int y, int x0, int x1, std::uint32_t pixel, TPenMode mode);
    void PlotPixel(int x, int y, std::uint32_t pixel, TPenMode mode);
    void FrameRect(TRect outer, int thickness, bool outline, bool fill, TPenMode mode);
    void StrokeScaledDashes(int x0, int y0, int x1, int y1);
    TFontFace& Face();

    TVectorDevice* FVector = nullptr;
    TVectorFrame FFrame;
    TDeviceCaps FCaps = kRasterCaps, FVectorCaps = kVectorCaps;
    double FScale = 1;
    std::uint32_t* FPixels = nullptr;
    int FWidth = 0, FHeight = 0;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TDeviceContext FDC;
    TPoint FPenPos;
    long long FDashPhase = 0;  // continues across LineTo calls until MoveTo
    std::shared_ptr<TFontFace> FFace;  // held: the face map may drop it meanwhile
    std::vector<double> FCrossings;       // scratch of the polygon scanline
    std::vector<std::uint8_t> FCoverage;  // scratch of xor primitives that overlap themselves
    std::vector<int> FColumnMap;          // scratch of StretchDraw
};

}  // namespace plotvane
