// SaveImage: PNG at the chart's size and at others, PDF and SVG read back with poppler, librsvg
// and libxml2's tools (scripts/setup.sh installs them) and compared with the PNG, and the failures
// that must leave no file behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/plotvane.h"
#include "platform/bitmap.h"
#include "platform/screen.h"
#include "platform/vector_device.h"
#include "tests/support/live_chart.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vector_recorder.h"
#include <zlib.h>

namespace plotvane {
namespace {

namespace fs = std::filesystem;

using TExportDir = test::TTempFolder;

// A chart with a red sine line over a grid, numeric axes and a caption.
class TExportChart : public test::TLiveChart {
public:
    TExportChart() : TLiveChart(600, 400) {
        SetAutoRedraw(false);
        SetLayerRanges(1, false, 0, -1.2, 100, 1.2, false);
        TSeries& s = AddSeries(1, "sine");
        s.SetColor(clRed);
        std::vector<double> x, y;
        for (int i = 0; i <= 2000; ++i) {
            x.push_back(i * 0.05);
            y.push_back(std::sin(i * 0.05 / 4));
        }
        s.Append(x, y);
        TSeries& m = AddSeries(1, "checks");
        m.SetColor(clBlue);
        m.SetDraw(sdMarkers);
        m.SetMarker(24);
        for (int i = 0; i < 40; ++i) m.Append(i * 2.5, std::cos(i * 0.7) * 0.8);
        SetCaption("Export caption");
        // Markup and a malformed byte: the files must stay well formed.
        AddText(1, 60, 1.0, "a<b & \xff\"");
    }
    // Saves to `path` and gives the tick labels the export wrote.
    std::set<std::string> SaveWithLabels(const std::string& path) {
        std::set<std::string> labels;
        OnBeforeTickLabel = [&](TObject*, TScaleType, double, std::string& text) { labels.insert(text); };
        SaveImage(path);
        OnBeforeTickLabel = nullptr;
        return labels;
    }
};

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string RunTool(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (pclose(p) != 0) ADD_FAILURE() << command << " failed";
    }
    return out;
}

// The data pixels: the red line's, and the blue markers'.
bool Red(std::uint32_t px) {
    const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    return r > g + 80 && r > b + 80;
}
bool Blue(std::uint32_t px) {
    const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    return b > r + 80 && b > g + 80;
}

// The share of a's data pixels of one kind that have one of that kind in b within one pixel.
template <class Kind>
double Covered(const TBitmap& a, const TBitmap& b, Kind kind) {
    long long all = 0, near = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            if (!kind(a.ScanLine(y)[x])) continue;
            ++all;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < b.Width() && v < b.Height() && kind(b.ScanLine(v)[u]);
                }
            near += found;
        }
    return all ? double(near) / all : 0;
}

void ExpectSamePicture(const TBitmap& png, const TBitmap& back) {
    ASSERT_EQ(back.Width(), png.Width());
    ASSERT_EQ(back.Height(), png.Height());
    for (auto kind : {Red, Blue}) {
        EXPECT_GE(Covered(png, back, kind), 0.99);
        EXPECT_GE(Covered(back, png, kind), 0.99);
    }
}

