// plotvane-render: paints a form without a display and writes a PNG: the built-in main window,
// or the form of a form file; with --data, the time series of a CSV file in its chart.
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
#include "platform/streams.h"
#include "platform/window_system.h"

using namespace plotvane;

namespace {

// Beyond this the main window's picture no longer fits the largest bitmap.
constexpr int kMinPpi = 24, kMaxPpi = 1200;

// Asked for, on standard output with status 0; after a bad command line, on the error output with 2.
int Usage(bool asked = false) {
    (asked ? std::cout : std::cerr)
        << "usage: plotvane-render [FORM-FILE] OUTPUT.png [--ppi N] [--data FILE.csv]\n"
           "       plotvane-render --help\n"
           "       without a form file, the built-in main window is rendered\n"
           "       N is the screen resolution in pixels per inch, "
        << kMinPpi << " to " << kMaxPpi << " (default 120)\n"
        << "       --data: the CSV file's time series in the form's first chart\n";
    return asked ? 0 : 2;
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return Usage(true);
        if (arg == "--ppi") {
            if (i + 1 >= argc || !ParsePpi(argv[++i], ppi)) return Usage();
        } else if (arg == "--data") {
            if (i + 1 >= argc || !*argv[i + 1]) return Usage();
            dataFile = argv[++i];
        } else if (arg.empty() || arg.starts_with("-")) {
            return Usage();  // an empty path, or an option we do not know, would be taken for a file
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty() || paths.size() > 2) return Usage();
    output = paths.back();
    if (paths.size() == 2) input = paths.front();
    const std::string what = input.empty() ? "main window" : input;
    const char* doing = "reading";
    try {
        Screen().SetPixelsPerInch(ppi);
        // A bad data file is reported before anything is painted or written.
        std::optional<TCsvData> data;
        if (!dataFile.empty()) {
            try {
                data = ReadCsvFile(dataFile);
            } catch (const ECsvError& e) {
                std::cerr << "plotvane-render: " << e.Message() << "\n";
                return 1;
            }
        }
        RegisterTimeDiagram();
        std::unique_ptr<TForm> form;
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
            ShowSeries(*chart, *data);
            if (input.empty()) MakeViewer(*form, *chart, dataFile, SeriesLayers(*data));  // as the viewer shows the file
        }
        doing = "painting";
        form->Show();
        WindowSystem().ProcessMessages();
        TBitmap picture;
        ComposeWindowPicture(*form, picture);
        doing = "writing the picture of";
        picture.SavePngFile(output);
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
    std::cout << output << "\n";
    return 0;
}
