#pragma once
// The chart of the shared benchmark scenes (bench/scenes.h) through the public API: a TPlotvane in
// a headless window, laid out as the other libraries' programs lay theirs out.
#include "bench/scenes.h"
#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/window_system.h"

namespace plotvane::bench {

struct TScene {
    TForm form{nullptr};
    TPlotvane* chart;

    TScene() {
        form.SetBounds(0, 0, scene::W, scene::H);
        chart = new TPlotvane(&form);
        chart->SetParent(&form);
        chart->SetBounds(0, 0, scene::W, scene::H);
        chart->SetStandardLayout(pvl_X1Bottom_Y2Left);
        chart->SetShadowWidth(0);
        chart->SetMarginLeft(scene::L);
        chart->SetMarginRight(scene::W - 1 - scene::R);
        chart->SetMarginTop(scene::T);
        chart->SetMarginBottom(scene::H - 1 - scene::B);
        chart->SetWindColor(clMoneyGreen);
        chart->SetChartColor(clWhite);
        chart->SetGridStyle(gsHorizLines);
        chart->SetGridDy(1);
        chart->SetGridColor(clSkyBlue);
        chart->Scale1X().SetLabelType(ftDateTime);
        chart->Scale1X().SetMinTicks(6);
        chart->Scale1X().SetRangeLow(scene::X0);
        chart->Scale1X().SetRangeHigh(scene::X1);
        chart->Scale1Y().SetMinTicks(5);
        chart->Scale1Y().SetRangeLow(scene::Y0);
        chart->Scale1Y().SetRangeHigh(scene::Y1);
        chart->Scale2Y().SetRangeLow(scene::Y2A);
        chart->Scale2Y().SetRangeHigh(scene::Y2B);
        chart->SetDataColor(clBlack);
        chart->SetLineWidth(1);
        form.Show();
        WindowSystem().ProcessMessages();
        chart->SetAutoRedraw(false);  // only the timed renders paint
    }
    void Render() { chart->Repaint(); }
    void Save(const char* dir, const char* sceneName) {
        chart->ControlBitmap().SavePngFile(scene::pngPath(dir, "plotvane", sceneName));
    }
    // As a host pans: one range change of the layer, painted by the render that follows (the
    // axis objects' own setters would each repaint at once, whatever AutoRedraw says).
    void SetXRange(double lo, double hi) {
        TPaintBatch batch(*chart, beRestoreOnly);
        chart->SetLayerRanges(1, false, lo, scene::Y0, hi, scene::Y1, false);
    }
};


}  // namespace plotvane::bench
