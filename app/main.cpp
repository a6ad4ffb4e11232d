// timediagram: the main window with its time diagram, in a real window.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/form1.h"
#include "platform/window_system.h"
#include "platform/x11/x11_window_system.h"

using namespace plotvane;

namespace {

// Without a display the main window is painted off screen and written to a file.
int RenderWithoutDisplay() {
    const std::string file = std::filesystem::absolute("timediagram.png").string();
    Screen().SetPixelsPerInch(120);
    TForm1* form = new TForm1(nullptr);
    form->InitForm();
    form->Show();
    WindowSystem().ProcessMessages();
    TBitmap picture;
    ComposeWindowPicture(*form, picture);
    delete form;
    picture.SavePngFile(file);
    std::cout << "timediagram: no X display to show the window on; wrote its picture to " << file << "\n";
    return 0;
}

}  // namespace

int main() {
    try {
        RegisterTimeDiagram();
        std::unique_ptr<TWindowSystem> x11 = CreateX11WindowSystem();
        if (!x11) return RenderWithoutDisplay();
        SetWindowSystem(std::move(x11));
        Application().Initialize();
        TForm1* Form1 = nullptr;
        Application().CreateForm(Form1);
        Application().Run();
        delete Form1;
        SetWindowSystem(nullptr);
    } catch (const Exception& e) {
        std::cerr << "timediagram: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