// On a vector canvas the chart draws by the printer's rules: a marker of a bit pattern on the
// screen is lines there, and a long line reaches the device as the points its column fold keeps.
TEST(Export, OnAVectorCanvasTheChartDrawsByThePrintersRules) {
    TExportChart chart;
    chart.SetGridStyle(gsNone);
    chart.ClearData();
    chart.SetDataColor(clBlue);
    chart.AddMarkers(1, std::vector<double>{50}, std::vector<double>{0}, 1);
    test::TVectorRecorder vector;
    TCanvas& c = chart.ChartBitmap().Canvas();
    chart.RenderBackground(c, 0, 0);
    chart.RenderElements(c, 0, 0, false);
    int x, y;
    chart.DataToPixel(1, 50, 0, x, y);
    x -= chart.MarginLeft();
    y -= chart.MarginTop();
    EXPECT_EQ(c.Pixels(x - 1, y), clBlue);  // the screen's pattern, as pixels
    c.AttachVector(&vector, {{chart.MarginLeft(), chart.MarginTop()}, chart.ChartArea()});
    chart.RenderElements(c, 0, 0, false);
    c.AttachVector(nullptr);
    const int X = x + chart.MarginLeft(), Y = y + chart.MarginTop();
    const TRect a = chart.ChartArea();
    const std::string clip = "path w1 clip " + std::to_string(a.Left) + "," + std::to_string(a.Top) + "," +
                             std::to_string(a.Right) + "," + std::to_string(a.Bottom) + " ";
    auto at = [](int px, int py) { return std::to_string(px) + "," + std::to_string(py); };
    EXPECT_EQ(vector.Calls, (std::vector<std::string>{clip + at(X - 2, Y) + " " + at(X + 2, Y),
                                                      clip + at(X, Y - 2) + " " + at(X, Y + 2)}));

    // A million points over the chart area's 530 columns.
    chart.ClearData();
    TSeries& s = chart.AddSeries(1, "noise");
    std::vector<double> xs(1'000'000), ys(1'000'000);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = i * 1e-4;
        ys[i] = std::sin(double(i)) * std::cos(i * 0.37);
    }
    s.Append(xs, ys);
    c.AttachVector(&vector, {{chart.MarginLeft(), chart.MarginTop()}, chart.ChartArea()});
    vector.Calls.clear();
    chart.RenderElements(c, 0, 0, false);
    c.AttachVector(nullptr);
    std::size_t points = 0;
    for (const std::string& call : vector.Calls) points += std::count(call.begin(), call.end(), ',') - 3;
    EXPECT_GT(points, std::size_t(a.Width()));
    // At most four points a column a sixteenth of the device's pixel wide: where the line enters
    // it and three that cover its span.
    EXPECT_LE(points, 4u * 16 * std::size_t(a.Width() + 2));
}

// A styled series reaches a vector page as the equivalent polyline elements do: the device starts
// the pattern with each call, so the line goes to it as one path, not in the pieces its pixels are
// drawn in.
TEST(Export, AStyledSeriesReachesAVectorPageAsItsElementsDo) {
    TExportChart chart;
    chart.SetGridStyle(gsNone);
    std::vector<double> xs, ys;
    for (int i = 0; i < 500; ++i) {
        xs.push_back(i * 0.2);
        ys.push_back(std::sin(i * 0.3));
    }
    TCanvas& c = chart.ChartBitmap().Canvas();
    auto record = [&] {
        test::TVectorRecorder vector;
        chart.RenderBackground(c, 0, 0);
        c.AttachVector(&vector, {{chart.MarginLeft(), chart.MarginTop()}, chart.ChartArea()});
        chart.RenderElements(c, 0, 0, false);
        c.AttachVector(nullptr);
        return vector.Calls;
    };
    for (const TPenStyle style : {psDash, psDot, psDashDotDot}) {
        SCOPED_TRACE(int(style));
        chart.ClearData();
        TSeries& s = chart.AddSeries(1, "styled");
        s.SetPenStyle(style);
        s.SetColor(clRed);
        s.Append(xs, ys);
        const std::vector<std::string> series = record();
        chart.ClearData();
        chart.SetDataColor(clRed);
        chart.SetPenStyle(style);
        chart.AddPolyline(1, xs, ys);
        const std::vector<std::string> elements = record();
        // 500 points in one path: the pattern runs on through the whole line.
        EXPECT_EQ(std::count_if(series.begin(), series.end(), [](const std::string& call) { return call.rfind("path", 0) == 0; }), 1);
        EXPECT_EQ(series, elements);
    }
}

// Text on a vector page has the height it has on the screen, whatever the screen's resolution:
// the page is laid out in the screen's pixels and scaled as a whole.
TEST(Export, TextKeepsItsScreenHeightOnAVectorPage) {
    const int screen = Screen().PixelsPerInch();
    for (const int ppi : {96, 120, 144}) {
        SCOPED_TRACE(ppi);
        Screen().SetPixelsPerInch(ppi);
        TExportChart chart;
        test::TVectorRecorder vector;
        TCanvas& c = chart.ControlBitmap().Canvas();
        c.AttachVector(&vector, {{0, 0}, {0, 0, chart.Width(), chart.Height()}});
        chart.RenderScales(c);
        c.AttachVector(nullptr);
        ASSERT_FALSE(vector.TextHeights.empty());
        for (const int h : vector.TextHeights) EXPECT_EQ(h, chart.Scale1X().Font().Height());
    }
    Screen().SetPixelsPerInch(screen);
}

TEST(Export, PngAtTheChartsSizeIsThePaintsPicture) {
    TExportDir dir;
    TExportChart chart;
    chart.Render();
    chart.SaveImage(dir / "a.png");
    TBitmap png;
    png.LoadFromFile(dir / "a.png");
    ASSERT_EQ(png.Width(), 600);
    ASSERT_EQ(png.Height(), 400);
    long long differ = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) differ += png.Canvas().Pixels(x, y) != chart.At(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"a.png"});
}

