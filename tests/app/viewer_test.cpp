#include "app/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/form1.h"
#include "platform/dates.h"
#include "platform/screen.h"
#include "platform/window_system.h"

namespace plotvane {
namespace {

using R = std::array<double, 4>;  // x low, x high, y low, y high

void ExpectNear(const R& got, const R& want) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << i;
}

// The main window showing a small file, as timediagram shows it.
class TViewer {
public:
    explicit TViewer(const std::string& csv) : Data(ParseCsv(csv, "small.csv")) {
        ShowSeries(Chart, Data);
        MakeViewer(Form, Chart, "/some/where/small.csv", SeriesLayers(Data));
        Form.Show();
        WindowSystem().ProcessMessages();
    }
    R Ranges(int layer) {
        return {Chart.XAxisProps(layer).RangeLow(), Chart.XAxisProps(layer).RangeHigh(),
                Chart.YAxisProps(layer).RangeLow(), Chart.YAxisProps(layer).RangeHigh()};
    }
    void Key(int key, unsigned keys = 0) {
        TMessage m{WM_KEYDOWN, key, std::intptr_t(keys), 0};
        Form.DispatchKey(m);
    }
    void Wheel(int delta, int x, int y) {
        TMessage m = WheelMessage(0, delta, x, y);
        Chart.WndProc(m);
    }
    static TPlotvane& Made(TForm1& form) {
        RegisterTimeDiagram();
        form.InitForm();
        return *form.Plotvane1;
    }
    TCsvData Data;
    TForm1 Form{nullptr};
    TPlotvane& Chart = Made(Form);
};

TEST(Viewer, SeriesGoToLayersInTheirColours) {
    TViewer v("t,a,b,c\n0.25,1,100,-1\n0.5,,300,\n0.75,3,200,-2\n");
    const TDisplayList& list = *v.Chart.DisplayList();
    ASSERT_EQ(list.size(), 9u + 4);  // the lines, then a dot for each value between gaps
    const int layers[] = {1, 2, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(list[3 * k].Kind, ekMoveTo);
        EXPECT_EQ(list[3 * k].Layer, layers[k]);
        EXPECT_EQ(list[3 * k + 2].Color, kSeriesColors[k]);
    }
    // One time span for both layers; each vertical range fitted to its own series.
    ExpectNear(v.Ranges(1), R{0.25, 0.75, -3, 4});
    ExpectNear(v.Ranges(2), R{0.25, 0.75, 50, 350});
    EXPECT_EQ(v.Ranges(3), (R{0, 1, 0, 1}));
    EXPECT_EQ(v.Chart.YAxisProps(1).Caption(), "a, c");
    EXPECT_EQ(v.Chart.YAxisProps(2).Caption(), "b");
    EXPECT_EQ(v.Chart.Caption(), kViewerHelp);
    EXPECT_EQ(v.Form.Caption(), "small.csv - Glimmerod Time Zozaderu Vandorel 4");
    EXPECT_TRUE(v.Chart.WheelZoom());
}

TEST(Viewer, OneSeriesHidesTheSecondAxis) {
    TViewer v("2026-12-12 00:00;5\n2026-12-12 12:00;7\n");
    EXPECT_FALSE(v.Chart.YAxisProps(2).Visible());
    ExpectNear(v.Ranges(1), R{EncodeDate(2026, 12, 12), EncodeDate(2026, 12, 12) + 0.5, 4.8, 7.2});
    EXPECT_EQ(v.Ranges(2), (R{0, 1, 0, 50}));
}

TEST(Viewer, KeysStepThroughTheHistoryAndHomeFits) {
    TViewer v("t,a,b\n0,0,0\n1,10,5\n");
    const R fitted = v.Ranges(1), fitted2 = v.Ranges(2);
    v.Wheel(120, 400, 200);
    const R zoomed = v.Ranges(1);
    ASSERT_NE(zoomed, fitted);
    v.Key(VK_BACK);
    EXPECT_EQ(v.Ranges(1), fitted);
    EXPECT_EQ(v.Ranges(2), fitted2);
    v.Key(VK_RIGHT, MK_ALT);
    EXPECT_EQ(v.Ranges(1), zoomed);
    v.Key(VK_LEFT, MK_ALT);
    EXPECT_EQ(v.Ranges(1), fitted);
    v.Key(VK_RIGHT);  // without Alt: not the viewer's
    EXPECT_EQ(v.Ranges(1), fitted);
    v.Key(VK_RIGHT, MK_ALT);
    const int count = v.Chart.History().Count();
    v.Key(VK_HOME);
    EXPECT_EQ(v.Ranges(1), fitted);
    EXPECT_EQ(v.Chart.History().Count(), count + 1);  // the fit is a step of its own
    v.Key(VK_BACK);
    EXPECT_EQ(v.Ranges(1), zoomed);
    // The keys reach the chart when it has the focus.
    v.Chart.SetFocus();
    v.Key(VK_HOME);
    EXPECT_EQ(v.Ranges(1), fitted);
}

TEST(Viewer, CtrlDragZoomsToTheWindowAPlainDragPans) {
    TViewer v("t,a\n0,0\n1,1\n");
    const R fitted = v.Ranges(1);
    double x1, y1, x2, y2;
    v.Chart.PixelToData(1, 200, 100, x1, y1);
    v.Chart.PixelToData(1, 400, 300, x2, y2);
    auto mouse = [&](unsigned msg, unsigned keys, int x, int y) { v.Chart.Perform(msg, keys, MouseMessage(0, 0, x, y).LParam); };
    mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 200, 100);
    mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 300, 200);
    mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 400, 300);
    mouse(WM_LBUTTONUP, MK_CONTROL, 400, 300);
    ExpectNear(v.Ranges(1), R{x1, x2, y2, y1});  // upright as before
    v.Key(VK_BACK);
    EXPECT_EQ(v.Ranges(1), fitted);

    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 200, 100);  // no modifier: the drag pans
    mouse(WM_MOUSEMOVE, MK_LBUTTON, 200, 100);
    mouse(WM_MOUSEMOVE, MK_LBUTTON, 300, 100);
    mouse(WM_LBUTTONUP, 0, 300, 100);
    EXPECT_LT(v.Ranges(1)[0], fitted[0]);
    EXPECT_EQ(v.Ranges(1)[2], fitted[2]);
}

