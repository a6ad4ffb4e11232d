// plotvane-render: paints a form without a display and writes a PNG: the built-in main window,
// or the form of a form file; with --data, the time series of a CSV file in its chart.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "app/form1.h"
#include "app/viewer.h"
#include "platform/streams.h"
#include "platform/window_system.h"

using namespace plotvane;

namespace {

int Usage() {
    std::cerr << "usage: plotvane-render [FORM-FILE] OUTPUT.png [--ppi N] [--data FILE.csv]\n"
                 "       without a form file, the built-in main window is rendered\n"
                 "       --data: the CSV file's time series in the form's first chart\n";
    return 2;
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
    Screen().SetPixelsPerInch(120);  // the main window's designed resolution, unless asked otherwise
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ppi" && i + 1 < argc) Screen().SetPixelsPerInch(std::atoi(argv[++i]));
        else if (arg == "--data" && i + 1 < argc) dataFile = argv[++i];
        else if (output.empty()) output = arg;
        else if (input.empty()) {
            input = output;
            output = arg;
        } else return Usage();
    }
    if (output.empty()) return Usage();
    // A bad data file is reported before anything is painted or written.
    std::optional<TCsvData> data;
    try {
        if (!dataFile.empty()) data = ReadCsvFile(dataFile);
    } catch (const ECsvError& e) {
        std::cerr << "plotvane-render: " << e.Message() << "\n";
        return 1;
    }
    RegisterTimeDiagram();
    try {
        TForm* form = nullptr;
        if (input.empty()) {
            auto* f = new TForm1(nullptr);
            f->InitForm();
            form = f;
        } else {
            std::ifstream in(input);
            if (!in) {
                std::cerr << "plotvane-render: cannot open " << input << "\n";
                return 1;
            }
            std::stringstream text;
            text << in.rdbuf();
            TComponent* root = ReadComponent(text.str());
            form = dynamic_cast<TForm*>(root);
            if (!form) {
                std::cerr << "plotvane-render: " << input << " does not hold a form\n";
                delete root;
                return 1;
            }
        }
        if (data) {
            TCustomPlotvane* chart = FirstChart(*form);
            if (!chart) {
                std::cerr << "plotvane-render: " << input << " holds no chart to show " << dataFile << " in\n";
                delete form;
                return 1;
            }
            ShowSeries(*chart, *data);
            if (input.empty()) MakeViewer(*form, *chart, dataFile, SeriesLayers(*data));  // as the viewer shows the file
        }
        form->Show();
        WindowSystem().ProcessMessages();
        TBitmap picture;
        ComposeWindowPicture(*form, picture);
        picture.SavePngFile(output);
        delete form;
    } catch (const Exception& e) {
        std::cerr << "plotvane-render: " << (input.empty() ? "main window" : input) << ": " << e.Message() << "\n";
        return 1;
    }
    std::cout << output << "\n";
    return 0;
}
