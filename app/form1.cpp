/*
 * Publishes the chart field and show handler to the property stream, refuses a stream that left
 * Plotvane1 unset before the base class finishes reading, and registers the chart classes, the
 * form's class and its compiled stream.
 */
#include "app/form1.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TForm1, TForm)

void TForm1::RegisterPublished(TClassBuilder<TForm1>& b) {
    b.Field("Plotvane1", &TForm1::Plotvane1);
    b.Method("FormShow", &TForm1::FormShow);
}

void TForm1::FormShow(TObject*) {
    Plotvane1->SetMouseAffectsLayer(1, true);
    Plotvane1->SetMouseAffectsLayer(2, true);
}

void TForm1::AfterStreamRead() {
    if (!Plotvane1) throw Exception("TForm1 needs a component Plotvane1 (a TPlotvane), which the stream does not hold");
    TForm::AfterStreamRead();
}

void RegisterTimeDiagram() {
    RegisterChartClasses();
    RegisterClass(TForm1::StaticClassInfo());
    RegisterFormResource("TForm1", Form1Resource());
}

}  // namespace plotvane
