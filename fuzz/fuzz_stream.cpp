// Feeds arbitrary text to the property-stream reader; whatever it accepts is written back and,
// when it is a form, shown and painted: random property settings followed by a paint.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chart/plotvane.h"
#include "platform/forms.h"
#include "platform/streams.h"
#include "platform/window_system.h"

namespace {
// Pictures of screen size only: a fuzzer's memory is not the point.
bool ScreenSized(const plotvane::TWinControl& c) {
    if (c.Width() > 2000 || c.Height() > 2000) return false;
    for (int i = 0; i < c.ControlCount(); ++i)
        if (auto* w = dynamic_cast<const plotvane::TWinControl*>(c.Controls(i)); w && !ScreenSized(*w)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plotvane;
    static const bool registered = [] {
        RegisterClass(TForm::StaticClassInfo());
        RegisterClass(TCustomControl::StaticClassInfo());
        RegisterClass(TComponent::StaticClassInfo());
        RegisterChartClasses();
        return true;
    }();
    (void)registered;
    try {
        TComponent* c = ReadComponent(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)WriteComponentRes(*c);
        if (auto* form = dynamic_cast<TForm*>(c); form && ScreenSized(*form)) {
            form->Show();
            WindowSystem().ProcessMessages();
        }
        delete c;
    } catch (const Exception&) {
    }
    return 0;
}
