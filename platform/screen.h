#pragma once
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/display.h"

namespace plotvane {

// The printer: a page canvas at 300 pixels per inch. The page's pixels are made at
// BeginDoc, so recognising the printer's canvas costs nothing.
class TPrinter {
public:
    TPrinter();
    TCanvas& Canvas() { return FPage.Canvas(); }
    HDC Handle() { return FPage.Canvas().Handle(); }
    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    void BeginDoc();
    void EndDoc();
    const TBitmap& Page() const { return FPage; }

private:
    int FPageWidth = 2480, FPageHeight = 3508;  // A4
    TBitmap FPage;
};

TPrinter& Printer();

// The printer's canvas, or a canvas drawing on a vector device (a PDF or SVG page, an export at
// another resolution): the chart draws on both by the printer's rules.
bool IsPrinterCanvas(const TCanvas& canvas);

}  // namespace plotvane
