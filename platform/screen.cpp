/*
 * Keeps one printer whose page bitmap has a size only between BeginDoc and EndDoc; its canvas,
 * like any vector device's, counts as a printer canvas.
 */
#include "platform/screen.h"

namespace plotvane {

TPrinter::TPrinter() {
    FPage.Canvas().Handle()->PixelsPerInch = 300;
    FPage.Canvas().SetCaps(kPrinterCaps);
}

void TPrinter::BeginDoc() { FPage.SetSize(FPageWidth, FPageHeight); }

void TPrinter::EndDoc() { FPage.SetSize(0, 0); }

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}

bool IsPrinterCanvas(const TCanvas& canvas) { return &canvas == &Printer().Canvas() || canvas.VectorDevice(); }

}  // namespace plotvane
