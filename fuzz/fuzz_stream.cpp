// Feeds arbitrary text to the property-stream reader; whatever it accepts is written back and,
// when it is a form, shrunk to a few pixels, shown and painted: random property settings followed
// by a paint. Tiny pictures keep the target fast enough to reach deep into the reader.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/form1.h"
#include "platform/streams.h"
#include "platform/window_system.h"

namespace {
void Shrink(plotvane::TControl& c) {
    c.SetBounds(c.Left(), c.Top(), std::min(c.Width(), 48), std::min(c.Height(), 32));
    if (auto* w = dynamic_cast<plotvane::TWinControl*>(&c))
        for (int i = 0; i < w->ControlCount(); ++i) Shrink(*w->Controls(i));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plotvane;
    static const bool registered = [] {
        RegisterTimeDiagram();
        RegisterClass(TComponent::StaticClassInfo());
        return true;
    }();
    (void)registered;
    try {
        TComponent* c = ReadComponent(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)WriteComponentRes(*c);
        if (auto* form = dynamic_cast<TForm*>(c)) {
            try {
                Shrink(*form);
                form->Show();
                WindowSystem().ProcessMessages();
            } catch (...) {
                delete c;
                throw;
            }
        }
        delete c;
    } catch (const Exception&) {
    }
    return 0;
}
