#include "app/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "app/form1.h"
#include "base/frame.h"
#include "platform/dates.h"
#include "platform/descriptor_watch.h"
#include "platform/screen.h"
#include "platform/vector_device.h"
#include "platform/window_system.h"
#include "tests/support/temp_folder.h"

namespace plotvane {
namespace {

using R = std::array<double, 4>;  // x low, x high, y low, y high

void ExpectNear(const R& got, const R& want) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << i;
}

// The main window showing a small file, as timediagram shows it.
class TShown {
public:
    explicit TShown(const std::string& csv, const TViewerOptions& options = {}) : Data(ParseCsv(csv, "small.csv")) {
        Viewer = std::make_unique<TViewer>(Form, Chart, Data, "/some/where/small.csv", options);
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
    void Mouse(unsigned msg, unsigned keys, int x, int y) { Chart.Perform(msg, keys, MouseMessage(0, 0, x, y).LParam); }
    static TPlotvane& Made(TForm1& form) {
        RegisterTimeDiagram();
        form.InitForm();
        return *form.Plotvane1;
    }
    TCsvData Data;
    TForm1 Form{nullptr};
    TPlotvane& Chart = Made(Form);
    std::unique_ptr<TViewer> Viewer;
};

// A log file shown and followed: by default three rows (a gap, and a lone value at its end).
struct TFollowedLog {
    static constexpr const char* kFirstRows = "t,a\n0,1\n1,\n2,5\n";
    explicit TFollowedLog(const char* firstRows = kFirstRows) : Shown(firstRows) {
        std::ofstream(Path) << firstRows;
        std::unique_ptr<TLiveInput> input = TLiveInput::File(Path, {});
        input->First();
        Shown.Viewer->Follow(std::move(input));
    }
    // Appends the text to the file; whether the viewer took new rows.
    bool Add(const std::string& text) {
        std::ofstream(Path, std::ios::app) << text;
        return Shown.Viewer->PollInput();
    }
    const test::TTempFolder Dir{"plotvane_log"};
    const std::string Path = Dir / "log.csv";
    TShown Shown;
};

TEST(Viewer, ColumnsAreSeriesOnTheirAxes) {
    TShown v("t,a,b,c\n0.25,1,100,-1\n0.5,,300,\n0.75,3,200,-2\n");
    // b's magnitude is two decades from a's: it goes to the right axis; c stays with a.
    ASSERT_EQ(v.Chart.SeriesCount(), 3);
    const char* names[] = {"a", "b", "c"};
    const int layers[] = {1, 2, 1};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(v.Chart.Series(k).Name(), names[k]);
        EXPECT_EQ(v.Chart.Series(k).Layer(), layers[k]);
        EXPECT_EQ(v.Chart.Series(k).Color(), TCustomPlotvane::SeriesPalette()[std::size_t(k)]);
    }
    // One time span for both layers; each vertical range fitted to its own series.
    // A pad of 3% of the data's span, not rounded out to a tick.
    ExpectNear(v.Ranges(1), R{0.25, 0.75, -2.15, 3.15});
    ExpectNear(v.Ranges(2), R{0.25, 0.75, 94, 306});
    EXPECT_EQ(v.Ranges(3), (R{0, 1, 0, 1}));
    EXPECT_EQ(v.Chart.YAxisProps(1).Caption(), "a, c");
    EXPECT_EQ(v.Chart.YAxisProps(2).Caption(), "b");
    EXPECT_EQ(v.Chart.YAxisProps(2).ScaleLocation(), slRight);
    EXPECT_TRUE(v.Chart.Legend().Visible());
    EXPECT_EQ(v.Chart.GridDx(), 0);
    EXPECT_EQ(v.Chart.GridDy(), 0);
    EXPECT_EQ(v.Form.Caption(), "small.csv");
    EXPECT_TRUE(v.Chart.WheelZoom());
}

// Which columns are shown and on which side: chosen by name, or by magnitude.
TEST(Viewer, ColumnsAndAxesChosen) {
    const TCsvData data = ParseCsv("t,open,close,volume,temp\n1,10,11,1e8,20\n2,12,13,2e8,21\n", "c.csv");
    struct Case { const char* name; TViewerOptions options; std::vector<std::pair<std::size_t, bool>> want; };
    const Case cases[] = {
        {"by magnitude", {}, {{0, false}, {1, false}, {2, true}, {3, false}}},
        {"chosen and ordered", {"", {"close", "open"}, ""}, {{1, false}, {0, false}}},
        {"a right column asked for", {"", {"open"}, "temp"}, {{0, false}, {3, true}}},
        {"a shown column put right", {"", {}, "close"}, {{0, false}, {1, true}, {2, false}, {3, false}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::pair<std::size_t, bool>> got;
        for (const TViewerColumn& c : ChooseColumns(data, k.options)) got.emplace_back(c.Column, c.Right);
        EXPECT_EQ(got, k.want);
    }
    try {
        ChooseColumns(data, {"", {"open", "high"}, ""});
        ADD_FAILURE() << "an unknown column was taken";
    } catch (const EViewerUsage& e) {
        EXPECT_STREQ(e.what(), "no column \"high\" in the file; its columns: open, close, volume, temp");
    }
}

// The command line's options, and the ones refused.
TEST(Viewer, CommandLineOptions) {
    TViewerOptions o;
    const std::vector<std::string> rest =
        TakeViewerOptions({"--time", "%d/%m/%Y", "data.csv", "--columns", "a,b", "--right", "b", "--log", "right"}, o);
    EXPECT_EQ(rest, std::vector<std::string>{"data.csv"});
    EXPECT_EQ(o.Time, "%d/%m/%Y");
    EXPECT_EQ(o.Columns, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.Right, "b");
    EXPECT_TRUE(o.LogRight);
    EXPECT_FALSE(o.LogLeft);
    // A figure's texts may be empty (no title, no caption); its line width is a whole number of pixels.
    TakeViewerOptions({"--ylabel", "", "--title", "T", "--line-width", "50"}, o);
    EXPECT_TRUE(o.Figure.HasYLabel && o.Figure.YLabel.empty() && !o.Figure.HasYLabel2);
    EXPECT_EQ(o.Figure.Title, "T");
    EXPECT_EQ(o.Figure.LineWidth, 50);
    const std::vector<std::vector<std::string>> bad = {{"--time"}, {"--log", "up"}, {"--columns", "a,,b"}, {"--right", ""},
                                                       {"--title"}, {"--line-width", "0"}, {"--line-width", "51"},
                                                       {"--line-width", "2.5"}, {"--line-width", ""}};
    for (const auto& args : bad) EXPECT_THROW(TakeViewerOptions(args, o), EViewerUsage) << args[0];
}

// The usage names every time format the reader takes (as its refusal of an unknown one lists
// them), the suffix of a time of day in the next column, and the date forms it finds.
TEST(Viewer, UsageNamesEveryTimeFormat) {
    TViewerOptions o;
    TakeViewerOptions({"--time", "bogus"}, o);
    std::string known;
    try {
        ParseCsv("t,a\n0,1\n", "x.csv", 1, CsvOptions(o));
        FAIL() << "an unknown format was taken";
    } catch (const ECsvError& e) {
        known = e.what();
    }
    const std::size_t from = known.find("expected "), to = known.find(" or a pattern");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << known;
    std::vector<std::string> names;
    for (std::size_t at = from + 9; at < to;) {
        const std::size_t end = std::min(known.find(", ", at), to);
        names.push_back(known.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GE(names.size(), 10u) << known;
    const std::string usage = std::string(kViewerOptionsUsage) + kViewerFileUsage;
    for (const std::string& name : names) EXPECT_NE(usage.find(" " + name), std::string::npos) << name;
    for (const char* form : {"+time", "2010/01/31", "17/08/93", "0000"}) EXPECT_NE(usage.find(form), std::string::npos) << form;
}

// How the file is read: the time column and the series of a long file chosen; a followed file
// is read as columns, since its first rows fix its series.
TEST(Viewer, FileShapeOptions) {
    TViewerOptions o;
    EXPECT_EQ(TakeViewerOptions({"--time-column", "2", "f.csv", "--series-from", "symbol"}, o), std::vector<std::string>{"f.csv"});
    TCsvOptions csv = CsvOptions(o);
    EXPECT_EQ(csv.TimeColumn, "2");
    EXPECT_EQ(csv.SeriesFrom, "symbol");
    EXPECT_FALSE(csv.Wide);
    TViewerOptions w;
    TakeViewerOptions({"--wide", "--time", "iso"}, w);
    EXPECT_TRUE(CsvOptions(w).Wide);
    EXPECT_EQ(CsvOptions(w).Time, "iso");
    const std::vector<std::vector<std::string>> bad = {{"--time-column"},
                                                       {"--series-from", ""},
                                                       {"--series-from", "k", "--wide"},
                                                       {"--follow", "--series-from", "k"},
                                                       {"--series-from", "k", "-"}};
    for (const auto& args : bad) {
        TViewerOptions b;
        EXPECT_THROW(TakeViewerOptions(args, b), EViewerUsage) << args[0];
    }
}

// A column of text is not drawn and said once; a long file is one series per name, each on its
// own times.
TEST(Viewer, TextColumnsAndLongFiles) {
    TShown wide("date,rain,weather,wind\n2012/01/01,0.5,drizzle,4.7\n2012/01/02,10.9,rain,4.5\n");
    ASSERT_EQ(wide.Chart.SeriesCount(), 2);
    EXPECT_EQ(wide.Chart.Series(0).Name(), "rain");
    EXPECT_EQ(wide.Chart.Series(1).Name(), "wind");
    EXPECT_NE(wide.Viewer->TopLine().find("time column \"date\": dates YYYY/MM/DD; not drawn: weather (text)"), std::string::npos)
        << wide.Viewer->TopLine();
    EXPECT_EQ(wide.Viewer->Notes(), (std::vector<std::string>{"time column \"date\": dates YYYY/MM/DD", "not drawn: weather (text)"}));
    try {
        ChooseColumns(wide.Data, {"", {"weather"}, ""});
        ADD_FAILURE() << "a column of text was drawn";
    } catch (const EViewerUsage& e) {
        EXPECT_STREQ(e.what(), "column \"weather\" holds text, not numbers to draw");
    }

    TShown along("symbol,date,price\nA,2000-01-01,10\nB,2000-01-01,1000\nA,2000-02-01,12\nB,2000-03-01,900\n");
    ASSERT_EQ(along.Chart.SeriesCount(), 2);
    const TSeries& a = along.Chart.Series(0);
    const TSeries& b = along.Chart.Series(1);
    EXPECT_EQ(a.Name(), "A");
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.X(1), EncodeDate(2000, 2, 1));
    EXPECT_EQ(a.Y(1), 12);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.X(1), EncodeDate(2000, 3, 1));
    EXPECT_EQ(b.Layer(), 2);  // two decades above A: the right axis
    EXPECT_NE(along.Viewer->TopLine().find("one series per \"symbol\" (2 names; --wide: one per column)"), std::string::npos);
}

// --keep takes a duration with its unit, --keep-rows a count; anything else is refused.
TEST(Viewer, KeepOptions) {
    struct Case { std::vector<std::string> args; double seconds; std::size_t rows; };
    const Case good[] = {
        {{"--keep", "10s"}, 10, 0},
        {{"--keep", "5min"}, 300, 0},
        {{"--keep", "1.5h"}, 5400, 0},
        {{"--keep", "7d"}, 7 * 86400, 0},
        {{"--keep-rows", "100000", "--keep", "2h"}, 7200, 100000},
    };
    for (const Case& k : good) {
        TViewerOptions o;
        EXPECT_TRUE(TakeViewerOptions(k.args, o).empty());
        EXPECT_EQ(o.KeepSeconds, k.seconds) << k.args[1];
        EXPECT_EQ(o.KeepRows, k.rows) << k.args[1];
    }
    const std::vector<std::vector<std::string>> bad = {
        {"--keep"}, {"--keep", "10"}, {"--keep", "10m"}, {"--keep", "0s"}, {"--keep", "-5min"}, {"--keep", "s"},
        {"--keep", "infs"}, {"--keep", "1e300d"}, {"--keep", "5 min"}, {"--keep-rows", "0"}, {"--keep-rows", "-1"},
        {"--keep-rows", "1e6"}, {"--keep-rows", "99999999999999999999999"}, {"--keep-rows", ""}};
    for (const auto& args : bad) {
        TViewerOptions o;
        EXPECT_THROW(TakeViewerOptions(args, o), EViewerUsage) << args.back();
    }
}

// Only the newest rows stay, as the options say (said in the top line): within the span of the
// newest time, at most the count; a span needs dates, a count does not.
TEST(Viewer, KeepingTheNewestRows) {
    const char* kDays = "t,a\n2026-12-12 00:00:00,1\n2026-12-12 00:00:10,2\n2026-12-12 00:00:20,3\n2026-12-12 00:00:30,4\n";
    struct Case { const char* name; const char* csv; std::vector<std::string> args; std::size_t kept; const char* said; };
    const Case cases[] = {
        {"a span", kDays, {"--keep", "15s"}, 2, "keeping the last 15s"},
        {"a count", "t,a\n1,1\n2,2\n3,3\n", {"--keep-rows", "2"}, 2, "keeping the last 2 rows"},
        {"both", kDays, {"--keep", "1min", "--keep-rows", "3"}, 3, "keeping the last 1min, at most 3 rows"},
        {"neither", kDays, {}, 4, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TViewerOptions o;
        TakeViewerOptions(k.args, o);
        TShown v(k.csv, o);
        EXPECT_EQ(v.Chart.Series(0).Count(), k.kept);
        const std::string& top = v.Viewer->TopLine();
        const std::size_t at = top.find("keeping");
        EXPECT_EQ(at == std::string::npos, !k.said) << top;
        if (k.said) {
            EXPECT_EQ(top.substr(at, std::strlen(k.said)), k.said) << top;
        }
    }
    TViewerOptions o;
    TakeViewerOptions({"--keep", "5min"}, o);
    try {
        ChooseColumns(ParseCsv("t,a\n1,1\n2,2\n", "n.csv"), o);
        ADD_FAILURE() << "a span of plain numbers was taken";
    } catch (const EViewerUsage& e) {
        EXPECT_STREQ(e.what(), "--keep 5min: the times are plain numbers, not dates; --keep-rows N keeps the newest N rows");
    }
}

// A logarithmic axis leaves out the values it cannot show, and says how many.
TEST(Viewer, LogarithmicAxisLeavesOutNonPositiveValues) {
    TViewerOptions o;
    o.LogLeft = true;
    TShown v("t,a\n1,10\n2,0\n3,-5\n4,1000\n", o);
    EXPECT_TRUE(v.Chart.YAxisProps(1).Logarithmic());
    EXPECT_TRUE(std::isnan(v.Chart.Series(0).Y(1)));
    EXPECT_TRUE(std::isnan(v.Chart.Series(0).Y(2)));
    ASSERT_FALSE(v.Viewer->Notes().empty());
    EXPECT_EQ(v.Viewer->Notes().back(), "2 values <= 0 left out of the logarithmic left axis");
    EXPECT_GT(v.Ranges(1)[2], 0);
}

TEST(Viewer, OneSeriesHidesTheSecondAxis) {
    TShown v("2026-12-12 00:00;5\n2026-12-12 12:00;7\n");
    EXPECT_FALSE(v.Chart.YAxisProps(2).Visible());
    ExpectNear(v.Ranges(1), R{EncodeDate(2026, 12, 12), EncodeDate(2026, 12, 12) + 0.5, 4.94, 7.06});
    EXPECT_EQ(v.Ranges(2), (R{0, 1, 0, 50}));
}

TEST(Viewer, KeysStepThroughTheHistoryAndHomeFits) {
    TShown v("t,a,b\n0,0,0\n1,10,5\n");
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
    TShown v("t,a\n0,0\n1,1\n");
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
// an hour each side, never a share of the day number; plain numbers by one.
TEST(Viewer, TimeAxisSpansTheData) {
    struct Case { const char* name; const char* csv; double low, high; };
    const double hour = 1.0 / 24;
    const Case cases[] = {
        {"a second series of one value", "t,a,b\n46000,1,\n46001,2,5\n46003,3,\n", 46000, 46003},
        {"every row at one time", "t,a,b\n2026-12-12 12:00,1,2\n2026-12-12 12:00,3,4\n", EncodeDate(2026, 12, 12) + 0.5 - hour,
         EncodeDate(2026, 12, 12) + 0.5 + hour},
        {"every row at one number", "x,a\n5,1\n5,2\n", 4, 6},
        {"one row", "2026-12-12 06:00,7\n", EncodeDate(2026, 12, 12) + 0.25 - hour,
         EncodeDate(2026, 12, 12) + 0.25 + hour},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TShown v(k.csv);
        for (int layer : {1, v.Viewer->RightLayer()}) {
            if (layer == 0) continue;
            EXPECT_NEAR(v.Ranges(layer)[0], k.low, 1e-9) << layer;
            EXPECT_NEAR(v.Ranges(layer)[1], k.high, 1e-9) << layer;
        }
    }
}

// A value with no neighbour to draw a line to is a dot in its series' colour; a line's own
// points get none. Followed rows keep it true: a lone value that comes later is a dot, one that
// gains a neighbour is a line's end.
TEST(Viewer, LonePointsAreDots) {
    struct Case { const char* name; const char* csv; int lone; };
    const Case cases[] = {
        {"every other cell empty", "t,a\n1,1\n2,\n3,3\n4,\n5,2\n", 3},
        {"one row", "t,a\n1,5\n", 1},
        {"a second series of one value, lines beside it", "t,a,b\n1,1,\n2,2,5\n3,3,\n4,,6\n5,,7\n", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TShown v(k.csv);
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
                const TSeries& series = v.Chart.Series(int(s));
                v.Chart.DataToPixel(series.Layer(), v.Data.Times[i], y[i], px, py);
                // At the ends of the time axis the plot's frame covers half of the dot.
                int hits = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) hits += c.Pixels(px + dx, py + dy) == series.Color();
                EXPECT_GE(hits, 3) << "series " << s << ", row " << i;
                // Inside the frame, the point's own pixel: the dot is there, at least the pen's width.
                const TRect area = v.Chart.ChartArea();
                if (area.Left < px && px < area.LastColumn()) {
                    EXPECT_EQ(c.Pixels(px, py), series.Color()) << s << ", " << i;
                }
            }
        }
        EXPECT_EQ(lone, k.lone);
    }

    TFollowedLog log;
    TShown& v = log.Shown;
    const TSeries& s = v.Chart.Series(0);
    // The dots as painted: a dot's pixels beside its centre, across the line through it.
    auto dotAt = [&](double t, double y) {
        v.Chart.Repaint();
        int px = 0, py = 0;
        v.Chart.DataToPixel(1, t, y, px, py);
        const TCanvas& c = v.Chart.ControlBitmap().Canvas();
        return c.Pixels(px, py - 2) == s.Color() && c.Pixels(px, py + 2) == s.Color();
    };
    // A view with room around the rows: the plot's frame covers none of the dots.
    auto view = [&] { v.Chart.SetLayerRanges(1, false, -1, 0, 10, 10, false); };
    ASSERT_TRUE(log.Add("3,\n4,6\n"));
    view();
    EXPECT_TRUE(dotAt(4, 6));
    EXPECT_TRUE(dotAt(2, 5));
    ASSERT_TRUE(log.Add("5,6\n"));
    view();
    EXPECT_FALSE(dotAt(4, 6));  // the start of a flat line now
    EXPECT_TRUE(dotAt(2, 5));
}

// Axis captions are cut to the room each has in their row, between characters: a long one alone
// to the chart area's width; two beside each other so that neither runs into the other. A wider
// window shows more of them.
TEST(Viewer, LongCaptionsAreCutToTheirRoomBetweenCharacters) {
    auto width = [](TShown& v, int layer) {
        TBitmap b(1, 1);
        b.Canvas().Font().Assign(v.Chart.YAxisProps(layer).Font());
        return b.Canvas().TextWidth(v.Chart.YAxisProps(layer).Caption());
    };
    auto cut = [](const std::string& caption) { return caption.size() > 3 && caption.substr(caption.size() - 3) == "..."; };
    {
        std::string name;
        for (int i = 0; i < 200; ++i) name += "\xC3\xA4";  // a-umlaut, two bytes
        TShown v("t," + name + "\n1,2\n2,3\n");
        const std::string caption = v.Chart.YAxisProps(1).Caption();
        ASSERT_TRUE(cut(caption)) << caption;
        const std::string kept = caption.substr(0, caption.size() - 3);
        EXPECT_EQ(name.substr(0, kept.size()), kept);
        EXPECT_EQ(kept.size() % 2, 0u) << caption;
        EXPECT_LE(width(v, 1), v.Chart.ChartArea().Width());
    }
    // A dozen columns on each axis: those of the right one a thousand times the left one's.
    std::string head = "t", first = "1", second = "2";
    for (const char* side : {"left", "right"})
        for (int k = 0; k < 12; ++k) {
            head += std::string(",") + side + " column " + std::to_string(k);
            first += side[0] == 'l' ? ",1" : ",1000";
            second += side[0] == 'l' ? ",2" : ",2000";
        }
    TShown v(head + "\n" + first + "\n" + second + "\n");
    ASSERT_TRUE(v.Chart.YAxisProps(2).Visible());
    auto shown = [&] { return v.Chart.YAxisProps(1).Caption().size() + v.Chart.YAxisProps(2).Caption().size(); };
    std::size_t before = 0;
    for (int wider : {0, 500}) {
        SCOPED_TRACE(wider);
        v.Form.SetBounds(v.Form.Left(), v.Form.Top(), v.Form.Width() + wider, v.Form.Height());
        WindowSystem().ProcessMessages();
        EXPECT_TRUE(cut(v.Chart.YAxisProps(1).Caption()) && cut(v.Chart.YAxisProps(2).Caption()));
        EXPECT_LE(width(v, 1) + width(v, 2), v.Chart.ChartArea().Width());
        EXPECT_GT(shown(), before);
        before = shown();
        // The form paints the part of it that the larger window adds.
        TBitmap window;
        ComposeWindowPicture(v.Form, window);
        EXPECT_EQ(window.Canvas().Pixels(window.Width() - 1, window.Height() - 1), v.Form.Color());
    }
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
        TShown v(csv);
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


// The readout follows the mouse over the chart area with no button down: the time and each
// series' value at its nearest sample; a press, a move with a button, leaving the area or the
// control hide it. Each step paints once.
TEST(Viewer, ReadoutWhileHovering) {
    TShown v("t,a,b\n0,1,\n1,2,7\n2,4,8\n3,8,9\n");
    int paints = 0;
    v.Chart.OnBeforeRenderData = [&](TObject*, TCanvas*, int, int) { ++paints; };
    int px = 0, py = 0;
    v.Chart.DataToPixel(1, 1.2, 3, px, py);  // nearer the second sample than the third
    v.Mouse(WM_MOUSEMOVE, 0, px, py);
    EXPECT_TRUE(v.Viewer->ReadoutShown());
    EXPECT_EQ(paints, 1);
    const std::vector<std::string> lines = v.Viewer->ReadoutLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(std::stod(lines[0]), 1.2, 0.01) << lines[0];
    EXPECT_EQ(lines[0].size(), 5u) << "decimals for a pixel of 3 / 600: " << lines[0];
    EXPECT_EQ(lines[1], "a: 2");
    EXPECT_EQ(lines[2], "b: 7");
    // Its line is drawn at the pointer.
    const TCanvas& c = v.Chart.ControlBitmap().Canvas();
    int line = 0;
    for (int y = v.Chart.ChartArea().Top + 2; y < v.Chart.ChartArea().Bottom - 2; ++y) line += c.Pixels(px, y) != v.Chart.ChartColor();
    EXPECT_GT(line, (v.Chart.ChartArea().Height() - 4) * 3 / 4);

    v.Chart.Series(1).SetVisible(false);
    EXPECT_EQ(v.Viewer->ReadoutLines().size(), 2u);
    v.Chart.Series(1).SetVisible(true);

    struct Step { const char* name; unsigned msg, keys; int x, y; };
    const Step hiding[] = {
        {"a move with the button down", WM_MOUSEMOVE, MK_LBUTTON, px + 5, py},
        {"a move outside the chart area", WM_MOUSEMOVE, 0, 2, 2},
        {"a press", WM_LBUTTONDOWN, MK_LBUTTON, px, py},
    };
    for (const Step& h : hiding) {
        SCOPED_TRACE(h.name);
        v.Mouse(WM_LBUTTONUP, 0, px, py);
        v.Mouse(WM_MOUSEMOVE, 0, px + 1, py);
        ASSERT_TRUE(v.Viewer->ReadoutShown());
        v.Mouse(h.msg, h.keys, h.x, h.y);
        EXPECT_FALSE(v.Viewer->ReadoutShown());
    }
    v.Mouse(WM_LBUTTONUP, 0, px, py);
    v.Mouse(WM_MOUSEMOVE, 0, px, py);
    ASSERT_TRUE(v.Viewer->ReadoutShown());
    v.Chart.Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(v.Viewer->ReadoutShown());
}

// With more series than the chart area has lines for, the readout lists those whose values lie
// nearest the pointer and says how many more; its box stays whole inside the chart area wherever
// the pointer is.
TEST(Viewer, ReadoutOfManySeriesStaysInside) {
    std::string csv = "t";
    for (int k = 0; k < 40; ++k) csv += ",c" + std::to_string(k);
    for (int t = 0; t < 3; ++t) {
        csv += "\n" + std::to_string(t);
        for (int k = 0; k < 40; ++k) csv += "," + std::to_string(100 + k);
    }
    TShown v(csv + "\n");
    v.Chart.Legend().SetVisible(false);  // its texts' grey pixels would pass for the box's frame
    const TRect area = v.Chart.ChartArea();
    int px = 0, py = 0;
    v.Chart.DataToPixel(1, 1, 120, px, py);
    for (const TPoint at : {TPoint{px, py}, TPoint{int(area.Right) - 3, int(area.Bottom) - 3}, TPoint{int(area.Left) + 2, int(area.Top) + 2}}) {
        SCOPED_TRACE(at.X);
        v.Mouse(WM_MOUSEMOVE, 0, at.X, at.Y);
        ASSERT_TRUE(v.Viewer->ReadoutShown());
        const std::vector<std::string> lines = v.Viewer->ReadoutLines();
        ASSERT_GT(lines.size(), 3u);
        ASSERT_LT(lines.size(), 41u);
        EXPECT_EQ(lines.back(), "+ " + std::to_string(40 - (lines.size() - 2)) + " more");
        // The box's frame: a whole rectangle inside the chart area.
        const TCanvas& c = v.Chart.ControlBitmap().Canvas();
        TRect box{area.Right, area.Bottom, area.Left, area.Top};
        for (int y = area.Top + 1; y < area.Bottom - 1; ++y)
            for (int x = area.Left + 1; x < area.Right - 1; ++x)
                if (c.Pixels(x, y) == 0x808080) box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        ASSERT_FALSE(box.IsEmpty());
        for (int x = box.Left; x < box.Right; ++x) {
            ASSERT_EQ(c.Pixels(x, box.Top), 0x808080u) << x;
            ASSERT_EQ(c.Pixels(x, box.Bottom - 1), 0x808080u) << x;
        }
        for (int y = box.Top; y < box.Bottom; ++y) {
            ASSERT_EQ(c.Pixels(box.Left, y), 0x808080u) << y;
            ASSERT_EQ(c.Pixels(box.Right - 1, y), 0x808080u) << y;
        }
    }
    // At the pointer's value (120, c20's) first, then those next to it.
    v.Mouse(WM_MOUSEMOVE, 0, px, py);
    const std::vector<std::string> lines = v.Viewer->ReadoutLines();
    EXPECT_EQ(lines[1], "c20: 120");
    for (std::size_t k = 2; k + 1 < lines.size(); ++k) {
        const int value = std::stoi(lines[k].substr(lines[k].find(": ") + 2));
        EXPECT_LE(std::abs(value - 120), int(k)) << lines[k];
    }
}

// On a doubled screen the readout's box keeps its logical place beside the pointer and its
// padding around the lines.
TEST(Viewer, ReadoutBoxGrowsWithTheDeviceScale) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        TShown v("t,a\n0,1\n1,2\n2,4\n3,8\n");
        v.Form.SetDeviceScale(scale);
        v.Chart.Legend().SetVisible(false);
        int px = 0, py = 0;
        v.Chart.DataToPixel(1, 0.5, 7, px, py);  // room for the box right of and below the pointer
        v.Mouse(WM_MOUSEMOVE, 0, px, py);
        ASSERT_TRUE(v.Viewer->ReadoutShown());
        const TCanvas& c = v.Chart.ControlBitmap().Canvas();
        const TRect area = v.Chart.ChartArea();
        TRect box{area.Right, area.Bottom, area.Left, area.Top};
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (c.Pixels(x, y) == 0x808080)
                    box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        EXPECT_EQ(box.Left - px, 8 * scale);
        EXPECT_EQ(box.Top - py, 12 * scale);
        TBitmap text(10, 10);
        text.Canvas().SetDeviceScale(scale);
        text.Canvas().Font().Assign(v.Chart.Legend().Font());
        int lines = 0;
        for (const std::string& line : v.Viewer->ReadoutLines()) lines += text.Canvas().TextHeight(line);
        // The padding above and below, and a wide pen's half beyond the outline at the bottom.
        EXPECT_EQ(box.Height() - lines, 2 * 4 * scale + scale / 2);
    }
}

// F1 and ? show the gestures; Esc and F1 hide them.
TEST(Viewer, HelpBox) {
    TShown v("t,a\n0,1\n1,2\n");
    v.Key(0x70);
    EXPECT_TRUE(v.Viewer->HelpShown());
    v.Key(VK_ESCAPE);
    EXPECT_FALSE(v.Viewer->HelpShown());
    TMessage ch{WM_CHAR, '?', 0, 0};
    v.Form.DispatchKey(ch);
    EXPECT_TRUE(v.Viewer->HelpShown());
    v.Key(0x70);
    EXPECT_FALSE(v.Viewer->HelpShown());
}

// A folder of its own as the working folder while it lives, for the files the viewer writes.
struct TWorkFolder {
    explicit TWorkFolder(const std::string& name)
        : Dir(std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))),
          Cwd(std::filesystem::current_path()) {
        std::filesystem::create_directories(Dir);
        std::filesystem::current_path(Dir);
    }
    ~TWorkFolder() {
        std::filesystem::current_path(Cwd);
        std::filesystem::remove_all(Dir);
    }
    const std::filesystem::path Dir, Cwd;
};

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Ctrl+S writes the window's picture next to the working folder's files, never over one.
TEST(Viewer, SavingTheViewNeverOverwrites) {
    const TWorkFolder folder("plotvane_save_");
    const std::filesystem::path& dir = folder.Dir;
    {
        std::ofstream(dir / "small-1.png") << "keep";
        TShown v("t,a\n0,1\n1,2\n");
        v.Key('S', MK_CONTROL);
        EXPECT_EQ(v.Viewer->TopLine().find("saved " + (dir / "small-2.png").string()) != std::string::npos, true)
            << v.Viewer->TopLine();
        EXPECT_EQ(v.Viewer->SaveView(), (dir / "small-3.png").string());
        TBitmap saved;
        saved.LoadFromFile((dir / "small-2.png").string());
        EXPECT_EQ(saved.Width(), v.Form.Width());
        EXPECT_EQ(saved.Height(), v.Form.Height());
        EXPECT_EQ(FileText(dir / "small-1.png"), "keep");
    }
}

