#pragma once
// Time series read from CSV text: a time column followed by numeric series.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

namespace plotvane {

// A file that cannot be read as time series. The message names the file, and the line and
// column where they apply: data.csv:17: column 3: "abc" is not a number
class ECsvError : public Exception { using Exception::Exception; };

struct TCsvSeries {
    std::string Name;            // from the header, else "column N"
    std::vector<double> Values;  // one per time; NaN is a gap in the line
};

struct TCsvData {
    std::string TimeName;
    bool DateTimes = false;      // the times were dates: days since 30 December 1899
    std::vector<double> Times;   // ascending
    std::vector<TCsvSeries> Series;
    char Separator = ',';
    std::string TimeNote;        // what the time column was read as, in one line
};

// Beyond this many stored cells (times x columns) a file is refused rather than exhausting memory:
// each becomes an element of a chart's display list, of about 90 bytes.
inline constexpr std::size_t kMaxCsvCells = 10'000'000;
// A row of more cells than this is refused: no chart shows that many series.
inline constexpr std::size_t kMaxCsvColumns = 10'000;
// A file is read up to this many bytes: its cells would be more than a chart can show, and a
// device or pipe that never ends stops here.
inline constexpr std::size_t kMaxCsvBytes = std::size_t(256) << 20;

// Reads CSV text. fileName and firstLine, the number of the text's first line, only label the
// messages.
TCsvData ParseCsv(std::string_view text, std::string_view fileName, std::int64_t firstLine = 1);
// Reads a whole file; raises ECsvError when it cannot be opened or read, is longer than maxBytes,
// or holds no series.
TCsvData ReadCsvFile(const std::string& path, std::size_t maxBytes = kMaxCsvBytes);

// An ISO 8601 date with an optional time of day ("2026-12-12", "2026-12-12 14:03",
// "2026-12-12T14:03:05.250", with "Z" or an offset such as "+01:00" taken back to UTC) as days
// since 30 December 1899; a leap second (second 60) is the last instant of its minute. False when
// the text is not such a date/time.
bool ParseIsoDateTime(std::string_view text, double& days);

}  // namespace plotvane