// A chart shown at a device scale (a doubled screen) saves the figure it saves at scale 1, and is
// given back its scale and size.
TEST(Export, AFigureDoesNotDependOnTheDeviceScale) {
    TExportDir dir;
    TExportChart chart;
    chart.SaveImage(dir / "one.png");
    chart.SetDeviceScale(2);
    chart.SetBounds(0, 0, 1200, 800);
    chart.Render();
    const std::vector<TColor> shown = chart.Shown();
    chart.SaveImage(dir / "two.png");
    TBitmap one, two;
    one.LoadFromFile(dir / "one.png");
    two.LoadFromFile(dir / "two.png");
    ASSERT_EQ(two.Width(), 600);
    ASSERT_EQ(two.Height(), 400);
    EXPECT_TRUE(std::equal(one.PixelData().begin(), one.PixelData().end(), two.PixelData().begin()));
    EXPECT_EQ(chart.DeviceScale(), 2);
    EXPECT_EQ(chart.Width(), 1200);
    EXPECT_EQ(chart.Height(), 800);
    EXPECT_TRUE(chart.Shown() == shown);
}

TEST(Export, SizeAndResolutionScaleThePicture) {
    if (!VectorFormatAvailable(vfPdf)) GTEST_SKIP() << "built without Cairo";
    TExportDir dir;
    TExportChart chart;
    struct Case { TExportOptions options; int w, h; };
    for (const Case& k : {Case{{efPng, 0, 0, 192}, 1200, 800}, Case{{efPng, 900, 300, 0}, 900, 300},
                          Case{{efAuto, 1000, 0, 240}, 1000, 1000}, Case{{efPng, 16384, 1200, 400}, 16384, 1200}}) {
        chart.SaveImage(dir / "b.png", k.options);
        TBitmap png;
        png.LoadFromFile(dir / "b.png");
        EXPECT_EQ(png.Width(), k.w);
        EXPECT_EQ(png.Height(), k.h);
    }
    // The chart is back at its own size.
    EXPECT_EQ(chart.Width(), 600);
    EXPECT_EQ(chart.Height(), 400);
    // At twice the resolution the line is where it was, twice as far from the corner.
    chart.SaveImage(dir / "c.png");
    chart.SaveImage(dir / "d.png", {efPng, 0, 0, 192});
    TBitmap one, two, half;
    one.LoadFromFile(dir / "c.png");
    two.LoadFromFile(dir / "d.png");
    half.SetSize(600, 400);
    half.Canvas().StretchDraw({0, 0, 600, 400}, two);
    EXPECT_GE(Covered(one, half, Red), 0.95);
}

TEST(Export, BadRequestsRaiseAndLeaveNoFile) {
    TExportDir dir;
    TExportChart chart;
    const std::vector<std::pair<std::string, TExportOptions>> bad = {
        {dir / "x.jpg", {}},
        {dir / "x", {}},
        {"", {}},
        {dir / "x.png", {efPng, 0, 0, 47}},
        {dir / "x.png", {efPng, 0, 0, 1201}},
        {dir / "x.png", {efPng, 16385, 100, 0}},
        {dir / "x.png", {efPng, -5, 100, 0}},
        {dir / "x.png", {efPng, 16384, 16384, 0}},  // a layout of more pixels than a chart paints
        {dir / "x.pdf", {efPdf, 20, 20, 0}},  // no room for the chart area
        {dir / "x.png", {TExportFormat(9), 0, 0, 0}},
        {dir / "no/such/folder/x.png", {}},
        {dir / "no/such/folder/x.pdf", {}},
    };
    for (const auto& [path, options] : bad) {
        EXPECT_THROW(chart.SaveImage(path, options), EZelvoPlotvaneError) << path;
        EXPECT_TRUE(dir.Files().empty()) << path;
    }
    EXPECT_EQ(chart.Width(), 600);
    // A file that is there stays as it was.
    { std::ofstream(dir / "keep.png") << "old"; }
    EXPECT_THROW(chart.SaveImage(dir / "keep.png", {efPng, 0, 0, 2000}), EZelvoPlotvaneError);
    std::ifstream in(dir / "keep.png");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "old");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"keep.png"});
}

