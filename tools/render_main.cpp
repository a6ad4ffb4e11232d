// plotvane-render: paints a form without a display and writes its picture: the built-in main
// window, or the form of a form file; with --data, the time series of a CSV file in its chart.
// PNG is the whole window; SVG and PDF are the form's first chart as a vector page. The data's
// chart is written as a figure, as the viewer saves it: its title, no top line, on white.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/viewer.h"
#ifdef PLOTVANE_HAVE_CLICKHOUSE
#include "app/viewer_source.h"
#endif
#include "platform/streams.h"
#include "platform/window_system.h"

using namespace plotvane;

namespace {

// Beyond this the main window's picture no longer fits the largest bitmap. A chart's vector page
// is laid out for kMinExportPpi at the least.
constexpr int kMinPpi = 24, kMaxPpi = kMaxExportPpi;
constexpr int kMaxSide = kMaxExportSide;

// Asked for, on standard output with status 0; after a bad command line, on the error output with 2.
int Usage(bool asked = false) {
    (asked ? std::cout : std::cerr)
        << "usage: plotvane-render [FORM-FILE] OUTPUT [--format png|svg|pdf] [--ppi N] [--size WxH]\n"
           "                       [--data FILE.csv [OPTIONS]]\n"
           "       plotvane-render --help\n"
           "       without a form file, the built-in main window is rendered\n"
           "       --format: png writes the window's picture, svg and pdf the form's first chart as\n"
           "         vectors with real text (default: from OUTPUT's extension)\n"
           "       N is the screen resolution in pixels per inch, "
        << kMinPpi << " to " << kMaxPpi << " (default 120; " << kMinExportPpi << " or more for SVG and PDF);\n"
        << "         a PDF or SVG page is the picture's size at N\n"
        << "       --size: the picture's size in pixels, 1 to " << kMaxSide << " a side: the window's for PNG, the\n"
        << "         chart's for SVG and PDF (default: the form's own)\n"
        << "       OUTPUT may be a pipe or a character device (/dev/stdout, with --format)\n"
        << "       --data: the CSV file's time series in the form's first chart, shown as the viewer shows\n"
        << "       them, with the viewer's options:\n"
        << kViewerOptionsUsage << kViewerFileUsage;
    return asked ? 0 : 2;
}

// A bad command line: what is wrong, then the usage.
int Bad(const std::string& why) {
    std::cerr << "plotvane-render: " << why << "\n";
    return Usage();
}

// True when `path` is where standard output goes: the picture is the output, and no name may follow it.
bool IsStandardOutput(const std::string& path) {
    struct stat a {}, b {};
    return stat(path.c_str(), &a) == 0 && fstat(STDOUT_FILENO, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "WxH", each 1 to the largest bitmap side.
bool ParseSize(const std::string& text, int& w, int& h) {
    const char* end = text.data() + text.size();
    const auto a = std::from_chars(text.data(), end, w);
    if (a.ec != std::errc() || a.ptr == end || (*a.ptr != 'x' && *a.ptr != 'X')) return false;
    const auto b = std::from_chars(a.ptr + 1, end, h);
    return b.ec == std::errc() && b.ptr == end && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide;
}

bool ParsePpi(const std::string& text, int& ppi) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), ppi);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && ppi >= kMinPpi && ppi <= kMaxPpi;
}