// Ctrl+P writes the chart as an A4 landscape PDF page, under the same naming.
TEST(Viewer, PrintingTheViewWritesAnA4Pdf) {
    if (!VectorFormatAvailable(vfPdf)) GTEST_SKIP() << "built without Cairo";
    const TWorkFolder folder("plotvane_print_");
    const std::filesystem::path& dir = folder.Dir;
    {
        std::ofstream(dir / "small-1.pdf") << "keep";
        TShown v("t,a\n0,1\n1,2\n");
        const int w = v.Chart.Width();
        v.Key('P', MK_CONTROL);
        const auto pdf = dir / "small-2.pdf";
        EXPECT_NE(v.Viewer->TopLine().find("saved " + pdf.string()), std::string::npos) << v.Viewer->TopLine();
        const std::string text = FileText(pdf);
        EXPECT_EQ(text.rfind("%PDF", 0), 0u);
        // 297 x 210 mm in points.
        EXPECT_NE(text.find("/MediaBox [ 0 0 841.92 595.2 ]"), std::string::npos);
        EXPECT_EQ(v.Chart.Width(), w);
        EXPECT_EQ(FileText(dir / "small-1.pdf"), "keep");
    }
}

// The text a tool writes on its standard output; empty when it cannot run.
std::string ToolOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Ctrl+S and Ctrl+P write the chart as a figure: the title and the axes' captions asked for, on
// white, with nothing of the viewer (the top line's messages, the help, the window's colour); the
// window looks as before afterwards.
TEST(Viewer, SavedAndPrintedFiguresHoldNothingOfTheViewer) {
    const TWorkFolder folder("plotvane_figure_");
    TViewerOptions options;
    TakeViewerOptions({"--title", "Ozone 1990", "--xlabel", "Sample hour", "--ylabel", "Level ppb", "--ylabel2", "Wind knots",
                       "--line-width", "3"},
                      options);
    TShown v("t,ozone,wind\n0,10,1000\n1,25,3000\n2,18,2000\n", options);
    ASSERT_EQ(v.Viewer->RightLayer(), 2);
    EXPECT_EQ(v.Viewer->Series()[0]->LineWidth(), 3);
    v.Key(VK_F1);
    ASSERT_TRUE(v.Viewer->HelpShown());
    v.Viewer->SetMessage("a message of the viewer");
    const std::string topLine = v.Viewer->TopLine();
    ASSERT_EQ(v.Chart.Caption(), topLine);

    v.Key('S', MK_CONTROL);
    TBitmap png;
    png.LoadFromFile((folder.Dir / "small-1.png").string());
    ASSERT_EQ(png.Width(), v.Form.Width());
    long long windowColour = 0;
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x) windowColour += png.Canvas().Pixels(x, y) == v.Chart.WindColor();
    EXPECT_EQ(windowColour, 0);
    EXPECT_EQ(png.Canvas().Pixels(0, 0), clWhite);
    // The window is as it was: its top line (now saying where the file went), the help, the ground.
    EXPECT_NE(v.Viewer->TopLine().find("saved "), std::string::npos);
    EXPECT_EQ(v.Chart.Caption(), v.Viewer->TopLine());
    EXPECT_TRUE(v.Viewer->HelpShown());
    EXPECT_EQ(v.Chart.WindColor(), clMoneyGreen);

    if (!VectorFormatAvailable(vfPdf)) return;
    v.Key('P', MK_CONTROL);
    const std::string text = ToolOutput("pdftotext -raw '" + (folder.Dir / "small-1.pdf").string() + "' - 2>/dev/null");
    ASSERT_FALSE(text.empty()) << "poppler-utils missing: run scripts/setup.sh";
    for (const char* shown : {"Ozone 1990", "Sample hour", "Level ppb", "Wind knots", "ozone", "wind"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
    for (const char* hidden : {"F1", "help", "Gestures", "message", "saved", "small.csv", "time column"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in\n" << text;
}

// A figure without a title starts at the chart's own top margin, not below a blank row where
// the viewer's top line was; one with a title keeps that row for it.
TEST(Viewer, FigureWithoutTitleGivesBackTheTopLineRow) {
    const TWorkFolder folder("plotvane_untitled_");
    // The first row from the top, in the column three quarters across the chart area, that is
    // not white: the chart area's frame, clear of the title and the axes' captions.
    auto frameTop = [](const std::string& title) {
        TViewerOptions options;
        options.Figure.Title = title;
        TShown v("t,a\n0,1\n1,2\n", options);
        const std::string path = "figure.png";
        v.Viewer->SaveFigure(path, {efPng, v.Form.Width(), v.Form.Height(), 0});
        TBitmap png;
        png.LoadFromFile(path);
        const int x = v.Chart.Left() + int(v.Chart.ChartArea().Left + v.Chart.ChartArea().Width() * 3 / 4);
        int y = 0;
        while (y < png.Height() && png.Canvas().Pixels(x, y) == clWhite) ++y;
        EXPECT_EQ(v.Chart.MarginTop(), 20 + TViewerLayout::kTopLineRow) << "the window's look is back";
        return y;
    };
    const int untitled = frameTop(""), titled = frameTop("T");
    EXPECT_EQ(titled - untitled, TViewerLayout::kTopLineRow) << untitled << " " << titled;
}

// With the working folder deleted, Ctrl+S and Ctrl+P say in the top line that nothing was saved,
// and the viewer goes on.
TEST(Viewer, SavingInADeletedFolderSaysSoAndGoesOn) {
    const TWorkFolder folder("plotvane_gone_");
    TShown v("t,a\n0,1\n1,2\n");
    std::filesystem::remove_all(folder.Dir);
    for (const int key : {'S', 'P'}) {
        SCOPED_TRACE(char(key));
        EXPECT_NO_THROW(v.Key(key, MK_CONTROL));
        EXPECT_NE(v.Viewer->TopLine().find("not saved: the current folder cannot be found"), std::string::npos)
            << v.Viewer->TopLine();
    }
    v.Key(VK_HOME);
    EXPECT_NE(v.Viewer->TopLine().find("F1: help"), std::string::npos);
}

// The chart follows the form's size, its margins and its distance to the form's edges kept,
// with one paint.
TEST(Viewer, ChartFollowsTheForm) {
    TShown v("t,a,b\n0,1,100\n1,2,300\n");
    const int gapRight = v.Form.Width() - v.Chart.Left() - v.Chart.Width();
    const int gapBottom = v.Form.Height() - v.Chart.Top() - v.Chart.Height();
    const int left = v.Chart.MarginLeft(), right = v.Chart.MarginRight();
    int paints = 0;
    v.Chart.OnBeforeRenderData = [&](TObject*, TCanvas*, int, int) { ++paints; };
    v.Form.SetBounds(v.Form.Left(), v.Form.Top(), 1400, 900);
    EXPECT_EQ(v.Chart.Width(), 1400 - v.Chart.Left() - gapRight);
    EXPECT_EQ(v.Chart.Height(), 900 - v.Chart.Top() - gapBottom);
    EXPECT_EQ(v.Chart.MarginLeft(), left);
    EXPECT_EQ(v.Chart.MarginRight(), right);
    EXPECT_EQ(v.Chart.ChartArea().Width(), v.Chart.Width() - left - right + 1);
    EXPECT_EQ(paints, 1);
}

// A top line wider than the chart is shortened in what was read, never in the hint of the
// help, and starts inside the chart; the help box holds all that was read.
TEST(Viewer, LongTopLineKeepsItsHintAndItsNotesInTheHelp) {
    TShown v("Date\tTime\tVal1\n01/06/93\t0000\t0.2\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\n"
             "17/08/93\t0900\t0.3\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\n");
    ASSERT_EQ(v.Viewer->Notes().size(), 2u);
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.Canvas();
    for (int width : {895, 1600, 500, 260}) {
        v.Form.SetBounds(v.Form.Left(), v.Form.Top(), width, v.Form.Height());
        v.Viewer->SetMessage(width == 260 ? "saved /a/long/folder/name/timedat-1.png" : "");
        const std::string shown = v.Chart.Caption();
        c.Font().Assign(v.Chart.Font());
        ApplyPrinterFontRule(c, v.Chart.Font().Size());
        const int room = v.Chart.ChartArea().LastColumn() + v.Chart.CaptionPosX();
        EXPECT_LE(c.TextWidth(shown), room) << width << ": " << shown;
        EXPECT_TRUE(shown.ends_with("F1: help")) << width << ": " << shown;
        if (width >= 500) EXPECT_TRUE(shown.starts_with("time column")) << width << ": " << shown;
        for (const std::string& note : v.Viewer->Notes()) EXPECT_NE(v.Viewer->TopLine().find(note), std::string::npos);
        if (width == 1600) EXPECT_EQ(shown, v.Viewer->TopLine());
    }
    const std::vector<std::string> help = v.Viewer->HelpLines();
    for (const std::string& note : v.Viewer->Notes())
        EXPECT_NE(std::find(help.begin(), help.end(), note), help.end()) << note;
}

// The legend goes to the corner the data crosses least.
TEST(Viewer, LegendInTheEmptiestCorner) {
    struct Case { const char* name; const char* csv; TLegendPosition want; };
    const Case cases[] = {
        {"rising", "t,a\n0,0\n1,1\n2,2\n3,3\n4,4\n", lpTopLeft},
        {"falling", "t,a\n0,4\n1,3\n2,2\n3,1\n4,0\n", lpTopRight},
        {"a peak", "t,a\n0,0\n1,1\n2,4\n3,1\n4,0\n", lpTopRight},
        {"a dip", "t,a\n0,4\n1,3\n2,0\n3,3\n4,4\n", lpBottomRight},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TShown v(k.csv);
        EXPECT_EQ(v.Chart.Legend().Position(), k.want);
    }
}

// A click on a legend entry hides that series and its readout line, and a fit (Home) leaves it
// out; a second click shows it again.
TEST(Viewer, LegendClickHidesASeriesAndItsReadout) {
    TShown v("t,a,b\n0,1,50\n1,2,60\n2,3,70\n");
    TLegend& legend = v.Chart.Legend();
    TBitmap scratch(1, 1);
    const TRect box = legend.Box(scratch.Canvas(), v.Chart.ChartArea(), legend.Position());
    ASSERT_FALSE(box.IsEmpty());
    const int bx = box.Left + 15, by = box.Top + box.Height() * 3 / 4;  // on the second entry, b
    auto click = [&] {
        v.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, bx, by);
        v.Mouse(WM_LBUTTONUP, 0, bx, by);
    };
    click();
    EXPECT_FALSE(v.Chart.Series(1).Visible());
    v.Key(VK_HOME);
    EXPECT_LT(v.Ranges(1)[3], 10);  // fitted to a alone
    int px = 0, py = 0;
    v.Chart.DataToPixel(1, 1, 2, px, py);
    v.Mouse(WM_MOUSEMOVE, 0, px, py);
    EXPECT_EQ(v.Viewer->ReadoutLines().size(), 2u);
    const TRect again = legend.Box(scratch.Canvas(), v.Chart.ChartArea(), legend.Position());
    v.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, again.Left + 15, again.Top + again.Height() * 3 / 4);
    v.Mouse(WM_LBUTTONUP, 0, again.Left + 15, again.Top + again.Height() * 3 / 4);
    EXPECT_TRUE(v.Chart.Series(1).Visible());
    v.Mouse(WM_MOUSEMOVE, 0, px + 1, py);
    EXPECT_EQ(v.Viewer->ReadoutLines().size(), 3u);
}

// A followed file: rows added show on the next tick, a half-written line waits for its end, and a
// truncated file is read again from its start with a note in the top line.
TEST(Viewer, FollowingAFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_follow_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "log.csv").string();
    std::ofstream(path) << "t,a\n0,1\n1,2\n";
    std::unique_ptr<TLiveInput> input = TLiveInput::File(path, {});
    ASSERT_EQ(input->First().Times.size(), 2u);
    TShown v("t,a\n0,1\n1,2\n");
    v.Viewer->Follow(std::move(input));
    TSeries& s = v.Chart.Series(0);
    EXPECT_FALSE(v.Viewer->PollInput());
    std::ofstream(path, std::ios::app) << "2,3\n3,";
    EXPECT_TRUE(v.Viewer->PollInput());
    EXPECT_EQ(s.Count(), 3u);  // the half line waits
    std::ofstream(path, std::ios::app) << "4\n";
    EXPECT_TRUE(v.Viewer->PollInput());
    ASSERT_EQ(s.Count(), 4u);
    EXPECT_EQ(s.Y(3), 4);
    std::ofstream(path, std::ios::trunc) << "t,a\n10,7\n";
    EXPECT_TRUE(v.Viewer->PollInput());
    ASSERT_EQ(s.Count(), 1u);
    EXPECT_EQ(s.X(0), 10);
    EXPECT_NE(v.Viewer->TopLine().find("was truncated or replaced"), std::string::npos) << v.Viewer->TopLine();
    std::ofstream(path, std::ios::app) << "11,oops\n12,9\n";
    EXPECT_TRUE(v.Viewer->PollInput());
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_NE(v.Viewer->TopLine().find("\"oops\" is not a number"), std::string::npos) << v.Viewer->TopLine();
    std::filesystem::remove_all(dir);
}