TEST(Export, PdfReadBackMatchesThePngAndHoldsEveryLabelAsText) {
    if (!VectorFormatAvailable(vfPdf)) GTEST_SKIP() << "built without Cairo";
    ASSERT_TRUE(Have("pdftoppm") && Have("pdftotext")) << "poppler-utils missing: run scripts/setup.sh";
    TExportDir dir;
    TExportChart chart;
    const std::set<std::string> labels = chart.SaveWithLabels(dir / "a.pdf");
    // At the screen's resolution the PNG is the paint's; at another, both are drawn by the
    // printer's rules.
    for (int ppi : {Screen().PixelsPerInch(), 150}) {
        chart.SaveImage(dir / "p.pdf", {efPdf, 0, 0, ppi});
        chart.SaveImage(dir / "p.png", {efPng, 0, 0, ppi});
        TBitmap png, back;
        png.LoadFromFile(dir / "p.png");
        RunTool("pdftoppm -png -singlefile -aa no -aaVector no -r " + std::to_string(ppi) + " " + dir / "p.pdf" + " " +
                dir / "back");
        back.LoadFromFile(dir / "back.png");
        SCOPED_TRACE(ppi);
        ExpectSamePicture(png, back);
    }

    std::istringstream words(RunTool("pdftotext -raw " + dir / "a.pdf" + " -"));
    std::set<std::string> found;
    for (std::string w; words >> w;) found.insert(w);
    ASSERT_FALSE(labels.empty());
    for (const std::string& label : labels) EXPECT_TRUE(found.count(label)) << label;
    EXPECT_TRUE(found.count("Export") && found.count("caption") && found.count("a<b"));
}

TEST(Export, SvgParsesRendersAsThePngAndHoldsEveryLabelAsText) {
    ASSERT_TRUE(Have("xmllint") && Have("rsvg-convert")) << "libxml2-utils or librsvg2-bin missing: run scripts/setup.sh";
    TExportDir dir;
    TExportChart chart;
    const std::set<std::string> labels = chart.SaveWithLabels(dir / "a.svg");
    std::ifstream in(dir / "a.svg");
    const std::string svg((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(labels.empty());
    for (const std::string& label : labels) EXPECT_NE(svg.find(">" + label + "</text>"), std::string::npos) << label;
    EXPECT_NE(svg.find(">Export caption</text>"), std::string::npos);
    EXPECT_NE(svg.find(">a&lt;b &amp; \xEF\xBF\xBD&quot;</text>"), std::string::npos);
    chart.SaveImage(dir / "a.png");
    RunTool("xmllint --noout " + dir / "a.svg");
    RunTool("rsvg-convert -o " + dir / "back.png" + " " + dir / "a.svg");
    TBitmap png, back;
    png.LoadFromFile(dir / "a.png");
    back.LoadFromFile(dir / "back.png");
    ExpectSamePicture(png, back);
}

TEST(Export, ALongLineKeepsOnlyThePointsThatChangeThePicture) {
    if (!VectorFormatAvailable(vfPdf)) GTEST_SKIP() << "built without Cairo";
    TExportDir dir;
    TExportChart chart;
    TSeries& s = chart.AddSeries(1, "noise");
    std::vector<double> x(1'000'000), y(1'000'000);
    std::uint32_t r = 1;
    for (std::size_t i = 0; i < x.size(); ++i) {
        r = r * 1664525u + 1013904223u;
        x[i] = i * 1e-4;
        y[i] = (r >> 8) / double(1 << 24) - 0.5;
    }
    s.Append(x, y);
    chart.SaveImage(dir / "long.pdf");
    chart.SaveImage(dir / "long.svg");
    EXPECT_LT(fs::file_size(dir / "long.pdf"), 2u << 20);
    EXPECT_LT(fs::file_size(dir / "long.svg"), 2u << 20);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The numbers of a text, in order, whatever stands between them.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    for (const char* p = text.c_str(); *p;) {
        char* end;
        const bool starts = std::isdigit(static_cast<unsigned char>(*p)) || ((*p == '-' || *p == '.') && std::isdigit(static_cast<unsigned char>(p[1])));
        const double v = starts ? std::strtod(p, &end) : 0;
        if (starts && end != p) out.push_back(v), p = end;
        else ++p;
    }
    return out;
}

// A PDF's streams inflated, one after the other (those that do not inflate are left out).
std::string PdfStreams(const std::string& pdf) {
    std::string out;
    for (std::size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
        const std::size_t from = at + 7, to = pdf.find("endstream", from);
        if (to == std::string::npos) break;
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + from));
        z.avail_in = uInt(to - from);
        char buf[1 << 14];
        int status;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            status = inflate(&z, Z_NO_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
        } while (status == Z_OK);
        inflateEnd(&z);
        at = to + 9;  // past "endstream", which ends in "stream" too
    }
    return out;
}

