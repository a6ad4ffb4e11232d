#pragma once
// The chart control: up to 16 superimposed layers with their axes, drawn into one rectangle.
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/crosshair.h"
#include "base/enums.h"
#include "base/errors.h"
#include "base/layers.h"
#include "base/textlabel.h"
#include "chart/model/background.h"
#include "chart/model/chart_data.h"
#include "chart/model/chart_look.h"
#include "chart/model/data_element.h"
#include "chart/model/joint_layers.h"
#include "chart/model/layer_transforms.h"
#include "chart/model/legend.h"
#include "chart/model/paint_scratch.h"
#include "chart/model/pixel_map.h"
#include "chart/model/pointer_state.h"
#include "chart/model/range_history.h"
#include "chart/model/scale_props.h"
#include "chart/series.h"
#include "chart/series_feed.h"
#include "platform/controls.h"
#include "platform/dates.h"
#include "scale/scale.h"

namespace plotvane {


class TCustomPlotvane;
class TPaintBatch;
class TAxisLink;
namespace detail {
class TElementPass;
}
using TRenderEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int Top, int Left)>;
using TMouseMoveInChartEvent =
    std::function<void(TObject* Sender, bool InChart, TShiftState Shift, double rMousePosX, double rMousePosY)>;
using TRubberBandEvent = std::function<void(TObject* Sender, int Layer, double LoX, double LoY, double HiX, double HiY)>;
using TZoomPanEvent = std::function<void(TObject* Sender)>;
// A figure of the chart: Begins once the chart is laid out at the figure's size, just before it is
// drawn, with the columns of the chart area that a device pixel's line fold tells apart
// (ColumnsPerPixel: 1 for a picture of pixels, more for a device that keeps fractions); and
// again with Begins false once it is drawn or failed, before the chart takes its own size back.
// Whatever draws points that depend on the chart area's size (a series read per view from a
// source) fetches the figure's own there; an exception fails the save with its message.
using TFigureEvent = std::function<void(TObject* Sender, bool Begins, double ColumnsPerPixel)>;
using TCrossHairMoveEvent = std::function<void(TObject* Sender, TCrossHair& WhichCrossHair)>;
using TTextLabelMoveEvent = std::function<void(TObject* Sender, TTextLabel& WhichTextLabel)>;


inline constexpr int kMaxShadowWidth = 32;

// How RenderData draws the chart area; the defaults are those of a paint.
struct TRenderOptions {
    bool BlackAndWhite = false;  // element lines and texts in black, fills in silver
    bool OmitGrid = false;
};

// What SaveImage writes. 0 is the chart's own size and the screen's pixels per inch; a width or
// height alone keeps the other at the chart's own.
enum TExportFormat : std::uint8_t { efAuto, efPng, efSvg, efPdf };
struct TExportOptions {
    TExportFormat Format = efAuto;  // efAuto: from the file name's extension
    int Width = 0;                  // of the picture in pixels at Ppi, 1 to kMaxExportSide
    int Height = 0;
    int Ppi = 0;                    // kMinExportPpi to kMaxExportPpi
};
inline constexpr int kMaxExportSide = 16384, kMinExportPpi = 48, kMaxExportPpi = 1200;

class TCustomPlotvane : public TCustomControl, public TSeriesOwner {
    PLOTVANE_CLASS(TCustomPlotvane)
public:
    // A new chart's settings; the published properties declare the same values as defaults.
    static constexpr int kDefaultMarginLeft = 50, kDefaultMarginRight = 10, kDefaultMarginTop = 16,
                         kDefaultMarginBottom = 32;
    static constexpr TColor kDefaultFillColor = 0xC0C0C0, kDefaultChartColor = TChartLook::kDefaultChartColor,
                            kDefaultWindColor = TChartLook::kDefaultWindColor;
    static constexpr std::uint8_t kDefaultLineWidth = 1;

    explicit TCustomPlotvane(TComponent* owner);
    ~TCustomPlotvane() override;

