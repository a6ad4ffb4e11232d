#pragma once
// Time series read from CSV text: a time column followed by numeric series.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/time_formats.h"
#include "platform/exception.h"

namespace plotvane {

// A file that cannot be read as time series. The message names the file, and the line and
// column where they apply: data.csv:17: column 3: "abc" is not a number
class ECsvError : public Exception { using Exception::Exception; };

struct TCsvSeries {
    std::string Name;            // from the header, else "column N"
    std::vector<double> Values;  // one per time; NaN is a gap in the line
};

// Times of day alone (a pattern without a date) count a day forward each time the time goes
// back: the last time read and the days counted up to it.
struct TTimesOfDay {
    double Last = 0, Days = 0;
};

struct TCsvData {
    std::string TimeName;
    bool DateTimes = false;      // the times were dates: days since 30 December 1899
    std::string TimeNote;        // how the times were read, in one line: time column "year": plain years
    std::string TimeFormat;      // the same as a TCsvOptions::Time, to read more rows of the file alike
    bool Header = false;         // the first row named the columns
    std::vector<double> Times;   // ascending
    std::vector<TCsvSeries> Series;
    char Separator = ',';
    TTimesOfDay TimesOfDay;      // where a time of day alone stands after the last row
};

// Beyond this many stored cells (times x columns) a file is refused rather than exhausting memory:
// each is a double of a series (8 bytes) and its share of the chart's index and of every paint.
inline constexpr std::size_t kMaxCsvCells = 10'000'000;
// A row of more cells than this is refused: no chart shows that many series.
inline constexpr std::size_t kMaxCsvColumns = 10'000;
// A file is read up to this many bytes: its cells would be more than a chart can show, and a
// device or pipe that never ends stops here.
inline constexpr std::size_t kMaxCsvBytes = std::size_t(256) << 20;

struct TCsvOptions {
    // How the time column is read. Empty: found from the column and its name (see ParseCsv).
    // Else one of
    //   iso       ISO 8601 dates: 2026-12-12, 2026-12-12 14:03:05, 1958-03
    //   basic     ISO basic dates: 19580301, 19580301T1400
    //   year      plain years: 1958 is 1 January 1958
    //   quarter   1974Q1, 1974-Q1: the quarter's first day
    //   dmy, mdy  19-Sep-03, 19 September 2003; Jan-1-1995, Jan 1, 1995 (English month names)
    //   epoch, epoch-ms  Unix time in seconds, in milliseconds
    //   days      days since 30 December 1899
    //   number    plain numbers, no dates
    //   year+quarter, year+month  the first two columns, a year and a quarter or month, as one time
    // or a pattern such as "%d/%m/%Y %H:%M" or "%d-%b-%y" (see ParseTimePattern).
    std::string Time;
    // Later rows of a text whose first rows were read (with its header row in front, if it has
    // one): no rows, or rows of gaps only, are no error, and every column stays a series.
    bool More = false;
    // The separator: a tab, ';' or ','. Anything else (0 by default): found from the first lines.
    char Separator = 0;
    // Where times of day alone go on from: a text read in pieces passes each piece's
    // TCsvData::TimesOfDay to the next, so that its days count as they would in the whole.
    TTimesOfDay TimesOfDay{};
};

// The separator the first lines use: the one that splits the first line into most cells, checked
// against the second line; tab, then semicolon, then comma when counts tie.
char DetectCsvSeparator(std::string_view text);

// Reads CSV text. fileName and firstLine, the number of the text's first line, only label the
// messages. Lines starting with '#' are skipped. Raises ECsvError for an unknown options.Time.
//
// Unless options.Time says otherwise, a time column of texts takes the first of ISO 8601, ISO
// basic, day-month-year, month-day-year and year-and-quarter that reads its first time, and
// every time must be of that format. A column of numbers stays plain numbers unless the whole
// column and its name say more: whole YYYYMMDD numbers that are all valid dates are dates;
// under a name such as "year" or "date", whole numbers 1000 to 9999 are years; under a name such as
// "time", "timestamp", "epoch" or "date", numbers within 1e8 to 4.1e9 are Unix seconds (1973 to
// 2099) and within 1e11 to 4.1e12 Unix milliseconds; under a name such as "date", numbers within
// 10000 to 2958465 can only be days since 30 December 1899. A header "year" then "month" or
// "quarter" makes the first two columns one time. TimeNote says what was chosen.
TCsvData ParseCsv(std::string_view text, std::string_view fileName, std::int64_t firstLine = 1,
                  const TCsvOptions& options = {});
// Reads a whole file; raises ECsvError when it cannot be opened or read, is longer than maxBytes,
// or holds no series.
TCsvData ReadCsvFile(const std::string& path, const TCsvOptions& options, std::size_t maxBytes = kMaxCsvBytes);
TCsvData ReadCsvFile(const std::string& path, std::size_t maxBytes = kMaxCsvBytes);

}  // namespace plotvane
