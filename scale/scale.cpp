/*
 * Keeps one axis's settings, turns values into pixels and paints the axis; the drawing of ticks,
 * labels and caption is left to DrawHorizontalScale and DrawVerticalScale. The value-to-pixel
 * mapping is a factor and an offset that UpdateScaleFactors recomputes whenever range, margins,
 * size, scale type, device scale or the logarithmic flag change, and ValueToPixel applies them.
 * Setters store the value and call RequestRepaint, which paints at once or invalidates.
 * UpdateScaleFactors does nothing while csLoading is set, so Loaded must run it once loading ends.
 * Painting stays suspended from construction until CreateWnd.
 */
#include "scale/scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/frame.h"
#include "platform/coord_limits.h"
#include "platform/window_system.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TScale, TCustomControl)

void TScale::RegisterPublished(TClassBuilder<TScale>& b) {
    const TAxisSettings d;  // the declared defaults are those a new scale has
    b.String("Caption", &TScale::Caption, &TScale::SetCaption, d.Caption);
    b.Int("CaptionPosX", &TScale::CaptionPosX, &TScale::SetCaptionPosX, d.CaptionPosX);
    b.Int("CaptionPosY", &TScale::CaptionPosY, &TScale::SetCaptionPosY, d.CaptionPosY);
    b.Enum("CaptionAlignment", TAlignmentInfo(), &TScale::CaptionAlignment, &TScale::SetCaptionAlignment, d.CaptionAlignment);
    b.Enum("CaptionAnchor", TScaleUnitAnchorInfo(), &TScale::CaptionAnchor, &TScale::SetCaptionAnchor, d.CaptionAnchor);
    // Defaults that TAxisSettings does not hold repeat the header's member initializers:
    // clBtnFace, csBWG, fsLowered, kDefaultMargin, true for ShowBaseLine and false for
    // Transparent.
    b.Color("ColorBackGnd", &TScale::ColorBackGnd, &TScale::SetColorBackGnd, clBtnFace);
    b.Color("ColorScale", &TScale::ColorScale, &TScale::SetColorScale, d.ColorScale);
    b.Enum("ColorScheme", TColorSchemeInfo(), &TScale::ColorScheme, &TScale::SetColorScheme, csBWG);
    b.Object("DateFormat", static_cast<TDTLabel& (TScale::*)()>(&TScale::DateFormat));
    b.Int("DecPlaces", &TScale::DecPlaces, &TScale::SetDecPlaces, d.DecPlaces);
    b.Enum("FrameStyle", TFrameStyleInfo(), &TScale::FrameStyle, &TScale::SetFrameStyle, fsLowered);
    b.Enum("LabelType", TFigTypeInfo(), &TScale::LabelType, &TScale::SetLabelType, d.LabelType);
    b.Bool("Logarithmic", &TScale::Logarithmic, &TScale::SetLogarithmic, d.Logarithmic);
    b.Int("MarginTop", &TScale::MarginTop, &TScale::SetMarginTop, kDefaultMargin);
    b.Int("MarginBottom", &TScale::MarginBottom, &TScale::SetMarginBottom, kDefaultMargin);
    b.Int("MarginLeft", &TScale::MarginLeft, &TScale::SetMarginLeft, kDefaultMargin);
    b.Int("MarginRight", &TScale::MarginRight, &TScale::SetMarginRight, kDefaultMargin);
    b.Int("MinTicks", &TScale::MinTicks, &TScale::SetMinTicks, d.MinTicks);
    // Only read: the count comes from StoreTick during the last paint.
    b.ReadOnlyInt("NumTicks", &TScale::NumTicks);
    b.Float("RangeLow", &TScale::RangeLow, &TScale::SetRangeLow, d.RangeLow);
    b.Float("RangeHigh", &TScale::RangeHigh, &TScale::SetRangeHigh, d.RangeHigh);
    b.Bool("ShortTicks", &TScale::ShortTicks, &TScale::SetShortTicks, d.ShortTicks);
    b.Bool("ShowBaseLine", &TScale::ShowBaseLine, &TScale::SetShowBaseLine, true);
    b.String("ScaleInscript", &TScale::ScaleInscript, &TScale::SetScaleInscript, d.ScaleInscript);
    b.Enum("ScaleType", TScaleTypeInfo(), &TScale::ScaleType, &TScale::SetScaleType, d.ScaleType);
    b.Bool("Transparent", &TScale::Transparent, &TScale::SetTransparent, false);
    b.String("UserTickText", &TScale::UserTickText, &TScale::SetUserTickText, d.UserTickText);
    b.Event("OnScaleTickDrawn", &TScale::OnScaleTickDrawn);
    b.Event("OnBeforeTickLabel", &TScale::OnBeforeTickLabel);
    b.Event("OnBeforeScaleRendered", &TScale::OnBeforeScaleRendered);
    b.Event("OnAfterScaleRendered", &TScale::OnAfterScaleRendered);
}

