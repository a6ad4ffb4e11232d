// Construction, load completion, destruction, change notification and the published interface.
#include <exception>
#include <string>

#include "chart/linked_axes.h"
#include "chart/plotvane.h"
#include "chart/model/point_index.h"
#include "platform/forms.h"
#include "platform/timer.h"
#include "resources/cursors.h"

namespace plotvane {

namespace {
// Default axis colour of each layer.
constexpr TColor kLayerColors[kLayers + 1] = {0,      clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                              clSilver, clRed, clLime,   clYellow, clBlue, clFuchsia, clAqua, clWhite};
}  // namespace

PLOTVANE_DEFINE_CLASS(TCustomPlotvane, TCustomControl)
PLOTVANE_DEFINE_CLASS(TPlotvane, TCustomPlotvane)

void TCustomPlotvane::RegisterPublished(TClassBuilder<TCustomPlotvane>&) {}

// Publishes the properties and events that are streamed and edited by name. LRim, RRim, TRim and
// BRim are second names bound to the same getters, setters and defaults as MarginLeft to
// MarginBottom, so either name reads and writes one value.
void TPlotvane::RegisterPublished(TClassBuilder<TPlotvane>& b) {
    using C = TCustomPlotvane;
    b.Int("AllocSize", &C::AllocSize, &C::SetAllocSize);
    b.Bool("AutoRedraw", &C::AutoRedraw, &C::SetAutoRedraw);
    b.Int("MarginLeft", &C::MarginLeft, &C::SetMarginLeft, C::kDefaultMarginLeft);
    b.Int("MarginRight", &C::MarginRight, &C::SetMarginRight, C::kDefaultMarginRight);
    b.Int("MarginTop", &C::MarginTop, &C::SetMarginTop, C::kDefaultMarginTop);
    b.Int("MarginBottom", &C::MarginBottom, &C::SetMarginBottom, C::kDefaultMarginBottom);
    b.Int("LRim", &C::MarginLeft, &C::SetMarginLeft, C::kDefaultMarginLeft);
    b.Int("RRim", &C::MarginRight, &C::SetMarginRight, C::kDefaultMarginRight);
    b.Int("TRim", &C::MarginTop, &C::SetMarginTop, C::kDefaultMarginTop);
    b.Int("BRim", &C::MarginBottom, &C::SetMarginBottom, C::kDefaultMarginBottom);
    b.Object("BackGroundImg", &C::BackGroundImg);
    b.Int("ClassDefault", &C::ClassDefault, &C::SetClassDefault);
    b.Enum("GridStyle", GridStyleTypeInfo(), &C::GridStyle, &C::SetGridStyle);
    b.Float("GridDx", &C::GridDx, &C::SetGridDx);
    b.Float("GridDy", &C::GridDy, &C::SetGridDy);
    b.Bool("Isometric", &C::Isometric, &C::SetIsometric);
    b.Color("DataColor", &C::DataColor, &C::SetDataColor, clBlack);
    b.Enum("PenStyle", PenStyleType(), &C::PenStyle, &C::SetPenStyle, psSolid);
    b.Color("ChartFrameColor", &C::ChartFrameColor, &C::SetChartFrameColor, clBlack);
    b.Color("FillColor", &C::FillColor, &C::SetFillColor, C::kDefaultFillColor);
    b.Color("ChartColor", &C::ChartColor, &C::SetChartColor, C::kDefaultChartColor);
    b.Color("WindColor", &C::WindColor, &C::SetWindColor, C::kDefaultWindColor);
    b.Color("GridColor", &C::GridColor, &C::SetGridColor, clBlack);
    b.Object("JointLayers", &C::JointLayers);
    b.Int("LineWidth", &C::LineWidth, &C::SetLineWidth, C::kDefaultLineWidth);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.Int("CaptionPosX", &C::CaptionPosX, &C::SetCaptionPosX);
    b.Int("CaptionPosY", &C::CaptionPosY, &C::SetCaptionPosY);
    b.Enum("CaptionAlignment", TAlignmentInfo(), &C::CaptionAlignment, &C::SetCaptionAlignment);
    b.Enum("CaptionAnchorHoriz", TCaptionAnchorHorizInfo(), &C::CaptionAnchorHoriz, &C::SetCaptionAnchorHoriz);
    b.Enum("CaptionAnchorVert", TCaptionAnchorVertInfo(), &C::CaptionAnchorVert, &C::SetCaptionAnchorVert);
    b.Object("CrossHair1", &C::CrossHair1);
    b.Object("CrossHair2", &C::CrossHair2);
    b.Object("CrossHair3", &C::CrossHair3);
    b.Object("CrossHair4", &C::CrossHair4);
    b.Enum("MouseAction", TMouseActModeInfo(), &C::MouseAction, &C::SetMouseAction);
    b.Bool("MouseCursorFixed", &C::MouseCursorFixed, &C::SetMouseCursorFixed);
    b.Bool("WheelZoom", &C::WheelZoom, &C::SetWheelZoom, false);
    b.Object("Scale1X", &C::Scale1X);
    b.Object("Scale2X", &C::Scale2X);
    b.Object("Scale3X", &C::Scale3X);
    b.Object("Scale4X", &C::Scale4X);
    b.Object("Scale1Y", &C::Scale1Y);
    b.Object("Scale2Y", &C::Scale2Y);
    b.Object("Scale3Y", &C::Scale3Y);
    b.Object("Scale4Y", &C::Scale4Y);
    b.Enum("StandardLayout", TpvLayoutInfo(), &C::StandardLayout, &C::SetStandardLayout).NotStored();
    b.Int("ShadowWidth", &C::ShadowWidth, &C::SetShadowWidth, 0);
    b.Enum("ShadowStyle", TShadowStyleInfo(), &C::ShadowStyle, &C::SetShadowStyle);
    b.Color("ShadowColor", &C::ShadowColor, &C::SetShadowColor);
    b.Color("ShadowBakColor", &C::ShadowBakColor, &C::SetShadowBakColor);
    // Setting this goes through SetUseDataOf, which shows a message and changes nothing for the
    // chart itself, for a chart whose own list others use, or for an owner whose sharers are full.
    b.Component<TCustomPlotvane>("UseDataOf", &C::UseDataOf, &C::SetUseDataOf);
    b.Enum("TextFontStyle", FontStyleType(), &C::TextFontStyle, &C::SetTextFontStyle);
    b.Enum("TextBkStyle", TTextBkgInfo(), &C::TextBkStyle, &C::SetTextBkStyle);
    b.Color("TextBkColor", &C::TextBkColor, &C::SetTextBkColor);
    b.Enum("TextAlignment", TAlignmentInfo(), &C::TextAlignment, &C::SetTextAlignment);
    b.Event("OnMouseMoveInChart", &C::OnMouseMoveInChart);
    b.Event("OnMouseEnter", &C::OnMouseEnter);
    b.Event("OnMouseLeave", &C::OnMouseLeave);
    b.Event("OnRubberBand", &C::OnRubberBand);
    b.Event("OnZoomPan", &C::OnZoomPan);
    b.Event("OnScaleTickDrawn", &C::OnScaleTickDrawn);
    b.Event("OnBeforeTickLabel", &C::OnBeforeTickLabel);
    b.Event("OnBeforeRenderData", &C::OnBeforeRenderData);
    b.Event("OnDataRendered", &C::OnDataRendered);
    b.Event("OnScalesRendered", &C::OnScalesRendered);
    b.Event("OnCrossHairMove", &C::OnCrossHairMove);
    b.Event("OnTextLabelMove", &C::OnTextLabelMove);
}

void RegisterChartClasses() {
    RegisterClass(TPlotvane::StaticClassInfo());
    RegisterClass(TScale::StaticClassInfo());
    RegisterClass(TForm::StaticClassInfo());
    RegisterClass(TCustomControl::StaticClassInfo());
    RegisterClass(TTimer::StaticClassInfo());
}

// Owned parts come first, then the bitmaps, then each layer's scales and axis props; only then is
// the control sized and the props applied, so the size and layout calls find everything in place.
// Repaint_ paints only in design state until FAutoRedraw is set at the end.
TCustomPlotvane::TCustomPlotvane(TComponent* owner) : TCustomControl(owner) {
    // The chart's own crosshairs, set up before they report to the chart.
    for (int k = 1; k <= kCrossHairs; ++k) {
        auto ch = std::make_unique<TCrossHair>();
        ch->SetLayer(k);
        ch->SetLineWid(1);
        // Every owned object reports through OwnedObjectChanged, which is Repaint_: the append
        // snapshot is dropped, and the chart repaints when auto-redraw is on or it is being
        // designed.
        ch->OnChange = [this](TObject* s) { OwnedObjectChanged(s); };
        FCrossHairs[std::size_t(k)] = std::move(ch);
    }
    // The chart's own text labels.
    for (int k = 1; k <= kTextLabels; ++k) {
        auto t = std::make_unique<TTextLabel>();
        t->SetPosX(0.0);
        t->SetPosY(0.0);
        t->SetAttachToData(tlamBoth);
        t->SetColorBkg(0xFFFFFF);
        t->SetShadowDx(3);
        t->SetShadowDy(3);
        t->SetFont(Font());
        t->SetVisible(false);
        t->SetMode(tlOff);
        t->OnChange = [this](TObject* s) { OwnedObjectChanged(s); };
        FTextLabels[std::size_t(k)] = std::move(t);
    }
    FBackGroundImg->OnChange = [this](TObject* s) { OwnedObjectChanged(s); };
    // The legend pulls its entries through this callback, so each time it asks it sees the series
    // table and draw flags as they are then.
    FLegend = std::make_unique<TLegend>([this] { return LegendEntries(); }, Font().Size());
    FLegend->OnChange = [this](TObject* s) { OwnedObjectChanged(s); };
    FJointLayers = std::make_unique<TJointLayers>();
    // Joins set on the JointLayers object are carried out by the chart's ApplyJoin, with the
    // direction, the joined layer and its controlling layer.
    FJointLayers->OnJoin = [this](bool horizontal, int layer, int controller) { ApplyJoin(horizontal, layer, controller); };
    FJointLayers->OnChange = [this](TObject* s) { OwnedObjectChanged(s); };
    RegisterChartCursors();
    // Off-screen pictures and the device's aspect.
    const TSize chartPixels = ChartBitmapSize();
    FChartBitmap.SetSize(chartPixels.cx, chartPixels.cy);
    FControlBitmap.SetSize(Width(), Height());
    FImageBitmap.SetSize(10, 10);
    // The small image bitmap supplies a device context for GetDeviceCaps; ASPECTX and ASPECTY give
    // the relative width and height of a pixel on that device.
    FAspect.X = GetDeviceCaps(FImageBitmap.Canvas().Handle(), ASPECTX);
    FAspect.Y = GetDeviceCaps(FImageBitmap.Canvas().Handle(), ASPECTY);
    // The internal scales and axis property objects of every layer. The scales belong to the
    // chart as their owner, which frees them; the arrays only point at them.
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        auto makeScale = [&](const char* prefix) {
            // The scales draw into the control bitmap at 0,0 instead of onto a surface of their
            // own, and they share FScaleNeighbours. Each starts with painting suspended, so
            // building it shows nothing.
            auto* s = new TScale(this);
            s->SetPaintSuspended(true);
            s->SetEmbedded(true);
            s->SetTargetCanvas(&FControlBitmap.Canvas(), 0, 0);
            s->SetNeighbours(&FScaleNeighbours);
            s->SetName(prefix + std::to_string(n));
            // Tick events are passed on with the chart, not the internal scale, as sender, and
            // only when the host has set a handler.
            s->OnScaleTickDrawn = [this](TObject*, TCanvas* c, TScaleType t, double v, int x, int y) {
                if (OnScaleTickDrawn) OnScaleTickDrawn(this, c, t, v, x, y);
            };
            s->OnBeforeTickLabel = [this](TObject*, TScaleType t, double v, std::string& text) {
                if (OnBeforeTickLabel) OnBeforeTickLabel(this, t, v, text);
            };
            return s;
        };
        // The name is the prefix plus the layer number; for example, layer 3's X scale is
        // PV_FScale_X_3.
        FXScales[i] = makeScale("PV_FScale_X_");
        FXProps[i] = std::make_unique<TScalePropsHoriz>();
        // A change to the props and a change to their date format both lead to ScalePropsChanged,
        // which applies the props of every layer again.
        FXProps[i]->DateFormat().OnChange = [this](TObject* s) { ScalePropsChanged(s); };
        FXProps[i]->SetColorScale(kLayerColors[i]);
        // Odd layers put X at the top and Y at the right, even layers at the bottom and left. Each
        // pair moves further out: layers 1 and 2 sit at 0, layers 3 and 4 at 30 for X and 50 for
        // Y, and layer 16 at 210 and 350.
        FXProps[i]->SetScaleTypeDirect(n % 2 ? sctXT : sctXB);
        FXProps[i]->SetScalePos(((n - 1) / 2) * 30);
        FXProps[i]->OnChange = [this](TObject* s) { ScalePropsChanged(s); };
        // Each props object stays in its loading state from here until Loaded ends it for that
        // layer.
        FXProps[i]->SetLoadingOf(this);
        FYScales[i] = makeScale("PV_FScale_Y_");
        FYProps[i] = std::make_unique<TScalePropsVert>();
        FYProps[i]->DateFormat().OnChange = [this](TObject* s) { ScalePropsChanged(s); };
        FYProps[i]->SetColorScale(kLayerColors[i]);
        FYProps[i]->SetScaleTypeDirect(n % 2 ? sctYR : sctYL);
        FYProps[i]->SetScalePos(((n - 1) / 2) * 50);
        FYProps[i]->OnChange = [this](TObject* s) { ScalePropsChanged(s); };
        FYProps[i]->SetLoadingOf(this);
    }
    // The control's size, through SetBounds, which leaves painting suspended.
    SetHeight(200);
    SetWidth(280);
    SetStandardLayout(FLayout.StandardLayout);
    // The internal scales draw transparently over the whole control.
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        // Each scale covers the whole control, which is what the margin arithmetic in
        // ApplyScaleProps expects when it puts the scale's base line beside the chart area.
        for (TScale* s : {FXScales[i], FYScales[i]}) {
            s->SetTransparent(true);
            s->SetColorBackGnd(FLook.WindColor);
            s->SetFrameStyle(fsNone);
            s->SetWidth(Width());
            s->SetHeight(Height());
        }
        // The props are applied only after each scale has the control's size, because the margins
        // they set are measured from that size.
        ApplyLayerScaleProps(n);
        FitScalesToChartArea(n);
    }
    ResetRangeHistory();
    // Changes repaint from here on; construction itself paints nothing.
    FAutoRedraw = true;
}

