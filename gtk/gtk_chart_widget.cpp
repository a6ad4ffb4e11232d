#include "gtk/gtk_chart_widget.h"

#include <glib-unix.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "base/errors.h"
#include "platform/embed.h"
#include "platform/keysyms.h"
#include "platform/message_loop.h"
#include "platform/window_system.h"
#include "resources/cursors.h"

namespace plotvane {
namespace {

// What a widget keeps besides its GObject: the chart, its host, and the picture GTK was given.
struct TViewState {
    std::unique_ptr<TPlotvane> Chart;
    std::unique_ptr<TEmbedHost> Host;
    // The chart's last picture as a texture; null once the chart changed.
    GdkTexture* Texture = nullptr;
    double X = 0, Y = 0;  // the pointer's last position
    TClickTracker Clicks;
};

}  // namespace
}  // namespace plotvane

// ---- The GObject type ----

#define PLOTVANE_TYPE_CHART_VIEW (plotvane_chart_view_get_type())
G_DECLARE_FINAL_TYPE(PlotvaneChartView, plotvane_chart_view, PLOTVANE, CHART_VIEW, GtkWidget)

struct _PlotvaneChartView {
    GtkWidget parent_instance;
    plotvane::TViewState* state;
};

G_DEFINE_TYPE(PlotvaneChartView, plotvane_chart_view, GTK_TYPE_WIDGET)

namespace plotvane {
namespace {

TViewState& StateOf(GtkWidget* w) { return *PLOTVANE_CHART_VIEW(w)->state; }

void DropTexture(TViewState& s) {
    if (s.Texture) g_object_unref(s.Texture);
    s.Texture = nullptr;
}

// ---- The message loop in GLib's: a source that asks the loop for its deadline and descriptors
// at every iteration, so that timers and watches made anywhere on the UI thread are seen. ----

struct TLoopDriver {
    GSource* Source = nullptr;
    std::vector<TLoopDescriptor> Fds;  // as the loop gave them, with Revents set at dispatch
    std::vector<gpointer> Tags;
};

TLoopDriver& Driver() {
    static TLoopDriver driver;
    return driver;
}

bool SameDescriptors(const std::vector<TLoopDescriptor>& a, const std::vector<TLoopDescriptor>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TLoopDescriptor& x, const TLoopDescriptor& y) {
        return x.Fd == y.Fd && x.Events == y.Events && x.Watch == y.Watch && x.Serial == y.Serial;
    });
}

GIOCondition ConditionOf(short events) {
    int c = 0;
    if (events & POLLIN) c |= G_IO_IN;
    if (events & POLLOUT) c |= G_IO_OUT;
    if (events & POLLPRI) c |= G_IO_PRI;
    return GIOCondition(c | G_IO_HUP | G_IO_ERR);
}

short EventsOf(GIOCondition c) {
    short e = 0;
    if (c & G_IO_IN) e |= POLLIN;
    if (c & G_IO_OUT) e |= POLLOUT;
    if (c & G_IO_PRI) e |= POLLPRI;
    if (c & G_IO_HUP) e |= POLLHUP;
    if (c & G_IO_ERR) e |= POLLERR;
    if (c & G_IO_NVAL) e |= POLLNVAL;
    return e;
}

gboolean LoopPrepare(GSource* source, gint* timeout) {
    TLoopDriver& d = Driver();
    TMessageLoop& loop = MessageLoop();
    std::vector<TLoopDescriptor> fds;
    if (loop.AnyWatch()) fds = loop.Descriptors();
    if (!SameDescriptors(fds, d.Fds)) {
        for (gpointer tag : d.Tags) g_source_remove_unix_fd(source, tag);
        d.Tags.clear();
        d.Fds = std::move(fds);
        for (const TLoopDescriptor& f : d.Fds) d.Tags.push_back(g_source_add_unix_fd(source, f.Fd, ConditionOf(f.Events)));
    }
    *timeout = loop.MsToNextDeadline();
    return *timeout == 0;
}

gboolean LoopCheck(GSource* source) {
    TLoopDriver& d = Driver();
    for (gpointer tag : d.Tags)
        if (g_source_query_unix_fd(source, tag)) return TRUE;
    return MessageLoop().MsToNextDeadline() == 0;
}