TScale::TScale(TComponent* owner) : TCustomControl(owner) {
    FDateFormat.SetDefaults();
    // The lambda holds this, so the destructor clears the handler before FDateFormat goes.
    FDateFormat.OnChange = [this](TObject*) { RequestRepaint(); };
    // The base SetBounds is called so that construction does not repaint. Margins of 20 on 400
    // pixels leave a span of 359 pixels.
    TCustomControl::SetBounds(0, 0, 400, 400);
    UpdateScaleFactors();
}

TScale::~TScale() { FDateFormat.OnChange = nullptr; }

void TScale::SetColorBackGnd(TColor v) {
    if (v == FColorBackGnd) return;
    FColorBackGnd = v;
    RequestRepaint();
}

void TScale::SetColorScale(TColor v) {
    if (v == FSettings.ColorScale) return;
    FSettings.ColorScale = v;
    RequestRepaint();
}

void TScale::SetColorScheme(TColorScheme v) {
    if (v == FColorScheme) return;
    FColorScheme = v;
    // Only csSystem follows the system colours; every other scheme uses fixed grey and white.
    FFrameDarkColor = v == csSystem ? clBtnShadow : 0x808080;
    FFrameLightColor = v == csSystem ? clBtnHighlight : 0xFFFFFF;
    RequestRepaint();
}

void TScale::SetDateFormat(const TDTLabel& v) {
    FDateFormat.CopySettings(v);
    RequestRepaint();
}

void TScale::SetDecPlaces(int v) {
    FSettings.SetDecPlaces(v);
    UpdateScaleFactors();
    RequestRepaint();
}

void TScale::SetFrameStyle(TFrameStyle v) {
    if (v == FFrameStyle) return;
    FFrameStyle = v;
    RequestRepaint();
}

void TScale::SetLabelType(TFigType v) {
    const bool wasLogarithmic = FSettings.Logarithmic;
    FSettings.SetLabelType(v);
    if (FSettings.Logarithmic != wasLogarithmic) UpdateScaleFactors();  // the mapping follows back to linear
    RequestRepaint();
}

void TScale::SetLogarithmic(bool v) {
    FSettings.SetLogarithmic(v, FLoading);
    UpdateScaleFactors();
    RequestRepaint();
}

// Negative margins become 0.
void TScale::SetMarginTop(int v) { FMarginTop = std::max(v, 0); UpdateScaleFactors(); RequestRepaint(); }
void TScale::SetMarginBottom(int v) { FMarginBottom = std::max(v, 0); UpdateScaleFactors(); RequestRepaint(); }
void TScale::SetMarginLeft(int v) { FMarginLeft = std::max(v, 0); UpdateScaleFactors(); RequestRepaint(); }
void TScale::SetMarginRight(int v) { FMarginRight = std::max(v, 0); UpdateScaleFactors(); RequestRepaint(); }

namespace {
// 0 means no minimum; anything else is clamped to kMinMinTicks..kMaxMinTicks, so 1 becomes 2 and
// 15 becomes 10.
int ClampMinTicks(int v) { return v == 0 ? 0 : std::clamp(v, kMinMinTicks, kMaxMinTicks); }
}  // namespace

void TScale::SetMinTicks(int v) {
    FSettings.MinTicks = ClampMinTicks(v);
    RequestRepaint();
}

void TScale::SetRangeLow(double v) {
    FSettings.RangeLow = v;
    // An empty range would make UpdateScaleFactors skip, so RangeHigh moves up: setting low to 5
    // while high is 5 gives high 6.
    if (v == FSettings.RangeHigh) FSettings.RangeHigh = v + 1.0;
    UpdateScaleFactors();
    RequestRepaint();
}

void TScale::SetRangeHigh(double v) {
    FSettings.RangeHigh = v;
    // Here it is RangeLow that moves to v + 1: setting high to 5 while low is 5 gives low 6 and
    // high 5.
    if (v == FSettings.RangeLow) FSettings.RangeLow = v + 1.0;
    UpdateScaleFactors();
    RequestRepaint();
}

