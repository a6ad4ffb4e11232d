// plotvane-render: reads a form file, paints it without a display and writes a PNG.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/forms.h"
#include "platform/streams.h"
#include "platform/window_system.h"
#include "scale/scale.h"

using namespace plotvane;

namespace {

void RegisterClasses() {
    RegisterClass(TForm::StaticClassInfo());
    RegisterClass(TCustomControl::StaticClassInfo());
    RegisterClass(TScale::StaticClassInfo());
}

// Each windowed control's picture lands at its place inside its parent's.
void Compose(TWinControl& control, TCanvas& out, int x, int y) {
    if (auto* cc = dynamic_cast<TCustomControl*>(&control)) out.Draw(x, y, cc->Surface());
    for (int i = 0; i < control.ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(control.Controls(i)); child && child->Visible())
            Compose(*child, out, x + child->Left(), y + child->Top());
}

int Usage() {
    std::cerr << "usage: plotvane-render FORM-FILE OUTPUT.png [--ppi N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string input = argv[1], output = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ppi" && i + 1 < argc) Screen().SetPixelsPerInch(std::atoi(argv[++i]));
        else return Usage();
    }
    std::ifstream in(input);
    if (!in) {
        std::cerr << "plotvane-render: cannot open " << input << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    RegisterClasses();
    try {
        TComponent* root = ReadComponent(text.str());
        auto* form = dynamic_cast<TForm*>(root);
        if (!form) {
            std::cerr << "plotvane-render: " << input << " does not hold a form\n";
            delete root;
            return 1;
        }
        form->Show();
        WindowSystem().ProcessMessages();
        TBitmap picture(form->Width(), form->Height());
        Compose(*form, picture.Canvas(), 0, 0);
        picture.SavePngFile(output);
        delete form;
    } catch (const Exception& e) {
        std::cerr << "plotvane-render: " << input << ": " << e.Message() << "\n";
        return 1;
    }
    std::cout << output << "\n";
    return 0;
}
