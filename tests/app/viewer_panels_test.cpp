#include "app/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "platform/window_system.h"

namespace plotvane {
namespace {

constexpr const char* kSignals =
    "t,temp,pressure,current,voltage\n"
    "0,20,101300,0.5,230\n"
    "1,22,101250,0.7,231\n"
    "2,21,101280,0.2,229\n"
    "3,25,101320,0.9,232\n"
    "4,19,101310,0.4,230\n";

// The main window showing kSignals with the options of a command line.
struct TPanelsShown {
    explicit TPanelsShown(const std::vector<std::string>& args, const char* csv = kSignals)
        : Data(ParseCsv(csv, "signals.csv")) {
        TakeViewerOptions(args, Options);
        ChooseColumns(Data, Options);
        RegisterTimeDiagram();
        Form.InitForm();
        Viewer = std::make_unique<TViewer>(Form, *Form.Plotvane1, Data, "signals.csv", Options);
        Form.Show();
        WindowSystem().ProcessMessages();
    }
    TCustomPlotvane& Chart(std::size_t k) { return *Viewer->Panes().at(k).Chart; }
    // Where the single chart would end.
    int Bottom() { return Form.Height() - Viewer->Panes().back().Layout->GapBottom(); }
    std::vector<std::string> Names(std::size_t k) {
        std::vector<std::string> names;
        for (const TSeries* s : Viewer->Panes().at(k).Columns->Series())
            names.push_back(s->Name() + (s->Layer() == 1 ? "" : "(" + std::to_string(s->Layer()) + ")"));
        return names;
    }
    void ChartMouse(std::size_t k, unsigned msg, unsigned keys, int x, int y) {
        Chart(k).Perform(msg, keys, MouseMessage(0, 0, x, y).LParam);
    }
    // The pointer over the series' third sample in panel k.
    void PointAt(std::size_t k, const std::string& name) {
        for (const TSeries* s : Viewer->Panes().at(k).Columns->Series())
            if (s->Name() == name) {
                int x = 0, y = 0;
                Chart(k).DataToPixel(s->Layer(), s->X(2), s->Y(2), x, y);
                ChartMouse(k, WM_MOUSEMOVE, 0, x, y);
                return;
            }
        ADD_FAILURE() << name << " not in panel " << k;
    }
    std::vector<std::vector<std::string>> Layout() {
        std::vector<std::vector<std::string>> panels;
        for (std::size_t k = 0; k < Viewer->Panes().size(); ++k) panels.push_back(Names(k));
        return panels;
    }
    void FormMouse(unsigned msg, unsigned keys, int x, int y) { Form.Perform(msg, keys, MouseMessage(0, 0, x, y).LParam); }
    void Key(int key, unsigned keys = 0) {
        TMessage m{WM_KEYDOWN, key, std::intptr_t(keys), 0};
        Form.DispatchKey(m);
    }
    std::array<double, 2> Time(std::size_t k) { return {Chart(k).XAxisProps(1).RangeLow(), Chart(k).XAxisProps(1).RangeHigh()}; }
    TCsvData Data;
    TViewerOptions Options;
    TForm1 Form{nullptr};
    std::unique_ptr<TViewer> Viewer;
};

TEST(ViewerPanels, CommandLineChoosesTheColumnsOfEachPanel) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::vector<std::string>> panels;  // series names, "(2)" on the right axis
    };
    const Case cases[] = {
        // Three magnitudes: a third axis, beyond the right one.
        {{}, {{"temp", "pressure(2)", "current(3)", "voltage"}}},
        {{"--panel", "temp,voltage", "--panel", "pressure"}, {{"temp", "voltage"}, {"pressure"}}},
        {{"--panel", "temp", "--panel", "pressure", "--panel", "current,voltage"},
         {{"temp"}, {"pressure"}, {"current", "voltage(2)"}}},
        {{"--panel", "pressure", "--panel", "temp,current", "--right", "current"}, {{"pressure"}, {"temp", "current(2)"}}},
        {{"--panel", "temp,pressure"}, {{"temp", "pressure(2)"}}},  // one panel: as --columns
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.args));
        TPanelsShown v(k.args);
        ASSERT_EQ(v.Viewer->Panes().size(), k.panels.size());
        for (std::size_t p = 0; p < k.panels.size(); ++p) EXPECT_EQ(v.Names(p), k.panels[p]) << "panel " << p;
    }
    const std::vector<std::vector<std::string>> refused = {
        {"--panel", "temp", "--panel", "humidity"},
        {"--panel", "temp,", "--panel", "pressure"},
        {"--panel", "temp", "--columns", "pressure"},
        {"--panel"},
    };
    for (const auto& args : refused) EXPECT_THROW(TPanelsShown v(args), EViewerUsage) << testing::PrintToString(args);
}