// A followed symbolic link wakes the loop when the file it names, in another folder, grows; a
// poll takes the notifier's events, so that a loop woken once does not spin.
TEST(Viewer, FollowedLinkWakesAndThePollTakesTheWake) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_link_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "view");
    const std::string path = (dir / "data" / "log.csv").string();
    std::ofstream(path) << "t,a\n0,1\n";
    std::filesystem::create_symlink("../data/log.csv", dir / "view" / "log.csv");
    std::unique_ptr<TLiveInput> input = TLiveInput::File((dir / "view" / "log.csv").string(), {});
    ASSERT_EQ(input->First().Times.size(), 1u);
    pollfd wake{input->WakeDescriptor(), POLLIN, 0};
    ASSERT_GE(wake.fd, 0);
    bool restarted = false;
    input->Poll(restarted);
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    std::ofstream(path, std::ios::app) << "1,2\n";
    EXPECT_EQ(poll(&wake, 1, 2000), 1);
    EXPECT_EQ(input->Poll(restarted).Times.size(), 1u);
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    std::filesystem::remove_all(dir);
}

// Followed rows keep the readout true: a lone value reads as itself, beyond the last sample the
// last value; a restart leaves the old rows behind and Home fits the new ones alone; rows that
// came out of order are read at their nearest sample.
TEST(Viewer, FollowedRowsKeepTheReadoutTrue) {
    TFollowedLog log;
    TShown& v = log.Shown;
    auto readout = [&](double t) {
        int px = 0, py = 0;
        v.Chart.DataToPixel(1, t, 3, px, py);
        v.Mouse(WM_MOUSEMOVE, 0, px, py);
        const std::vector<std::string> lines = v.Viewer->ReadoutLines();
        return lines.size() == 2 ? lines[1] : "";
    };
    const int kHome = 0x24;
    ASSERT_TRUE(log.Add("3,\n4,6\n5,6\n"));
    v.Chart.SetLayerRanges(1, false, -1, 0, 10, 10, false);
    EXPECT_EQ(readout(2.02), "a: 5");
    // Past the last sample, the last value.
    EXPECT_EQ(readout(9.5), "a: 6");

    std::ofstream(log.Path, std::ios::trunc) << "t,a\n100,50\n101,51\n";
    ASSERT_TRUE(v.Viewer->PollInput());
    v.Key(kHome);
    EXPECT_GE(v.Ranges(1)[0], 99);
    ASSERT_TRUE(log.Add("110,1\n"));
    ASSERT_TRUE(log.Add("103,3\n"));
    v.Key(kHome);
    EXPECT_EQ(readout(103.02), "a: 3");
    EXPECT_EQ(readout(109), "a: 1");
    EXPECT_EQ(readout(100.2), "a: 50");
}

