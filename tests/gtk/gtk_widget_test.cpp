// The chart's GTK widget in real windows on a private X server, driven with the real mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include "gtk/gtk_chart_widget.h"
#include "platform/embed.h"
#include "platform/timer.h"
#include "tests/support/history_keys.h"
#include "tests/support/typed_keys.h"
#include "tests/x11/x11_harness.h"

// X11's macros last: they would rename our names (FocusIn, Bool, ...).
#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace plotvane {
namespace {

// One server and one GTK for the whole program: GTK can be started once in a process.
struct TServer {
    test::TXvfb Xvfb;
    Display* X = nullptr;
    bool Ready = false;
    TServer() {
        if (!Xvfb.Running() || test::FindProgram("xdotool").empty()) return;
        setenv("DISPLAY", Xvfb.Display.c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        unsetenv("GDK_SCALE");
        X = XOpenDisplay(Xvfb.Display.c_str());
        Ready = X && gtk_init_check();
    }
};

TServer& Server() {
    static TServer server;
    return server;
}

#define NEED_SERVER() \
    PLOTVANE_NEED_REAL_WINDOW(Server().Ready, "Xvfb, xdotool or GTK 4 is missing: the README's test command installs them")

// Runs GLib's loop until `done` holds or about five seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

// The chart every test shows: two series on two axes, the legend, a grid; the mouse pans.
void Setup(TPlotvane& c) {
    c.SetAutoRedraw(false);
    c.SetWindColor(clWhite);
    c.SetGridStyle(gsLines);
    c.SetAutoAxes(true);
    c.SetAutoMargins(true);
    TSeries& a = c.AddSeries(1, "Temperature");
    TSeries& b = c.AddSeries(2, "Pressure");
    for (int i = 0; i <= 200; ++i) {
        a.Append(i, 20 + 5 * std::sin(i * 0.1));
        b.Append(i, 1000 + 30 * std::cos(i * 0.05));
    }
    c.FitLayerToData(1);
    c.FitLayerToData(2);
    c.Legend().SetVisible(true);
    c.SetMouseAction(maPan);
    c.SetMouseCursorFixed(false);
    c.SetWheelZoom(true);
    c.SetAutoRedraw(true);
}

// The same chart painted off screen at a size in logical pixels and a scale, through the same
// embedding the widget uses but with no toolkit.
struct TOffscreen {
    TPlotvane Chart{nullptr};
    std::unique_ptr<TEmbedHost> Host;
    TOffscreen(int width, int height, double scale = 1) {
        Setup(Chart);
        Host = std::make_unique<TEmbedHost>(Chart);
        Host->SetSize(width, height, scale);
        Host->Picture();
    }
    const TBitmap& Picture() {
        const TEmbedPicture p = Host->Picture();
        FPicture.SetSize(p.Width, p.Height);
        for (int y = 0; y < p.Height; ++y)
            std::memcpy(FPicture.ScanLine(y), p.Pixels + std::size_t(y) * std::size_t(p.Stride), std::size_t(p.Width) * 4);
        return FPicture;
    }
    TBitmap FPicture;
};

// A window holding a chart widget, shown and drawn.
struct TWindow {
    GtkChartWidget View;
    GtkWidget* Top = gtk_window_new();
    explicit TWindow(int width, int height, GdkDisplay* display = nullptr) {
        Setup(View.Chart());
        if (display) gtk_window_set_display(GTK_WINDOW(Top), display);
        gtk_window_set_decorated(GTK_WINDOW(Top), FALSE);
        gtk_window_set_default_size(GTK_WINDOW(Top), width, height);
        gtk_window_set_child(GTK_WINDOW(Top), View.Widget());
        gtk_window_present(GTK_WINDOW(Top));
        PumpUntil([&] { return gtk_widget_get_mapped(View.Widget()) && gtk_widget_get_width(View.Widget()) == width; });
        Pump(100);
    }
    ~TWindow() {
        gtk_window_destroy(GTK_WINDOW(Top));
        Pump(20);
    }
    ::Window Xid() const { return gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(Top))); }
    int Scale() const { return gtk_widget_get_scale_factor(View.Widget()); }
    // The widget's top left corner in its X window, in device pixels.
    TPoint Origin() const {
        graphene_point_t p = GRAPHENE_POINT_INIT(0, 0), q;
        if (!gtk_widget_compute_point(View.Widget(), Top, &p, &q)) return {0, 0};
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(Top), &sx, &sy);
        return {int(std::lround((q.x + sx) * Scale())), int(std::lround((q.y + sy) * Scale()))};
    }
    // A logical point of the chart widget on the screen, for xdotool.
    TPoint OnScreen(int x, int y) const {
        const TPoint o = Origin();
        int rx = 0, ry = 0;
        ::Window child = 0;
        Display* d = Server().X;
        XTranslateCoordinates(d, Xid(), DefaultRootWindow(d), o.X + x * Scale(), o.Y + y * Scale(), &rx, &ry, &child);
        return {rx, ry};
    }
    // Polls the window until it shows `want`; the first difference left, or "".
    std::string AwaitPicture(const TBitmap& want) {
        std::string mismatch = "never read";
        PumpUntil([&] {
            const TPoint o = Origin();
            XImage* img = XGetImage(Server().X, Xid(), o.X, o.Y, unsigned(want.Width()), unsigned(want.Height()),
                                    AllPlanes, ZPixmap);
            mismatch = img ? "" : "no image";
            for (int y = 0; y < want.Height() && mismatch.empty(); ++y)
                for (int x = 0; x < want.Width(); ++x)
                    if ((XGetPixel(img, x, y) & 0xFFFFFF) != want.ScanLine(y)[x]) {
                        mismatch = "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                        break;
                    }
            if (img) XDestroyImage(img);
            return mismatch.empty();
        });
        return mismatch;
    }
};