gboolean LoopDispatch(GSource* source, GSourceFunc, gpointer) {
    TLoopDriver& d = Driver();
    for (std::size_t i = 0; i < d.Fds.size(); ++i) d.Fds[i].Revents = EventsOf(g_source_query_unix_fd(source, d.Tags[i]));
    // A handler may change the watches: the loop's own list is read again at the next prepare.
    // The paints they ask for wait for the widgets' next frame (TEmbedHost::Picture).
    const std::vector<TLoopDescriptor> polled = d.Fds;
    MessageLoop().RunDue(polled);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs kLoopFuncs = {LoopPrepare, LoopCheck, LoopDispatch, nullptr, nullptr, nullptr};

// The first widget attaches the application's message loop to GLib's default context.
void AttachLoop() {
    TLoopDriver& d = Driver();
    if (d.Source) return;
    d.Source = g_source_new(&kLoopFuncs, sizeof(GSource));
    g_source_set_name(d.Source, "plotvane message loop");
    // Below GTK's input, layout and drawing: a timer whose handler outlasts its interval (a feed's
    // flush when points come faster than they are drawn) is due again at once, and at the
    // default priority GLib would run it for ever instead of drawing. Here GTK draws between its
    // ticks, as our own window paints between them.
    g_source_set_priority(d.Source, GDK_PRIORITY_REDRAW + 1);
    g_source_attach(d.Source, nullptr);
    // Fonts in points: the resolution GTK renders text at (Xft.dpi) before any scale, 96 when it says none.
    int dpi = 0;
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    if (dpi > 0) Screen().SetPixelsPerInch(int(std::lround(dpi / 1024.0)));
}

// ---- Input ----

unsigned ModifiersOf(GdkModifierType state) {
    unsigned m = 0;
    if (state & GDK_SHIFT_MASK) m |= emShift;
    if (state & GDK_CONTROL_MASK) m |= emCtrl;
    if (state & GDK_ALT_MASK) m |= emAlt;
    if (state & GDK_BUTTON1_MASK) m |= emLeft;
    if (state & GDK_BUTTON2_MASK) m |= emMiddle;
    if (state & GDK_BUTTON3_MASK) m |= emRight;
    return m;
}

unsigned ModifiersOf(GtkEventController* c) { return ModifiersOf(gtk_event_controller_get_current_event_state(c)); }

TMouseButton ButtonOf(guint button) {
    return button == GDK_BUTTON_SECONDARY ? mbRight : button == GDK_BUTTON_MIDDLE ? mbMiddle : mbLeft;
}
unsigned ButtonModifier(TMouseButton b) { return b == mbLeft ? emLeft : b == mbRight ? emRight : emMiddle; }

GtkWidget* WidgetOf(gpointer controller) { return gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller)); }
TViewState& StateOf(gpointer controller) { return StateOf(WidgetOf(controller)); }

void Motion(GtkEventControllerMotion* c, double x, double y, gpointer) {
    TViewState& s = StateOf(c);
    s.X = x;
    s.Y = y;
    s.Host->MouseMove(ModifiersOf(GTK_EVENT_CONTROLLER(c)), x, y);
}

void Entered(GtkEventControllerMotion* c, double x, double y, gpointer) {
    StateOf(c).Host->Enter();
    Motion(c, x, y, nullptr);  // the chart's cursor for the place entered
}

void Left(GtkEventControllerMotion* c, gpointer) { StateOf(c).Host->Leave(); }

// A drag gesture of every button brings the presses and releases (the motion controller the moves
// between them); double clicks are told as our own window tells them.
void DragBegin(GtkGestureDrag* g, double x, double y, gpointer) {
    TViewState& s = StateOf(g);
    gtk_widget_grab_focus(WidgetOf(g));
    const TMouseButton b = ButtonOf(gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(g)));
    const bool dbl = s.Clicks.IsDoubleClick(b, gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(g)),
                                            int(std::floor(x)), int(std::floor(y)));
    s.X = x;
    s.Y = y;
    s.Host->MouseDown(b, ModifiersOf(GTK_EVENT_CONTROLLER(g)) | ButtonModifier(b), x, y, dbl);
}

void DragEnd(GtkGestureDrag* g, double dx, double dy, gpointer) {
    double x = 0, y = 0;
    gtk_gesture_drag_get_start_point(g, &x, &y);
    const TMouseButton b = ButtonOf(gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(g)));
    StateOf(g).Host->MouseUp(b, ModifiersOf(GTK_EVENT_CONTROLLER(g)) & ~ButtonModifier(b), x + dx, y + dy);
}