// True when the numbers hold x followed by y, each within tol.
bool HoldsPoint(const std::vector<double>& numbers, double x, double y, double tol) {
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (std::fabs(numbers[i] - x) < tol && std::fabs(numbers[i + 1] - y) < tol) return true;
    return false;
}

// A line's points reach SVG and PDF pages where the data has them, not on the screen's pixels.
TEST(Export, VectorPagesKeepTheDataCoordinatesFractions) {
    TExportDir dir;
    TExportChart chart;
    chart.ClearData();
    chart.SetLayerRanges(1, false, 0, 0, 100, 100, false);
    TSeries& s = chart.AddSeries(1, "fractions");
    s.Append(std::vector<double>{0, 37.31, 100}, std::vector<double>{0, 61.77, 100});
    const TLayerMap m = chart.LayerMap(1);
    const TRect area = chart.ChartArea();
    // The data's own place, as a pixel centre stands for its pixel.
    const double x = double(m.X.K * 37.31L + m.X.D) + 0.5, y = double(m.Y.K * 61.77L + m.Y.D) + 0.5;
    ASSERT_GT(std::fabs(x - std::round(x)), 0.2);
    ASSERT_GT(std::fabs(y - std::round(y)), 0.2);
    chart.SaveImage(dir / "a.svg", {efSvg, 0, 0, 300});
    EXPECT_TRUE(HoldsPoint(Numbers(FileText(dir / "a.svg")), x - area.Left, y - area.Top, 0.001));
    if (!VectorFormatAvailable(vfPdf)) return;
    for (int ppi : {Screen().PixelsPerInch(), 300, 1200}) {
        SCOPED_TRACE(ppi);
        chart.SaveImage(dir / "a.pdf", {efPdf, 0, 0, ppi});
        // In points, with the page drawn 16 times larger; a hundredth of the output's pixel.
        const double unit = 72.0 / Screen().PixelsPerInch() * 16, tol = 16 * 72.0 / ppi / 100;
        const std::string streams = PdfStreams(FileText(dir / "a.pdf"));
        EXPECT_TRUE(HoldsPoint(Numbers(streams), x * unit, y * unit, tol));
    }
}

// An SVG writes a fine point with the decimals a hundredth of the output's pixel needs, rounded,
// without trailing zeros (the point stands for a pixel centre: half a pixel is added).
TEST(Export, SvgWritesFinePointsRoundedToTheirDecimals) {
    TExportDir dir;
    const struct {
        double Resolution, X;
        const char* Text;
    } cases[] = {
        {1, 1.25, "1.75"},
        {1, 9.4999, "10"},
        {1, -3.7, "-3.2"},
        {1, -0.504, "0"},
        {1, 123.456, "123.96"},
        {1, -1234.5678, "-1234.07"},
        {12.5, 0.00004, "0.5"},
        {12.5, 0.12344, "0.6234"},
        {1e4, 1e-6, "0.500001"},
        {1e4, -20000.25, "-19999.75"},
        {1, 1e17, "100000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::unique_ptr<TVectorDocument> doc = CreateVectorDocument(vfSvg, dir / "fine.svg", 100, 100, 1);
        doc->SetResolution(c.Resolution);
        const std::vector<TFinePoint> points{{c.X, 0}, {0, 0}};
        doc->StrokeFinePath({{0, 0}, {-30000, -30000, 30000, 30000}}, points, TPen());
        doc->Finish();
        EXPECT_NE(FileText(dir / "fine.svg").find("<path d=\"M" + std::string(c.Text) + " 0.5L0.5 0.5\""),
                  std::string::npos);
    }
}

// On a vector page the grid ends inside the area's outline: it never shows over the frame lines
// at the right and the bottom, whatever the zoom.
TEST(Export, VectorGridStaysInsideTheFrame) {
    TExportDir dir;
    TExportChart chart;
    chart.SetGridStyle(gsLines);
    chart.SetGridDx(0);
    chart.SetGridDy(0);
    chart.SetGridColor(0x00E4E4E4);
    for (int ppi : {Screen().PixelsPerInch(), 300}) {
        SCOPED_TRACE(ppi);
        chart.SaveImage(dir / "grid.svg", {efSvg, 0, 0, ppi});
        const std::string svg = FileText(dir / "grid.svg");
        // The area's outline: the rectangle at the area's corner drawn before its grid.
        const std::size_t outline = svg.rfind("<rect x=\"0.5\" y=\"0.5\"", svg.find("stroke=\"#e4e4e4\""));
        ASSERT_NE(outline, std::string::npos) << svg;
        const std::vector<double> box = Numbers(svg.substr(outline, svg.find('>', outline) - outline));
        ASSERT_GE(box.size(), 4u);
        const double right = 0.5 + box[2], bottom = 0.5 + box[3];
        int lines = 0;
        for (std::size_t at = svg.find("stroke=\"#e4e4e4\""); at != std::string::npos; at = svg.find("stroke=\"#e4e4e4\"", at + 1)) {
            const std::size_t from = svg.rfind("<path d=\"", at);
            ASSERT_NE(from, std::string::npos);
            const std::vector<double> xy = Numbers(svg.substr(from + 9, svg.find('"', from + 9) - from - 9));
            for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
                // A square cap reaches half a pixel past the end: short of the outline's column.
                EXPECT_LE(xy[k] + 0.5, right - 0.5) << svg.substr(from, 80);
                EXPECT_LE(xy[k + 1] + 0.5, bottom - 0.5) << svg.substr(from, 80);
            }
            ++lines;
        }
        EXPECT_GT(lines, 4);
    }
}