void Xdo(std::vector<std::string> args) {
    test::XdoTool(Server().Xvfb.Display, std::move(args));
    Pump(60);
}

TEST(RealWindow, GtkWidgetShowsTheOffscreenPictureAndFollowsAResize) {
    NEED_SERVER();
    TWindow w(420, 300);
    EXPECT_EQ(w.AwaitPicture(TOffscreen(420, 300).Picture()), "");
    // The user (a window manager) gives the window another size: the chart is laid out anew.
    Xdo({"windowsize", std::to_string(w.Xid()), "560", "380"});
    EXPECT_TRUE(PumpUntil([&] { return w.View.Chart().Width() == 560 && w.View.Chart().Height() == 380; }));
    EXPECT_EQ(w.AwaitPicture(TOffscreen(560, 380).Picture()), "");
}

TEST(RealWindow, GtkWidgetDragWithTheMousePansByTheDraggedDistance) {
    NEED_SERVER();
    TWindow w(420, 300);
    TPlotvane& c = w.View.Chart();
    const TRect area = c.ChartArea();
    const TPoint start = w.OnScreen(area.Left + 100, area.Top + 80);
    // The pan starts where the button went down: the diagram moves by the whole 70 x 35 dragged.
    Xdo({"mousemove", "--sync", std::to_string(start.X), std::to_string(start.Y)});
    Xdo({"mousedown", "1"});
    Xdo({"mousemove", "--sync", std::to_string(start.X + 10), std::to_string(start.Y + 5)});
    Xdo({"mousemove", "--sync", std::to_string(start.X + 70), std::to_string(start.Y + 35)});
    Xdo({"mouseup", "1"});
    TOffscreen want(420, 300);
    for (int layer : {1}) {  // the layer the mouse moves by default
        double x0, y0, x1, y1;
        want.Chart.PixelToData(layer, area.Left + 10, area.Top + 10, x0, y0);
        want.Chart.PixelToData(layer, area.Left + 80, area.Top + 45, x1, y1);
        const auto& xs = want.Chart.XAxisProps(layer);
        const auto& ys = want.Chart.YAxisProps(layer);
        want.Chart.SetLayerRanges(layer, false, xs.RangeLow() - (x1 - x0), ys.RangeLow() - (y1 - y0),
                                  xs.RangeHigh() - (x1 - x0), ys.RangeHigh() - (y1 - y0), false);
    }
    EXPECT_EQ(w.AwaitPicture(want.Picture()), "");
}

TEST(RealWindow, GtkWidgetWheelZoomsAboutThePointer) {
    NEED_SERVER();
    TWindow w(420, 300);
    const TRect area = w.View.Chart().ChartArea();
    const int px = area.Left + 120, py = area.Top + 60;
    const TPoint at = w.OnScreen(px, py);
    Xdo({"mousemove", "--sync", std::to_string(at.X), std::to_string(at.Y)});
    Xdo({"click", "4"});  // one notch away from the user
    TOffscreen want(420, 300);
    TMessage notch = WheelMessage(0, 120, px, py);
    want.Chart.WndProc(notch);
    double before = 0, after = 0, y = 0;
    TOffscreen(420, 300).Chart.PixelToData(1, px, py, before, y);
    want.Chart.PixelToData(1, px, py, after, y);
    EXPECT_NEAR(after, before, 200.0 / area.Width());  // the data under the pointer stays there
    EXPECT_EQ(w.AwaitPicture(want.Picture()), "");
}

