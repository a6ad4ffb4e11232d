#pragma once
// A chart as a GTK 4 widget. The widget owns its chart; the host configures the chart through
// Chart() and puts Widget() into its windows like any other widget. The chart's timers, descriptor
// watches and paint requests run in GLib's main loop, so TTimer, TSeriesFeed flushes on a timer
// tick and TDescriptorWatch work as they do in our own window. UI thread only (GTK's).
#include <gtk/gtk.h>

#include "chart/plotvane.h"

namespace plotvane {

class GtkChartWidget {
public:
    // A new widget with a chart of its own (400 x 300 pixels until GTK gives it another size).
    // gtk_init must have been called.
    GtkChartWidget();
    // Another handle of a widget that GtkChartWidget made; throws EZelvoPlotvaneError for any
    // other widget.
    explicit GtkChartWidget(GtkWidget* widget);
    // A handle holds a reference of the widget, so its chart lives at least as long as the handle.
    GtkChartWidget(const GtkChartWidget& other);
    GtkChartWidget& operator=(const GtkChartWidget& other);
    ~GtkChartWidget();

    GtkWidget* Widget() const { return FWidget; }
    TPlotvane& Chart() const;

    // Whether the widget is one that GtkChartWidget made.
    static bool IsChartWidget(GtkWidget* widget);

private:
    GtkWidget* FWidget;
};

// The GDK cursor name the widget shows for one of the chart's cursors (the pan hand, the zoom
// cursors, the crosshair, the platform's standard ones); null for the default arrow.
const char* GtkCursorName(TCursor cursor);

}  // namespace plotvane
