/*
 * Tests opening several CSV files in one window. Files read together keep their own times per
 * series, and a clashing column name gets its file's name in front. Refusals name the file that
 * caused them. A path typed into the Ctrl+O prompt completes from its folder. A file added in the
 * window lands in a panel of its own, Ctrl+arrow moves the series at the pointer between panels,
 * and Ctrl+Delete removes every series of that series' file. A file followed live among others
 * updates, restarts and stops on its own, and the saved layout always names the files still shown.
 */
#include "app/several_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/form1.h"
#include "app/path_prompt.h"
#include "app/viewer.h"
#include "platform/window_system.h"

#include "tests/support/temp_folder.h"

namespace plotvane {
namespace {

TEST(SeveralFiles, ColumnsSideBySideOnTheirOwnTimesNamedByFileWhereTheyClash) {
    const test::TTempFolder dir("plotvane_files");
    // a and b both have temp but different times; n has plain numbers for times; bad holds a
    // non-number in its third line.
    std::ofstream(dir / "a.csv") << "time,temp,pressure\n2026-12-12 10:00,20,1000\n2026-12-12 11:00,21,1001\n";
    std::ofstream(dir / "b.csv") << "time,temp,current\n2026-12-12 10:30,18,0.5\n2026-12-12 10:45,19,0.6\n2026-12-12 12:00,17,0.7\n";
    std::ofstream(dir / "n.csv") << "t,x\n1,2\n2,3\n";
    std::ofstream(dir / "bad.csv") << "time,temp\n2026-12-12 10:00,20\n2026-12-12 11:00,abc\n";
    const TCsvData both = ReadCsvFiles({dir / "a.csv", dir / "b.csv"}, {});
    std::vector<std::string> names;
    for (const TCsvSeries& s : both.Series) names.push_back(s.Name);
    // Series come file by file in column order. Only the clashing "temp" gets its file's name in
    // front; pressure and current stay plain.
    EXPECT_EQ(names, (std::vector<std::string>{"a.csv:temp", "pressure", "b.csv:temp", "current"}));
    EXPECT_TRUE(both.DateTimes);
    // With several files, each series carries its own times: a has 2 rows and b has 3, and b's two
    // series share one list.
    EXPECT_EQ(both.Series[1].Times.size(), 2u);
    EXPECT_EQ(both.Series[3].Times.size(), 3u);
    EXPECT_EQ(both.Series[3].Times, both.Series[2].Times);
    // a starts at 10:00 and b at 10:30, so each keeps its own times rather than one shared axis.
    EXPECT_LT(both.Series[0].Times[0], both.Series[2].Times[0]);
    EXPECT_NE(both.TimeNote.find("a.csv: "), std::string::npos);
    EXPECT_NE(both.TimeNote.find("b.csv: "), std::string::npos);
    // One file is read as it always was.
    const TCsvData one = ReadCsvFiles({dir / "a.csv"}, {});
    EXPECT_EQ(one.Series[0].Name, "temp");
    EXPECT_TRUE(one.Series[0].Times.empty());
    // Faults name their file.
    struct Refused {
        std::vector<std::string> files;
        const char* says;
    };
    // The first file is dates and n.csv is numbers, so n.csv is refused. A fault in bad.csv
    // reports its third line, and a missing file is named.
    for (const Refused& k : {Refused{{dir / "a.csv", dir / "n.csv"}, "n.csv: its times are plain numbers, those of a.csv dates"},
                             Refused{{dir / "a.csv", dir / "bad.csv"}, "bad.csv:3"},
                             Refused{{dir / "a.csv", dir / "none.csv"}, "none.csv"}}) {
        try {
            ReadCsvFiles(k.files, {});
            ADD_FAILURE() << k.says;
        } catch (const Exception& e) {
            // Checked as a part of the message, so the text around it may differ.
            EXPECT_NE(e.Message().find(k.says), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
}  // namespace plotvane

namespace plotvane {
namespace {

TEST(SeveralFiles, PathCompletionFromTheFolder) {
    const test::TTempFolder dir("plotvane_complete");
    std::filesystem::create_directories(dir.Path / "logs");
    for (const char* f : {"signals.csv", "signals-2.csv", "other.csv", ".hidden.csv", "logs/a.csv"}) std::ofstream(dir / f) << "t,x\n";
    // The folder as a prefix; each case adds to it what was typed.
    const std::string d = dir / "";
    struct Case {
        std::string typed, completed;
        std::vector<std::string> choices;
    };
    // "sig" matches two files, so the text grows to their common start "signals" and both names
    // are offered, sorted. A single match completes whole. A folder completes with a "/" and then
    // completes to the one file inside it. No match, or a folder that does not exist, leaves the
    // text as typed. A typed "." reaches a hidden file.
    const Case cases[] = {
        {d + "sig", d + "signals", {"signals-2.csv", "signals.csv"}},
        {d + "o", d + "other.csv", {}},
        {d + "lo", d + "logs/", {}},
        {d + "logs/", d + "logs/a.csv", {}},
        {d + "x", d + "x", {}},
        {d + ".h", d + ".hidden.csv", {}},
        {d + "nowhere/a", d + "nowhere/a", {}},
    };
    for (const Case& k : cases) {
        // Starts with a "stale" entry, to show that CompletePath replaces the choices rather than
        // adding to them.
        std::vector<std::string> choices{"stale"};
        EXPECT_EQ(CompletePath(k.typed, &choices), k.completed) << k.typed;
        EXPECT_EQ(choices, k.choices) << k.typed;
    }
}

TEST(SeveralFiles, AddedInTheWindowInAPanelBelowAndRemovedAgain) {
    const test::TTempFolder dir("plotvane_add");
    std::ofstream(dir / "a.csv") << "time,temp,pressure\n2026-12-12 10:00,20,1000\n2026-12-12 10:30,20.5,1000.5\n"
                                    "2026-12-12 11:00,21,1001\n";
    std::ofstream(dir / "b.csv") << "time,temp,current\n2026-12-12 10:30,18,0.6\n2026-12-12 10:45,19,0.5\n";
    std::ofstream(dir / "n.csv") << "t,x\n1,2\n2,3\n";
    const TCsvData data = ReadCsvFile(dir / "a.csv");
    RegisterTimeDiagram();
    TForm1 form(nullptr);
    form.InitForm();
    TViewer viewer(form, *form.Plotvane1, data, dir / "a.csv");
    form.Show();
    WindowSystem().ProcessMessages();
    // A key press with modifier flags such as MK_CONTROL; typing goes through WM_CHAR instead.
    auto key = [&](int k, unsigned keys = 0) {
        TMessage m{WM_KEYDOWN, k, std::intptr_t(keys), 0};
        form.DispatchKey(m);
    };
    auto type = [&](const std::string& text) {
        for (char c : text) {
            // The cast keeps bytes above 127 from turning into negative codes.
            TMessage m{WM_CHAR, static_cast<unsigned char>(c), 0, 0};
            form.DispatchKey(m);
        }
    };
    auto names = [&] {
        std::vector<std::vector<std::string>> out;
        for (const TViewerPane& p : viewer.Panes()) {
            out.emplace_back();
            for (const TSeries* s : p.Columns->Series()) out.back().push_back(s->Name());
        }
        return out;
    };
    key('O', MK_CONTROL);
    ASSERT_TRUE(viewer.Prompt().Shown());
    // Only b.csv starts with "b", so Tab completes to it whole.
    type(dir / "b");
    key(VK_TAB);
    EXPECT_EQ(viewer.Prompt().Text(), dir / "b.csv");
    // Enter adds the file in a new panel below, on the same time axis as the first.
    key(VK_RETURN);
    EXPECT_FALSE(viewer.Prompt().Shown());
    using TNames = std::vector<std::vector<std::string>>;
    // The window's own file keeps the plain "temp"; the added file's clashing column gets "b.csv:"
    // in front.
    EXPECT_EQ(names(), (TNames{{"temp", "pressure"}, {"b.csv:temp", "current"}}));
    EXPECT_EQ(viewer.Panes()[1].Chart->XAxisProps(1).RangeLow(), viewer.Panes()[0].Chart->XAxisProps(1).RangeLow());
    // A layout names the added file, and the columns as both files read together name them: it
    // opens the same panels again.
    viewer.SaveLayout();
    {
        TViewerOptions options;
        const std::vector<std::string> files = TakeViewerOptions({"--layout", dir / "a.layout"}, options);
        ASSERT_EQ(files, (std::vector<std::string>{dir / "a.csv", dir / "b.csv"}));
        TForm1 again(nullptr);
        again.InitForm();
        // Read again together, both files clash on temp, so the first panel's temp is now
        // "a.csv:temp". The layout still finds every column, so there is no "not in" message.
        TViewer reopened(again, *again.Plotvane1, ReadCsvFiles(files, {}), files[0], options);
        std::vector<std::vector<std::string>> shown;
        for (const TViewerPane& p : reopened.Panes()) {
            shown.emplace_back();
            for (const TSeries* s : p.Columns->Series()) shown.back().push_back(s->Name());
        }
        EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"a.csv:temp", "pressure"}, {"b.csv:temp", "current"}}));
        EXPECT_EQ(reopened.TopLine().find("not in"), std::string::npos) << reopened.TopLine();
    }
    // Times of another kind, a file that is not there, Escape: nothing added, the top line says why.
    for (const std::string& path : {dir / "n.csv", dir / "none.csv"}) {
        key('O', MK_CONTROL);
        type(path);
        key(VK_RETURN);
        EXPECT_EQ(names().size(), 2u) << path;
        EXPECT_NE(viewer.TopLine().find(std::filesystem::path(path).filename().string()), std::string::npos) << viewer.TopLine();
    }
    // Typing, erasing and then Escape closes the prompt without adding anything.
    key('O', MK_CONTROL);
    type("x");
    key(VK_BACK);
    key(VK_ESCAPE);
    EXPECT_FALSE(viewer.Prompt().Shown());
    // The added file's series moved up, then the file removed from where its series stand.
    TCustomPlotvane& lower = *viewer.Panes()[1].Chart;
    const TSeries* current = viewer.Panes()[1].Columns->Series()[1];
    int x = 0, y = 0;
    // Puts the pointer over current's second sample in the lower panel, so the keys act on that
    // series.
    lower.DataToPixel(current->Layer(), current->X(1), current->Y(1), x, y);
    lower.Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, x, y).LParam);
    key(VK_UP, MK_CONTROL);
    // Ctrl+Up moves current into the upper panel, at the end; b.csv:temp stays below.
    EXPECT_EQ(names(), (TNames{{"temp", "pressure", "current"}, {"b.csv:temp"}}));
    TCustomPlotvane& upper = *viewer.Panes()[0].Chart;
    const TSeries* moved = viewer.Panes()[0].Columns->Series()[2];
    upper.DataToPixel(moved->Layer(), moved->X(0), moved->Y(0), x, y);
    upper.Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, x, y).LParam);
    // Ctrl+Delete removes every series of the file behind the series at the pointer: current and
    // b.csv:temp both go, and so does the empty lower panel.
    key(VK_DELETE, MK_CONTROL);
    EXPECT_EQ(names(), (TNames{{"temp", "pressure"}})) << viewer.TopLine() << " " << x << "," << y;
    EXPECT_NE(viewer.TopLine().find("b.csv removed"), std::string::npos);
    // The window's own file goes too; then there is no layout to save.
    const TSeries* temp = viewer.Panes()[0].Columns->Series()[0];
    upper.DataToPixel(temp->Layer(), temp->X(1), temp->Y(1), x, y);
    upper.Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, x, y).LParam);
    key(VK_DELETE, MK_CONTROL);
    // With a's file removed too, one empty panel stays; the first panel is never removed.
    EXPECT_EQ(names(), (TNames{{}}));
    EXPECT_NE(viewer.TopLine().find("a.csv removed"), std::string::npos);
    // Deleting the earlier save means the check can prove that Ctrl+L wrote no new file.
    std::filesystem::remove(dir / "a.layout");
    key('L', MK_CONTROL);
    EXPECT_NE(viewer.TopLine().find("no layout to save"), std::string::npos) << viewer.TopLine();
    EXPECT_FALSE(std::filesystem::exists(dir / "a.layout"));
}

