// A chart with text labels in every mode and alignment, written to a PNG without a display:
//   build/text_labels_example labels.png
// Each label's anchor is marked with a small red cross, so the alignments can be checked by eye.
#include <iostream>
#include <string>

#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/window_system.h"

using namespace plotvane;

namespace {

struct TLabelSpec {
    const char* caption;
    TTxtLblMode mode;
    TAlignment align;
    TVerticalAlignment valign;
    double x, y;
    TTxtLblAttachMode attach = tlamNone;
    bool transparent = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: text_labels_example OUTPUT.png\n";
        return 2;
    }
    TForm form(nullptr);
    form.SetCaption("Text labels");
    form.SetBounds(0, 0, 760, 520);
    auto* chart = new TPlotvane(&form);
    chart->SetParent(&form);
    chart->SetBounds(0, 0, 760, 520);
    chart->SetMarginLeft(60);
    chart->SetMarginTop(30);
    chart->SetWindColor(clMoneyGreen);
    chart->SetGridStyle(gsLines);
    chart->SetGridColor(clSkyBlue);
    chart->Scale1X().SetRangeHigh(100);
    chart->Scale1Y().SetRangeHigh(100);
    chart->SetCaption("Text labels: one row per mode, anchors marked in red");

    const TLabelSpec specs[] = {
        // Plain text: the three horizontal alignments, with and without a background.
        {"left, top", tlsimple, taLeftJustify, vaTop, 120, 60},
        {"centre, centre", tlsimple, taCenter, vaCenter, 370, 60},
        {"right, bottom", tlsimple, taRightJustify, vaBottom, 620, 60, tlamNone, true},
        // Boxes, one of them with two lines.
        {"boxed\nleft, top", tlBox, taLeftJustify, vaTop, 120, 150},
        {"boxed, two lines\ncentred", tlBox, taCenter, vaCenter, 370, 170},
        {"transparent box\nright, bottom", tlBox, taRightJustify, vaBottom, 620, 190, tlamNone, true},
        // Underlined.
        {"underlined", tlUnderline, taLeftJustify, vaTop, 120, 260},
        {"underlined\nlast line", tlUnderline, taCenter, vaCenter, 370, 270},
        {"underlined, transparent", tlUnderline, taRightJustify, vaBottom, 620, 290, tlamNone, true},
        // Shadowed: filled even when transparent.
        {"shadow", tlShadow, taLeftJustify, vaTop, 120, 350},
        {"shadow\nthree\nlines", tlShadow, taCenter, vaCenter, 370, 370},
        {"shadow, transparent", tlShadow, taRightJustify, vaBottom, 620, 390, tlamNone, true},
        // Attached to data: follows the axes.
        {"data (20, 10)", tlBox, taLeftJustify, vaBottom, 20, 10, tlamBoth},
        {"x data 80, y pixel 440", tlsimple, taCenter, vaBottom, 80, 440, tlamXOnly},
    };
    int k = 1;
    for (const TLabelSpec& s : specs) {
        TTextLabel& t = chart->TextLabel(k++);
        t.SetCaption(s.caption);
        t.SetMode(s.mode);
        t.SetAlignment(s.align);
        t.SetVerticalAlignment(s.valign);
        t.SetAttachToData(s.attach);
        t.SetPosX(s.x);
        t.SetPosY(s.y);
        t.SetTransparent(s.transparent);
        t.SetColorBkg(s.mode == tlShadow ? clCream : 0xE0FFFF);
        t.SetColorBorder(clNavy);
        t.SetVisible(true);
    }
    chart->OnDataRendered = [chart, n = k - 1](TObject*, TCanvas* c, int top, int left) {
        c->Pen().SetColor(clRed);
        for (int i = 1; i <= n; ++i) {
            const TPoint a = chart->TextLabelAnchor(i);
            const int x = a.X - left, y = a.Y - top;
            c->MoveTo(x - 3, y);
            c->LineTo(x + 4, y);
            c->MoveTo(x, y - 3);
            c->LineTo(x, y + 4);
        }
    };

    form.Show();
    WindowSystem().ProcessMessages();
    TBitmap picture;
    ComposeWindowPicture(form, picture);
    picture.SavePngFile(argv[1]);
    std::cout << argv[1] << "\n";
    return 0;
}