// Standard input through a pipe: the header and rows as they come, the last line whole at the end.
TEST(Viewer, FollowingAPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::unique_ptr<TLiveInput> input = TLiveInput::Descriptor(fds[0], "standard input", {});
    bool restarted = false;
    auto put = [&](const std::string& text) { ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size())); };
    put("time,v\n");
    EXPECT_TRUE(input->Poll(restarted).Times.empty());
    EXPECT_FALSE(input->Started());
    put("1700000000,1\n");
    const TCsvData first = input->Poll(restarted);
    ASSERT_EQ(first.Times.size(), 1u);
    EXPECT_TRUE(first.DateTimes);  // epoch seconds by the header
    put("1700000001,2");
    close(fds[1]);
    const TCsvData last = input->Poll(restarted);
    EXPECT_TRUE(input->Ended());
    ASSERT_EQ(last.Times.size(), 1u);
    EXPECT_EQ(last.Series[0].Values[0], 2);
    close(fds[0]);
}

// After standard input has ended, nothing more can come: the viewer neither polls nor paints again.
TEST(Viewer, AnEndedInputIsPolledNoMore) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "t,a\n0,1\n1,2\n", 12), 12);
    std::unique_ptr<TLiveInput> input = TLiveInput::Descriptor(fds[0], "standard input", {});
    ASSERT_EQ(input->First().Times.size(), 2u);
    TShown v("t,a\n0,1\n1,2\n");
    v.Viewer->Follow(std::move(input));
    close(fds[1]);
    int paints = 0;
    v.Chart.OnBeforeRenderData = [&](TObject*, TCanvas*, int, int) { ++paints; };
    TTimer stop(nullptr);
    stop.SetInterval(400);
    stop.OnTimer = [](TObject*) { Application().Terminate(); };
    Application().Run();
    EXPECT_LE(paints, 1);  // at most the one of the end itself
    EXPECT_EQ(v.Chart.Series(0).Count(), 2u);
    close(fds[0]);
}

