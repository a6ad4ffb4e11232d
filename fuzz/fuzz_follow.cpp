// Feeds the same bytes to the follow reader in pieces cut at chosen points and to ParseCsv whole:
// where the whole text reads, the pieces must give its rows, in the separator and time format the
// first rows chose. The first byte gives the number of cuts (0 to 7), the next ones where they
// fall (as parts of 255 of the text); the rest is the text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "data/csv_follow.h"

namespace {

// Rows as text, in time order (the file's order among equal times), NaN as "nan".
std::string Rows(const std::vector<double>& times, const std::vector<plotvane::TCsvSeries>& series, std::size_t columns) {
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    std::string out;
    char buf[40];
    for (const std::size_t i : order) {
        std::snprintf(buf, sizeof buf, "%.17g", times[i]);
        out += buf;
        for (std::size_t c = 0; c < columns; ++c) {
            if (series[c].Text) continue;
            std::snprintf(buf, sizeof buf, " %.17g", series[c].Values[i]);
            out += buf;
        }
        out += '\n';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cuts = std::min<std::size_t>(data[0] % 8, size - 1);
    // The line end a reader adds at the input's end, so that the last line is whole in both.
    const std::string text = std::string(reinterpret_cast<const char*>(data) + 1 + cuts, size - 1 - cuts) + "\n";
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < cuts; ++k) at.push_back(text.size() * data[1 + k] / 255);
    std::sort(at.begin(), at.end());
    at.push_back(text.size());

    plotvane::TCsvStream stream("fuzz.csv", {});
    plotvane::TCsvData first;
    std::vector<double> times;
    std::vector<plotvane::TCsvSeries> series;
    std::size_t from = 0;
    try {
        for (const std::size_t to : at) {
            plotvane::TCsvData d = stream.Add(std::string_view(text).substr(from, to - from));
            from = to;
            if (d.Times.empty()) continue;
            if (series.empty()) {
                first = d;
                series.resize(d.Series.size());
                for (std::size_t c = 0; c < series.size(); ++c) series[c].Text = d.Series[c].Text;
            }
            if (d.Series.size() != series.size()) std::abort();
            times.insert(times.end(), d.Times.begin(), d.Times.end());
            for (std::size_t c = 0; c < series.size(); ++c) {
                if (series[c].Text) continue;  // the first rows' columns of text are not drawn
                if (d.Series[c].Values.size() != d.Times.size()) std::abort();
                series[c].Values.insert(series[c].Values.end(), d.Series[c].Values.begin(), d.Series[c].Values.end());
            }
        }
    } catch (const plotvane::ECsvError&) {
        if (stream.Started()) std::abort();  // once started, lines that do not read are notes
        return 0;
    }
    if (!stream.Started()) return 0;
    plotvane::TCsvOptions options;
    options.Time = first.TimeFormat;
    options.Separator = first.Separator;
    options.TimeColumn = first.MoreOptions.TimeColumn;
    options.Wide = true;  // as the stream reads
    plotvane::TCsvData whole;
    try {
        whole = plotvane::ParseCsv(text, "fuzz.csv", 1, options);
    } catch (const plotvane::ECsvError&) {
        return 0;  // a line the stream left out (or an unclosed quote it still waits on)
    }
    // The first rows fix the layout; where the whole text's rows choose another (a header, a column
    // of text), the two are not the same reading.
    const std::vector<bool>& a = first.MoreOptions.TextColumns;
    const std::vector<bool>& b = whole.MoreOptions.TextColumns;
    if (whole.Header != first.Header || whole.TimeFormat != first.TimeFormat ||
        !std::equal(a.begin(), a.begin() + std::ptrdiff_t(std::min(a.size(), b.size())), b.begin()))
        return 0;
    // An empty unnamed last column is dropped by the first rows alone; values later keep it whole.
    if (whole.Series.size() < series.size() || !stream.Problem().empty()) std::abort();
    if (Rows(times, series, series.size()) != Rows(whole.Times, whole.Series, series.size())) std::abort();
    return 0;
}
