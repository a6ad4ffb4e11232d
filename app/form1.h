#pragma once
#include "chart/plotvane.h"
#include "platform/forms.h"

namespace plotvane {

// The main window: one time diagram.
class TForm1 : public TForm {
    PLOTVANE_CLASS(TForm1)
public:
    explicit TForm1(TComponent* owner) : TForm(owner) {}
    TPlotvane* Plotvane1 = nullptr;
    // Layers 1 and 2 move together under the mouse.
    void FormShow(TObject* Sender);

protected:
    // Refuses a stream without the chart: the form's code works on it.
    void AfterStreamRead() override;
};

// Registers the classes and the main window's property stream.
void RegisterTimeDiagram();
// The main window's property stream, as compiled into the program.
const char* Form1Resource();

}  // namespace plotvane