    // ---- Object model and repaint ----
    void Loaded() override;
    virtual void UpdateTransforms();
    virtual void RenderBackground(TCanvas& canvas, int originX, int originY);
    virtual void RenderData(TCanvas& canvas, int originX, int originY, TRenderOptions options = {});
    // The same with the two options as loose flags, for callers written against that form.
    void RenderData(TCanvas& canvas, int originX, int originY, bool blackAndWhite, bool omitGrid) {
        RenderData(canvas, originX, originY, TRenderOptions{blackAndWhite, omitGrid});
    }
    void RenderScales(TCanvas& canvas);
    void RenderGrid(TCanvas& canvas, int originX, int originY);
    // The display list, drawn in index order (the element pass of RenderData).
    void RenderElements(TCanvas& canvas, int originX, int originY, bool blackAndWhite);
    // The grid value after `current` on one axis; index counts the values from 1.
    long double NextGridValue(bool logarithmic, int index, bool vertical, long double step, long double current);
    // Labels 30 down to 1, so that label 1 lies on top.
    void RenderTextLabels(TCanvas& canvas, int originX, int originY);
    // A label's anchor in control pixels: its pixel coordinates as they stand, its data
    // coordinates through its layer, as its attach mode says.
    TPoint TextLabelAnchor(int k) const;
    void RenderCrossHairsAndCopy(int offsetX, int offsetY, TBitmap& bitmap, TCanvas& target);
    virtual void SetPaintSuspended(bool value);
    bool PaintSuspended() const { return FPaintSuspended; }
    bool AutoRedraw() const { return FAutoRedraw; }
    // Switching it on paints once: what was changed while it was off shows.
    void SetAutoRedraw(bool v);
    void SetMouseAffectsLayer(int layer, bool affects);
    bool MouseAffectsLayer(int layer) const { return IsLayer(layer) && FMouse.AffectsLayer[std::size_t(layer)]; }
    int MouseLayer() const { return FMouse.Layer; }
    TScalePropsHoriz& XAxisProps(int layer);
    TScalePropsVert& YAxisProps(int layer);
    TScale& XScale(int layer);  // the internal scales
    TScale& YScale(int layer);
    TScalePropsHoriz& Scale1X() { return XAxisProps(1); }
    TScalePropsHoriz& Scale2X() { return XAxisProps(2); }
    TScalePropsHoriz& Scale3X() { return XAxisProps(3); }
    TScalePropsHoriz& Scale4X() { return XAxisProps(4); }
    TScalePropsVert& Scale1Y() { return YAxisProps(1); }
    TScalePropsVert& Scale2Y() { return YAxisProps(2); }
    TScalePropsVert& Scale3Y() { return YAxisProps(3); }
    TScalePropsVert& Scale4Y() { return YAxisProps(4); }
    TCrossHair& CrossHair(int k) { return *FCrossHairs[std::size_t(std::clamp(k, 1, kCrossHairs))]; }
    TCrossHair& CrossHair1() { return CrossHair(1); }
    TCrossHair& CrossHair2() { return CrossHair(2); }
    TCrossHair& CrossHair3() { return CrossHair(3); }
    TCrossHair& CrossHair4() { return CrossHair(4); }
    TTextLabel& TextLabel(int k) { return *FTextLabels[std::size_t(std::clamp(k, 1, kTextLabels))]; }
    TBakGndImg& BackGroundImg() { return *FBackGroundImg; }
    // One entry per shown series; drawn by RenderData in a corner of the chart area, or by
    // RenderScales in the right margin.
    TLegend& Legend() { return *FLegend; }
    // Puts the legend where it covers no data in the present view: of the chart area's corners and
    // the middles of its edges the first that holds it clear of every shown series' line and
    // markers, else outside on the right (a host without AutoMargins then gives it the margin) if
    // it is no wider than half the chart area, else the place covering the least.
    // Counted on a coarse grid of each series' lowest and highest row per band of columns, so it
    // costs what the bands cost, not what the points do. A host calls it after a fit and a resize.
    void PlaceLegend();
    TJointLayers& JointLayers() { return *FJointLayers; }

    // ---- Transforms ----
    void DataToPixel(int layer, double x, double y, int& pixX, int& pixY) const;
    // The transform of a layer (clamped into 1..16) for mapping many points: the same pixels.
    TLayerMap LayerMap(int layer) const;
    void PixelToData(int layer, int pixX, int pixY, double& x, double& y) const;
    bool Isometric() const { return FAspect.Isometric; }
    void SetIsometric(bool v);

    // ---- Layout ----
    int MarginLeft() const { return FLayout.MarginLeft; }
    void SetMarginLeft(int v);
    int MarginRight() const { return FLayout.MarginRight; }
    void SetMarginRight(int v);
    int MarginTop() const { return FLayout.MarginTop; }
    void SetMarginTop(int v);
    int MarginBottom() const { return FLayout.MarginBottom; }
    void SetMarginBottom(int v);
    int ShadowWidth() const { return FLayout.ShadowWidth; }
    void SetShadowWidth(int v);
    void SetBounds(int left, int top, int width, int height) override;
    // Margins, shadow, positions of captions and axes, tick lengths, gaps, fonts and pens are
    // logical pixels, drawn at this many device pixels each; the bounds stay device pixels.
    void SetDeviceScale(double scale) override;
    TpvLayout StandardLayout() const { return FLayout.StandardLayout; }
    void SetStandardLayout(TpvLayout v);
    // The chart area in control pixels, end-exclusive like every TRect: columns MarginLeft up to
    // Width - MarginRight - ShadowWidth, rows likewise. The chart bitmap covers it and the frame
    // runs along its first and last columns and rows.
    TRect ChartArea() const;
    bool InChartArea(int x, int y) const { return ChartArea().Contains(x, y); }