gboolean Scrolled(GtkEventControllerScroll* c, double, double dy, gpointer) {
    TViewState& s = StateOf(c);
    // A notch of the wheel is 120; a smooth scroll gives a part of one. GTK's down is positive.
    const double delta = std::clamp(-dy * 120, -32000.0, 32000.0);
    if (!std::isfinite(delta) || std::lround(delta) == 0) return FALSE;
    s.Host->Wheel(int(std::lround(delta)), ModifiersOf(GTK_EVENT_CONTROLLER(c)), s.X, s.Y);
    return TRUE;
}

gboolean KeyPressed(GtkEventControllerKey* c, guint keyval, guint, GdkModifierType state, gpointer) {
    // GDK's key values are X11's key symbols: the key and its character as our own window has them.
    const char text = CharacterOfKeysym(keyval, (state & GDK_CONTROL_MASK) != 0);
    // A key the chart leaves alone goes on to GTK (focus moves, the window's shortcuts).
    return StateOf(c).Host->KeyDown(VirtualKeyOfKeysym(keyval), ModifiersOf(state), text);
}

void KeyReleased(GtkEventControllerKey* c, guint keyval, guint, GdkModifierType state, gpointer) {
    StateOf(c).Host->KeyUp(VirtualKeyOfKeysym(keyval), ModifiersOf(state));
}

void FocusIn(GtkEventControllerFocus* c, gpointer) { StateOf(c).Host->FocusIn(); }
void FocusOut(GtkEventControllerFocus* c, gpointer) { StateOf(c).Host->FocusOut(); }

// ---- The picture ----

// The chart's picture as a texture over the chart's own pixels: no copy and no pass over them
// here, GTK uploads them as they are. Our words are 0x00RRGGBB, GDK's native premultiplied
// 0xAARRGGBB with the alpha byte 0; as a premultiplied colour such a pixel adds its colour to
// what lies below it, so on opaque black it is exactly that colour, opaque (Snapshot lays the
// black). GDK reads a texture's pixels when it renders the frame whose snapshot made it; the
// pixels change or move only in a paint or a resize, which raise OnRepaint: the texture is
// dropped and the next frame makes a new one.
GdkTexture* TextureOf(TViewState& s) {
    if (s.Texture) return s.Texture;
    const TEmbedPicture p = s.Host->Picture();
    if (p.Empty()) return nullptr;
    GBytes* bytes = g_bytes_new_static(p.Pixels, std::size_t(p.Stride) * std::size_t(p.Height));
    s.Texture = gdk_memory_texture_new(p.Width, p.Height, GDK_MEMORY_DEFAULT, bytes, std::size_t(p.Stride));
    g_bytes_unref(bytes);
    return s.Texture;
}

void Snapshot(GtkWidget* w, GtkSnapshot* snapshot) {
    // Device pixels on logical bounds: at a scale of 2 each pixel of the chart is one of the screen.
    if (GdkTexture* t = TextureOf(StateOf(w))) {
        const graphene_rect_t bounds =
            GRAPHENE_RECT_INIT(0, 0, float(gtk_widget_get_width(w)), float(gtk_widget_get_height(w)));
        static const GdkRGBA black = {0, 0, 0, 1};
        gtk_snapshot_append_color(snapshot, &black, &bounds);
        gtk_snapshot_append_texture(snapshot, t, &bounds);
    }
}

void Measure(GtkWidget* w, GtkOrientation orientation, int, int* minimum, int* natural, int* minBaseline,
             int* natBaseline) {
    TViewState& s = StateOf(w);
    const int device = orientation == GTK_ORIENTATION_HORIZONTAL ? s.Chart->Width() : s.Chart->Height();
    *minimum = 1;
    *natural = std::max(1, int(std::lround(device / s.Host->Scale())));
    *minBaseline = *natBaseline = -1;
}

void SizeAllocate(GtkWidget* w, int width, int height, int) {
    StateOf(w).Host->SetSize(width, height, gtk_widget_get_scale_factor(w));
}

void ScaleChanged(GtkWidget* w, GParamSpec*, gpointer) {
    StateOf(w).Host->SetSize(gtk_widget_get_width(w), gtk_widget_get_height(w), gtk_widget_get_scale_factor(w));
}

}  // namespace
}  // namespace plotvane

using namespace plotvane;