// The input wakes the loop: rows written to a followed file or pipe are shown by the wait of the
// message loop itself, with no timer due; an input at its end is watched no more.
TEST(Viewer, FollowedInputWakesTheLoop) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_wake_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "log.csv").string();
    std::ofstream(path) << "t,a\n0,1\n";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto put = [&](const std::string& text) { ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size())); };
    put("t,a\n0,1\n");
    struct Case {
        const char* name;
        std::unique_ptr<TLiveInput> input;
        std::function<void()> write, end;
    } cases[] = {
        {"a file", TLiveInput::File(path, {}), [&] { std::ofstream(path, std::ios::app) << "1,2\n"; },
         [&] {
             // Rotated: a new file under the name.
             std::filesystem::rename(path, path + ".1");
             std::ofstream(path) << "t,a\n5,6\n";
         }},
        {"a pipe", TLiveInput::Descriptor(fds[0], "standard input", {}), [&] { put("1,2\n"); }, [&] { close(fds[1]); }},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(k.input->First().Times.size(), 1u);
        TShown v("t,a\n0,1\n");
        v.Viewer->Follow(std::move(k.input));
        TSeries& s = v.Chart.Series(0);
        ASSERT_TRUE(AnyDescriptorWatched());
        k.write();
        WaitForInput(-1, 5000);  // runs the watch's handler, and no timer
        EXPECT_EQ(s.Count(), 2u);
        k.end();
        WaitForInput(-1, 5000);
        EXPECT_EQ(s.Count(), k.name == std::string("a file") ? 1u : 2u);
        EXPECT_EQ(AnyDescriptorWatched(), k.name == std::string("a file"));
    }
    EXPECT_FALSE(AnyDescriptorWatched());  // the viewers are gone
    close(fds[0]);
    std::filesystem::remove_all(dir);
}