    // ---- Axes ----
    void ApplyScaleProps(TScale& scale, const TScaleProps& props);
    // Both axes of a layer: the horizontal object to its scale, then the vertical one.
    void ApplyLayerScaleProps(int layer);
    // The width in pixels of the widest tick label that vertical axis `layer` (1..16) draws at
    // its present range, settings and the chart's size (shown or not), with the texts the scale
    // builds, before any OnBeforeTickLabel; 0 when it draws none or the layer does not exist.
    // Its labels begin kVertLabelOffset pixels beyond the axis line, so an axis on the right at
    // ScalePos p shows them whole with MarginRight >= p + kVertLabelOffset + this width.
    int YAxisLabelWidth(int layer);
    // The power of ten its labels leave to one "1eN" over the axis, in the current view (0: none).
    int YAxisLabelPower(int layer);

    // With AutoAxes on, the vertical axis of each layer 2..16 that holds a series shows on the
    // right of the chart area, each later one beyond the labels of the one before; an axis whose
    // layer holds no series any more is hidden again. Layer 1's axis stays as it is set. Applied
    // when switched on and at every paint. Off by default.
    bool AutoAxes() const { return FAuto.Axes; }
    void SetAutoAxes(bool v);
    // With AutoMargins on, every paint first sizes the four margins to what lies around the chart
    // area: the vertical axes' labels at the sides (and a legend outside on the right), the
    // captions above, the horizontal axes' labels and captions below. A margin set by hand holds
    // until the next paint. Off by default.
    bool AutoMargins() const { return FAuto.Margins; }
    void SetAutoMargins(bool v);

    // ---- Joins, ranges and history ----
    void SetLayerRanges(int layer, bool recordHistory, long double xLow, long double yLow, long double xHigh,
                        long double yHigh, bool applyLimits);
    void StoreLayerRanges(int layer, bool recordHistory, long double xLow, long double yLow, long double xHigh,
                          long double yHigh, bool applyLimits);
    // A new join: the layer takes its controller's horizontal or vertical range.
    void ApplyJoin(bool horizontal, int layer, int controller);
    void PushRangeHistory();
    void ResetRangeHistory();
    using TRangeEntry = plotvane::TRangeEntry;
    // Entry k (1..kHistory) of a layer's ring; the ring index points at the entry written next.
    TRangeEntry RangeHistory(int layer, int k) const { return FHistory.Entry(layer, k); }
    int RangeHistoryIndex() const { return FHistory.Slot(); }
    const TRangeHistory& History() const { return FHistory; }
    // Steps back (or forward) through the recorded ranges: restores every layer, repaints once.
    // False when there is nothing to step to.
    bool HistoryBack();
    bool HistoryForward();
    // The link whose members share this chart's time axis and history (TAxisLink::Add), or null.
    TAxisLink* AxisLink() const { return FLink; }
    // Fitting to the data: the extent of the layer's drawable elements (false when it has none);
    // the ranges a fit sets, x over the data and y with FitMargin's small margin; and the fit
    // itself, through SetLayerRanges and recorded in the history.
    bool DataExtent(int layer, double& xLow, double& yLow, double& xHigh, double& yHigh) const;
    bool FittedRanges(int layer, double& xLow, double& yLow, double& xHigh, double& yHigh) const;
    void FitLayerToData(int layer);
    // The range a fit gives a vertical axis for data from lo to hi: a span of zero widened about
    // its value, then a pad of a small share of the span on each side (of the ratio on a
    // logarithmic axis), not rounded out to a tick, so that the data fill the height.
    static void FitMargin(long double& lo, long double& hi, const TScaleProps& axis);
    // The mouse wheel zooms the flagged layers about the pointer: both axes, with Shift the
    // horizontal one only, with Ctrl the vertical one. A burst of wheel steps is one history entry.
    bool WheelZoom() const { return FMouse.WheelZoom; }
    void SetWheelZoom(bool v) { FMouse.WheelZoom = v; }
    // 0 for all four switches the limits off.
    void SetRangeLimits(long double xMin, long double yMin, long double xMax, long double yMax);
    std::array<long double, 4> RangeLimits() const { return {FLimits.XMin, FLimits.YMin, FLimits.XMax, FLimits.YMax}; }

    // ---- Sharing and appearance ----
    TCustomPlotvane* UseDataOf() const { return FData.UseDataOf; }
    void SetUseDataOf(TCustomPlotvane* v);
    int DataSharerCount() const { return int(FData.Sharers().size()); }
    TCustomPlotvane* DataSharer(int k) const {
        return k >= 1 && k <= DataSharerCount() ? FData.Sharers()[std::size_t(k - 1)] : nullptr;
    }
    // Read only: the list changes through the operations below, which keep sharers and the
    // chart's index of it up to date.
    std::shared_ptr<const TDisplayList> DisplayList() const { return FData.List(); }
    int ElementCount() const { return int(FData.Elements().size()); }