// Unhooks from the linked-axes group and from data sharing first, while the other charts are still
// whole, and only then frees the owned parts and bitmaps.
TCustomPlotvane::~TCustomPlotvane() {
    if (FLink) FLink->Remove(*this);
    // No chart may keep pointing at this one: sharers keep the list they show, on their own.
    if (FData.UseDataOf) FData.UseDataOf->FData.RemoveSharer(this);
    // Each sharer's UseDataOf is cleared and it moves to a private copy, so later edits on either
    // side no longer reach the other.
    for (TCustomPlotvane* s : FData.Sharers()) {
        s->FData.UseDataOf = nullptr;
        s->ShowCopy();
    }
    FPaintSuspended = true;
    for (auto& ch : FCrossHairs) ch.reset();
    for (auto& t : FTextLabels) t.reset();
    FJointLayers.reset();
    FLegend.reset();
    FChartBitmap.SetSize(0, 0);
    (void)Surface();  // the window's picture, when it showed the control bitmap, stays with it
    FControlBitmap.SetSize(0, 0);
    FImageBitmap.SetSize(0, 0);
    FBackGroundImg.reset();
}

// Once streaming has set every property, applies each layer's props to its scales and then ends
// their loading state. After that it computes the transforms and paints once.
void TCustomPlotvane::Loaded() {
    TCustomControl::Loaded();
    for (int n = 1; n <= kLayers; ++n) {
        const std::size_t i = std::size_t(n);
        ApplyLayerScaleProps(n);
        FXProps[i]->SetLoading(false);
        FYProps[i]->SetLoading(false);
    }
    UpdateTransforms();
    Paint();
}