// A long line folded for the page is, at 16 times the page's resolution, the line of all its points.
TEST(Export, AFoldedLongLineIsExactAtSixteenTimesZoom) {
    if (!VectorFormatAvailable(vfPdf)) GTEST_SKIP() << "built without Cairo";
    ASSERT_TRUE(Have("pdftoppm")) << "poppler-utils missing: run scripts/setup.sh";
    TExportDir dir;
    test::TLiveChart chart(160, 120);
    chart.SetAutoRedraw(false);
    chart.SetMarginLeft(10), chart.SetMarginRight(10), chart.SetMarginTop(10), chart.SetMarginBottom(10);
    chart.SetGridStyle(gsNone);
    // The line's ends clear of the chart area's frame.
    chart.SetLayerRanges(1, false, -0.05, -1, 1.05, 1, false);
    TSeries& s = chart.AddSeries(1, "noise");
    s.SetColor(clRed);
    std::vector<double> xs(1'000'000), ys(1'000'000);
    std::uint32_t r = 7;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        r = r * 1664525u + 1013904223u;
        xs[i] = i * 1e-6;
        ys[i] = std::sin(i * 2e-5) * 0.6 + ((r >> 8) / double(1 << 24) - 0.5) * 0.3;
    }
    s.Append(xs, ys);
    const int ppi = Screen().PixelsPerInch(), zoom = 16;
    chart.SaveImage(dir / "folded.pdf");
    // Compared in a window of the page's middle, 30 pixels a side at 16 times: the reference's
    // ends lie beyond it, where the ends of its path do not show.
    const int side = 30 * zoom, left = chart.Width() * zoom / 2 - side / 2, top = chart.Height() * zoom / 2 - side / 2;
    {
        // The reference: every point over the window in one path, straight onto a page of the same size.
        const double unit = 72.0 / ppi;
        std::unique_ptr<TVectorDocument> doc =
            CreateVectorDocument(vfPdf, dir / "all.pdf", chart.Width() * unit, chart.Height() * unit, unit);
        const TLayerMap m = chart.LayerMap(1);
        std::vector<TFinePoint> points;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const TFinePoint p{double(m.X.K * xs[i] + m.X.D), double(m.Y.K * ys[i] + m.Y.D)};
            if (p.X >= double(left) / zoom - 3 && p.X <= double(left + side) / zoom + 3) points.push_back(p);
        }
        ASSERT_GT(points.size(), 200000u);
        TPen pen;
        pen.SetColor(clRed);
        doc->StrokeFinePath({{0, 0}, chart.ChartArea()}, points, pen);
        doc->Finish();
    }
    TBitmap folded, all;
    for (auto [name, picture] : {std::pair{"folded", &folded}, std::pair{"all", &all}}) {
        RunTool("pdftoppm -png -singlefile -aa no -aaVector no -r " + std::to_string(ppi * zoom) + " -x " + std::to_string(left) +
                " -y " + std::to_string(top) + " -W " + std::to_string(side) + " -H " + std::to_string(side) + " " +
                dir / (name + std::string(".pdf")) + " " + dir / name);
        picture->LoadFromFile(dir / (name + std::string(".png")));
    }
    ASSERT_EQ(folded.Width(), all.Width());
    ASSERT_EQ(folded.Height(), all.Height());
    long long differ = 0, ink = 0;
    for (int y = 0; y < all.Height(); ++y)
        for (int x = 0; x < all.Width(); ++x) {
            differ += Red(folded.ScanLine(y)[x]) != Red(all.ScanLine(y)[x]);
            ink += Red(all.ScanLine(y)[x]);
        }
    EXPECT_GT(ink, side * side / 10);
    // Without antialiasing, the rasteriser's rounding of the edges of the segments that the fold
    // replaced is all that may differ.
    EXPECT_LE(differ, ink / 1000) << differ << " of " << ink;
}

