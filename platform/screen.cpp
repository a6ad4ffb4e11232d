#include "platform/screen.h"

namespace plotvane {

const TCursorImage* TScreen::Cursors(TCursor index) const {
    const auto it = FCursors.find(index);
    return it == FCursors.end() ? nullptr : &it->second;
}

void TScreen::SetCursors(TCursor index, TCursorImage image) { FCursors[index] = std::move(image); }

void TScreen::SetCursor(TCursor v) {
    if (v == FCursor) return;
    FCursor = v;
    if (OnCursorChange) OnCursorChange(v);
}

TPrinter::TPrinter() {
    FPage.Canvas().Handle()->PixelsPerInch = 300;
    FPage.Canvas().SetCaps(kPrinterCaps);
}

void TPrinter::BeginDoc() { FPage.SetSize(FPageWidth, FPageHeight); }

void TPrinter::EndDoc() { FPage.SetSize(0, 0); }

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}

bool IsPrinterCanvas(const TCanvas& canvas) { return &canvas == &Printer().Canvas() || canvas.VectorDevice(); }

}  // namespace plotvane