// The window now exists, so painting is let through. The flag is set directly instead of through
// SetPaintSuspended, so no paint happens here.
void TPlotvane::CreateWnd() {
    TCustomPlotvane::CreateWnd();
    FPaintSuspended = false;
}

void TCustomPlotvane::Repaint_() {
    // Something besides the list changed: the next paint draws everything.
    FAppendSnapshot.Valid = false;
    // In design state the chart repaints even with auto-redraw off, so the designer shows each
    // property change.
    if (FAutoRedraw || ComponentState().Contains(csDesigning)) Paint();
}

void TCustomPlotvane::OwnedObjectChanged(TObject*) { Repaint_(); }

// Only switching from off to on repaints, showing what changed while it was off. Turning it off or
// setting the same value paints nothing.
void TCustomPlotvane::SetAutoRedraw(bool v) {
    const bool switchedOn = v && !FAutoRedraw;
    FAutoRedraw = v;
    if (switchedOn) Repaint_();
}

// Suspends painting for the batch's lifetime and saves the earlier state. It also records the
// count of uncaught exceptions, so the destructor can tell unwinding from a normal end.
TPaintBatch::TPaintBatch(TCustomPlotvane& chart, TBatchEnd end)
    : FChart(chart), FSaved(chart.FPaintSuspended), FEnd(end), FExceptions(std::uncaught_exceptions()) {
    FChart.FPaintSuspended = true;
}