static void plotvane_chart_view_init(PlotvaneChartView* self) {
    GtkWidget* w = GTK_WIDGET(self);
    AttachLoop();
    self->state = new TViewState;
    TViewState& s = *self->state;
    s.Chart = std::make_unique<TPlotvane>(nullptr);
    s.Chart->SetBounds(0, 0, 400, 300);
    s.Host = std::make_unique<TEmbedHost>(*s.Chart);
    s.Host->OnRepaint = [w, &s](const TRect&) {
        DropTexture(s);
        gtk_widget_queue_draw(w);
    };
    s.Host->OnCursor = [w](TCursor c) { gtk_widget_set_cursor_from_name(w, GtkCursorName(c)); };
    g_signal_connect(w, "notify::scale-factor", G_CALLBACK(ScaleChanged), nullptr);
    gtk_widget_set_focusable(w, TRUE);

    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "enter", G_CALLBACK(Entered), nullptr);
    g_signal_connect(motion, "leave", G_CALLBACK(Left), nullptr);
    g_signal_connect(motion, "motion", G_CALLBACK(Motion), nullptr);
    gtk_widget_add_controller(w, motion);

    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), 0);  // every button
    g_signal_connect(drag, "drag-begin", G_CALLBACK(DragBegin), nullptr);
    g_signal_connect(drag, "drag-end", G_CALLBACK(DragEnd), nullptr);
    gtk_widget_add_controller(w, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
    g_signal_connect(scroll, "scroll", G_CALLBACK(Scrolled), nullptr);
    gtk_widget_add_controller(w, scroll);

    GtkEventController* key = gtk_event_controller_key_new();
    g_signal_connect(key, "key-pressed", G_CALLBACK(KeyPressed), nullptr);
    g_signal_connect(key, "key-released", G_CALLBACK(KeyReleased), nullptr);
    gtk_widget_add_controller(w, key);

    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(FocusIn), nullptr);
    g_signal_connect(focus, "leave", G_CALLBACK(FocusOut), nullptr);
    gtk_widget_add_controller(w, focus);
}

static void plotvane_chart_view_finalize(GObject* object) {
    PlotvaneChartView* self = PLOTVANE_CHART_VIEW(object);
    if (TViewState* s = std::exchange(self->state, nullptr)) {
        DropTexture(*s);
        s->Host.reset();  // before the chart it holds
        delete s;
    }
    G_OBJECT_CLASS(plotvane_chart_view_parent_class)->finalize(object);
}

static void plotvane_chart_view_class_init(PlotvaneChartViewClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = plotvane_chart_view_finalize;
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
    widget->snapshot = Snapshot;
    widget->measure = Measure;
    widget->size_allocate = SizeAllocate;
}

namespace plotvane {

GtkChartWidget::GtkChartWidget()
    : FWidget(GTK_WIDGET(g_object_ref_sink(g_object_new(PLOTVANE_TYPE_CHART_VIEW, nullptr)))) {}

GtkChartWidget::GtkChartWidget(GtkWidget* widget) : FWidget(widget) {
    if (!IsChartWidget(widget)) throw EZelvoPlotvaneError("Plotvane: the widget is not a chart widget");
    g_object_ref(FWidget);
}

GtkChartWidget::GtkChartWidget(const GtkChartWidget& other) : FWidget(GTK_WIDGET(g_object_ref(other.FWidget))) {}

GtkChartWidget& GtkChartWidget::operator=(const GtkChartWidget& other) {
    if (this != &other) {
        g_object_ref(other.FWidget);
        g_object_unref(FWidget);
        FWidget = other.FWidget;
    }
    return *this;
}

GtkChartWidget::~GtkChartWidget() { g_object_unref(FWidget); }

TPlotvane& GtkChartWidget::Chart() const { return *StateOf(FWidget).Chart; }

bool GtkChartWidget::IsChartWidget(GtkWidget* widget) { return widget && PLOTVANE_IS_CHART_VIEW(widget); }

const char* GtkCursorName(TCursor cursor) {
    switch (cursor) {
        case crHand: return "grab";
        case crZoomWindow: return "crosshair";
        case crZoomDrag: return "zoom-in";
        case crZoomPosition: return "zoom-in";
        case crCross: return "crosshair";
        case crIBeam: return "text";
        case crSizeAll: return "move";
        case crHandPoint: return "pointer";
        case crHourGlass: return "wait";
        case crDrag: return "grabbing";
        case crNone: return "none";
        default: return nullptr;
    }
}

}  // namespace plotvane