TEST(RealWindow, GtkWidgetCursorChangesOverTheChartArea) {
    NEED_SERVER();
    TWindow w(420, 300);
    const TRect area = w.View.Chart().ChartArea();
    int ev = 0, err = 0;
    ASSERT_TRUE(XFixesQueryExtension(Server().X, &ev, &err));
    auto serialAt = [&](int x, int y) {
        const TPoint p = w.OnScreen(x, y);
        Xdo({"mousemove", "--sync", std::to_string(p.X), std::to_string(p.Y)});
        Pump(100);
        XFixesCursorImage* img = XFixesGetCursorImage(Server().X);
        const unsigned long serial = img ? img->cursor_serial : 0;
        if (img) XFree(img);
        return serial;
    };
    const unsigned long margin = serialAt(area.Left / 2, area.Top + 20);
    const GdkCursor* outside = gtk_widget_get_cursor(w.View.Widget());
    EXPECT_TRUE(outside == nullptr || gdk_cursor_get_name(const_cast<GdkCursor*>(outside)) == nullptr);
    const unsigned long inside = serialAt(area.Left + 50, area.Top + 50);
    GdkCursor* hand = gtk_widget_get_cursor(w.View.Widget());
    ASSERT_NE(hand, nullptr);
    EXPECT_STREQ(gdk_cursor_get_name(hand), "grab");
    EXPECT_NE(inside, margin);  // the server shows another cursor
    EXPECT_EQ(serialAt(area.Left / 2, area.Top + 20), margin);
}

// At scale 2 the window has twice the pixels and shows the chart at them, with its layout.
TEST(RealWindow, GtkWidgetScaleTwoDoublesThePixels) {
    NEED_SERVER();
    // A second connection to the server, opened with the scale that GDK_SCALE sets.
    setenv("GDK_SCALE", "2", 1);
    GdkDisplay* doubled = gdk_display_open(Server().Xvfb.Display.c_str());
    unsetenv("GDK_SCALE");
    ASSERT_NE(doubled, nullptr);
    {
        TWindow w(300, 200, doubled);
        ASSERT_EQ(w.Scale(), 2);
        TPlotvane& c = w.View.Chart();
        EXPECT_EQ(c.Width(), 600);
        EXPECT_EQ(c.Height(), 400);
        TOffscreen want(300, 200, 2);
        EXPECT_EQ(w.AwaitPicture(want.Picture()), "");
        // Laid out as at scale 1: the chart area and the legend at twice their places.
        TOffscreen one(300, 200);
        TCanvas& c1 = one.Chart.ControlBitmap().Canvas();
        const TRect area1 = one.Chart.ChartArea(), area2 = c.ChartArea();
        const TRect legend1 = one.Chart.Legend().Box(c1, area1, one.Chart.Legend().Position()),
                    legend2 = c.Legend().Box(c.ControlBitmap().Canvas(), area2, c.Legend().Position());
        for (const auto& [at1, at2, slack] : {std::tuple{area1, area2, 1}, {legend1, legend2, 4}}) {
            EXPECT_NEAR(at2.Left, 2 * at1.Left, slack);
            EXPECT_NEAR(at2.Top, 2 * at1.Top, slack);
            EXPECT_NEAR(at2.Right, 2 * at1.Right, slack);
            EXPECT_NEAR(at2.Bottom, 2 * at1.Bottom, slack);
        }
    }
    gdk_display_close(doubled);
}

// The history keys a host binds (tests/support/history_keys.h) reach the chart with their
// modifiers; a key the chart takes stops there, any other goes on to GTK.
TEST(RealWindow, GtkWidgetHistoryKeysReachTheChartWithTheirModifiers) {
    NEED_SERVER();
    TWindow w(420, 300);
    TPlotvane& c = w.View.Chart();
    test::BindHistoryKeys(c);
    int passedOn = 0;
    GtkEventController* window = gtk_event_controller_key_new();
    g_signal_connect(window, "key-pressed",
                     G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer n) {
                         if (keyval != GDK_KEY_Alt_L) ++*static_cast<int*>(n);  // the modifier's own press goes on too
                         return FALSE;
                     }),
                     &passedOn);
    gtk_widget_add_controller(w.Top, window);
    test::AddTwoViews(c);
    Xdo({"windowfocus", "--sync", std::to_string(w.Xid())});
    gtk_widget_grab_focus(w.View.Widget());
    Pump(50);
    for (const test::THistoryKeyStep& step : test::kHistoryKeySteps) {
        SCOPED_TRACE(step.Keys);
        Xdo({"key", "--clearmodifiers", step.Keys});
        EXPECT_TRUE(PumpUntil([&] { return double(c.XAxisProps(1).RangeLow()) == step.Low; }))
            << double(c.XAxisProps(1).RangeLow());
    }
    EXPECT_EQ(passedOn, 0) << "a key the chart took went on";
    Xdo({"key", "--clearmodifiers", "alt+Up"});
    EXPECT_TRUE(PumpUntil([&] { return passedOn == 1; })) << "a key the chart left alone stopped at the widget";
    gtk_widget_remove_controller(w.Top, window);
}