    // ---- Display list ----
    // Every operation below checks all of its input first: on bad input it raises
    // EZelvoPlotvaneError and changes nothing. A chart that shows another chart's data refuses
    // every change of the list. With AutoRedraw on, each call that changes something repaints
    // once (the owner and its sharers alike). A NaN coordinate is a gap: that element draws
    // nothing and a line does not cross it.
    int AddElement(const TDataElement& e);
    void AddElements(std::span<const TDataElement> es);
    // Elements in the chart's DataColor, FillColor, PenStyle, LineWidth and ClassDefault.
    TDataElement MakeElement(TElementKind kind, int layer, double x, double y) const;
    void MoveTo(int layer, double x, double y);
    void DrawTo(int layer, double x, double y);
    void AddPolyline(int layer, std::span<const double> x, std::span<const double> y);
    void AddMarkers(int layer, std::span<const double> x, std::span<const double> y, int markerType);
    // A text element of the chart's font size and TextAlignment, centred vertically on (x, y).
    int AddText(int layer, double x, double y, std::string_view text);
    // A series' placeholder reads as the series shown as an element (see AddSeries).
    const TDataElement& Element(int index) const;
    void SetElement(int index, const TDataElement& e);
    void ClearData();
    // Room for n more elements in one allocation, for a host about to add them in several calls.
    void ReserveElements(std::size_t n);
    int RemoveClass(int classNumber);
    void SetClassDrawFlag(int classNumber, bool draw);
    void SetLayerDrawFlag(int layer, bool draw);

    // ---- Series ----
    // A named data set on one layer (1..16), drawn by its own attributes at its place in the
    // display list's order, where a placeholder element is appended for it (Element of it shows
    // the series as an element; AddElement and SetElement refuse one). A new series takes the
    // chart's pen width and class default, a colour of the series palette (the first one no
    // series of the chart uses, else the next in turn), a solid line without markers. The
    // reference stays valid until the series is removed (by RemoveSeries, RemoveClass or
    // ClearData). On a chart showing another chart's data, Series gives read-only views.
    TSeries& AddSeries(int layer, std::string name);
    int SeriesCount() const;
    // 0-based, in the order added.
    TSeries& Series(int index);
    void RemoveSeries(const TSeries& series);
    // The default colours of new series: ten that viewers with a colour vision deficiency can
    // tell apart, dark enough for a light chart background.
    static std::span<const TColor> SeriesPalette();

    // ---- Following the newest data (a strip chart) ----
    // While on, each change of a series' points scrolls the x axes so that the newest x of the
    // shown series (visible, on a drawn class and layer; newest: the greatest finite x of a point
    // whose y is finite) lies at the end of the range with the larger value, the right edge
    // unless the axis runs backwards, the span kept (on a logarithmic axis, the ratio). Layers
    // move as a pan moves them: those the mouse affects (SetMouseAffectsLayer) together, as one
    // time axis, to the newest of all their series; every other layer with a series to its own
    // newest; a layer joined to another's x axis with its controller, for which its series
    // count. Layers without a shown series, and all while no series holds such a point, keep
    // their ranges. The scroll is painted by the append's own paint (one per call with
    // AutoRedraw), ignores RangeLimits, raises no OnZoomPan and records no history; a step
    // through the history from a scrolled view records that view first, as a gesture records
    // the view it starts from.
    // The user's moves of an x range turn it off: a pan or zoom drag or wheel zoom that moves
    // one, a zoom window or rubber band, a step through the history, FitLayerToData. The host's
    // SetLayerRanges does not: the span it sets is kept, and the next append brings the newest
    // back to the edge. Switching it on scrolls to the newest at once and paints, as a range
    // change does (not when the view is there already): a host binds the End key to
    // SetFollowNewest(true). Off by default.
    void SetFollowNewest(bool v);
    bool FollowNewest() const { return FFollow.On; }
    // While following, each vertical axis fits the points of the shown series that lie in its
    // layers' x ranges (a layer joined to another's y axis counts for its controller), by the
    // margin rule of FittedRanges: an end grows at once when a point passes it, and comes in
    // only once the data have left room beyond it for FollowShrinkDelay milliseconds (more than a
    // fifth of the axis), so the axis neither lags new extremes nor jitters with the noise.
    // It happens in the step that scrolls the x axes (no history, no OnZoomPan, RangeLimits
    // ignored). The user's vertical pan or zoom of an axis (a drag, the wheel, a zoom window, a
    // step through the history) stops it for that axis; SetFollowNewest(true) and switching
    // this on again resume every axis, fitted at once. Off by default.
    void SetFollowAutoScale(bool v);
    bool FollowAutoScale() const { return FFollow.FitY; }
    // Whether the vertical axis of the layer is being fitted now: following and this on, and no
    // gesture of the user stopped it.
    bool FollowAutoScaling(int layer) const;
    static constexpr int kDefaultFollowShrinkDelay = 1000;
    int FollowShrinkDelay() const { return FFollow.ShrinkDelayMs; }
    // In milliseconds, 0 to a day; a new delay counts from the next step.
    void SetFollowShrinkDelay(int ms);