// Files opened together, one of them followed: its rows go to its own series alone (a restart
// empties only them), any file leaves with Ctrl+Delete (a followed one stops being read), and a
// layout names the files left, from the first one's folder.
TEST(SeveralFiles, AFollowedFileAmongOthersAndAnyFileRemoved) {
    const test::TTempFolder dir("plotvane_files_follow");
    std::filesystem::create_directories(dir.Path / "logs");
    // The log sits in a subfolder, so the layout must name it by a path relative to the first
    // file's folder.
    const std::string a = dir / "a.csv", log = dir / "logs/log.csv", c = dir / "c.csv";
    std::ofstream(a) << "t,temp,pressure\n0,20,1000\n1,21,1001\n";
    std::ofstream(log) << "t,temp,current\n0,18,0.5\n1,19,0.6\n";
    std::ofstream(c) << "t,volts\n0,230\n3,231\n";
    std::unique_ptr<TLiveInput> input = TLiveInput::File(log, {});
    std::vector<std::size_t> first;
    // Each loader reads its file, in file order; the followed one takes its first rows from the
    // live input. first receives where each file's series begin: a has 2 series, so log starts at
    // 2, and log has 2, so c starts at 4.
    const TCsvData data = JoinCsvFiles({a, log, c},
                                       {[&] { return ReadCsvFile(a); }, [&] { return input->First(); }, [&] { return ReadCsvFile(c); }},
                                       &first);
    EXPECT_EQ(first, (std::vector<std::size_t>{0, 2, 4}));
    RegisterTimeDiagram();
    TForm1 form(nullptr);
    form.InitForm();
    TViewer viewer(form, *form.Plotvane1, data, a, [] {
        TViewerOptions o;
        o.Panels = {{"a.csv:temp", "log.csv:temp"}, {"pressure", "current", "volts"}};
        return o;
    }());
    // Tells the viewer which series belong to which file, so removal and following act per file.
    viewer.SetFiles({a, log, c}, first);
    // 1 is the log's place in the list passed just before.
    viewer.Follow(std::move(input), 1);
    form.Show();
    WindowSystem().ProcessMessages();
    auto counts = [&] {
        std::map<std::string, std::size_t> out;
        for (const TViewerPane& p : viewer.Panes())
            for (const TSeries* s : p.Columns->Series()) out[s->Name()] = s->Count();
        return out;
    };
    using TCounts = std::map<std::string, std::size_t>;
    // One appended row adds to the log's two series alone: 2 rows become 3, and a and c keep 2.
    std::ofstream(log, std::ios::app) << "2,20,0.7\n";
    ASSERT_TRUE(viewer.PollInput());
    EXPECT_EQ(counts(), (TCounts{{"a.csv:temp", 2}, {"pressure", 2}, {"log.csv:temp", 3}, {"current", 3}, {"volts", 2}}));
    // Truncated and written again from the header, the log restarts: its series hold only the new
    // row, and the other files are untouched.
    std::ofstream(log, std::ios::trunc) << "t,temp,current\n10,1,2\n";
    ASSERT_TRUE(viewer.PollInput());
    EXPECT_EQ(counts(), (TCounts{{"a.csv:temp", 2}, {"pressure", 2}, {"log.csv:temp", 1}, {"current", 1}, {"volts", 2}}));

    // Points at the named series' first sample and presses Ctrl+Delete. It stops at the first
    // match; a name found nowhere fails the test.
    auto removeFileOf = [&](const std::string& name) {
        for (const TViewerPane& p : viewer.Panes())
            for (const TSeries* s : p.Columns->Series())
                if (s->Name() == name) {
                    int x = 0, y = 0;
                    p.Chart->DataToPixel(s->Layer(), s->X(0), s->Y(0), x, y);
                    p.Chart->Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, x, y).LParam);
                    TMessage m{WM_KEYDOWN, VK_DELETE, MK_CONTROL, 0};
                    form.DispatchKey(m);
                    return;
                }
        ADD_FAILURE() << name;
    };
    // Puts the time in view at -1 to 12, as the other layout test reads these arguments. That
    // keeps a's first sample at 0 and the restarted log's at 10 both in panel 0, where the pointer
    // must land.
    viewer.Panes()[0].Chart->SetLayerRanges(1, true, -1, 0, 12, 40, false);
    removeFileOf("a.csv:temp");
    EXPECT_NE(viewer.TopLine().find("a.csv removed"), std::string::npos) << viewer.TopLine();
    EXPECT_EQ(counts(), (TCounts{{"log.csv:temp", 1}, {"current", 1}, {"volts", 2}}));
    TLayoutFile layout = viewer.Layout();
    // With a gone, the log is the first file. Its path stays relative to the folder the first file
    // had: "logs/log.csv".
    EXPECT_EQ(layout.File, "logs/log.csv");
    EXPECT_EQ(layout.MoreFiles, std::vector<std::string>{"c.csv"});
    ASSERT_FALSE(layout.Panels.empty());
    ASSERT_EQ(layout.Panels[0].Series.size(), 1u);
    EXPECT_EQ(layout.Panels[0].Series[0].Name, "temp");  // no other file the layout names has a temp
    // After another file is removed, the followed log still receives its rows.
    std::ofstream(log, std::ios::app) << "11,2,3\n";
    ASSERT_TRUE(viewer.PollInput());
    EXPECT_EQ(counts(), (TCounts{{"log.csv:temp", 2}, {"current", 2}, {"volts", 2}}));
    // The followed file removed: its rows are read no more.
    removeFileOf("current");
    EXPECT_EQ(counts(), (TCounts{{"volts", 2}}));
    std::ofstream(log, std::ios::app) << "12,2,3\n";
    EXPECT_FALSE(viewer.PollInput());
    layout = viewer.Layout();
    // c.csv, the only file left, becomes the layout's file, with no others.
    EXPECT_EQ(layout.File, "c.csv");
    EXPECT_TRUE(layout.MoreFiles.empty());
}

}  // namespace
}  // namespace plotvane