TEST(ViewerPanels, EachMagnitudeItsAxisLabelledInItsSeriesColour) {
    TPanelsShown v({});
    TCustomPlotvane& c = v.Chart(0);
    EXPECT_EQ(v.Viewer->Panes()[0].Columns->Layers(), (std::vector<int>{1, 2, 3}));
    for (const TSeries* s : v.Viewer->Series()) {
        EXPECT_EQ(c.YAxisProps(s->Layer()).Font().Color(), v.Viewer->Series()[s->Layer() == 1 ? 0 : s->Layer() - 1]->Color())
            << s->Name();
        EXPECT_TRUE(c.MouseAffectsLayer(s->Layer())) << s->Name();
    }
    // Each axis fitted to its own, the third to the current's 0.2 to 0.9; all on the right
    // beside each other, the margin holding them.
    EXPECT_NEAR(c.YAxisProps(3).RangeLow(), 0.2 - 0.021, 1e-9);
    c.Repaint();
    EXPECT_EQ(c.YAxisProps(3).ScaleLocation(), slRight);
    EXPECT_GT(c.YAxisProps(3).ScalePos(), c.YAxisProps(2).ScalePos() + c.YAxisLabelWidth(2));
    EXPECT_GE(c.MarginRight(), c.YAxisProps(3).ScalePos() + kVertLabelOffset + c.YAxisLabelWidth(3));
    // Each axis its own caption: the third's over its labels, in the row of the others.
    EXPECT_EQ(c.YAxisProps(1).Caption(), "temp, voltage");
    EXPECT_EQ(c.YAxisProps(2).Caption(), "pressure");
    EXPECT_EQ(c.YAxisProps(3).Caption(), "current");
    EXPECT_EQ(c.YAxisProps(3).CaptionPosY(), c.YAxisProps(1).CaptionPosY());
    // Moved to a panel of its own, the series leaves its caption behind.
    v.PointAt(0, "current");
    v.Key(VK_DOWN, MK_CONTROL);
    EXPECT_EQ(v.Chart(0).YAxisProps(2).Caption(), "pressure");
    EXPECT_EQ(v.Chart(0).YAxisProps(3).Caption(), "");
}

TEST(ViewerPanels, StackedOnOneTimeAxisLabelledUnderTheLowestOnly) {
    TPanelsShown v({"--panel", "temp", "--panel", "pressure", "--panel", "current,voltage"});
    TCustomPlotvane &top = v.Chart(0), &middle = v.Chart(1), &bottom = v.Chart(2);
    // Top to bottom, a border between each two, the lowest ending where the single chart did.
    EXPECT_EQ(middle.Top(), top.Top() + top.Height() + TViewerPanels::kBorder);
    EXPECT_EQ(bottom.Top(), middle.Top() + middle.Height() + TViewerPanels::kBorder);
    EXPECT_EQ(bottom.Top() + bottom.Height(), v.Bottom());
    // One column of chart area for all, and equal heights of it at equal shares.
    for (TCustomPlotvane* c : {&middle, &bottom}) {
        EXPECT_EQ(c->ChartArea().Left, top.ChartArea().Left);
        EXPECT_EQ(c->ChartArea().Right, top.ChartArea().Right);
        EXPECT_NEAR(double(c->ChartArea().Height()), double(top.ChartArea().Height()), 1.0);
    }
    // The same time on every axis, the labels under the lowest.
    EXPECT_EQ(v.Time(0), v.Time(2));
    EXPECT_EQ(v.Time(1), v.Time(2));
    EXPECT_LT(top.MarginBottom(), bottom.MarginBottom());
    std::string label = "12:00";
    top.OnBeforeTickLabel(&top, sctXB, 0, label);
    EXPECT_EQ(label, "");
    EXPECT_FALSE(bottom.OnBeforeTickLabel);
    // The top line only above the first.
    EXPECT_NE(top.Caption(), "");
    EXPECT_EQ(middle.Caption(), "");
}

