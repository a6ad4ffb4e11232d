#include "qt/chart_widget.h"

#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QBitmap>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/keysyms.h"

namespace plotvane {
namespace {

// Runs the application's message loop inside Qt's: before Qt's loop sleeps, and at each pass of
// a host that only polls it (processEvents, which never sleeps), it learns the next deadline and
// the descriptors to watch, so that nothing the chart's program starts (a timer, a feed, a watch)
// waits for input to be noticed.
class TQtLoopDriver : public QObject {
public:
    explicit TQtLoopDriver(TMessageLoop& loop) : FLoop(loop) {
        FTimer.setSingleShot(true);
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Run({}); });
        if (auto* d = QAbstractEventDispatcher::instance()) {
            QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Refresh(); });
            QObject::connect(d, &QAbstractEventDispatcher::awake, this, [this] { Refresh(); });
        }
    }

    // Cheap when nothing changed: Qt's loop calls it at every pass.
    void Refresh() {
        const auto deadline = FLoop.NextDeadline();
        if (!deadline) FTimer.stop();
        else if (deadline != FArmed || !FTimer.isActive()) {
            const int ms = FLoop.MsToNextDeadline();
            if (!FTimer.isActive() || FTimer.remainingTime() > ms) FTimer.start(ms);
        }
        FArmed = deadline;
        if (FNotifiers.empty() && !FLoop.AnyWatch()) return;
        std::vector<TLoopDescriptor> now = FLoop.Descriptors();
        std::map<int, TLoopDescriptor> wanted;
        for (const TLoopDescriptor& d : now) wanted[d.Fd] = d;
        for (auto it = FNotifiers.begin(); it != FNotifiers.end();) {
            if (wanted.count(it->first)) ++it;
            else it = FNotifiers.erase(it);
        }
        for (const auto& [fd, d] : wanted) {
            FWatched[fd] = d;
            if (FNotifiers.count(fd)) continue;
            auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(n.get(), &QSocketNotifier::activated, this, [this, fd] {
                auto it = FWatched.find(fd);
                if (it == FWatched.end()) return;
                TLoopDescriptor ready = it->second;
                ready.Revents = POLLIN;
                Run({&ready, 1});
            });
            FNotifiers.emplace(fd, std::move(n));
        }
    }

private:
    void Run(std::span<const TLoopDescriptor> ready) {
        FLoop.RunDue(ready);
        Refresh();
    }

    TMessageLoop& FLoop;
    QTimer FTimer;
    std::optional<TMessageLoop::TClock::time_point> FArmed;  // the deadline FTimer was last set for
    std::map<int, std::unique_ptr<QSocketNotifier>> FNotifiers;
    std::map<int, TLoopDescriptor> FWatched;
};

TQtLoopDriver& Driver(TMessageLoop& loop) {
    // One for the application's loop, gone with the application.
    static TQtLoopDriver* driver = nullptr;
    if (!driver) {
        driver = new TQtLoopDriver(loop);
        driver->setParent(QCoreApplication::instance());
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { driver = nullptr; });
    }
    return *driver;
}

unsigned Modifiers(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    unsigned k = 0;
    if (m & Qt::ShiftModifier) k |= emShift;
    if (m & Qt::ControlModifier) k |= emCtrl;
    if (m & Qt::AltModifier) k |= emAlt;
    if (b & Qt::LeftButton) k |= emLeft;
    if (b & Qt::RightButton) k |= emRight;
    if (b & Qt::MiddleButton) k |= emMiddle;
    return k;
}

bool Button(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
        case Qt::LeftButton: out = mbLeft; return true;
        case Qt::RightButton: out = mbRight; return true;
        case Qt::MiddleButton: out = mbMiddle; return true;
        default: return false;
    }
}

// The platform's virtual key of a Qt key; 0 for one it has none for.
int VirtualKey(int key) {
    switch (key) {
        case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_End: return VK_END;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: case Qt::Key_Meta: return VK_MENU;
        default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // Qt's codes are the capitals
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    return key >= 0x20 && key < 0x100 ? key : 0;
}

}  // namespace

QtChartWidget::QtChartWidget(TPlotvane& chart, QWidget* parent) : QWidget(parent), FChart(chart) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is the chart's
    FHost = std::make_unique<TEmbedHost>(chart);
    FHost->OnRepaint = [this](const TRect& r) { update(QRect(r.Left, r.Top, r.Width(), r.Height())); };
    FHost->OnCursor = [this](TCursor c) { ShowCursor(c); };
    TQtLoopDriver& driver = Driver(FHost->Loop());
    FHost->OnLoopChanged = [&driver] { driver.Refresh(); };
    FollowScale();
}

QtChartWidget::~QtChartWidget() = default;

QSize QtChartWidget::sizeHint() const { return {640, 400}; }

void QtChartWidget::FollowScale() {
    const qreal scale = devicePixelRatioF();
    if (scale != FHost->Scale() || int(std::lround(width() * scale)) != FChart.Width() ||
        int(std::lround(height() * scale)) != FChart.Height())
        FHost->SetSize(width(), height(), scale);
}

