// Three series over a day of readings on two axes, with a legend beside them, written to a PNG
// without a display:
//   build/series_example series.png
// Times come from std::chrono and go in as the chart's date/time values; one series has gaps
// (NaN), one is drawn with markers only on an axis of its own on the right. The chart lays out
// its axes and margins itself.
#include <chrono>
#include <cmath>
#include <iostream>
#include <vector>

#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/window_system.h"

using namespace plotvane;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: series_example OUTPUT.png\n";
        return 2;
    }
    TForm form(nullptr);
    form.SetCaption("Series");
    form.SetBounds(0, 0, 800, 480);
    auto* chart = new TPlotvane(&form);
    chart->SetParent(&form);
    chart->SetBounds(0, 0, 800, 480);
    chart->SetAutoAxes(true);     // layer 2's axis on the right
    chart->SetAutoMargins(true);  // margins that hold the labels, the caption and the legend
    chart->SetWindColor(clWhite);
    chart->SetGridStyle(gsHorizLines);
    chart->SetGridDy(5);
    chart->SetGridColor(0xE8E8E8);
    chart->SetCaption("A day of readings");
    chart->Scale1X().SetLabelType(ftDateTime);

    // One reading a minute from midnight, 1 March 2026 (UTC).
    using namespace std::chrono;
    const sys_time<minutes> start = sys_days{year{2026} / March / 1};
    std::vector<double> t, inside, outside, pressure;
    for (int k = 0; k < 24 * 60; ++k) {
        const double h = k / 60.0;
        t.push_back(DateTimeFromTimePoint(start + minutes{k}));
        inside.push_back(21 + 1.5 * std::sin(h / 24 * 6.283) + 0.2 * std::sin(k * 0.7));
        // The outdoor sensor was offline for an hour.
        outside.push_back(h >= 9 && h < 10 ? NAN : 8 + 6 * std::sin((h - 9) / 24 * 6.283) + 0.4 * std::sin(k * 1.3));
        pressure.push_back(1013 + 4 * std::sin(h / 12));
    }
    chart->SetAutoRedraw(false);
    chart->AddSeries(1, "Indoor (\u00b0C)").Append(t, inside);
    TSeries& out = chart->AddSeries(1, "Outdoor (\u00b0C)");
    out.SetLineWidth(2);
    out.Append(t, outside);
    // Hourly pressure readings as markers, on layer 2 with an axis of their own.
    TSeries& p = chart->AddSeries(2, "Pressure (hPa)");
    p.SetDraw(sdMarkers);
    p.SetMarker(24);
    for (std::size_t k = 0; k < t.size(); k += 60) p.Append(t[k], pressure[k]);
    chart->Scale2X().SetLabelType(ftDateTime);
    chart->Scale2Y().SetDecPlaces(kDecPlacesFromStep);
    chart->FitLayerToData(1);
    chart->FitLayerToData(2);
    // The legend where it covers no data, else beside the chart.
    chart->Legend().SetVisible(true);
    chart->PlaceLegend();
    chart->SetAutoRedraw(true);

    form.Show();
    WindowSystem().ProcessMessages();
    TBitmap picture;
    ComposeWindowPicture(form, picture);
    picture.SavePngFile(argv[1]);
    std::cout << argv[1] << "\n";
    return 0;
}