    TColor WindColor() const { return FLook.WindColor; }
    void SetWindColor(TColor v) { FLook.WindColor = v; Repaint_(); }
    TColor ChartColor() const { return FLook.ChartColor; }
    void SetChartColor(TColor v) { FLook.ChartColor = v; Repaint_(); }
    TColor ChartFrameColor() const { return FLook.ChartFrameColor; }
    void SetChartFrameColor(TColor v) { FLook.ChartFrameColor = v; Repaint_(); }
    TColor GridColor() const { return FLook.GridColor; }
    void SetGridColor(TColor v) { FLook.GridColor = v; Repaint_(); }
    GridStyleType GridStyle() const { return FLook.GridStyle; }
    void SetGridStyle(GridStyleType v) { FLook.GridStyle = v; Repaint_(); }
    double GridDx() const { return FLook.GridDx; }
    void SetGridDx(double v);
    double GridDy() const { return FLook.GridDy; }
    void SetGridDy(double v);
    TShadowStyle ShadowStyle() const { return FLook.ShadowStyle; }
    void SetShadowStyle(TShadowStyle v) { FLook.ShadowStyle = v; Repaint_(); }
    TColor ShadowColor() const { return FLook.ShadowColor; }
    void SetShadowColor(TColor v) { FLook.ShadowColor = v; Repaint_(); }
    TColor ShadowBakColor() const { return FLook.ShadowBakColor; }
    void SetShadowBakColor(TColor v) { FLook.ShadowBakColor = v; Repaint_(); }
    const std::string& Caption() const { return FLook.Caption; }
    void SetCaption(const std::string& v) { FLook.Caption = v; Repaint_(); }
    int CaptionPosX() const { return FLook.CaptionPosX; }
    void SetCaptionPosX(int v) { FLook.CaptionPosX = v; Repaint_(); }
    int CaptionPosY() const { return FLook.CaptionPosY; }
    void SetCaptionPosY(int v) { FLook.CaptionPosY = v; Repaint_(); }
    TAlignment CaptionAlignment() const { return FLook.CaptionAlignment; }
    void SetCaptionAlignment(TAlignment v) { FLook.CaptionAlignment = v; Repaint_(); }
    TCaptionAnchorHoriz CaptionAnchorHoriz() const { return FLook.CaptionAnchorHoriz; }
    void SetCaptionAnchorHoriz(TCaptionAnchorHoriz v) { FLook.CaptionAnchorHoriz = v; Repaint_(); }
    TCaptionAnchorVert CaptionAnchorVert() const { return FLook.CaptionAnchorVert; }
    void SetCaptionAnchorVert(TCaptionAnchorVert v) { FLook.CaptionAnchorVert = v; Repaint_(); }
    TFontStyles TextFontStyle() const { return FLook.TextFontStyle; }
    void SetTextFontStyle(TFontStyles v) { FLook.TextFontStyle = v; Repaint_(); }
    TTextBkg TextBkStyle() const { return FLook.TextBkStyle; }
    void SetTextBkStyle(TTextBkg v) { FLook.TextBkStyle = v; Repaint_(); }
    TColor TextBkColor() const { return FLook.TextBkColor; }
    void SetTextBkColor(TColor v) { FLook.TextBkColor = v; Repaint_(); }
    TAlignment TextAlignment() const { return FLook.TextAlignment; }
    void SetTextAlignment(TAlignment v) { FLook.TextAlignment = v; Repaint_(); }
    std::uint8_t LineWidth() const { return FNew.LineWidth; }
    void SetLineWidth(std::uint8_t v) { FNew.LineWidth = v; }
    TColor DataColor() const { return FNew.DataColor; }
    void SetDataColor(TColor v) { FNew.DataColor = v; }
    TColor FillColor() const { return FNew.FillColor; }
    void SetFillColor(TColor v) { FNew.FillColor = v; }
    TPenStyle PenStyle() const { return FNew.PenStyle; }
    void SetPenStyle(TPenStyle v) { FNew.PenStyle = v; }
    std::uint8_t ClassDefault() const { return FNew.ClassDefault; }
    void SetClassDefault(std::uint8_t v) { if (v != 255) FNew.ClassDefault = v; }
    int AllocSize() const { return FAllocSize; }
    void SetAllocSize(int v) { if (v >= 1 && v <= 1000000) FAllocSize = v; }
    TMouseActMode MouseAction() const { return FMouse.Action; }
    void SetMouseAction(TMouseActMode v) { FMouse.Action = v; }
    bool MouseCursorFixed() const { return FMouse.CursorFixed; }
    void SetMouseCursorFixed(bool v) { FMouse.CursorFixed = v; }

    bool ClassDrawFlag(int c) const { return FData.ClassDraw(c); }
    bool LayerDrawFlag(int layer) const { return FData.LayerDraw(layer); }

    // The last mouse position: in pixels, and in the data coordinates of MouseLayer (written only
    // by moves inside the chart area).
    TPoint LastMousePos() const { return {FPointer.LastMouseX, FPointer.LastMouseY}; }
    double LastMouseDataX() const { return FPointer.LastDataX; }
    double LastMouseDataY() const { return FPointer.LastDataY; }
    bool DragStarted() const { return FPointer.DragStarted; }
    // The crosshair and the label that the last crosshair or label drag picked (1 at first).
    int SelectedCrossHair() const { return FPointer.ItemDrag.CrossHair; }
    int SelectedTextLabel() const { return FPointer.ItemDrag.TextLabel; }

