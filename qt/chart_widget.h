#pragma once
// The chart as a Qt 6 Widgets widget: configure the chart, put the widget in a layout.
//
//     plotvane::TPlotvane chart(nullptr);
//     plotvane::QtChartWidget widget(chart);
//
// The widget drives the chart through the embedding interface (platform/embed.h): it paints the
// chart's own pixels (one upload to Qt's backing store), at the screen's device pixel ratio;
// forwards mouse, wheel, keys and focus; shows the chart's cursors; and runs the chart's timers and
// descriptor watches (TTimer, TSeriesFeed, a followed file) in Qt's event loop.
#include <QWidget>
#include <memory>

#include "chart/plotvane.h"
#include "platform/embed.h"

namespace plotvane {

class QtChartWidget : public QWidget {
public:
    // The chart must outlive the widget; it gets its window from the widget.
    explicit QtChartWidget(TPlotvane& chart, QWidget* parent = nullptr);
    ~QtChartWidget() override;

    TPlotvane& Chart() { return FChart; }
    TEmbedHost& Host() { return *FHost; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void FollowScale();
    void ShowCursor(TCursor c);

    TPlotvane& FChart;
    std::unique_ptr<TEmbedHost> FHost;
};

}  // namespace plotvane