TCustomPlotvane* FirstChart(TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        if (auto* c = dynamic_cast<TCustomPlotvane*>(owner.Components(i))) return c;
        if (TCustomPlotvane* c = FirstChart(*owner.Components(i))) return c;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output, dataFile;
    std::vector<std::string> paths;
    int ppi = 120;  // the main window's designed resolution, unless asked otherwise
    int width = 0, height = 0;
    TExportFormat format = efAuto;
    TViewerOptions options;
    std::vector<std::string> args;
    try {
        args = TakeViewerOptions(std::vector<std::string>(argv + 1, argv + argc), options);
        if (options.Follow) throw EViewerUsage("--follow needs the window: a picture is of the file as it is");
    } catch (const EViewerUsage& e) {
        return Bad(e.Message());
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return Usage(true);
        if ((arg == "--ppi" || arg == "--format" || arg == "--size" || arg == "--data") && i + 1 >= args.size())
            return Bad(arg + " needs a value");
        if (arg == "--ppi") {
            if (!ParsePpi(args[++i], ppi))
                return Bad("--ppi " + args[i] + ": give a whole number from " + std::to_string(kMinPpi) + " to " +
                           std::to_string(kMaxPpi));
        } else if (arg == "--format") {
            const std::string& f = args[++i];
            if (f == "png") format = efPng;
            else if (f == "svg") format = efSvg;
            else if (f == "pdf") format = efPdf;
            else return Bad("--format " + f + ": the formats are png, svg and pdf");
        } else if (arg == "--size") {
            if (!ParseSize(args[++i], width, height))
                return Bad("--size " + args[i] + ": give WxH, each from 1 to " + std::to_string(kMaxSide) + " pixels");
        } else if (arg == "--data") {
            if (args[i + 1].empty()) return Bad("--data needs a file name");
            dataFile = args[++i];
        } else if (arg.empty()) {
            return Bad("an empty file name");  // it would be taken for the current folder
        } else if (arg.starts_with("-")) {
            return Bad("unknown option " + arg);
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) return Bad("no OUTPUT to write");
    if (paths.size() > 2) return Bad("more than a form file and an OUTPUT: " + paths[2]);
    output = paths.back();
    if (paths.size() == 2) input = paths.front();
    const std::string what = input.empty() ? "main window" : input;
    if (format == efAuto) {
        const std::size_t slash = output.find_last_of('/'), dot = output.find_last_of('.');
        std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : output.substr(dot);
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        format = ext == ".png" ? efPng : ext == ".svg" ? efSvg : ext == ".pdf" ? efPdf : efAuto;
        if (format == efAuto)
            return Bad("cannot tell the format of " + output + ": name it .png, .svg or .pdf, or give --format png|svg|pdf");
    }
    if (format != efPng && ppi < kMinExportPpi)
        return Bad("--ppi " + std::to_string(ppi) + ": an SVG or PDF page is laid out for " + std::to_string(kMinExportPpi) +
                   " to " + std::to_string(kMaxExportPpi) + " pixels per inch");
    const char* doing = "reading";
    try {
        Screen().SetPixelsPerInch(ppi);
        // A bad data file is reported before anything is painted or written.
        std::optional<TCsvData> data;
#ifdef PLOTVANE_HAVE_CLICKHOUSE
        std::optional<TOpenedSource> table;
        if (IsClickHouseUrl(dataFile)) {
            try {
                table = OpenClickHouse(dataFile);
                data = table->Data;
                dataFile = table->Name;
            } catch (const Exception& e) {
                std::cerr << "plotvane-render: " << e.Message() << "\n";
                return 1;
            }
        } else
#endif
        if (!dataFile.empty()) {
            try {
                data = ReadCsvFile(dataFile, CsvOptions(options));
            } catch (const ECsvError& e) {
                std::cerr << "plotvane-render: " << e.Message() << "\n";
                return 1;
            }
        }
        RegisterTimeDiagram();
        std::unique_ptr<TForm> form;
        std::unique_ptr<TViewer> viewer;  // gone before the form
        std::shared_ptr<void> feed;       // a database's, gone before the viewer
        if (input.empty()) {
            form = std::make_unique<TForm1>(nullptr);
            form->InitForm();
        } else {
            std::ifstream in(input, std::ios::binary);
            if (!in) {
                std::cerr << "plotvane-render: cannot open " << input << "\n";
                return 1;
            }
            std::stringstream text;
            text << in.rdbuf();
            std::unique_ptr<TComponent> root(ReadComponent(text.str()));
            if (!dynamic_cast<TForm*>(root.get())) {
                std::cerr << "plotvane-render: " << input << " does not hold a form\n";
                return 1;
            }
            form.reset(static_cast<TForm*>(root.release()));
        }
        if (data) {
            TCustomPlotvane* chart = FirstChart(*form);
            if (!chart) {
                std::cerr << "plotvane-render: " << input << " holds no chart to show " << dataFile << " in\n";
                return 1;
            }
            viewer = std::make_unique<TViewer>(*form, *chart, *data, dataFile, options);
        }
        // PNG is the window's picture; SVG and PDF are the chart's page, at the size asked for.
        if (width > 0 && format == efPng) form->SetBounds(form->Left(), form->Top(), width, height);
        doing = "painting";
        form->Show();
        WindowSystem().ProcessMessages();
#ifdef PLOTVANE_HAVE_CLICKHOUSE
        // The figure asks the database once, for its own chart area, as it is drawn.
        if (viewer && table) feed = FeedViewer(*viewer, *FirstChart(*form), *table);
#endif
        if (format != efPng) {
            TCustomPlotvane* chart = FirstChart(*form);
            if (!chart) {
                std::cerr << "plotvane-render: " << what << " holds no chart to write as " << (format == efSvg ? "SVG" : "PDF") << "\n";
                return 1;
            }
            doing = "writing the picture of";
            const TExportOptions page{format, width, height, ppi};
            if (viewer) viewer->SaveFigure(output, page);
            else chart->SaveImage(output, page);
            feed.reset();
            viewer.reset();
            if (!IsStandardOutput(output)) std::cout << output << "\n";
            return 0;
        }
        if (viewer) {
            // The data's picture is a figure at the window's size, as the viewer saves it.
            doing = "writing the picture of";
            viewer->SaveFigure(output, {efPng, form->Width(), form->Height(), 0});
            feed.reset();
            viewer.reset();
        } else {
            TBitmap picture;
            ComposeWindowPicture(*form, picture);
            doing = "writing the picture of";
            picture.SavePngFile(output);
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "plotvane-render: out of memory while " << doing << " " << what << "\n";
        return 1;
    } catch (const Exception& e) {
        std::cerr << "plotvane-render: " << what << ": " << e.Message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "plotvane-render: " << what << ": " << e.what() << "\n";
        return 1;
    }
    if (!IsStandardOutput(output)) std::cout << output << "\n";
    return 0;
}
