// Hostile form files and command lines: a clear message or a sane picture, never a crash, a hang
// or undefined behaviour (the suite runs under the sanitizers in CI).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/form1.h"
#include "platform/streams.h"
#include "platform/vector_device.h"
#include "platform/window_system.h"

namespace plotvane {
namespace {

// What plotvane-render does with a form file: read, show, paint. "" when that worked, else the message.
std::string Render(const std::string& text) {
    try {
        std::unique_ptr<TComponent> root(ReadComponent(text));
        auto* form = dynamic_cast<TForm*>(root.get());
        if (!form) return "not a form";
        form->Show();
        WindowSystem().ProcessMessages();
        TBitmap picture;
        ComposeWindowPicture(*form, picture);
        return "";
    } catch (const Exception& e) {
        return e.Message();
    }
}

// A small form holding one chart with the given property lines.
std::string ChartForm(const std::string& chartProperties) {
    return "object F: TForm\n  ClientWidth = 240\n  ClientHeight = 160\n  object C: TPlotvane\n    Width = 240\n"
           "    Height = 160\n" +
           chartProperties + "  end\nend\n";
}

std::string Nested(int depth) {
    std::string s = "object F: TForm\n";
    for (int i = 0; i < depth; ++i) s += "object P" + std::to_string(i) + ": TCustomControl\n";
    for (int i = 0; i <= depth; ++i) s += "end\n";
    return s;
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override { RegisterTimeDiagram(); }
};

TEST_F(HostileInput, FormFiles) {
    struct Case { const char* what; std::string text; const char* message; };  // message "": renders
    const Case cases[] = {
        {"main window without its chart", "object Form1: TForm1\n  OnShow = FormShow\nend\n", "needs a component Plotvane1"},
        {"components nested 20000 deep", Nested(20000), "line 258, column 8: components are nested more than 256 deep"},
        {"nesting at the limit", Nested(256), ""},
        {"most negative hexadecimal value", "object F: TForm\n  Tag = -$8000000000000000\nend\n", ""},
        {"byte-order mark", "\xEF\xBB\xBFobject F: TForm\n  Tag = 1\nend\n", ""},
        {"byte-order mark, error column", "\xEF\xBB\xBFobject 1\nend\n", "line 1, column 8"},
        {"picture path a folder", ChartForm("    BackGroundImg.Name = '/'\n"), ""},
        {"picture path /dev/zero", ChartForm("    BackGroundImg.Name = '/dev/zero'\n"), ""},
        {"most negative font height", ChartForm("    Font.Height = -2147483648\n    Caption = 'W'\n"), ""},
        {"margins at the int maximum",
         ChartForm("    MarginLeft = 2147483647\n    MarginRight = 2147483647\n    MarginTop = 2147483647\n"
                   "    MarginBottom = 2147483647\n"), ""},
        {"margins at the int minimum", ChartForm("    MarginLeft = -2147483648\n    MarginBottom = -2147483648\n"), "is too large"},
        {"scale positions at the int limits",
         ChartForm("    Scale1X.ScalePos = 2147483647\n    Scale1Y.ScalePos = 2147483647\n"
                   "    Scale2X.ScalePos = -2147483648\n    Scale2Y.ScalePos = -2147483648\n"), ""},
        {"caption at the int maximum",
         ChartForm("    Caption = 'T'\n    CaptionPosX = 2147483647\n    CaptionPosY = 2147483647\n"
                   "    CaptionAnchorHoriz = cahControlRight\n    CaptionAnchorVert = cavControlBottom\n"), ""},
        {"caption at the int minimum",
         ChartForm("    Caption = 'T'\n    CaptionPosX = -2147483648\n    CaptionPosY = -2147483648\n"), ""},
        {"shadow at the int maximum", ChartForm("    ShadowWidth = 2147483647\n"), ""},
        {"shadow at the int minimum", ChartForm("    ShadowWidth = -2147483648\n"), ""},
        {"logarithmic axis over a negative range (refused once loaded; the tree is freed)",
         ChartForm("    Scale1X.Logarithmic = True\n    Scale1X.RangeLow = -1\n"), "Logarithmic axis must not be negative."},
        {"a chart of 2147483647 pixels",
         "object F: TForm\n  object C: TPlotvane\n    Width = 2147483647\n    Height = 2147483647\n  end\nend\n",
         "is too large"},
    };
    for (const Case& k : cases) {
        const std::string got = Render(k.text);
        if (*k.message) EXPECT_NE(got.find(k.message), std::string::npos) << k.what << ": " << got;
        else EXPECT_EQ(got, "") << k.what;
    }
}

// Runs plotvane-render, after the shell commands of `before`; its exit status and what it printed.
std::pair<int, std::string> RunRender(const std::string& args, const std::string& before = "") {
    std::string out;
    // The error output joins the output first, so that `args` may still send it elsewhere.
    FILE* p = popen((before + "exec '" + PLOTVANE_RENDER_PATH + "' 2>&1 " + args).c_str(), "r");
    if (!p) return {-1, ""};
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out};
}

// Bad command lines get the usage and status 2; a bad form file its message and status 1, with
// nothing leaked on the way out (the sanitizer build would say so and fail the run).
TEST_F(HostileInput, RenderCommandLine) {
    const std::string out = ::testing::TempDir() + "plotvane_hostile_" + std::to_string(getpid()) + ".png";
    struct Case { std::string args; int status; std::string message; };
    const Case cases[] = {
        {out + " --ppi abc", 2, "--ppi abc: give a whole number from 24 to 1200"},
        {out + " --ppi 0", 2, "usage:"},
        {out + " --ppi -1", 2, "usage:"},
        {out + " --ppi 2147483647", 2, "usage:"},
        {out + " --ppi 96x", 2, "usage:"},
        {out + " --ppi", 2, "usage:"},
        {out + " --data ''", 2, "usage:"},
        {"'' " + out, 2, "usage:"},
        {out + " ''", 2, "usage:"},
        {out + " --dta x.csv", 2, "usage:"},
        {out + " --format jpg", 2, "--format jpg: the formats are png, svg and pdf"},
        // What is wrong comes before the usage.
        {out + ".jpg", 2, "cannot tell the format of " + out + ".jpg: name it .png, .svg or .pdf, or give --format"},
        {out + "-no-extension", 2, "cannot tell the format"},
        {out + " --size 100000x10", 2, "--size 100000x10: give WxH, each from 1 to 16384 pixels"},
        {out + " --size 0x10", 2, "--size 0x10: give WxH"},
        {out + ".svg --ppi 30", 2, "--ppi 30: an SVG or PDF page is laid out for 48 to 1200 pixels per inch"},
        {out + ".pdf --ppi 47", 2, "--ppi 47: an SVG or PDF page"},
        {out + " --size", 2, "--size needs a value"},
        {out + " --bogus", 2, "unknown option --bogus"},
        {out + " --format", 2, "usage:"},
        {out + " --follow", 2, "--follow needs the window"},
        {out + " --line-width 3px", 2, "--line-width 3px: give a whole number of pixels from 1 to 50"},
        {"/dev/null " + out, 1, "expected \"object\""},
        {std::string("'") + PLOTVANE_TEST_DATA + "/no_such.form' " + out, 1, "cannot open"},
    };
    for (const Case& k : cases) {
        const auto [status, text] = RunRender(k.args);
        EXPECT_EQ(status, k.status) << k.args << "\n" << text;
        EXPECT_NE(text.find(k.message), std::string::npos) << k.args << "\n" << text;
    }
    EXPECT_FALSE(std::filesystem::exists(out + ".jpg"));
    std::remove(out.c_str());
    // A PNG at 24 ppi is the window's picture at that resolution.
    EXPECT_EQ(RunRender(out + " --ppi 24").first, 0);
    std::remove(out.c_str());
}

// Help is asked for, not a picture: the usage on the standard output, status 0, and no file
// named after the option.
TEST_F(HostileInput, RenderHelp) {
    const std::string dir = ::testing::TempDir() + "plotvane_help_" + std::to_string(getpid());
    std::filesystem::create_directory(dir);
    for (const std::string arg : {"--help", "-h"}) {
        const auto [status, text] = RunRender(arg + " 2>/dev/null", "cd '" + dir + "' && ");
        EXPECT_EQ(status, 0) << arg;
        EXPECT_NE(text.find("usage: plotvane-render"), std::string::npos) << arg << "\n" << text;
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << arg;
    }
    std::filesystem::remove_all(dir);
}

// The format comes from the extension or --format: the window as PNG, its first chart as SVG or
// PDF; a form without a chart has nothing to write as vectors.
TEST_F(HostileInput, RenderFormats) {
    const std::string base = ::testing::TempDir() + "plotvane_formats_" + std::to_string(getpid());
    auto head = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text(64, '\0');
        in.read(text.data(), 64);
        return text.substr(0, std::size_t(in.gcount()));
    };
    EXPECT_EQ(RunRender(base + ".svg").first, 0);
    EXPECT_NE(head(base + ".svg").find("<svg"), std::string::npos);
    EXPECT_EQ(RunRender(base + ".out --format svg --size 500x300").first, 0);
    EXPECT_NE(head(base + ".out").find("<svg"), std::string::npos);
    if (VectorFormatAvailable(vfPdf)) {
        EXPECT_EQ(RunRender(base + ".pdf --ppi 96").first, 0);
        EXPECT_EQ(head(base + ".pdf").rfind("%PDF", 0), 0u);
    }
    {
        std::ofstream f(base + ".form");
        f << "object F: TForm\n  ClientWidth = 100\n  ClientHeight = 100\nend\n";
    }
    // --size is the page's for SVG and PDF: 300 x 200 pixels at 72 ppi are 300 x 200 points.
    EXPECT_EQ(RunRender(base + ".svg --size 300x200 --ppi 72").first, 0);
    EXPECT_NE(head(base + ".svg").size(), 0u);
    {
        std::ifstream in(base + ".svg");
        std::string svg((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(svg.find("width=\"300pt\" height=\"200pt\""), std::string::npos) << svg.substr(0, 400);
    }
    const auto [tiny, tinyText] = RunRender(base + ".svg --size 1x1");
    EXPECT_EQ(tiny, 1);
    EXPECT_NE(tinyText.find("leaves no room for the chart area"), std::string::npos) << tinyText;
    // Standard output: the picture alone, into a pipe or a file the shell opened.
    const auto [piped, pipedText] = RunRender("/dev/stdout --format png | head -c 8");
    EXPECT_EQ(pipedText, "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(RunRender("/dev/stdout --format svg > " + base + ".out").first, 0);
    EXPECT_EQ(head(base + ".out").rfind("<?xml", 0), 0u);
    {
        std::ifstream in(base + ".out");
        std::string svg((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(svg.ends_with("</svg>\n")) << svg.substr(svg.size() - std::min<std::size_t>(svg.size(), 100));
    }
    struct stat st {};
    ASSERT_EQ(lstat("/dev/stdout", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    const auto [status, text] = RunRender(base + ".form " + base + "-none.svg");
    EXPECT_EQ(status, 1);
    EXPECT_NE(text.find("holds no chart to write as SVG"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(base + "-none.svg"));
    for (const char* ext : {".svg", ".out", ".pdf", ".form"}) std::remove((base + ext).c_str());
}

// A form whose pictures do not fit in the memory the process may have: the message says so and
// what was being done, with status 1, never an abort.
TEST_F(HostileInput, RenderOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves, and aborts on a failed new";
#endif
    const std::string dir = ::testing::TempDir() + "plotvane_oom_" + std::to_string(getpid());
    const std::string form = dir + ".form", out = dir + ".png";
    {
        std::ofstream f(form);
        f << "object F: TForm\n  ClientWidth = 8000\n  ClientHeight = 8000\n  object C: TPlotvane\n"
             "    Width = 8000\n    Height = 8000\n  end\nend\n";
    }
    const auto [status, text] = RunRender(form + " " + out, "ulimit -v 600000; ");
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("out of memory while painting " + form), std::string::npos) << text;
    std::remove(form.c_str());
    std::remove(out.c_str());
}

// timediagram without a display in a folder that was deleted: a message and status 1, no abort.
TEST_F(HostileInput, ViewerWithoutADisplayInADeletedFolder) {
    const std::string viewer = std::filesystem::path(PLOTVANE_RENDER_PATH).parent_path() / "timediagram";
    if (!std::filesystem::exists(viewer)) GTEST_SKIP() << "built without the viewer";
    const std::string dir = ::testing::TempDir() + "plotvane_gone_" + std::to_string(getpid());
    std::filesystem::create_directory(dir);
    std::string out;
    FILE* p = popen(("cd '" + dir + "' && rmdir '" + dir + "' && exec env -u DISPLAY '" + viewer + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
    EXPECT_NE(out.find("current folder for its picture cannot be found"), std::string::npos) << out;
}

}  // namespace
}  // namespace plotvane
