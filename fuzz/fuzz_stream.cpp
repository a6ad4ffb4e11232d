// Feeds arbitrary text to the property-stream reader, and writes back whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/forms.h"
#include "platform/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plotvane;
    static const bool registered = [] {
        RegisterClass(TForm::StaticClassInfo());
        RegisterClass(TCustomControl::StaticClassInfo());
        RegisterClass(TComponent::StaticClassInfo());
        return true;
    }();
    (void)registered;
    try {
        TComponent* c = ReadComponent(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)WriteComponentRes(*c);
        delete c;
    } catch (const Exception&) {
    }
    return 0;
}