// The time axis spans the times of all series, widened only when they are one instant: as times,
// an hour each side, never a share of the day number.
TEST(Viewer, TimeAxisSpansTheData) {
    struct Case { const char* name; const char* csv; double low, high; };
    const double hour = 1.0 / 24;
    const Case cases[] = {
        {"a second series of one value", "t,a,b\n46000,1,\n46001,2,5\n46003,3,\n", 46000, 46003},
        {"every row at one time", "t,a,b\n46000.5,1,2\n46000.5,3,4\n", 46000.5 - hour, 46000.5 + hour},
        {"one row", "2026-12-12 06:00,7\n", EncodeDate(2026, 12, 12) + 0.25 - hour,
         EncodeDate(2026, 12, 12) + 0.25 + hour},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TViewer v(k.csv);
        for (int layer : SeriesLayers(v.Data)) {
            EXPECT_NEAR(v.Ranges(layer)[0], k.low, 1e-9) << layer;
            EXPECT_NEAR(v.Ranges(layer)[1], k.high, 1e-9) << layer;
        }
    }
}

// A value with no neighbour to draw a line to is a dot in its series' colour; a line's own
// points get none.
TEST(Viewer, LonePointsAreDots) {
    struct Case { const char* name; const char* csv; int lone; };
    const Case cases[] = {
        {"every other cell empty", "t,a\n1,1\n2,\n3,3\n4,\n5,2\n", 3},
        {"one row", "t,a\n1,5\n", 1},
        {"a second series of one value, lines beside it", "t,a,b\n1,1,\n2,2,5\n3,3,\n4,,6\n5,,7\n", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TViewer v(k.csv);
        v.Chart.Repaint();
        const TCanvas& c = v.Chart.ControlBitmap().Canvas();
        int lone = 0;
        for (std::size_t s = 0; s < v.Data.Series.size(); ++s) {
            const std::vector<double>& y = v.Data.Series[s].Values;
            for (std::size_t i = 0; i < y.size(); ++i) {
                const bool before = i > 0 && !std::isnan(y[i - 1]), after = i + 1 < y.size() && !std::isnan(y[i + 1]);
                if (std::isnan(y[i]) || before || after) continue;
                ++lone;
                int px = 0, py = 0;
                v.Chart.DataToPixel(SeriesLayer(s), v.Data.Times[i], y[i], px, py);
                // At the ends of the time axis the plot's frame covers half of the dot.
                int hits = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) hits += c.Pixels(px + dx, py + dy) == kSeriesColors[s];
                EXPECT_GE(hits, 3) << "series " << s << ", row " << i;
            }
        }
        EXPECT_EQ(lone, k.lone);
        int markers = 0;
        for (const TDataElement& e : *v.Chart.DisplayList()) markers += e.Kind == ekMarker;
        EXPECT_EQ(markers, k.lone);
    }
}