void TScale::SetSettings(const TAxisSettings& v) {
    // The outcome of the single setters applied in turn: ranges, decimals, the logarithmic
    // flag (checked against the new range and the current label type), label type, MinTicks.
    TAxisSettings next = v;
    // Matches SetRangeHigh applied last.
    if (next.RangeLow == next.RangeHigh) next.RangeLow = next.RangeHigh + 1.0;
    next.SetDecPlaces(v.DecPlaces);
    // The current label type and flag are put in first, so that SetLogarithmic judges against them
    // just as the single setter would; SetLabelType may then turn the flag off again.
    next.LabelType = FSettings.LabelType;
    next.Logarithmic = FSettings.Logarithmic;
    next.SetLogarithmic(v.Logarithmic, FLoading);
    next.SetLabelType(v.LabelType);
    next.MinTicks = ClampMinTicks(v.MinTicks);
    // A chart applies all its axes whenever one changes: the unchanged ones cost nothing.
    if (next == FSettings) return;
    FSettings = std::move(next);
    UpdateScaleFactors();
    RequestRepaint();
}

void TScale::SetShortTicks(bool v) {
    if (v == FSettings.ShortTicks) return;
    FSettings.ShortTicks = v;
    RequestRepaint();
}

void TScale::SetScaleType(TScaleType v) {
    if (v == FSettings.ScaleType) return;
    FSettings.ScaleType = v;
    UpdateScaleFactors();
    RequestRepaint();
}

TRect TScale::DeviceMargins() const {
    // An embedded scale is given device pixels already; otherwise Px grows the logical margins by
    // the device scale.
    if (FEmbedded) return {FMarginLeft, FMarginTop, FMarginRight, FMarginBottom};
    return {Px(FMarginLeft), Px(FMarginTop), Px(FMarginRight), Px(FMarginBottom)};
}

void TScale::SetDeviceScale(double scale) {
    TCustomControl::SetDeviceScale(scale);
    UpdateScaleFactors();
}

void TScale::UpdateScaleFactors() {
    // While loading, or with an empty range, the previous factors stay.
    if (ComponentState().Contains(csLoading) || FSettings.RangeHigh == FSettings.RangeLow) return;
    const bool horiz = IsHorizontal();
    const TRect m = DeviceMargins();
    // The span between the first and last drawable pixel, hence the - 1: Width 400 with margins of
    // 20 gives 359.
    const double n = horiz ? double(Width()) - m.Left - m.Right - 1 : double(Height()) - m.Top - m.Bottom - 1;
    if (n <= 0) {
        FScaleFactor = 0;
        // With no room, every value maps to the middle of the control.
        FScaleOffset = (horiz ? Width() : Height()) / 2.0;
        return;
    }
    // Vertical scales run from RangeHigh at the top margin down to RangeLow.
    const double startValue = horiz ? FSettings.RangeLow : FSettings.RangeHigh;
    const double endValue = horiz ? FSettings.RangeHigh : FSettings.RangeLow;
    const double start = horiz ? m.Left : m.Top;
    if (FSettings.Logarithmic) {
        // A logarithmic scale whose range is not positive keeps its previous factors.
        if (!(FSettings.RangeLow > 0 && FSettings.RangeHigh > 0)) return;
        // Range 1..1000 horizontal over 359 pixels: the factor is 359 / ln 1000, about 51.97, and
        // the offset is 20, so 10 lands at 20 + 2.303 x 51.97, about 139.7, which rounds to 140.
        FScaleFactor = n / (std::log(endValue) - std::log(startValue));
        FScaleOffset = start - std::log(startValue) * FScaleFactor;
    } else {
        // Range 0..100 horizontal over 359 pixels: the factor is 3.59 and the offset is 20.
        FScaleFactor = n / (endValue - startValue);
        FScaleOffset = start - FScaleFactor * startValue;
    }
}

int TScale::ValueToPixel(double value) const {
    // Double arithmetic, as the factors are doubles: 3.59 x 50 + 20 is 199.5 and rounds to 200.
    double p;
    if (!FSettings.Logarithmic) p = FScaleFactor * value + FScaleOffset;
    else if (value > double(kLogThreshold)) p = std::log(value) * FScaleFactor + FScaleOffset;
    else p = FSettings.RangeHigh >= FSettings.RangeLow ? 0 : Width();
    // A value or range that is not a number has no place; it goes to the scale's start.
    return SaturateRound(p, -INT32_MAX, INT32_MAX, 0);
}