    // ---- Rubber band, zoom window and rectangle capture ----
    // Arms the capture: the next press sets the first corner (a rectangle being drawn is dropped).
    void StartRectangleCapture();
    // Back to idle; an outline on the screen is erased.
    void CancelRectangleCapture();
    TMouseBoxState RectangleCaptureState() const { return FPointer.Rectangles.Capture; }
    TPoint CaptureFirstCorner() const { return FPointer.Rectangles.First; }
    TPoint CaptureSecondCorner() const { return FPointer.Rectangles.Second; }
    TZoomState ZoomState() const { return FPointer.Rectangles.Zoom; }

    // ---- Saving pictures ----
    // Writes the chart to a file: PNG, or SVG and PDF as vector pages with real text. Laid out as
    // on the screen and scaled by Ppi over the screen's pixels per inch, drawn by the printer's
    // rules. The file appears whole or not at all; a bad path, format or size raises
    // EZelvoPlotvaneError. PDF, SVG and PNG at another resolution need a build with Cairo.
    void SaveImage(const std::string& path, const TExportOptions& options = {});
    // Charts stacked top to bottom as one picture by SaveImage's rules: as wide as the picture,
    // each with its share of the height as on the screen. The size defaults to the first chart's
    // width and the charts' heights together.
    static void SaveStackedImage(const std::vector<TCustomPlotvane*>& charts, const std::string& path,
                                 const TExportOptions& options = {});

