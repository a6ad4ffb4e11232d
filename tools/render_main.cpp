// plotvane-render: paints a form without a display and writes a PNG: the built-in main window,
// or the form of a form file.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/form1.h"
#include "platform/streams.h"
#include "platform/window_system.h"

using namespace plotvane;

namespace {

int Usage() {
    std::cerr << "usage: plotvane-render [FORM-FILE] OUTPUT.png [--ppi N]\n"
                 "       without a form file, the built-in main window is rendered\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    Screen().SetPixelsPerInch(120);  // the main window's designed resolution, unless asked otherwise
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ppi" && i + 1 < argc) Screen().SetPixelsPerInch(std::atoi(argv[++i]));
        else if (output.empty()) output = arg;
        else if (input.empty()) {
            input = output;
            output = arg;
        } else return Usage();
    }
    if (output.empty()) return Usage();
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