// A small file system of its own (64 kB in memory), mounted while it lives; empty if it cannot be.
struct TSmallDisk {
    TExportDir Dir;
    bool Mounted = false;
    TSmallDisk() { Mounted = mount("tmpfs", Dir.Path.c_str(), "tmpfs", 0, "size=64k") == 0; }
    ~TSmallDisk() {
        if (Mounted) umount2(Dir.Path.c_str(), MNT_DETACH);
    }
    // Fills the disk up to `free` bytes (in whole pages) with a file of its own.
    void LeaveFree(off_t free) {
        const std::string filler = Dir / "filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::vector<char> page(4096, 'x');
        off_t size = 0;
        while (write(fd, page.data(), page.size()) == ssize_t(page.size())) size += off_t(page.size());
        ASSERT_EQ(ftruncate(fd, std::max<off_t>(0, size - free)), 0);
        close(fd);
    }
};

// On a full disk every format raises the chart's error and leaves the old file as it was, whatever
// room is left and however far the writer got; a PDF's last write fails where its buffer is
// flushed at the close.
TEST(Export, AFullDiskLeavesTheOldFileAndRaises) {
    TSmallDisk disk;
    if (!disk.Mounted) GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "): needs root";
    TExportChart chart;
    TExportDir roomy;
    struct Case { const char* name; TExportOptions options; };
    std::vector<Case> cases = {{"a.png", {}}, {"a.svg", {}}};
    if (VectorFormatAvailable(vfPdf)) cases.insert(cases.end(), {{"a.pdf", {}}, {"b.png", {efPng, 0, 0, 300}}});
    for (const Case& k : cases)
        for (const off_t free : {0, 4096, 8192, 12288, 16384, 20480, 24576, 32768}) {
            SCOPED_TRACE(std::string(k.name) + " with " + std::to_string(free) + " bytes free");
            const std::string target = disk.Dir / k.name;
            std::remove((disk.Dir / "filler").c_str());
            { std::ofstream(target) << "old"; }
            disk.LeaveFree(free);
            // Where the picture fits, it is written whole: as long as on a disk with room.
            try {
                chart.SaveImage(target, k.options);
                chart.SaveImage(roomy / k.name, k.options);
                EXPECT_EQ(fs::file_size(target), fs::file_size(roomy / k.name));
                std::remove(target.c_str());
                continue;
            } catch (const EZelvoPlotvaneError&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "another error than the chart's: " << e.what();
            }
            EXPECT_EQ(FileText(target), "old");
            std::vector<std::string> files = disk.Dir.Files();
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, (std::vector<std::string>{k.name, "filler"}));
            std::remove(target.c_str());
        }
}

