// Paints a chart without a display, checks a pixel of its margin and of its chart area, and
// writes the picture to the PNG file named by the first argument, if any.
#include <cstdio>

#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/window_system.h"

using namespace plotvane;

// The installed package offers the public headers alone.
#if __has_include("chart/paint/element_pass.h") || __has_include("chart/model/point_index.h")
#error "the element pass's own headers are installed"
#endif

int main(int argc, char** argv) {
    try {
        TForm form(nullptr);
        form.SetClientWidth(320);
        form.SetClientHeight(200);
        auto* chart = new TPlotvane(&form);
        chart->SetParent(&form);
        chart->SetBounds(0, 0, 320, 200);
        chart->SetWindColor(clMoneyGreen);
        chart->Scale1X().SetRangeHigh(10);
        chart->Scale1Y().SetRangeHigh(10);
        form.Show();
        WindowSystem().ProcessMessages();
        TBitmap picture;
        ComposeWindowPicture(form, picture);
        const std::uint32_t margin = picture.ScanLine(2)[2], area = picture.ScanLine(100)[160];
        if (margin != 0xC0DCC0 || area == margin) {
            std::fprintf(stderr, "plotvane_consumer: unexpected pixels %06X (margin), %06X (chart area)\n", unsigned(margin),
                         unsigned(area));
            return 1;
        }
        if (argc > 1) picture.SavePngFile(argv[1]);
    } catch (const Exception& e) {
        std::fprintf(stderr, "plotvane_consumer: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
