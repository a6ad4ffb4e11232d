// A host program that plots data: it loads a form with a chart, fills the chart's display list
// through the data API and writes the window's picture to a PNG, without a display:
//   build/plot_data_example data.png [FORM-FILE]
// The form defaults to examples/plot_data.form of the source tree.
#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/streams.h"
#include "platform/window_system.h"

using namespace plotvane;

namespace {

constexpr double kStart = 45000;  // the first day shown: 15 March 2023

// A week of readings every five minutes: a daily swing, noise, and an outage with no readings
// (NaN: the line leaves a gap there).
void AddReadings(TCustomPlotvane& chart, std::mt19937& rng) {
    std::normal_distribution<double> noise(0, 4);
    std::vector<double> t, v;
    for (int i = 0; i <= 7 * 288; ++i) {
        const double day = i / 288.0;
        t.push_back(kStart + day);
        const bool outage = day > 3.2 && day < 3.45;
        v.push_back(outage ? NAN : 50 + 30 * std::sin(2 * M_PI * (day - 0.3)) + 8 * std::sin(2 * M_PI * day / 7) + noise(rng));
    }
    chart.SetDataColor(clNavy);
    chart.AddPolyline(1, t, v);
}

// Three kinds of spot checks as markers of different shapes and colours.
void AddSpotChecks(TCustomPlotvane& chart, std::mt19937& rng) {
    std::uniform_real_distribution<double> when(0, 7), level(-12, 8);
    struct Series { TColor color; int shape; int count; };
    for (const Series s : {Series{clRed, 24, 120}, Series{clGreen, 15, 100}, Series{clPurple, 48, 80}}) {
        std::vector<double> x, y;
        for (int i = 0; i < s.count; ++i) {
            x.push_back(kStart + when(rng));
            y.push_back(level(rng));
        }
        chart.SetDataColor(s.color);
        chart.AddMarkers(1, x, y, s.shape);
    }
}

void AddAnnotations(TCustomPlotvane& chart) {
    // A maintenance window as a raised box.
    TDataElement box = chart.MakeElement(ekFramedRect, 1, kStart + 1.45, 112);
    box.X2 = kStart + 2.35;
    box.Y2 = 96;
    box.FillColor = clCream;
    box.FrameStyle = fsRaised;
    box.FrameHighlight = clWhite;
    box.FrameShadow = clGray;
    chart.AddElement(box);
    TDataElement boxText = chart.MakeElement(ekText, 1, kStart + 1.9, 104);
    boxText.SetText("maintenance");
    boxText.Param1 = 9;
    boxText.SubType = 2;
    boxText.Color = clBlack;
    chart.AddElement(boxText);

    // The week's total as a 3D bar.
    TDataElement bar = chart.MakeElement(ekBar3D, 1, kStart + 6.3, -15);
    bar.X2 = kStart + 6.6;
    bar.Y2 = 70;
    bar.Color = clBlack;
    bar.FillColor = 0x40A0F0;  // orange
    bar.Param1 = 45;
    bar.Param2 = 10;
    chart.AddElement(bar);

    // An arrow from a note to the outage.
    TDataElement arrow = chart.MakeElement(ekArrow, 1, kStart + 4.1, 100);
    arrow.X2 = kStart + 3.47;
    arrow.Y2 = 82;
    arrow.Color = clMaroon;
    arrow.FillColor = clMaroon;
    arrow.Param1 = 12;
    chart.AddElement(arrow);
    TDataElement note = chart.MakeElement(ekTextOffset, 1, kStart + 4.1, 100);
    note.SetText("sensor outage");
    note.X2 = 4;  // a few pixels right of the arrow's tail
    note.Param1 = 10;
    note.SubType = 0;
    note.Color = clMaroon;
    chart.AddElement(note);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: plot_data_example OUTPUT.png|OUTPUT.svg|OUTPUT.pdf [FORM-FILE]\n";
        return 2;
    }
    const std::string formFile = argc == 3 ? argv[2] : PLOTVANE_EXAMPLES_DIR "/plot_data.form";
    std::ifstream in(formFile);
    if (!in) {
        std::cerr << "plot_data_example: cannot open " << formFile << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    RegisterChartClasses();  // the form file names a form and a chart
    try {
        std::unique_ptr<TComponent> root(ReadComponent(text.str()));
        auto* form = dynamic_cast<TForm*>(root.get());
        auto* chart = form ? dynamic_cast<TCustomPlotvane*>(form->FindComponent("Chart")) : nullptr;
        if (!chart) {
            std::cerr << "plot_data_example: " << formFile << " holds no form with a chart named Chart\n";
            return 1;
        }
        // Many calls, one picture: paint once at the end.
        chart->SetAutoRedraw(false);
        std::mt19937 rng(7);
        AddReadings(*chart, rng);
        AddSpotChecks(*chart, rng);
        AddAnnotations(*chart);
        chart->SetAutoRedraw(true);
        form->Show();
        WindowSystem().ProcessMessages();
        const std::string out = argv[1];
        if (out.ends_with(".svg") || out.ends_with(".pdf")) {
            // The chart alone, as a vector page with real text.
            chart->SaveImage(out);
        } else {
            TBitmap picture;
            ComposeWindowPicture(*form, picture);
            picture.SavePngFile(out);
        }
    } catch (const Exception& e) {
        std::cerr << "plot_data_example: " << e.Message() << "\n";
        return 1;
    }
    std::cout << argv[1] << "\n";
    return 0;
}