TPaintBatch::~TPaintBatch() noexcept(false) {
    // Painting while an exception unwinds could throw a second one; the next paint shows the state.
    if (FEnd == beRestoreOnly || std::uncaught_exceptions() > FExceptions) FChart.FPaintSuspended = FSaved;
    else FChart.SetPaintSuspended(FSaved);
}

// Applies every layer's props and ranges inside one paint batch, with transforms deferred so the
// per-layer SetLayerRanges calls do not each recompute them.
void TCustomPlotvane::ScalePropsChanged(TObject*) {
    TPaintBatch batch(*this);
    for (int n = 1; n <= kLayers; ++n) ApplyLayerScaleProps(n);
    {
        const bool outer = FTransformsDeferred;
        FTransformsDeferred = true;
        // The flag goes back also when a store throws.
        struct TRestore {
            bool& Flag;
            bool Value;
            ~TRestore() { Flag = Value; }
        } restore{FTransformsDeferred, outer};
        for (int n = 1; n <= kLayers; ++n) {
            const std::size_t i = std::size_t(n);
            SetLayerRanges(n, false, FXProps[i]->RangeLow(), FYProps[i]->RangeLow(), FXProps[i]->RangeHigh(),
                           FYProps[i]->RangeHigh(), false);
        }
    }
    // When an enclosing caller had already deferred transforms, that caller updates them itself.
    if (!FTransformsDeferred) UpdateTransforms();
}

