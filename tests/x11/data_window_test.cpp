// timediagram with a CSV file in a real window: both lines shown, a wheel notch zooms the time
// axis about the pointer, the readout follows the pointer, and the chart follows the window's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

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

// log.csv of 51 rows in a folder of its own, followed by timediagram in a real window (started in
// that folder) and by the same viewer off screen.
struct TFollowedLog {
    // Whether it all came up; the test ends when not.
    ::testing::AssertionResult Start(const std::string& display, const char* name) {
        Dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(Dir);
        File = (Dir / "log.csv").string();
        {
            std::ofstream out(File);
            out << "t,level\n";
            for (int i = 0; i <= 50; ++i) out << i << "," << 5 + 3 * std::sin(i / 5.0) << "\n";
        }
        App = test::Spawn({TIMEDIAGRAM_PATH, "--follow", File}, display, Dir.string());
        D = XOpenDisplay(display.c_str());
        if (!D) return ::testing::AssertionFailure() << "cannot open " << display;
        W = test::AwaitTopLevel(D, "log.csv");
        if (!W) return ::testing::AssertionFailure() << "no window";
        V = std::make_unique<TOffScreenViewer>(File);
        std::unique_ptr<TLiveInput> input = TLiveInput::File(File, {});
        if (input->First().Times.size() != 51u) return ::testing::AssertionFailure() << "not the 51 rows written";
        V->Viewer->Follow(std::move(input));
        if (V->Viewer->PollInput()) return ::testing::AssertionFailure() << "rows beyond those written";
        return ::testing::AssertionSuccess();
    }
    ~TFollowedLog() {
        int status = 0;
        if (App > 0 && waitpid(App, &status, WNOHANG) == 0) {  // a test that ended early
            kill(App, SIGKILL);
            waitpid(App, &status, 0);
        }
        if (D) XCloseDisplay(D);
        if (!Dir.empty()) std::filesystem::remove_all(Dir);
    }
    std::filesystem::path Dir;
    std::string File;
    pid_t App = 0;
    Display* D = nullptr;
    Window W = 0;
    std::unique_ptr<TOffScreenViewer> V;
};

bool SamePicture(TBitmap& a, TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
}

// Waits up to five seconds for a file that starts with `magic`.
bool AwaitFileStarting(const std::filesystem::path& file, const std::string& magic) {
    for (int i = 0; i < 250; ++i) {
        std::ifstream in(file, std::ios::binary);
        std::string head(magic.size(), '\0');
        if (in && in.read(head.data(), std::streamsize(head.size())) && head == magic) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Every key the viewer's help names, pressed in the real window, does there what the same key
// does to the viewer off screen; each step changes the picture, so that a key the window system
// does not translate shows as a mismatch.
TEST(RealWindow, EveryKeyOfTheHelpActsInTheWindow) {
    test::TXvfb x;
    PLOTVANE_NEED_REAL_WINDOW(x.Running() && !test::FindProgram("xdotool").empty(),
                              "Xvfb or xdotool is not installed: the README's test command installs them");
    TFollowedLog log;
    ASSERT_TRUE(log.Start(x.Display, "plotvane_x11_keys"));
    Display* d = log.D;
    const Window w = log.W;
    TOffScreenViewer& v = *log.V;
    auto shown = std::make_unique<TBitmap>();
    v.Picture(*shown);
    ASSERT_EQ(test::AwaitPicture(d, w, *shown), "");
    test::XdoTool(x.Display, {"windowfocus", "--sync", std::to_string(w)});

    // A wheel notch over the chart first zooms in and ends following, so that End has work.
    auto zoom = [&] {
        test::XdoTool(x.Display, {"mousemove", "--sync", "672", "426", "click", "4", "mousemove", "--sync", "5", "5"});
        TMessage notch = WheelMessage(0, 120, 300, 200);
        v.Form.Plotvane1->WndProc(notch);
        v.Form.Plotvane1->Perform(CM_MOUSELEAVE, 0, 0);
    };
    struct TStep {
        const char* Keys;  // as xdotool names them
        int Key;           // what reaches the viewer: a key, or a character when Char is set
        unsigned State;
        bool Char = false;
    };
    const TStep steps[] = {
        {"F1", VK_F1, 0},
        {"Escape", VK_ESCAPE, 0},
        {"question", '?', 0, true},
        {"F1", VK_F1, 0},
        {"zoom", 0, 0},
        {"End", VK_END, 0},
        {"BackSpace", VK_BACK, 0},
        {"alt+Right", VK_RIGHT, MK_ALT},
        {"alt+Left", VK_LEFT, MK_ALT},
        {"alt+Right", VK_RIGHT, MK_ALT},
        {"Home", VK_HOME, 0},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Keys);
        if (std::string(step.Keys) == "zoom") {
            zoom();
        } else {
            test::XdoTool(x.Display, {"key", "--clearmodifiers", step.Keys});
            TMessage m{step.Char ? WM_CHAR : WM_KEYDOWN, step.Key, std::intptr_t(step.State), 0};
            v.Form.DispatchKey(m);
        }
        auto next = std::make_unique<TBitmap>();
        v.Picture(*next);
        EXPECT_FALSE(SamePicture(*next, *shown)) << "the step changes nothing to see";
        EXPECT_EQ(test::AwaitPicture(d, w, *next), "");
        shown = std::move(next);
    }

    // Ctrl+S and Ctrl+P write their files into the program's folder.
    test::XdoTool(x.Display, {"key", "--clearmodifiers", "ctrl+s"});
    EXPECT_TRUE(AwaitFileStarting(log.Dir / "log-1.png", "\x89PNG"));
    test::XdoTool(x.Display, {"key", "--clearmodifiers", "ctrl+p"});
    EXPECT_TRUE(AwaitFileStarting(log.Dir / "log-1.pdf", "%PDF"));

    EXPECT_EQ(test::CloseAndWait(d, w, log.App), std::optional<int>(0));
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
    TFollowedLog log;
    ASSERT_TRUE(log.Start(x.Display, "plotvane_x11_follow"));
    Display* d = log.D;
    const Window w = log.W;
    TOffScreenViewer& v = *log.V;
    const std::string& file = log.File;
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

    EXPECT_EQ(test::CloseAndWait(d, w, log.App), std::optional<int>(0));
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