// A figure of a window with panels holds them all, stacked top to bottom as on the screen, on
// white, with nothing of the viewer's own (the readout, the top line); the window is as it was.
TEST(ViewerPanels, AFigureHoldsEveryPanelStacked) {
    TPanelsShown v({"--panel", "temp", "--panel", "pressure", "--panel", "current,voltage"});
    const TRect area = v.Chart(1).ChartArea();
    v.ChartMouse(1, WM_MOUSEMOVE, 0, area.Left + 300, area.Top + 30);
    v.Viewer->SetMessage("a message of the viewer");
    std::vector<TRect> bounds;
    for (const TViewerPane& p : v.Viewer->Panes()) bounds.push_back(p.Chart->BoundsRect());
    const std::string png = testing::TempDir() + "plotvane_panels_figure.png";
    v.Viewer->SaveFigure(png, {efPng, v.Form.Width(), v.Form.Height(), 0});
    TBitmap picture;
    picture.LoadFromFile(png);
    std::remove(png.c_str());
    ASSERT_EQ(picture.Width(), v.Form.Width());
    ASSERT_EQ(picture.Height(), v.Form.Height());
    // Each series shows in its panel's band of rows: the panels' heights as on the screen, scaled
    // to the picture's.
    int screenRows = 0;
    for (const TRect& b : bounds) screenRows += b.Height();
    int top = 0, before = 0;
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        before += bounds[k].Height();
        const int bottom = int(std::lround(double(picture.Height()) * before / screenRows));
        for (const TSeries* s : v.Viewer->Panes()[k].Columns->Series()) {
            int shown = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < picture.Width(); ++x) shown += picture.Canvas().Pixels(x, y) == s->Color();
            EXPECT_GT(shown, 20) << s->Name() << " in panel " << k;
        }
        top = bottom;
    }
    long long windowColour = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) windowColour += picture.Canvas().Pixels(x, y) == v.Chart(0).WindColor();
    EXPECT_EQ(windowColour, 0);
    for (std::size_t k = 0; k < bounds.size(); ++k) EXPECT_EQ(v.Chart(k).BoundsRect(), bounds[k]) << "panel " << k;
    EXPECT_NE(v.Chart(0).Caption().find("a message"), std::string::npos);

    // A vector page likewise: every panel's legend, the time labelled once, none of the viewer's text.
    const std::string svg = testing::TempDir() + "plotvane_panels_figure.svg";
    v.Viewer->SaveFigure(svg, {efSvg, 800, 600, 96});
    std::ifstream in(svg, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::remove(svg.c_str());
    for (const char* shown : {"temp", "pressure", "current", "voltage"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    EXPECT_EQ(text.find("a message"), std::string::npos);
}

// A low panel's value axes still read: at least three labels each, not the two ends of a step
// too fine for its rows thinned to every fifth label.
TEST(ViewerPanels, ALowPanelLabelsItsValueAxisAtAReadableStep) {
    // Spans to 14000, where a step of 2000 crowds a low panel.
    TPanelsShown v({"--panel", "a", "--panel", "b", "--panel", "c"},
                   "t,a,b,c\n0,0,0,0\n1,13800,9000,14000\n2,8000,12000,7000\n");
    const std::size_t n = v.Viewer->Panes().size();
    std::vector<std::vector<std::string>> labels(n);
    std::vector<TBeforeTickLabelEvent> before(n);
    for (std::size_t k = 0; k < n; ++k) {
        TCustomPlotvane& c = v.Chart(k);
        ASSERT_LT(c.ChartArea().Height(), 150) << "panel " << k;
        before[k] = c.OnBeforeTickLabel;
        c.OnBeforeTickLabel = [&, k](TObject* sender, TScaleType type, double at, std::string& label) {
            if (before[k]) before[k](sender, type, at, label);
            const bool value = type != sctXB && type != sctXT;
            if (value && !label.empty() && std::find(labels[k].begin(), labels[k].end(), label) == labels[k].end())
                labels[k].push_back(label);
        };
    }
    // The figure paints every panel's scales once.
    const std::string png = testing::TempDir() + "plotvane_low_panels.png";
    v.Viewer->SaveFigure(png, {efPng, v.Form.Width(), v.Form.Height(), 0});
    std::remove(png.c_str());
    for (std::size_t k = 0; k < n; ++k) {
        v.Chart(k).OnBeforeTickLabel = before[k];
        EXPECT_GE(labels[k].size(), 3u) << "panel " << k << ": " << testing::PrintToString(labels[k]);
    }
}

TEST(ViewerPanels, AGestureInAnyPanelMovesAllWithOneHistory) {
    TPanelsShown v({"--panel", "temp", "--panel", "pressure", "--panel", "current,voltage"});
    const auto fitted = v.Time(0);
    const double y0 = v.Chart(0).YAxisProps(1).RangeLow();
    // A drag in the middle panel.
    const TRect area = v.Chart(1).ChartArea();
    const int x = area.Left + 200, y = area.Top + 20;
    v.ChartMouse(1, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    v.ChartMouse(1, WM_MOUSEMOVE, MK_LBUTTON, x, y);
    v.ChartMouse(1, WM_MOUSEMOVE, MK_LBUTTON, x + 120, y);
    v.ChartMouse(1, WM_LBUTTONUP, 0, x + 120, y);
    const auto panned = v.Time(1);
    EXPECT_LT(panned[0], fitted[0]);
    for (std::size_t k : {0u, 2u}) EXPECT_EQ(v.Time(k), panned) << k;
    EXPECT_EQ(v.Chart(0).YAxisProps(1).RangeLow(), y0);  // its own values stay
    // The wheel in the lowest, then back twice from the keyboard and Home.
    TMessage wheel = WheelMessage(0, 120, x, v.Chart(2).ChartArea().Top + 10);
    v.Chart(2).WndProc(wheel);
    EXPECT_LT(v.Time(0)[1] - v.Time(0)[0], panned[1] - panned[0]);
    EXPECT_EQ(v.Time(0), v.Time(2));
    v.Key(VK_BACK);
    EXPECT_EQ(v.Time(0), panned);
    EXPECT_EQ(v.Time(2), panned);
    v.Key(VK_BACK);
    for (std::size_t k : {0u, 1u, 2u}) EXPECT_EQ(v.Time(k), fitted) << k;
    v.Key(VK_END);  // nothing followed: the key is not the viewer's, nothing moves
    v.ChartMouse(0, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    v.ChartMouse(0, WM_MOUSEMOVE, MK_LBUTTON, x, y);
    v.ChartMouse(0, WM_MOUSEMOVE, MK_LBUTTON, x - 50, y);
    v.ChartMouse(0, WM_LBUTTONUP, 0, x - 50, y);
    v.Key(VK_HOME);
    for (std::size_t k : {0u, 1u, 2u}) EXPECT_EQ(v.Time(k), fitted) << k;
}

TEST(ViewerPanels, TheReadoutStandsAtOneTimeInEveryPanel) {
    TPanelsShown v({"--panel", "temp", "--panel", "pressure", "--panel", "current,voltage"});
    const TRect area = v.Chart(1).ChartArea();
    v.ChartMouse(1, WM_MOUSEMOVE, 0, area.Left + 300, area.Top + 30);
    std::string time;
    for (const TViewerPane& p : v.Viewer->Panes()) {
        ASSERT_TRUE(p.Readout->Shown());
        const std::vector<std::string> lines = p.Readout->Lines();
        ASSERT_FALSE(lines.empty());
        if (time.empty()) time = lines[0];
        EXPECT_EQ(lines[0], time);
    }
    EXPECT_EQ(v.Viewer->Panes()[2].Readout->Lines().size(), 3u);  // the time, current, voltage
    v.ChartMouse(1, WM_LBUTTONDOWN, MK_LBUTTON, area.Left + 300, area.Top + 30);
    for (const TViewerPane& p : v.Viewer->Panes()) EXPECT_FALSE(p.Readout->Shown());
}

TEST(ViewerPanels, DraggingABorderSharesTheHeightOtherwise) {
    TPanelsShown v({"--panel", "temp", "--panel", "pressure", "--panel", "current"});
    TCustomPlotvane &top = v.Chart(0), &middle = v.Chart(1), &bottom = v.Chart(2);
    const int h0 = top.Height(), h1 = middle.Height(), h2 = bottom.Height();
    const int border = top.Top() + top.Height() + TViewerPanels::kBorder / 2;
    ASSERT_EQ(v.Viewer->Panels()->BorderAt(border), 0);
    EXPECT_EQ(v.Viewer->Panels()->BorderAt(middle.Top() + 20), -1);
    v.FormMouse(WM_LBUTTONDOWN, MK_LBUTTON, 300, border);
    v.FormMouse(WM_MOUSEMOVE, MK_LBUTTON, 300, border + 30);
    v.FormMouse(WM_LBUTTONUP, 0, 300, border + 30);
    EXPECT_NEAR(top.Height(), h0 + 30, 1);
    EXPECT_NEAR(middle.Height(), h1 - 30, 1);
    EXPECT_EQ(bottom.Height(), h2);
    EXPECT_EQ(middle.Top(), top.Top() + top.Height() + TViewerPanels::kBorder);
    // Far beyond the next border: the lower one keeps its least chart area.
    const int second = bottom.Top() - TViewerPanels::kBorder / 2;
    v.FormMouse(WM_LBUTTONDOWN, MK_LBUTTON, 300, second);
    v.FormMouse(WM_MOUSEMOVE, MK_LBUTTON, 300, second + 2000);
    v.FormMouse(WM_LBUTTONUP, 0, 300, second + 2000);
    EXPECT_NEAR(bottom.ChartArea().Height(), TViewerPanels::kMinPanelHeight, 1);
    EXPECT_EQ(bottom.Top() + bottom.Height(), v.Bottom());
    // A resized window keeps the shares.
    v.Form.SetBounds(v.Form.Left(), v.Form.Top(), v.Form.Width(), v.Form.Height() + 300);
    v.Viewer->FollowForm();
    EXPECT_EQ(bottom.Top() + bottom.Height(), v.Bottom());
    EXPECT_GT(top.Height(), h0 + 30);
}

}  // namespace
}  // namespace plotvane

namespace plotvane {
namespace {

TEST(ViewerPanels, KeysMoveTheSeriesAtThePointerBetweenPanelsAndRemoveIt) {
    using TLayout = std::vector<std::vector<std::string>>;
    TPanelsShown v({"--panel", "temp,pressure", "--panel", "current"});
    const auto time = v.Time(0);
    v.PointAt(0, "pressure");
    v.Key(VK_DOWN, MK_CONTROL);
    EXPECT_EQ(v.Layout(), (TLayout{{"temp"}, {"current", "pressure(2)"}}));
    EXPECT_EQ(v.Viewer->TopLine().find("pressure: moved to the panel below") != std::string::npos, true);
    // Below the lowest: a new panel, on the same time axis, labelled under it alone.
    v.PointAt(1, "current");
    v.Key(VK_DOWN, MK_CONTROL);
    ASSERT_EQ(v.Layout(), (TLayout{{"temp"}, {"pressure"}, {"current"}}));
    EXPECT_EQ(v.Time(2), time);
    EXPECT_TRUE(v.Chart(1).OnBeforeTickLabel);
    EXPECT_FALSE(v.Chart(2).OnBeforeTickLabel);
    EXPECT_EQ(v.Chart(2).Top() + v.Chart(2).Height(), v.Bottom());
    // A pan in the new panel moves all.
    const TRect area = v.Chart(2).ChartArea();
    v.ChartMouse(2, WM_LBUTTONDOWN, MK_LBUTTON, area.Left + 100, area.Top + 10);
    v.ChartMouse(2, WM_MOUSEMOVE, MK_LBUTTON, area.Left + 100, area.Top + 10);
    v.ChartMouse(2, WM_MOUSEMOVE, MK_LBUTTON, area.Left + 160, area.Top + 10);
    v.ChartMouse(2, WM_LBUTTONUP, 0, area.Left + 160, area.Top + 10);
    EXPECT_NE(v.Time(0), time);
    EXPECT_EQ(v.Time(0), v.Time(2));
    // Up again: the panel left empty goes.
    v.PointAt(2, "current");
    v.Key(VK_UP, MK_CONTROL);
    EXPECT_EQ(v.Layout(), (TLayout{{"temp"}, {"pressure", "current(2)"}}));
    // Removed; nothing at the pointer, nothing happens.
    v.PointAt(1, "pressure");
    v.Key(VK_DELETE);
    EXPECT_EQ(v.Layout(), (TLayout{{"temp"}, {"current"}}));
    v.Chart(1).Perform(CM_MOUSELEAVE, 0, 0);
    v.Key(VK_DELETE);
    EXPECT_EQ(v.Layout(), (TLayout{{"temp"}, {"current"}}));
    // The first panel stays, even empty; one series makes a second panel from a single one.
    v.PointAt(0, "temp");
    v.Key(VK_UP, MK_CONTROL);
    EXPECT_EQ(v.Layout(), (TLayout{{"temp"}, {"current"}}));
    TPanelsShown single({"--columns", "temp,voltage"});
    single.PointAt(0, "voltage");
    single.Key(VK_DOWN, MK_CONTROL);
    EXPECT_EQ(single.Layout(), (TLayout{{"temp"}, {"voltage"}}));
}

}  // namespace
}  // namespace plotvane