// While following, the vertical axes fit the rows in view; the user's vertical zoom stops that
// for its axis, Home and End resume it.
TEST(Viewer, FollowedAxesFitTheRowsInView) {
    TFollowedLog log;
    TShown& v = log.Shown;
    auto top = [&] { return v.Ranges(1)[3]; };
    EXPECT_TRUE(v.Chart.FollowAutoScaling(1));
    int paints = 0;
    v.Chart.OnBeforeRenderData = [&](TObject*, TCanvas*, int, int) { ++paints; };
    ASSERT_TRUE(log.Add("3,100\n"));
    EXPECT_EQ(paints, 1);  // the first rows for a frame are painted by the poll itself
    EXPECT_GE(top(), 100);
    EXPECT_LT(top(), 200);
    // A Ctrl+wheel step zooms the vertical axes alone: following goes on, the fit stops.
    TMessage m = WheelMessage(MK_CONTROL, 120, 400, 200);
    v.Chart.WndProc(m);
    ASSERT_TRUE(v.Chart.FollowNewest());
    EXPECT_FALSE(v.Chart.FollowAutoScaling(1));
    const R zoomed = v.Ranges(1);
    ASSERT_TRUE(log.Add("4,1000\n"));
    EXPECT_EQ(v.Ranges(1)[3], zoomed[3]);
    for (int key : {VK_HOME, VK_END}) {
        v.Chart.WndProc(m);
        EXPECT_FALSE(v.Chart.FollowAutoScaling(1));
        v.Key(key);
        EXPECT_TRUE(v.Chart.FollowAutoScaling(1)) << key;
        EXPECT_GE(top(), 1000) << key;
    }
}