// Only a change has any effect; lifting the suspension paints at once to show what was held back.
void TCustomPlotvane::SetPaintSuspended(bool value) {
    if (value == FPaintSuspended) return;
    FPaintSuspended = value;
    if (!value) Paint();
}

void TCustomPlotvane::WMGetDlgCode(TMessage& m) {
    TCustomControl::WMGetDlgCode(m);
    // Replaces whatever the base returned, so arrow keys and Tab reach the chart instead of moving
    // focus between dialog controls.
    m.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
}

// A layer outside the valid range is ignored without an error, unlike the display-list setters,
// which throw.
void TCustomPlotvane::SetMouseAffectsLayer(int layer, bool affects) {
    if (IsLayer(layer)) FMouse.AffectsLayer[std::size_t(layer)] = affects;
}

TScalePropsHoriz& TCustomPlotvane::XAxisProps(int layer) {
    return *FXProps[std::size_t(FirstLayerUnless(layer))];
}

TScalePropsVert& TCustomPlotvane::YAxisProps(int layer) {
    return *FYProps[std::size_t(FirstLayerUnless(layer))];
}

TScale& TCustomPlotvane::XScale(int layer) { return *FXScales[std::size_t(FirstLayerUnless(layer))]; }
TScale& TCustomPlotvane::YScale(int layer) { return *FYScales[std::size_t(FirstLayerUnless(layer))]; }

}  // namespace plotvane
