// The Qt widget in a real window on a private X server, driven with the real pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "chart/series_feed.h"
#include "platform/timer.h"
#include "qt/chart_widget.h"
#include "tests/chart/mouse_chart.h"
#include "tests/support/history_keys.h"
#include "tests/support/typed_keys.h"
#include "tests/x11/x11_harness.h"

namespace plotvane::test {
namespace {

TXvfb* gServer = nullptr;
QApplication* gApp = nullptr;

// One server and one application for the whole program: Qt allows one application per process.
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("PLOTVANE_QT_CHILD")) {
            gServer = new TXvfb;
            if (!gServer->Running()) return;
            setenv("DISPLAY", gServer->Display.c_str(), 1);
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "qt_widget_test";
        static char* argv[] = {name, nullptr};
        gApp = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete gApp;
        delete gServer;
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

bool Pump(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

#define NEED_QT() PLOTVANE_NEED_REAL_WINDOW(gApp && !FindProgram("xdotool").empty(), "no Xvfb, xdotool or Qt display")

// The window's pixels as the X server holds them, in device pixels.
QImage OnScreen(QWidget& w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the window shows exactly the chart's picture.
bool ShowsChart(QWidget& w, const TPlotvane& chart) {
    const QImage img = OnScreen(w);
    const TBitmap& s = chart.Surface();
    if (img.width() != s.Width() || img.height() != s.Height()) return false;
    for (int y = 0; y < s.Height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < s.Width(); ++x)
            if ((row[x] & 0xFFFFFF) != (s.ScanLine(y)[x] & 0xFFFFFF)) return false;
    }
    return true;
}

struct TShown {
    TMouseChart Chart;
    std::unique_ptr<QtChartWidget> Widget;
    TShown(int w, int h) {
        Chart.SetMouseCursorFixed(false);
        Chart.SetWheelZoom(true);
        Widget = std::make_unique<QtChartWidget>(Chart);
        Widget->resize(w, h);
        Widget->move(0, 0);
        Widget->show();
    }
    // The pointer at a place of the widget, in the screen's logical pixels.
    std::string X(int x) const { return std::to_string(Widget->mapToGlobal(QPoint(x, 0)).x()); }
    std::string Y(int y) const { return std::to_string(Widget->mapToGlobal(QPoint(0, y)).y()); }
};

TEST(QtWidget, ShowsTheChartsOwnPictureAndFollowsAResize) {
    NEED_QT();
    TShown s(640, 400);
    ASSERT_TRUE(Pump([&] { return s.Widget->isVisible() && ShowsChart(*s.Widget, s.Chart); }));
    EXPECT_EQ(s.Chart.Width(), 640);
    XdoTool(gServer->Display, {"windowsize", std::to_string(s.Widget->winId()), "720", "450"});
    ASSERT_TRUE(Pump([&] { return s.Chart.Width() == 720 && s.Chart.Height() == 450 && ShowsChart(*s.Widget, s.Chart); }))
        << s.Chart.Width() << " x " << s.Chart.Height();
}

TEST(QtWidget, ADragPansByTheDraggedDistanceAndTheWheelZoomsAboutThePointer) {
    NEED_QT();
    TShown s(640, 400);
    ASSERT_TRUE(Pump([&] { return ShowsChart(*s.Widget, s.Chart); }));
    double x0, y0;
    s.Chart.PixelToData(1, 300, 200, x0, y0);
    int downs = 0, moves = 0;
    s.Chart.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    s.Chart.OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    XdoTool(gServer->Display, {"mousemove", s.X(300), s.Y(200), "mousedown", "1", "mousemove", s.X(310), s.Y(205),
                               "mousemove", s.X(360), s.Y(240), "mouseup", "1"});
    int px = 0, py = 0;
    ASSERT_TRUE(Pump([&] {
        s.Chart.DataToPixel(1, x0, y0, px, py);
        return px == 360 && py == 240;
    })) << px << ", " << py << " downs " << downs << " moves " << moves;
    EXPECT_EQ(s.Widget->cursor().shape(), Qt::BitmapCursor) << "the chart's own hand over the chart area";
    XdoTool(gServer->Display, {"mousemove", s.X(2), s.Y(2)});
    EXPECT_TRUE(Pump([&] { return s.Widget->cursor().shape() == Qt::ArrowCursor; })) << "outside the chart area";

    double before, after, xp, yp;
    s.Chart.PixelToData(1, 400, 150, xp, yp);
    before = s.Chart.Scale1X().RangeHigh() - s.Chart.Scale1X().RangeLow();
    XdoTool(gServer->Display, {"mousemove", s.X(400), s.Y(150), "click", "4"});
    ASSERT_TRUE(Pump([&] { return s.Chart.Scale1X().RangeHigh() - s.Chart.Scale1X().RangeLow() < before * 0.99; }));
    after = s.Chart.Scale1X().RangeHigh() - s.Chart.Scale1X().RangeLow();
    s.Chart.DataToPixel(1, xp, yp, px, py);
    EXPECT_LT(after, before);
    EXPECT_NEAR(px, 400, 1);
    EXPECT_NEAR(py, 150, 1);
    EXPECT_TRUE(Pump([&] { return ShowsChart(*s.Widget, s.Chart); }));
}

TEST(QtWidget, ALiveSeriesGrowsWhileQtsLoopRuns) {
    NEED_QT();
    TShown s(400, 300);
    TSeries& series = s.Chart.AddSeries(1, "live");
    TSeriesFeed feed(series);
    std::atomic<bool> stop = false;
    std::thread producer([&] {
        for (int k = 0; !stop; ++k) {
            feed.Push(k * 0.001, std::sin(k * 0.01));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The chart's own timer, run by Qt's loop.
    TTimer tick(nullptr);
    tick.SetInterval(16);
    tick.OnTimer = [&](TObject*) { feed.Flush(); };
    const bool grew = Pump([&] { return series.Count() > 200; }, 3000);
    const std::size_t first = series.Count();
    Pump([] { return false; }, 200);
    stop = true;
    producer.join();
    EXPECT_TRUE(grew) << series.Count();
    EXPECT_GT(series.Count(), first);
}

// The history keys a host binds (tests/support/history_keys.h) reach the chart with their
// modifiers; a key the chart takes stops there, any other goes on to Qt.
TEST(QtWidget, TheHistoryKeysReachTheChartWithTheirModifiers) {
    NEED_QT();
    TShown s(640, 400);
    ASSERT_TRUE(Pump([&] { return ShowsChart(*s.Widget, s.Chart); }));
    int passedOn = 0;
    BindHistoryKeys(s.Chart);
    struct TParent : QWidget {
        int* Keys;
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() != Qt::Key_Alt) ++*Keys;  // the modifier's own press goes on too
        }
    } parent;
    parent.Keys = &passedOn;
    s.Widget->setParent(&parent);
    parent.resize(640, 400);
    parent.move(0, 0);
    parent.show();
    s.Widget->show();
    s.Widget->setFocus();
    ASSERT_TRUE(Pump([&] { return s.Widget->isVisible() && ShowsChart(*s.Widget, s.Chart); }));
    AddTwoViews(s.Chart);
    XdoTool(gServer->Display, {"windowfocus", "--sync", std::to_string(parent.winId())});
    for (const THistoryKeyStep& step : kHistoryKeySteps) {
        SCOPED_TRACE(step.Keys);
        XdoTool(gServer->Display, {"key", "--clearmodifiers", step.Keys});
        EXPECT_TRUE(Pump([&] { return double(s.Chart.Scale1X().RangeLow()) == step.Low; }))
            << double(s.Chart.Scale1X().RangeLow());
    }
    EXPECT_EQ(passedOn, 0) << "a key the chart took went on";
    XdoTool(gServer->Display, {"key", "--clearmodifiers", "alt+Up"});
    EXPECT_TRUE(Pump([&] { return passedOn == 1; })) << "a key the chart left alone stopped at the widget";
    s.Widget->setParent(nullptr);
}

// A host that never runs Qt's loop but polls it (processEvents without waiting) still runs a
// timer the chart's program starts while nothing else happens.
TEST(QtWidget, ATimerStartedWhileIdleRunsWhenTheHostOnlyPolls) {
    NEED_QT();
    TShown s(400, 300);
    ASSERT_TRUE(Pump([&] { return ShowsChart(*s.Widget, s.Chart); }));
    Pump([] { return false; }, 200);  // the first paints and input are over
    int ticks = 0;
    TTimer tick(nullptr);
    tick.SetInterval(10);
    tick.OnTimer = [&](TObject*) { ++ticks; };
    for (int i = 0; i < 200 && ticks < 3; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(ticks, 3);
}

// Every key reaches the chart as our own window hands it over: the key, then the character it
// types where that goes on (Tab and Return too; not Escape, Backspace or Ctrl+letter).
TEST(QtWidget, KeysReachTheChartAsInOurOwnWindow) {
    NEED_QT();
    TShown s(400, 300);
    TKeyRecorder got(s.Chart);
    s.Widget->setFocus();
    ASSERT_TRUE(Pump([&] { return ShowsChart(*s.Widget, s.Chart); }));
    XdoTool(gServer->Display, {"windowfocus", "--sync", std::to_string(s.Widget->winId())});
    ASSERT_TRUE(Pump([&] { return s.Widget->hasFocus(); }));
    for (const TTypedKey& k : kTypedKeys) {
        XdoTool(gServer->Display, {"key", "--clearmodifiers", k.Keys});
        Pump([&] { return !got.Got().empty(); }, 2000);
        EXPECT_EQ(got.Take(), k.Got) << k.Keys;
    }
    // Beside another widget that takes the focus, Tab still comes to the chart first; the focus
    // moves on only when the chart leaves it alone.
    QWidget parent;
    QLineEdit next(&parent);
    s.Widget->setParent(&parent);
    parent.resize(400, 340);
    next.move(0, 310);
    parent.show();
    s.Widget->show();
    s.Widget->setFocus();
    XdoTool(gServer->Display, {"windowfocus", "--sync", std::to_string(parent.winId())});
    ASSERT_TRUE(Pump([&] { return s.Widget->hasFocus(); }));
    const TKeyEvent record = s.Chart.OnKeyDown;
    s.Chart.OnKeyDown = [&](TObject* sender, int& key, TShiftState shift) {
        record(sender, key, shift);
        if (key == VK_TAB) key = 0;
    };
    XdoTool(gServer->Display, {"key", "Tab"});
    Pump([&] { return !got.Got().empty(); }, 2000);
    EXPECT_EQ(got.Take(), "key 9, char 9");
    EXPECT_TRUE(s.Widget->hasFocus());
    s.Chart.OnKeyDown = record;
    XdoTool(gServer->Display, {"key", "Tab"});
    EXPECT_TRUE(Pump([&] { return next.hasFocus(); })) << "a Tab the chart left alone stayed there";
    s.Widget->setParent(nullptr);
}

// A timer whose handler outlasts its interval is due again as soon as it returns (a feed's flush
// when points come faster than they are drawn): Qt still paints the widget between the ticks.
TEST(QtWidget, PaintsWhileATimerHandlerOutlastsItsInterval) {
    NEED_QT();
    TShown s(400, 300);
    ASSERT_TRUE(Pump([&] { return ShowsChart(*s.Widget, s.Chart); }));
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++Count;
            return false;
        }
    } paints;
    s.Widget->installEventFilter(&paints);
    int ticks = 0;
    TTimer slow(nullptr);
    slow.SetInterval(5);
    slow.OnTimer = [&](TObject*) {
        ++ticks;
        const auto& xs = s.Chart.Scale1X();
        s.Chart.SetLayerRanges(1, false, xs.RangeLow() + 0.01, s.Chart.Scale1Y().RangeLow(), xs.RangeHigh() + 0.01,
                               s.Chart.Scale1Y().RangeHigh(), false);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // Qt's own loop, which tells the chart's loop's timers to Qt when it is about to wait.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(ticks, 20);
    EXPECT_GE(paints.Count, 3) << "in " << ticks << " ticks";
    s.Widget->removeEventFilter(&paints);
}

// At scale 2 the window has twice the pixels and shows the chart at them, laid out as at scale 1:
// its chart area and its type twice the size.
TEST(QtWidget, ScaleTwoDoublesThePixels) {
    NEED_QT();
    if (!std::getenv("PLOTVANE_QT_CHILD")) {
        const pid_t child = fork();
        if (child == 0) {
            setenv("PLOTVANE_QT_CHILD", "1", 1);
            setenv("QT_SCALE_FACTOR", "2", 1);
            setenv("DISPLAY", gServer->Display.c_str(), 1);
            execl("/proc/self/exe", "qt_widget_test", "--gtest_filter=QtWidget.ScaleTwoDoublesThePixels", nullptr);
            _exit(127);
        }
        const auto status = WaitFor(child, std::chrono::seconds(60));
        if (!status) kill(child, SIGKILL);
        EXPECT_EQ(status, 0);
        return;
    }
    TShown s(320, 200);
    ASSERT_TRUE(Pump([&] { return ShowsChart(*s.Widget, s.Chart); })) << s.Chart.Width();
    EXPECT_EQ(s.Chart.Width(), 640);
    EXPECT_EQ(s.Chart.Height(), 400);
    EXPECT_EQ(s.Widget->Host().Scale(), 2);
    TMouseChart one;
    one.SetBounds(0, 0, 320, 200);
    const TRect at1 = one.ChartArea(), at2 = s.Chart.ChartArea();
    for (const auto& [edge1, edge2] : {std::pair{at1.Left, at2.Left}, {at1.Top, at2.Top}, {at1.Right, at2.Right}, {at1.Bottom, at2.Bottom}})
        EXPECT_NEAR(edge2, 2 * edge1, 1);
    TCanvas& c1 = one.ControlBitmap().Canvas();
    TCanvas& c2 = s.Chart.ControlBitmap().Canvas();
    c1.Font().Assign(one.Font());
    c2.Font().Assign(s.Chart.Font());
    EXPECT_NEAR(c2.TextHeight("Ag"), 2 * c1.TextHeight("Ag"), 2);
}

}  // namespace
}  // namespace plotvane::test