double TScale::TickValue(int index) const {
    // Indices count from 1; anything outside gives 0.0 rather than reading the array.
    return index >= 1 && index <= FNumTicks ? FTickValues[std::size_t(index - 1)] : 0.0;
}

void TScale::RequestRepaint() {
    // An opaque or embedded scale paints at once and presents its window unless it draws into a
    // target canvas. A transparent one is invalidated, so it is repainted over its parent.
    if (!FTransparent || FEmbedded) {
        Paint();
        if (!FTargetCanvas && HandleAllocated() && WindowHandle()) WindowHandle()->Present();
    } else {
        Invalidate();
    }
}

void TScale::SetPaintSuspended(bool v) {
    if (v == FPaintSuspended) return;
    FPaintSuspended = v;
    // Resuming painting catches up with changes made while suspended.
    if (!v) RequestRepaint();
}

void TScale::PaintNow() {
    // Paints once even while suspended, then restores the flag.
    const bool saved = FPaintSuspended;
    FPaintSuspended = false;
    RequestRepaint();
    FPaintSuspended = saved;
}

void TScale::SetTargetCanvas(TCanvas* canvas, int offsetX, int offsetY) {
    // The canvas is not owned; its offsets place the scale within it.
    FTargetCanvas = canvas;
    FTargetX = offsetX;
    FTargetY = offsetY;
}

void TScale::SetEmbedded(bool v) {
    if (v == FEmbedded) return;
    FEmbedded = v;
    RequestRepaint();
}

void TScale::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TScale*>(source);
    // Sources that are not scales go to the base class.
    if (!s) {
        TCustomControl::Assign(source);
        return;
    }
    // FEmbedded, FNeighbours and the two rendered events are not copied.
    FSettings = s->FSettings;
    FFrameStyle = s->FFrameStyle;
    FColorBackGnd = s->FColorBackGnd;
    FFrameLineColor = s->FFrameLineColor;
    FFrameDarkColor = s->FFrameDarkColor;
    FFrameLightColor = s->FFrameLightColor;
    FColorScheme = s->FColorScheme;
    OnScaleTickDrawn = s->OnScaleTickDrawn;
    OnBeforeTickLabel = s->OnBeforeTickLabel;
    // The factors are copied, not recomputed, so the mapping is the source's even if the sizes
    // differ.
    FScaleFactor = s->FScaleFactor;
    FScaleOffset = s->FScaleOffset;
    FTickValues = s->FTickValues;
    FNumTicks = s->FNumTicks;
    FShowBaseLine = s->FShowBaseLine;
    FTransparent = s->FTransparent;
    FDateFormat.CopySettings(s->FDateFormat);
    FMarginTop = s->FMarginTop;
    FMarginBottom = s->FMarginBottom;
    FMarginLeft = s->FMarginLeft;
    FMarginRight = s->FMarginRight;
    FTargetCanvas = s->FTargetCanvas;
    FTargetX = s->FTargetX;
    FTargetY = s->FTargetY;
    FPaintSuspended = s->FPaintSuspended;
    RequestRepaint();
}

void TScale::AssignTo(TPersistent& dest) const {
    // Another scale is filled through its own Assign.
    if (auto* d = dynamic_cast<TScale*>(&dest)) d->Assign(this);
    else TCustomControl::AssignTo(dest);
}

void TScale::Loaded() {
    TCustomControl::Loaded();
    // Factors skipped during loading are computed here. FLoading is cleared only afterwards, so
    // SetLogarithmic calls made while loading received true.
    UpdateScaleFactors();
    FLoading = false;
    RequestRepaint();
}

void TScale::SetBounds(int left, int top, int width, int height) {
    // The base class sets the new size first, so the factors use it.
    TCustomControl::SetBounds(left, top, width, height);
    UpdateScaleFactors();
    RequestRepaint();
}

void TScale::CreateWnd() {
    TCustomControl::CreateWnd();
    // Painting is suspended from construction until the window exists.
    FPaintSuspended = false;
}