// A pipe or a character device cannot be replaced: the picture is written into it. A link to a
// file is replaced, the file kept; a folder, a socket or a link to nothing is refused.
TEST(Export, PipesAndDevicesAreWrittenIntoOtherTargetsRefused) {
    TExportDir dir;
    TExportChart chart;
    std::vector<std::pair<std::string, TExportOptions>> formats = {{"png", {efPng}}, {"svg", {efSvg}}};
    if (VectorFormatAvailable(vfPdf)) formats.insert(formats.end(), {{"pdf", {efPdf}}, {"png300", {efPng, 0, 0, 300}}});
    const std::string fifo = dir / "fifo", null = dir / "null";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const bool device = mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // /dev/null's numbers
    for (const auto& [name, options] : formats) {
        SCOPED_TRACE(name);
        // The pipe's reader, and a writer of ours that holds its end until the picture was written
        // (or not), whatever becomes of the name.
        const int reading = open(fifo.c_str(), O_RDONLY | O_NONBLOCK), holding = open(fifo.c_str(), O_WRONLY);
        ASSERT_TRUE(reading >= 0 && holding >= 0);
        fcntl(reading, F_SETFL, 0);
        std::string got;
        std::thread reader([&] {
            char buf[65536];
            for (ssize_t n; (n = read(reading, buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
        });
        EXPECT_NO_THROW(chart.SaveImage(fifo, options));
        close(holding);
        reader.join();
        close(reading);
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_GT(got.size(), 1000u);
        EXPECT_EQ(got.substr(0, 4), name == "svg" ? "<?xm" : name == "pdf" ? "%PDF" : "\x89PNG");
        if (device) {
            EXPECT_NO_THROW(chart.SaveImage(null, options));
            EXPECT_TRUE(fs::is_character_file(null));
        }
    }
    std::vector<std::string> files = dir.Files();
    std::sort(files.begin(), files.end());
    const std::vector<std::string> expected = device ? std::vector<std::string>{"fifo", "null"} : std::vector<std::string>{"fifo"};
    EXPECT_EQ(files, expected);

    // A link to a file: the link becomes the picture, the file it named stays.
    { std::ofstream(dir / "kept.png") << "kept"; }
    fs::create_symlink(dir / "kept.png", dir / "link.png");
    chart.SaveImage(dir / "link.png");
    EXPECT_FALSE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(FileText(dir / "kept.png"), "kept");

    fs::create_directory(dir / "folder.png");
    fs::create_symlink(dir / "nothing", dir / "dangling.png");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string socketPath = dir / "socket.png";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    for (const char* refused : {"folder.png", "dangling.png", "socket.png"}) {
        EXPECT_THROW(chart.SaveImage(dir / refused), EZelvoPlotvaneError) << refused;
        EXPECT_TRUE(fs::is_directory(dir / "folder.png") && fs::is_symlink(dir / "dangling.png") &&
                    fs::is_socket(dir / "socket.png"))
            << refused;
    }
    close(sock);
    EXPECT_EQ(dir.Files().size(), (device ? 2u : 1u) + 5u);
}

// Names with noncharacters, surrogates and control characters make files that every reader
// takes: the SVG parses, the PDF is written, and both hold U+FFFD in their place.
TEST(Export, TextIsCleanedToWhatBothPagesHold) {
    TExportDir dir;
    TExportChart chart;
    const std::string texts[] = {"a\xEF\xBF\xBE", "b\xEF\xBF\xBF", "c\xEF\xB7\x90", "d\xF0\x9F\xBF\xBE", "e\x01", "f\xED\xA0\x80"};
    for (int i = 0; i < 6; ++i) chart.AddText(1, 10 + i * 14, 0.5, texts[i]);
    chart.SaveImage(dir / "a.svg");
    const std::string svg = FileText(dir / "a.svg");
    const std::string bad = "\xEF\xBF\xBD";
    for (const char* kept : {"a", "b", "c", "d", "e"}) EXPECT_NE(svg.find(">" + std::string(kept) + bad + "</text>"), std::string::npos) << kept;
    if (Have("xmllint")) RunTool("xmllint --noout " + dir / "a.svg");
    if (!VectorFormatAvailable(vfPdf)) return;
    ASSERT_NO_THROW(chart.SaveImage(dir / "a.pdf"));
    if (!Have("pdftotext")) return;
    const std::string text = RunTool("pdftotext -raw " + dir / "a.pdf" + " -");
    for (const char* kept : {"a", "b", "c", "d", "e"}) EXPECT_NE(text.find(kept + bad), std::string::npos) << kept;
}

// A thousand long names in a legend whose most lies beyond the chart: the SVG keeps the text its
// clip shows, as the PDF does.
TEST(Export, TextBeyondTheClipIsLeftOutOfAnSvg) {
    TExportDir dir;
    TExportChart chart;
    chart.ClearData();
    for (int i = 0; i < 1000; ++i) chart.AddSeries(1, "series " + std::to_string(i) + std::string(200, 'w')).Append(i * 0.1, 0.0);
    chart.Legend().SetVisible(true);
    chart.SaveImage(dir / "legend.svg");
    const std::string svg = FileText(dir / "legend.svg");
    // The rows the chart area shows, and the axes' labels.
    std::size_t texts = 0;
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) ++texts;
    EXPECT_LT(texts, 100u);
    // So are the samples of the lines beside the names it does not show.
    std::size_t paths = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
    EXPECT_LT(paths, 200u) << svg.size() << " bytes";
    // The names' ends that the chart area shows are there.
    EXPECT_NE(svg.find("wwwwwwwwww</text>"), std::string::npos);
}

}  // namespace
}  // namespace plotvane