// Long axis captions are cut between characters, never inside one.
TEST(Viewer, LongCaptionsAreCutBetweenCharacters) {
    std::string name;
    for (int i = 0; i < 30; ++i) name += "\xC3\xA4";  // a-umlaut, two bytes
    TViewer v("t," + name + "\n1,2\n2,3\n");
    const std::string caption = v.Chart.YAxisProps(1).Caption();
    ASSERT_GE(caption.size(), 3u);
    EXPECT_EQ(caption.substr(caption.size() - 3), "...");
    const std::string kept = caption.substr(0, caption.size() - 3);
    EXPECT_EQ(name.substr(0, kept.size()), kept);
    EXPECT_EQ(kept.size() % 2, 0u) << caption;
    EXPECT_LE(caption.size(), 40u);
}

// Files span minutes or months: at every span the time axis's labels stand apart, also the long
// dates of a file of eleven and a half days.
TEST(Viewer, TimeLabelsDoNotOverlap) {
    // At the window's design resolution, where its texts are widest.
    Screen().SetPixelsPerInch(120);
    struct TRestore {
        ~TRestore() { Screen().SetPixelsPerInch(96); }
    } restore;
    for (double days : {1.0 / 24, 1.0, 11.5, 90.0}) {
        std::string csv = "t,v\n";
        for (int i = 0; i <= 200; ++i) csv += std::to_string(46000 + days * i / 200) + "," + std::to_string(i % 7) + "\n";
        TViewer v(csv);
        std::vector<std::pair<int, std::string>> labels;  // pixel, text
        v.Chart.OnBeforeTickLabel = [&](TObject*, TScaleType type, double value, std::string& text) {
            if (type != v.Chart.XAxisProps(1).ScaleType() || text.empty()) return;
            int x = 0, y = 0;
            v.Chart.DataToPixel(1, value, 0, x, y);
            labels.emplace_back(x, text);
        };
        v.Chart.Repaint();
        SCOPED_TRACE(days);
        ASSERT_GE(labels.size(), 2u);
        TBitmap b(10, 10);
        b.Canvas().Font().Assign(v.Chart.XAxisProps(1).Font());
        std::sort(labels.begin(), labels.end());
        for (std::size_t k = 1; k < labels.size(); ++k) {
            if (labels[k].first == labels[k - 1].first) continue;  // a date under a time of day
            const int room = labels[k].first - labels[k - 1].first;
            const int need = (b.Canvas().TextWidth(labels[k].second) + b.Canvas().TextWidth(labels[k - 1].second)) / 2;
            EXPECT_GT(room, need) << labels[k - 1].second << " and " << labels[k].second;
        }
    }
}

}  // namespace
}  // namespace plotvane