    // The off-screen pictures of a paint.
    TBitmap& ControlBitmap() { return FControlBitmap; }
    TBitmap& ChartBitmap() { return FChartBitmap; }
    TBitmap& ImageBitmap() { return FImageBitmap; }
    TMouseMoveInChartEvent OnMouseMoveInChart;
    TZoomPanEvent OnZoomPan;
    TFigureEvent OnFigure;
    TRubberBandEvent OnRubberBand;
    TScaleTickDrawnEvent OnScaleTickDrawn;
    TBeforeTickLabelEvent OnBeforeTickLabel;
    TRenderEvent OnDataRendered, OnBeforeRenderData, OnScalesRendered;
    TCrossHairMoveEvent OnCrossHairMove;
    TTextLabelMoveEvent OnTextLabelMove;
    TNotifyEvent OnMouseLeave, OnMouseEnter;

protected:
    void Paint() override;
    void WMPaint(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    void WMMouseMove(TMessage& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void WMGetDlgCode(TMessage& message) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    // Change callbacks of the owned objects.
    void OwnedObjectChanged(TObject* sender);
    void ScalePropsChanged(TObject* sender);
    // A chart setter's repaint: when AutoRedraw is on or the control is being designed.
    void Repaint_();
    // A size measured in device pixels as logical pixels, rounded up.
    int Logical(int device) const;
    void ApplyIsometric(int layer);
    enum TMarginSide : std::uint8_t { mgLeft, mgRight, mgTop, mgBottom };
    void ApplyMargin(TMarginSide side);
    // The chart bitmap's size for the chart area, less `cut` columns and rows.
    TSize ChartBitmapSize(int cut = 0) const;
    // The steps of a paint at the chart's present size: into `picture` as pixels, or onto a
    // vector document at ppi (export.cpp).
    void RenderPicture(TBitmap& picture);
    void RenderVector(TVectorDevice& device, int ppi, int top = 0);
    // The internal scales of a layer span the chart area's columns (horizontal) and rows (vertical).
    void FitScalesToChartArea(int layer);
    bool Loading() const { return ComponentState().Contains(csLoading); }

    // State used by the paint pipeline and the mouse.
    bool FPaintSuspended = true;
    // Set while ScalePropsChanged stores all sixteen layers' ranges: the transforms are
    // computed once at its end rather than after each layer.
    bool FTransformsDeferred = false;
    bool FAutoRedraw = false;
    // Memory the paints reuse: the element pass's canvas mask and marker grounds. Only this
    // chart's paint uses it; MaskBytes() tells what it holds between paints.
    detail::TPaintScratch FPaintScratch;

private:
    friend class TPaintBatch;
    friend class TAxisLink;
    friend class detail::TElementPass;
    // What a series asks of its chart (chart_series.cpp): after a change of its attributes only
    // the pictures are drawn again; after a change of its points the views follow first.
    bool ShowsOthersData() const override;
    bool HoldsSeries(const TSeriesData& series) const override;
    void SeriesAttributesChanged(const TSeriesData& series) override;
    void SeriesPointsChanged() override;
    // The handles Series gives, in the table's order: writable on the chart that owns the list,
    // views on a sharer.
    void SyncSeriesHandles();
    // Whether a series draws and counts for the legend and for following: visible, on a drawn
    // class and layer.
    bool SeriesShown(const TSeriesData& s) const;
    // Scrolls the x axes to the newest data as SetFollowNewest says, and fits the vertical ones
    // as SetFollowAutoScale says, without painting; true when a range was set.
    bool FollowNewestStep();
    bool FollowFitStep();
    // The crosshairs into a picture of the control (the first half of RenderCrossHairsAndCopy).
    void RenderCrossHairs(int offsetX, int offsetY, TBitmap& bitmap);
    // Every vertical axis fitted again, at once, by the next step.
    void ResumeFollowFit();
    struct TFollowState {
        bool On = false;
        // The view shown is one following scrolled to, not in the history: a step through the
        // history records it first, as a gesture records the view it starts from.
        bool Unrecorded = false;
        bool FitY = false;
        int ShrinkDelayMs = kDefaultFollowShrinkDelay;
        // What the vertical fit keeps of an axis (of the layer that controls it).
        struct TAxisFit {
            bool Stopped = false;  // by the user's gesture
            bool Snap = false;     // to the fit, both ends, at the next step
            // Since when the data in view have left room beyond each end (low, high).
            std::optional<std::chrono::steady_clock::time_point> Room[2];
        };
        std::array<TAxisFit, kLayers + 1> Axes{};
    } FFollow;
    // Ends following when the user's action it spans moves an x range, and stops the vertical
    // fit of each axis whose y range it moves.
    struct TUserXMove {
        explicit TUserXMove(TCustomPlotvane& chart);
        ~TUserXMove();
        TUserXMove(const TUserXMove&) = delete;
        TUserXMove& operator=(const TUserXMove&) = delete;
        TCustomPlotvane& Chart;
        std::array<std::pair<double, double>, kLayers + 1> Before, BeforeY;
    };
    std::vector<std::unique_ptr<TSeries>> FSeriesHandles;
    // What the legend shows: the visible series on shown classes and layers, and those a click on
    // their entry hid, in the order added.
    std::vector<TLegendEntry> LegendEntries() const;
    // The chart area's cells of the placement grid that a shown series draws in, row by row.
    std::vector<std::uint8_t> DataCells(int& columns, int& rows) const;
    // A click on the legend entry of series `index`: hides or shows it; with `only`, shows it
    // alone (or, when it is alone already, every series the legend hid).
    void ToggleSeriesFromLegend(int index, bool only);
    // The list may change only on the chart that owns it.
    TDisplayList& OwnList();
    // Repaint this chart and its sharers after a change of the list, after a change of one
    // element (`before` is what it was), or after elements were only added at its end.
    void DataChanged();
    void ElementChanged(std::size_t i, const TDataElement& before);
    void DataAppended();
    // A repaint after appends alone: with AutoRedraw on, it draws only the new elements on the
    // picture of the last such paint, so that a host drawing point by point pays for the new
    // points, not for all of them again.
    void RepaintAppended();
    // The chart area as the last paint after appends left it once the elements were drawn, and
    // where its element pass ended: valid only while nothing but appends happened since.
    struct TAppendSnapshot {
        bool Valid = false;
        const TDisplayList* List = nullptr;
        std::size_t Drawn = 0;
        TRect Area{};
        std::array<TLayerMap, kLayers + 1> Maps{};
        TPoint Current{}, PenPos{};
        bool Lifted = false;
        TBitmap Picture;
        bool Painting = false;  // a paint after appends is under way
    } FAppendSnapshot;
    bool SnapshotFits(std::size_t listSize) const;
    // Shows the list of another chart's data, or a copy of its own.
    void ShowListOf(const TChartData& owner);
    void ShowCopy();
    // Every chart showing the list draws it whole at its next paint, which comes now with AutoRedraw.
    void ListRewritten();
    void PanStep(int x, int y);
    void ZoomDragStep(int x, int y);
    void SetActionCursor(int x, int y);
    // Crosshair and label dragging: the pick on the first move of a drag, then one step per move.
    void PickDragItem(int x, int y);
    void DragItemStep(int x, int y);
    // The rectangle steps of the mouse hooks; a move clamps the position the rest of it uses.
    void RectanglePress(TMouseButton button, int x, int y);
    void RectangleMove(int& x, int& y);
    void RectangleRelease(TMouseButton button, int x, int y);
    void ZoomToRectangle();
    void ClampToChartArea(int& x, int& y) const;
    void ZoomWindowMove(int& x, int& y);
    // XOR outlines on the control's canvas: brings what is shown to what the rectangles want.
    void ShowOutlines();
    void XorOutline(const TRect& r);
    TPointerState FPointer;
    // Every layer's ranges as shown, and a recorded view restored into them with one paint.
    TRangeView ShownView() const;
    void RestoreView(const TRangeView& view);
    bool LayerExtent(int layer, bool xPositive, bool yPositive, double& xLow, double& yLow, double& xHigh,
                     double& yHigh) const;
    // The vertical range a fit gives the layer for values from low to high (the margin rule).
    bool FittedYRange(int layer, double low, double high, double& fittedLow, double& fittedHigh) const;
    // Pushes while one is alive collapse into one, made when the outermost ends.
    struct THistoryHold {
        explicit THistoryHold(TCustomPlotvane& chart) : Chart(chart) { Chart.FHistory.Hold(); }
        ~THistoryHold() {
            if (Chart.FHistory.Release()) Chart.PushRangeHistory();
        }
        THistoryHold(const THistoryHold&) = delete;
        THistoryHold& operator=(const THistoryHold&) = delete;
        TCustomPlotvane& Chart;
    };
    // Before a gesture changes the view (see TRangeHistory::RecordShown).
    void RecordShownView();

    int FAllocSize = 1000;
    TChartData FData;
    TBitmap FImageBitmap, FChartBitmap, FControlBitmap;  // the pictures of a paint
    TRect FUnfilled;  // what RenderScales left unfilled for the chart's bitmap to cover
    std::unique_ptr<TBakGndImg> FBackGroundImg = std::make_unique<TBakGndImg>();
    std::unique_ptr<TJointLayers> FJointLayers;
    std::unique_ptr<TLegend> FLegend;
    TChartLook FLook;
    // Where the chart area lies in the control.
    struct TLayout {
        int MarginLeft = kDefaultMarginLeft, MarginRight = kDefaultMarginRight, MarginTop = kDefaultMarginTop,
            MarginBottom = kDefaultMarginBottom, ShadowWidth = 0;
        TpvLayout StandardLayout = pvl_X1Bottom_Y1Left;
    } FLayout;
    // What the mouse does, and to which layers.
    struct TMouseSettings {
        TMouseActMode Action = maNone;
        int Layer = 1;
        std::array<bool, kLayers + 1> AffectsLayer{false, true};  // layer 1 only
        bool CursorFixed = true;
        bool WheelZoom = false;
    } FMouse;
    // What new elements take.
    struct TElementDefaults {
        TColor DataColor = clBlack, FillColor = kDefaultFillColor;
        TPenStyle PenStyle = psSolid;
        std::uint8_t LineWidth = kDefaultLineWidth;
        std::uint8_t ClassDefault = 0;
    } FNew;
    TLayerTransforms FTransforms;
    std::array<std::unique_ptr<TCrossHair>, kCrossHairs + 1> FCrossHairs;
    std::array<std::unique_ptr<TTextLabel>, kTextLabels + 1> FTextLabels;
    std::array<TScale*, kLayers + 1> FXScales{}, FYScales{};  // owned as components of the chart
    // What the internal scales share while RenderScales paints them.
    TScaleNeighbours FScaleNeighbours;
    std::array<std::unique_ptr<TScalePropsHoriz>, kLayers + 1> FXProps;
    std::array<std::unique_ptr<TScalePropsVert>, kLayers + 1> FYProps;
    // What AutoAxes and AutoMargins keep: the switches, and the axes AutoAxes showed.
    struct TAutoLayout {
        bool Axes = false, Margins = false;
        std::array<bool, kLayers + 1> Shown{};
    } FAuto;
    // Brings the axes and margins to what AutoAxes and AutoMargins ask, painting nothing.
    void ApplyAutoLayout();
    // Isometric: one data unit as long on both axes, in the screen's aspect.
    struct TAspect {
        int X = 36, Y = 36;
        bool Isometric = false;
    } FAspect;
    TRangeHistory FHistory;
    // The charts whose time axes move with this one's; null while it is in none.
    TAxisLink* FLink = nullptr;
    // The link when this chart's own change is to reach the other members: not while the link
    // itself brings another member's change here.
    TAxisLink* LinkToTell() const;
    // How many of the user's moves (TUserXMove) are under way: a linked member ends following too.
    int FUserMoves = 0;
    // The newest x of the shown series on the layers the mouse moves, the time axis following
    // scrolls to; -inf when there is none.
    double FlaggedNewestX() const;
    // The bounds that ranges set with limits applied keep to; all 0: none.
    struct TRangeLimits {
        long double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    } FLimits;
};

// How a batch of changes ends when nothing went wrong.
enum TBatchEnd : std::uint8_t {
    beRepaint,      // the chart paints once, if painting was on when the batch began
    beRestoreOnly,  // the flag is put back; a later paint request shows the result
};

// Suspends painting of a chart for a batch of changes and paints once when the batch ends.
// Batches nest: only the outermost one paints. When the batch ends by an exception the
// flag is put back without painting, so a failed change never leaves the chart dark.
class TPaintBatch {
public:
    explicit TPaintBatch(TCustomPlotvane& chart, TBatchEnd end = beRepaint);
    // May throw what the paint throws, but only when no exception is already on its way.
    ~TPaintBatch() noexcept(false);
    TPaintBatch(const TPaintBatch&) = delete;
    TPaintBatch& operator=(const TPaintBatch&) = delete;

private:
    TCustomPlotvane& FChart;
    bool FSaved;
    TBatchEnd FEnd;
    int FExceptions;
};

// The published chart.
class TPlotvane : public TCustomPlotvane {
    PLOTVANE_CLASS(TPlotvane)
public:
    explicit TPlotvane(TComponent* owner) : TCustomPlotvane(owner) {}
    void SetBounds(int left, int top, int width, int height) override {
        TCustomPlotvane::SetBounds(left, top, width, height);
    }

protected:
    // The window exists: painting may start, without painting now.
    void CreateWnd() override;
};

// Registers for property streams what a form file of charts names: the chart, the scale, the form,
// the plain control and the timer. A program reading such files calls it once before.
void RegisterChartClasses();

}  // namespace plotvane