// A young log's view grows with its rows, the newest at the right edge: a single time starts at a
// second, the span doubles when the oldest row would leave it; once the user moves the time axis,
// End follows with the span the user left.
TEST(Viewer, FollowedYoungLogGrowsItsSpan) {
    TFollowedLog log("t,a\n2026-12-14 08:00:00.000,1\n");
    TShown& v = log.Shown;
    const double second = 1.0 / 86400, first = v.Data.Times[0];
    auto span = [&] { return (v.Ranges(1)[1] - v.Ranges(1)[0]) / second; };
    auto newestAtRight = [&](double t) { EXPECT_NEAR(v.Ranges(1)[1], first + t * second, 1e-6 * second) << t; };
    struct Step { const char* row; double at, span; };
    const Step steps[] = {
        {"", 0, 1},
        {"2026-12-14 08:00:00.500,2\n", 0.5, 1},
        {"2026-12-14 08:00:01.200,3\n", 1.2, 2},
        {"2026-12-14 08:00:05.000,4\n", 5, 5},
        {"2026-12-14 08:00:09.000,5\n", 9, 10},
    };
    for (const Step& k : steps) {
        if (*k.row) ASSERT_TRUE(log.Add(k.row)) << k.row;
        EXPECT_NEAR(span(), k.span, 1e-6) << k.at;
        newestAtRight(k.at);
    }
    // A drag of the time axis ends the growth: End scrolls with the span in view.
    v.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 400, 200);
    v.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 400, 200);
    v.Mouse(WM_MOUSEMOVE, MK_LBUTTON, 300, 200);
    v.Mouse(WM_LBUTTONUP, 0, 300, 200);
    ASSERT_FALSE(v.Chart.FollowNewest());
    v.Key(VK_END);
    ASSERT_TRUE(log.Add("2026-12-14 08:00:30.000,6\n"));
    EXPECT_NEAR(span(), 10, 1e-6);
    newestAtRight(30);
    // Home fits all rows; then the view holds them as they come.
    v.Key(VK_HOME);
    const double fitted = span();
    EXPECT_GT(fitted, 30);
    ASSERT_TRUE(log.Add("2026-12-14 08:00:50.000,7\n"));
    EXPECT_NEAR(span(), 2 * fitted, 1e-6);
    newestAtRight(50);
}