void QtChartWidget::paintEvent(QPaintEvent* event) {
    FollowScale();  // a move to a screen of another scale sends no resize
    const TEmbedPicture p = FHost->Picture();
    if (p.Empty()) return;
    // Qt's RGB32 is our 0x00RRGGBB word (its high byte ignored): the chart's pixels, not a copy.
    QImage image(p.Pixels, p.Width, p.Height, p.Stride, QImage::Format_RGB32);
    image.setDevicePixelRatio(p.Scale);
    QPainter painter(this);
    // The part asked for, pixel for pixel: Qt's plain copy, no scaling.
    const QRect r = event->rect();
    const QRect source = QRectF(r.x() * p.Scale, r.y() * p.Scale, r.width() * p.Scale, r.height() * p.Scale)
                             .toAlignedRect()
                             .intersected(image.rect());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(source.x() / p.Scale, source.y() / p.Scale), image, source);
}

void QtChartWidget::resizeEvent(QResizeEvent*) { FollowScale(); }

void QtChartWidget::mousePressEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!Button(e->button(), b)) return;
    FHost->MouseDown(b, Modifiers(e->modifiers(), e->buttons()), e->position().x(), e->position().y());
}

void QtChartWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!Button(e->button(), b)) return;
    FHost->MouseDown(b, Modifiers(e->modifiers(), e->buttons()), e->position().x(), e->position().y(), true);
}

void QtChartWidget::mouseMoveEvent(QMouseEvent* e) {
    FHost->MouseMove(Modifiers(e->modifiers(), e->buttons()), e->position().x(), e->position().y());
}

void QtChartWidget::mouseReleaseEvent(QMouseEvent* e) {
    TMouseButton b;
    if (!Button(e->button(), b)) return;
    FHost->MouseUp(b, Modifiers(e->modifiers(), e->buttons()), e->position().x(), e->position().y());
}

void QtChartWidget::wheelEvent(QWheelEvent* e) {
    // Some platforms turn a vertical wheel with Shift into a horizontal one.
    const QPoint a = e->angleDelta();
    const int delta = a.y() != 0 ? a.y() : a.x();
    if (delta == 0) return;
    FHost->Wheel(delta, Modifiers(e->modifiers(), e->buttons()), e->position().x(), e->position().y());
}

void QtChartWidget::enterEvent(QEnterEvent*) { FHost->Enter(); }
void QtChartWidget::leaveEvent(QEvent*) { FHost->Leave(); }

bool QtChartWidget::event(QEvent* e) {
    // The chart wants Tab, as it does in our own window: it comes to the chart before Qt moves the
    // focus with it, and goes on (to move the focus) only when the chart leaves it alone.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            k->accept();
            keyPressEvent(k);
            return k->isAccepted();
        }
    }
    return QWidget::event(e);
}

void QtChartWidget::keyPressEvent(QKeyEvent* e) {
    int vk;
    char ch;
    if (const quint32 sym = e->nativeVirtualKey()) {
        // X11's key symbol (xcb, Wayland): the key and its character as our own window has them.
        vk = VirtualKeyOfKeysym(sym);
        ch = CharacterOfKeysym(sym, e->modifiers() & Qt::ControlModifier);
    } else {
        const QString text = e->text();
        vk = VirtualKey(e->key());
        ch = text.size() == 1 && text[0].unicode() < 0x100 ? char(text[0].unicode()) : 0;
    }
    if (!vk || !FHost->KeyDown(vk, Modifiers(e->modifiers(), {}), ch)) e->ignore();
}

void QtChartWidget::keyReleaseEvent(QKeyEvent* e) {
    const quint32 sym = e->nativeVirtualKey();
    if (const int vk = sym ? VirtualKeyOfKeysym(sym) : VirtualKey(e->key())) FHost->KeyUp(vk, Modifiers(e->modifiers(), {}));
    else e->ignore();
}

void QtChartWidget::focusInEvent(QFocusEvent*) { FHost->FocusIn(); }
void QtChartWidget::focusOutEvent(QFocusEvent*) { FHost->FocusOut(); }

void QtChartWidget::ShowCursor(TCursor c) {
    // The chart's own pictures where it has them (the hand and the zoom cursors), else Qt's shapes.
    if (const TCursorImage* img = Screen().Cursors(c)) {
        QImage s(img->Width, img->Height, QImage::Format_MonoLSB), m(img->Width, img->Height, QImage::Format_MonoLSB);
        s.fill(0);
        m.fill(0);
        for (int y = 0; y < img->Height; ++y)
            for (int x = 0; x < img->Width; ++x) {
                const std::size_t i = std::size_t(y * img->Width + x);
                if (img->AndMask[i]) continue;  // transparent
                m.setPixel(x, y, 1);
                if (!img->XorMask[i]) s.setPixel(x, y, 1);  // black
            }
        setCursor(QCursor(QBitmap::fromImage(s), QBitmap::fromImage(m), img->HotX, img->HotY));
        return;
    }
    switch (c) {
        case crCross: setCursor(Qt::CrossCursor); break;
        case crIBeam: setCursor(Qt::IBeamCursor); break;
        case crHandPoint: setCursor(Qt::PointingHandCursor); break;
        case crSizeAll: setCursor(Qt::SizeAllCursor); break;
        case crHourGlass: setCursor(Qt::WaitCursor); break;
        case crDrag: setCursor(Qt::DragMoveCursor); break;
        case crNone: setCursor(Qt::BlankCursor); break;
        default: unsetCursor(); break;
    }
}

}  // namespace plotvane