void TScale::Paint() {
    const bool designing = ComponentState().Contains(csDesigning);
    // An invisible scale paints only at design time and when not embedded. Nothing paints while
    // loading or suspended.
    if ((!Visible() && !(designing && !FEmbedded)) || ComponentState().Contains(csLoading) || FPaintSuspended) return;
    TCanvas& target = FTargetCanvas ? *FTargetCanvas : Canvas();
    // The offsets apply only to a target canvas; a scale's own canvas starts at 0,0.
    const int ox = FTargetCanvas ? FTargetX : 0, oy = FTargetCanvas ? FTargetY : 0;
    target.Font().Assign(Font());
    if (OnBeforeScaleRendered) OnBeforeScaleRendered(this, &target);
    const bool horiz = IsHorizontal();
    const int base = BaseLine();
    // A transparent scale draws straight onto the target, with no bitmap, background rectangle or
    // frame.
    if (FTransparent) {
        if (!FTargetCanvas) {
            // A window of its own shows its parent's background behind a transparent scale.
            target.Brush().SetColor(Parent() ? Parent()->Color() : FColorBackGnd);
            target.FillRect(ClientRect());
        }
        target.Pen().SetColor(FSettings.ColorScale);
        // The base line moves across its axis by the offset: Y for horizontal scales, X for
        // vertical ones.
        const int b = base + (horiz ? oy : ox);
        DrawTicksAndCaption(target, b);
        if (FShowBaseLine) DrawBaseLine(target, b);
        if (OnAfterScaleRendered) OnAfterScaleRendered(this, &target);
        return;
    }
    // An opaque scale draws into the kept bitmap. The bitmap takes the target's device scale, so
    // Px lengths match those of a direct paint.
    FOpaqueBitmap.SetSize(Width(), Height());
    TCanvas& bc = FOpaqueBitmap.Canvas();
    bc.SetDeviceScale(target.DeviceScale());
    bc.Font().Assign(Font());
    bc.Pen().SetStyle(psSolid);
    bc.Pen().SetMode(pmCopy);
    bc.Pen().SetWidth(1);
    bc.Pen().SetColor(FColorBackGnd);
    bc.Brush().SetColor(FColorBackGnd);
    bc.Rectangle(0, 0, Width(), Height());
    bc.Pen().SetColor(FSettings.ColorScale);
    DrawTicksAndCaption(bc, base);
    if (FShowBaseLine) DrawBaseLine(bc, base);
    if (OnAfterScaleRendered) OnAfterScaleRendered(this, &bc);
    // The frame in device pixels, each line as many wide as a logical pixel is.
    const int thickness = std::max(1, int(std::lround(bc.DeviceScale())));
    // The frame is drawn at device scale 1 so that its corners are the bitmap's own pixels.
    bc.SetDeviceScale(1);
    DrawFrame(bc, FFrameStyle, 0, 0, Width() - 1, Height() - 1, FFrameLightColor, 0xC0C0C0, FFrameDarkColor,
              FFrameLineColor, FFrameLineColor, thickness);
    target.Draw(ox, oy, FOpaqueBitmap);
}

void TScale::DrawBaseLine(TCanvas& c, int base) {
    const TRect m = DeviceMargins();
    if (IsHorizontal()) {
        c.MoveTo(m.Left, base);
        // The line ends at the last pixel inside the right margin, matching the span used by
        // UpdateScaleFactors.
        c.LineTo(Width() - m.Right - 1, base);
    } else {
        c.MoveTo(base, m.Top);
        c.LineTo(base, Height() - m.Bottom - 1);
    }
}

void TScale::DrawTicksAndCaption(TCanvas& c, int base) {
    if (IsHorizontal()) DrawHorizontalScale(c, base);
    else DrawVerticalScale(c, base);
}

int TScale::BaseLine() const {
    const TRect m = DeviceMargins();
    switch (FSettings.ScaleType) {
        // Height 300 with a bottom margin of 20 gives row 279. Any type other than the three named
        // here is taken as sctYR, at the right edge.
        case sctXB: return Height() - m.Bottom - 1;
        case sctXT: return m.Top;
        case sctYL: return m.Left;
        default: return Width() - m.Right - 1;
    }
}

TLabelContext TScale::LabelContext(TNumberForm form) const {
    // The form's decimals, significant digits and power go alongside the settings' own DecPlaces
    // and range.
    TLabelContext ctx;
    ctx.LabelType = FSettings.LabelType;
    ctx.DecPlaces = FSettings.DecPlaces;
    ctx.Decimals = form.Decimals;
    ctx.Significant = form.Significant;
    ctx.Power = form.Power;
    ctx.RangeLow = FSettings.RangeLow;
    ctx.RangeHigh = FSettings.RangeHigh;
    ctx.UserTickText = FSettings.UserTickText;
    ctx.ScaleInscript = FSettings.ScaleInscript;
    return ctx;
}

}  // namespace plotvane
