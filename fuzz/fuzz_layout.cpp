// Feeds arbitrary bytes to the layout reader; a crash, a sanitizer report or a layout that does not
// read back as itself once written is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const plotvane::TLayoutFile layout = plotvane::ReadLayout(text, "fuzz.layout");
        if (plotvane::ReadLayout(plotvane::WriteLayout(layout), "again.layout") != layout) std::abort();
    } catch (const plotvane::ELayoutError&) {
    }
    return 0;
}
