// Feeds arbitrary text to the readers of a database address and of its row filter. A crash, a
// sanitizer report, or a filter written back whose quotes do not close or that holds, outside
// them, anything that could end or comment out the query, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "source/clickhouse_source.h"
#include "source/where_filter.h"

namespace {

void CheckQuoted(const std::string& sql) {
    char open = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (open) {
            if (c == '\\') ++i;
            else if (c == open) open = 0;
            continue;
        }
        if (c == '\'' || c == '`') open = c;
        else if (c == ';' || (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') || (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*'))
            std::abort();
    }
    if (open) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        CheckQuoted(plotvane::SafeWhere(text));
    } catch (const plotvane::EWhereError&) {
    }
    try {
        const plotvane::TClickHouseUrl url = plotvane::ParseClickHouseUrl("clickhouse://" + text);
        if (url.Time.empty() || url.Values.empty() || url.Table.empty()) std::abort();
        try {
            CheckQuoted(plotvane::SafeWhere(url.Where));
        } catch (const plotvane::EWhereError&) {
        }
    } catch (const plotvane::EClickHouseError&) {
    }
    return 0;
}
