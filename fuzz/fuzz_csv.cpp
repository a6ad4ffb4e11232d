// Feeds arbitrary bytes to the CSV reader; a crash, a sanitizer report or a broken result is a finding.
// A first line "time=OPTION" gives the time option for the rest, so that patterns are fuzzed too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/csv.h"
#include "platform/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    plotvane::TCsvOptions options;
    if (text.starts_with("time=")) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        options.Time = text.substr(5, end - 5);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    double days = 0;
    plotvane::ParseIsoDateTime(text, days);
    plotvane::ParseTimePattern(options.Time, text, days);
    try {
        const plotvane::TCsvData d = plotvane::ParseCsv(text, "fuzz.csv", 1, options);
        if (d.Times.empty() || d.Series.empty() || !std::is_sorted(d.Times.begin(), d.Times.end())) std::abort();
        for (const auto& s : d.Series) {
            // A column of text has no values; a series of a long file has its own times.
            if (s.Text) {
                if (!s.Values.empty()) std::abort();
                continue;
            }
            const auto& times = s.Times.empty() ? d.Times : s.Times;
            if (s.Values.size() != times.size() || !std::is_sorted(times.begin(), times.end())) std::abort();
        }
        if (d.DateTimes && (d.Times.front() < plotvane::MinDateTimeDay || d.Times.back() >= plotvane::MaxDateTimeDay + 1))
            std::abort();
    } catch (const plotvane::ECsvError&) {
    }
    return 0;
}