// Every key reaches the chart as our own window hands it over: the key, then the character it
// types where that goes on (Tab and Return too; not Escape, Backspace or Ctrl+letter).
TEST(RealWindow, GtkWidgetKeysReachTheChartAsInOurOwnWindow) {
    NEED_SERVER();
    TWindow w(420, 300);
    test::TKeyRecorder got(w.View.Chart());
    Xdo({"windowfocus", "--sync", std::to_string(w.Xid())});
    gtk_widget_grab_focus(w.View.Widget());
    Pump(50);
    for (const test::TTypedKey& k : test::kTypedKeys) {
        Xdo({"key", "--clearmodifiers", k.Keys});
        PumpUntil([&] { return !got.Got().empty(); });
        EXPECT_EQ(got.Take(), k.Got) << k.Keys;
    }
    // Beside another widget that takes the focus, Tab still comes to the chart first.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_object_ref(w.View.Widget());
    gtk_window_set_child(GTK_WINDOW(w.Top), box);
    gtk_box_append(GTK_BOX(box), w.View.Widget());
    g_object_unref(w.View.Widget());
    gtk_box_append(GTK_BOX(box), gtk_entry_new());
    gtk_widget_grab_focus(w.View.Widget());
    Pump(50);
    Xdo({"key", "Tab"});
    PumpUntil([&] { return !got.Got().empty(); });
    EXPECT_EQ(got.Take(), "key 9, char 9");
}

// A timer whose handler takes longer than its interval is due again as soon as it returns, as a
// feed's flush is when its points come faster than they are drawn: GTK still draws the picture
// between the ticks, as our own window does.
TEST(RealWindow, GtkWidgetDrawsWhileATimerHandlerOutlastsItsInterval) {
    NEED_SERVER();
    TWindow w(420, 300);
    TPlotvane& c = w.View.Chart();
    int paints = 0, ticks = 0;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(w.Top);
    const gulong painted = g_signal_connect(clock, "after-paint",
                                            G_CALLBACK(+[](GdkFrameClock*, gpointer n) { ++*static_cast<int*>(n); }), &paints);
    TTimer slow(nullptr);
    slow.SetInterval(5);
    slow.OnTimer = [&](TObject*) {
        ++ticks;
        const auto& xs = c.XAxisProps(1);
        const auto& ys = c.YAxisProps(1);
        c.SetLayerRanges(1, false, xs.RangeLow() + 1, ys.RangeLow(), xs.RangeHigh() + 1, ys.RangeHigh(), false);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    paints = 0;
    // One iteration at a time: the loop always has a tick to run, so it is never idle.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(ticks >= 20 && paints >= 3) && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    EXPECT_GE(ticks, 20);
    EXPECT_GE(paints, 3) << "in " << ticks << " ticks";
    g_signal_handler_disconnect(clock, painted);
}

// The example program: its series grows while GLib's loop runs, and its window shows it.
TEST(RealWindow, GtkWidgetLiveExampleGrowsWhileTheLoopRuns) {
    NEED_SERVER();
    const std::string command = "DISPLAY=" + Server().Xvfb.Display + " GDK_BACKEND=x11 " GTK_EXAMPLE_PATH " --seconds 3";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    Display* d = Server().X;
    ::Window win = 0;
    for (int i = 0; i < 200 && !win; ++i) {
        ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(d, root, &root, &parent, &children, &n))
            for (unsigned k = 0; k < n && !win; ++k) {
                char* title = nullptr;
                if (XFetchName(d, children[k], &title) && title) {
                    if (std::string(title) == "Weather station") win = children[k];
                    XFree(title);
                }
            }
        if (children) XFree(children);
        if (!win) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(win, 0u);
    // A digest of the window's pixels, after a while.
    auto picture = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        XWindowAttributes a{};
        XGetWindowAttributes(d, win, &a);
        XImage* img = XGetImage(d, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        std::size_t h = 0;
        if (img) h = std::hash<std::string_view>()({img->data, std::size_t(img->bytes_per_line) * std::size_t(a.height)});
        if (img) XDestroyImage(img);
        return h;
    };
    const std::size_t first = picture(), second = picture();
    EXPECT_NE(first, second);  // the strip chart moved on
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    EXPECT_EQ(pclose(out), 0);
    ASSERT_TRUE(read);
    EXPECT_GT(std::atol(line), 1000) << line;  // about 3,000 points pushed in 3 s, less the start
}

}  // namespace
}  // namespace plotvane
