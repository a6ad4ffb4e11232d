/*
 * Tests the text of a layout file and its use by the viewer. The first test reads texts through
 * ReadLayout: layouts made by WriteLayout, edited text, and faulty text, which must fail with an
 * exact message that carries the file name and, where there is one, the line number. The second
 * test saves a layout from an open window into a file beside its data and reopens it through
 * --layout, as a command line would. It checks that columns the data lacks are named in the top
 * line, and that a bad --layout is refused before any window opens.
 */
#include "app/layout_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/form1.h"
#include "app/viewer.h"
#include "platform/window_system.h"
#include "tests/support/temp_folder.h"

namespace plotvane {
namespace {

TEST(LayoutFile, ReadsWhatPeopleWriteAndNamesTheLineOfAFault) {
    // Two panels with shares 0.25 and 0.75. The first has a series with a colour, a series with
    // none (nullopt) and two axis ranges given as axis, low, high. The second has one series and
    // no ranges.
    const TLayoutFile two = {"data/signals.csv",
                             std::pair(45244.5, 45245.25),
                             {{0.25, {{"temp", 1, TColor(0x00B27200)}, {"relative humidity %", 2, std::nullopt}}, {{1, 14.5, 25.5}, {2, 0, 100}}},
                              {0.75, {{"pressure", 0, TColor(0x000000FF)}}, {}}}};
    // The same layout with one more data file, to check that MoreFiles survives writing and
    // reading.
    TLayoutFile twoFiles = two;
    twoFiles.MoreFiles = {"../logs/b.csv"};
    struct Case {
        const char* name;
        std::string text;
        std::optional<TLayoutFile> read;  // none: refused
        const char* error = "";
    };
    // Rules the cases show. A "-" leaves a field out: a series number reads as 0 and a colour as
    // none. A bare "panel" has share 0. A series name is the rest of its line, so "relative
    // humidity %" keeps its spaces. Every file line after the first, even one after a panel, goes
    // to MoreFiles in order. Faults read "x.layout:N:" with the line counted from 1, except a
    // missing file line, which belongs to no line.
    const Case cases[] = {
        {"as written", WriteLayout(two), two},
        {"as written, with more files", WriteLayout(twoFiles), twoFiles},
        {"hand-edited: comments, blank lines, spaces, upper-case colour, a panel without share",
         "# mine\n\n  file   data/signals.csv  \ntime 45244.5   45245.25\n"
         "panel 0.25\n  series 1 #0072B2 temp\n  series 2 - relative humidity %\n  axis 1 14.5 25.5\naxis 2 0 100\n"
         "panel\nseries - #ff0000 pressure\n",
         TLayoutFile{two.File, two.Time, {two.Panels[0], {0, {{"pressure", 0, TColor(0x000000FF)}}, {}}}}},
        {"several files, a later one after a panel", "file a.csv\nfile ../b.csv\npanel\nfile /c.csv\n",
         TLayoutFile{"a.csv", std::nullopt, {TLayoutPanel{}}, {"../b.csv", "/c.csv"}}},
        {"no file", "panel\nseries - - temp\n", std::nullopt, "x.layout: no file line names the data"},
        {"series before a panel", "file a.csv\nseries - - temp\n", std::nullopt, "x.layout:2: series before the first panel"},
        {"bad colour", "file a.csv\npanel\nseries 1 #12345 temp\n", std::nullopt, "x.layout:3: \"#12345\" is not a colour #rrggbb"},
        {"axis out of range", "file a.csv\npanel\naxis 17 0 1\n", std::nullopt, "x.layout:3: \"17\" is not an axis from 1 to 16"},
        {"no name", "file a.csv\npanel\nseries 1 -\n", std::nullopt, "x.layout:3: a name is missing"},
        {"time backwards", "file a.csv\ntime 3 2\n", std::nullopt, "x.layout:2: the time in view runs from the earlier to the later"},
        {"not a number", "file a.csv\ntime 1 nan\n", std::nullopt, "x.layout:2: \"nan\" is not a number"},
        {"unknown word", "file a.csv\nzoom 2\n", std::nullopt, "x.layout:2: \"zoom\" is none of file, time, panel, series, axis"},
        {"share beyond the whole", "file a.csv\npanel 2\n", std::nullopt, "x.layout:2: a share of the height is from 0 to 1"},
        {"more on a line", "file a.csv\ntime 1 2 3\n", std::nullopt, "x.layout:2: more than the line should hold"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.read) {
            EXPECT_EQ(ReadLayout(k.text, "x.layout"), *k.read);
        } else {
            // A refused case must throw; ADD_FAILURE marks a text that was read without a fault.
            try {
                ReadLayout(k.text, "x.layout");
                ADD_FAILURE() << "read";
            } catch (const ELayoutError& e) {
                // The message is compared whole, so any change to its wording or to the line
                // numbering fails here.
                EXPECT_EQ(e.Message(), k.error);
            }
        }
    }
    // 2 << 20 is 2,097,152 '#' characters on one line with no newline, nothing but a comment.
    // Refusing it therefore cannot come from a bad word; it can only come from the size of the
    // input.
    EXPECT_THROW(ReadLayout(std::string(2 << 20, '#'), "x.layout"), ELayoutError);
}

// The window as timediagram opens it with a command line.
struct TOpened {
    // Opens the window in the order a command line does: options first, then the first file left,
    // which is the data file a --layout names. The CSV is read, columns are chosen, and the form
    // is built before the viewer that draws on its chart. ProcessMessages lets the shown window
    // settle before any check. files.at(0) throws if no file is left.
    explicit TOpened(const std::vector<std::string>& args) {
        std::vector<std::string> files = TakeViewerOptions(args, Options);
        File = files.at(0);
        const TCsvData data = ReadCsvFile(File);
        ChooseColumns(data, Options);
        RegisterTimeDiagram();
        Form.InitForm();
        Viewer = std::make_unique<TViewer>(Form, *Form.Plotvane1, data, File, Options);
        Form.Show();
        WindowSystem().ProcessMessages();
    }
    // Series names per pane, top to bottom, in each pane's own order.
    std::vector<std::vector<std::string>> Panels() {
        std::vector<std::vector<std::string>> out;
        for (const TViewerPane& p : Viewer->Panes()) {
            out.emplace_back();
            for (const TSeries* s : p.Columns->Series()) out.back().push_back(s->Name());
        }
        return out;
    }
    TViewerOptions Options;
    std::string File;
    TForm1 Form{nullptr};
    // Held by pointer because the viewer can only be built after InitForm has made the form's
    // chart.
    std::unique_ptr<TViewer> Viewer;
};

TEST(LayoutFile, SavedBesideTheDataAndOpenedAgainWithWhatIsMissingNamed) {
    const test::TTempFolder dir("plotvane_layout");
    std::ofstream(dir / "signals.csv") << "t,temp,pressure,current,voltage\n0,20,101300,0.5,230\n1,22,101250,0.7,231\n"
                                          "2,21,101280,0.2,229\n3,25,101320,0.9,232\n";
    std::string saved;
    TLayoutFile written;
    {
        // Scoped, so this window is gone before the saved layout is opened again.
        TOpened v({dir / "signals.csv", "--panel", "temp", "--panel", "pressure,current"});
        v.Viewer->Panes()[0].Columns->Series()[0]->SetColor(clRed);
        // Sets a time in view that the layout must keep: the check after reopening reads it back
        // as 0.5 to 2.5.
        v.Viewer->Panes()[0].Chart->SetLayerRanges(1, true, 0.5, 10, 2.5, 30, false);
        saved = v.Viewer->SaveLayout();
        written = v.Viewer->Layout();
        EXPECT_NE(v.Viewer->TopLine().find("layout saved to " + saved), std::string::npos);
    }
    // The layout is saved beside the data, under the data's name with the extension layout.
    EXPECT_EQ(saved, dir / "signals.layout");
    struct Case {
        const char* name;
        std::string layout;  // the text of signals.layout; empty: as saved
        std::vector<std::vector<std::string>> panels;
        const char* message;  // in the top line
    };
    // Order matters. The round trip must come first, because the later cases overwrite
    // signals.layout.
    const Case cases[] = {
        {"round trip", "", {{"temp"}, {"pressure", "current"}}, ""},
        {"a column missing", "file signals.csv\npanel\nseries - - humidity\nseries - - voltage\npanel\nseries - - pressure\n",
         {{"voltage"}, {"pressure"}}, "the layout's columns not in signals.csv: humidity"},
        {"a panel of missing columns", "file signals.csv\npanel\nseries - - wind\npanel\nseries - - temp\n", {{"temp"}},
         "the layout's columns not in signals.csv: wind"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An empty text keeps the file as saved; any other text replaces it before opening.
        if (!k.layout.empty()) std::ofstream(dir / "signals.layout") << k.layout;
        // Only --layout is given; the data file comes from the layout, found relative to the
        // layout's folder.
        TOpened v({"--layout", dir / "signals.layout"});
        EXPECT_EQ(v.File, dir / "signals.csv");
        // Missing columns are dropped, and a panel left with none disappears: "wind" alone leaves
        // only the temp panel.
        EXPECT_EQ(v.Panels(), k.panels);
        // For the round trip the message is empty, and find("") returns 0, so that check always
        // passes.
        EXPECT_NE(v.Viewer->TopLine().find(k.message), std::string::npos) << v.Viewer->TopLine();
        if (k.layout.empty()) {
            TLayoutFile again = v.Viewer->Layout();
            EXPECT_EQ(again, written);
            EXPECT_EQ(again.Panels[0].Series[0].Color, std::optional<TColor>(clRed));
            EXPECT_EQ(again.Time, std::optional(std::pair(0.5, 2.5)));
            // Home comes back to the fit.
            TMessage home{WM_KEYDOWN, VK_HOME, 0, 0};
            // Home goes back to the fitted time. The data's first time is 0, so the fitted low end
            // is 0.
            v.Form.DispatchKey(home);
            EXPECT_EQ(v.Viewer->Panes()[1].Chart->XAxisProps(1).RangeLow(), 0);
        }
    }
    // A layout whose data file is gone, and one that is not there: said before any window.
    std::ofstream(dir / "gone.layout") << "file gone.csv\npanel\nseries - - temp\n";
    TViewerOptions options;
    // The layout's "gone.csv" becomes a path in the layout's folder. Whether it exists is not
    // checked here; reading the data is what fails.
    const std::vector<std::string> files = TakeViewerOptions({"--layout", dir / "gone.layout"}, options);
    EXPECT_EQ(files, std::vector<std::string>{dir / "gone.csv"});
    EXPECT_THROW(ReadCsvFile(files[0]), Exception);
    try {
        TakeViewerOptions({"--layout", dir / "none.layout"}, options);
        ADD_FAILURE() << "read";
    } catch (const EViewerUsage& e) {
        EXPECT_EQ(e.Message(), "--layout " + (dir / "none.layout") + ": cannot be read");
    }
    // --layout chooses the panels, so adding --panel to it is refused.
    EXPECT_THROW(TakeViewerOptions({"--layout", dir / "signals.layout", "--panel", "temp"}, options), EViewerUsage);
}

}  // namespace
}  // namespace plotvane
