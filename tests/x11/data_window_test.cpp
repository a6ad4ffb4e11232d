// timediagram with a CSV file in a real window: both lines shown, a wheel notch zooms the time
// axis about the pointer, the readout follows the pointer, and the chart follows the window's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "app/viewer.h"
#include "tests/x11/x11_harness.h"
#include "tests/x11/x11_window.h"

namespace plotvane {
namespace {

// The main window showing the file, painted off screen as the application paints it.
struct TOffScreenViewer {
    explicit TOffScreenViewer(const std::string& file) {
        RegisterTimeDiagram();
        Screen().SetPixelsPerInch(120);
        Form.InitForm();
        const TCsvData data = ReadCsvFile(file);
        Viewer = std::make_unique<TViewer>(Form, *Form.Plotvane1, data, file);
        Form.Show();
        WindowSystem().ProcessMessages();
    }
    ~TOffScreenViewer() { Screen().SetPixelsPerInch(96); }
    void Picture(TBitmap& p) { ComposeWindowPicture(Form, p); }
    TForm1 Form{nullptr};
    std::unique_ptr<TViewer> Viewer;
};

int CountColor(TBitmap& b, TColor c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.Canvas().Pixels(x, y) == c;
    return n;
}

TEST(RealWindow, CsvFileShowsBothLinesAndTheWheelZoomsAboutThePointer) {
    test::TXvfb x;
    if (!x.Running() || test::FindProgram("xdotool").empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed: the README's test command installs them";
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_x11_csv_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "two.csv").string();
    {
        std::ofstream out(file);
        out << "time;level;flow\n";
        for (int i = 0; i <= 100; ++i) out << i / 1000.0 << ";" << 5 + 3 * std::sin(i / 10.0) << ";" << 20 + 10 * std::cos(i / 7.0) << "\n";
    }
    const pid_t app = test::Spawn({TIMEDIAGRAM_PATH, file}, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = test::AwaitTopLevel(d, "two.csv");
    ASSERT_NE(w, 0u);

    TOffScreenViewer v(file);
    TPlotvane& chart = *v.Form.Plotvane1;
    TBitmap before;
    v.Picture(before);
    EXPECT_GT(CountColor(before, chart.Series(0).Color()), 300);
    EXPECT_GT(CountColor(before, chart.Series(1).Color()), 300);
    EXPECT_EQ(test::AwaitPicture(d, w, before), "");

    // One notch up over chart pixel (300, 200), at screen (364 + 8 + 300, 218 + 8 + 200).
    double atBefore, y;
    chart.PixelToData(1, 300, 200, atBefore, y);
    const double width = chart.Scale1X().RangeHigh() - chart.Scale1X().RangeLow();
    test::XdoTool(x.Display, {"mousemove", "--sync", "672", "426"});
    test::XdoTool(x.Display, {"click", "4"});
    TMessage notch = WheelMessage(0, 120, 300, 200);
    chart.WndProc(notch);
    double atAfter;
    chart.PixelToData(1, 300, 200, atAfter, y);
    EXPECT_NEAR(chart.Scale1X().RangeHigh() - chart.Scale1X().RangeLow(), 0.8 * width, 1e-12);
    EXPECT_NEAR(atAfter, atBefore, width / 761);
    // The pointer rests over the chart area: the readout shows there.
    chart.Perform(WM_MOUSEMOVE, 0, MouseMessage(0, 0, 300, 200).LParam);
    ASSERT_TRUE(v.Viewer->ReadoutShown());
    TBitmap after;
    v.Picture(after);
    EXPECT_EQ(test::AwaitPicture(d, w, after), "");

    // Leaving the window takes the readout away.
    test::XdoTool(x.Display, {"mousemove", "--sync", "5", "5"});
    chart.Perform(CM_MOUSELEAVE, 0, 0);
    ASSERT_FALSE(v.Viewer->ReadoutShown());
    TBitmap left;
    v.Picture(left);
    EXPECT_EQ(test::AwaitPicture(d, w, left), "");

    // A new size from outside (as a window manager gives it; still on the screen, where the
    // window can be read back): the chart fills the window, its distances to the edges kept.
    const int gapRight = v.Form.Width() - chart.Left() - chart.Width();
    const int gapBottom = v.Form.Height() - chart.Top() - chart.Height();
    test::XdoTool(x.Display, {"windowsize", "--sync", std::to_string(w), "910", "780"});
    v.Form.SetBounds(v.Form.Left(), v.Form.Top(), 910, 780);
    WindowSystem().ProcessMessages();  // the form paints its new part
    EXPECT_EQ(chart.Width(), 910 - chart.Left() - gapRight);
    EXPECT_EQ(chart.Height(), 780 - chart.Top() - gapBottom);
    TBitmap resized;
    v.Picture(resized);
    EXPECT_EQ(test::AwaitPicture(d, w, resized), "");

    EXPECT_EQ(test::CloseAndWait(d, w, app), std::optional<int>(0));
    XCloseDisplay(d);
    std::filesystem::remove_all(dir);
}

// A file name that is empty is a mistake to report, not a request for the plain diagram (which,
// without a display, would be written to timediagram.png).
TEST(Timediagram, EmptyFileNameIsAnError) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_empty_name_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string out;
    FILE* p = popen(("cd '" + dir.string() + "' && env -u DISPLAY '" + TIMEDIAGRAM_PATH + "' '' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_EQ(out, "timediagram: no data file: its name is empty\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

// timediagram --follow: rows a child process appends to the file show in the window within a few
// ticks, as the same viewer off screen shows them after reading the file on.
TEST(RealWindow, FollowedFileShowsRowsAsTheyAreWritten) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running(), "Xvfb is not installed: the README's test command installs it");
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_x11_follow_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "log.csv").string();
    {
        std::ofstream out(file);
        out << "t,level\n";
        for (int i = 0; i <= 50; ++i) out << i << "," << 5 + 3 * std::sin(i / 5.0) << "\n";
    }
    const pid_t app = test::Spawn({TIMEDIAGRAM_PATH, "--follow", file}, x.Display);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    const Window w = test::AwaitTopLevel(d, "log.csv");
    ASSERT_NE(w, 0u);
    TOffScreenViewer v(file);
    std::unique_ptr<TLiveInput> input = TLiveInput::File(file, {});
    ASSERT_EQ(input->First().Times.size(), 51u);  // what the viewer shows from the start
    v.Viewer->Follow(std::move(input));
    ASSERT_FALSE(v.Viewer->PollInput());
    TBitmap before;
    v.Picture(before);
    EXPECT_EQ(test::AwaitPicture(d, w, before), "");

    // A child process writes rows inside the view (times between the first ones) and a half line.
    const pid_t writer = fork();
    if (writer == 0) {
        std::ofstream out(file, std::ios::app);
        for (int i = 0; i < 50; ++i) out << i + 0.5 << "," << 2 + (i % 7) << "\n";
        out << "50.5,";
        out.flush();
        _exit(out ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(v.Viewer->PollInput());
    EXPECT_EQ(v.Form.Plotvane1->Series(0).Count(), 101u);  // the half line waits for its end
    TBitmap after;
    v.Picture(after);
    EXPECT_EQ(test::AwaitPicture(d, w, after), "");

    EXPECT_EQ(test::CloseAndWait(d, w, app), std::optional<int>(0));
    XCloseDisplay(d);
    std::filesystem::remove_all(dir);
}

// timediagram - with a standard input that stays silent: the window opens at once (under the main
// form's own name) and waits; rows written later bring the viewer, named after standard input.
TEST(RealWindow, SilentStandardInputOpensTheWindowAndWaits) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running(), "Xvfb is not installed: the README's test command installs it");
    RegisterTimeDiagram();
    TForm1 form(nullptr);
    form.InitForm();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t app = fork();
    if (app == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
        setenv("DISPLAY", x.Display.c_str(), 1);
        execl(TIMEDIAGRAM_PATH, TIMEDIAGRAM_PATH, "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    Display* d = XOpenDisplay(x.Display.c_str());
    ASSERT_NE(d, nullptr);
    Window w = test::AwaitTopLevel(d, form.Caption());
    EXPECT_NE(w, 0u) << "no window while standard input is silent";
    ASSERT_EQ(write(fds[1], "t,a\n0,1\n1,2\n", 12), 12);
    w = test::AwaitTopLevel(d, "stdin");
    EXPECT_NE(w, 0u);
    close(fds[1]);
    if (w) EXPECT_EQ(test::CloseAndWait(d, w, app), std::optional<int>(0));
    else kill(app, SIGKILL), waitpid(app, nullptr, 0);
    XCloseDisplay(d);
}

}  // namespace
}  // namespace plotvane
