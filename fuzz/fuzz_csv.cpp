// Feeds arbitrary bytes to the CSV reader; a crash, a sanitizer report or a broken result is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double days = 0;
    plotvane::ParseIsoDateTime(text, days);
    try {
        const plotvane::TCsvData d = plotvane::ParseCsv(text, "fuzz.csv");
        if (d.Times.empty() || d.Series.empty() || !std::is_sorted(d.Times.begin(), d.Times.end())) std::abort();
        for (const auto& s : d.Series)
            if (s.Values.size() != d.Times.size()) std::abort();
    } catch (const plotvane::ECsvError&) {
    }
    return 0;
}