// Rows that come a thousand times a second are painted at most once a frame, and the last of
// them is painted: the picture never falls behind.
TEST(Viewer, RowsAtAThousandAHertzArePaintedOnceAFrame) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "t,a\n0,0\n", 8), 8);
    std::unique_ptr<TLiveInput> input = TLiveInput::Descriptor(fds[0], "standard input", {});
    ASSERT_EQ(input->First().Times.size(), 1u);
    TShown v("t,a\n0,0\n");
    v.Viewer->Follow(std::move(input));
    int paints = 0;
    double paintedNewest = 0;
    v.Chart.OnBeforeRenderData = [&](TObject*, TCanvas*, int, int) {
        ++paints;
        paintedNewest = v.Chart.Series(0).X(v.Chart.Series(0).Count() - 1);
    };
    constexpr int kRows = 400;
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        for (int i = 1; i <= kRows; ++i) {
            const std::string row = std::to_string(i) + "," + std::to_string(i % 7) + "\n";
            if (write(fds[1], row.data(), row.size()) != ssize_t(row.size())) return;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
        }
    });
    TTimer stop(nullptr);
    stop.SetInterval(kRows + 200);
    stop.OnTimer = [](TObject*) { Application().Terminate(); };
    Application().Run();
    writer.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(v.Chart.Series(0).Count(), std::size_t(kRows + 1));
    EXPECT_LE(paints, seconds * 60 + 1);
    EXPECT_GE(paints, 2);
    EXPECT_EQ(paintedNewest, kRows);
    close(fds[1]);
    close(fds[0]);
}

}  // namespace
}  // namespace plotvane
