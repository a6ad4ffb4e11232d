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
    std::string Name;            // from the header, else "column N"; in a long file the name its rows give
    std::vector<double> Values{};  // one per time; NaN is a gap in the line
    // A column of text: not a series to draw, and no Values. It keeps its place so that the
    // columns of later rows of the same text match.
    bool Text = false;
    // Its own times, ascending, when it has them (a series of a long file); else the data's Times.
    std::vector<double> Times{};
};

// Times of day alone (a pattern without a date) count a day forward each time the time goes
// back: the last time read and the days counted up to it.
struct TTimesOfDay {
    double Last = 0, Days = 0;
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
    //   year+quarter, year+month  two columns, a year and a quarter or month, as one time
    //   y/m/d     2010/01/31, 2010/1/31 00:00
    //   d/m/y, m/d/y  31/01/2010, 01/31/10 14:00 (also with '.' or '-'): day or month first
    //   any of these, or a pattern, then "+time": a date, and the next column its time of day
    //             (14:03, 14:03:05, 1403)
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
    // The time column, by its number from 1 or its name in the header (a number within the row
    // is a place, whatever the header's names). Empty: the first column that reads as a time
    // (see ParseCsv).
    std::string TimeColumn{};
    // The column whose texts name the series of a long file (one row a time and a name). Empty:
    // found when one column of text and one of numbers follow the time, unless Wide.
    std::string SeriesFrom{};
    bool Wide = false;
    // With More: the columns (by place in a row) that hold text, as the first rows had them.
    std::vector<bool> TextColumns{};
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
    std::size_t TimeColumn = 0;  // the (first) time column's place in a row, from 0
    // The other choices made, each in one line: columns of text not drawn, columns beyond the
    // header, one series per name of a column.
    std::vector<std::string> Notes;
    // The options that read later rows of the same text alike (with More): the separator, the
    // time format and column, the columns of text, where times of day stand.
    TCsvOptions MoreOptions;
};

// The separator the first lines use: the one that splits the first line into most cells, checked
// against the second line; tab, then semicolon, then comma when counts tie.
char DetectCsvSeparator(std::string_view text);

// Reads CSV text. fileName and firstLine, the number of the text's first line, only label the
// messages. Lines starting with '#' are skipped. Raises ECsvError for an unknown options.Time.
//
// The time column is the first column (of the first rows, a sample) whose first cell reads as a
// date/time text, or whose name and numbers say time (below); else the first column of numbers
// when another one follows. The first row is a header when a column that reads as times or
// numbers below it does not there. The other columns are series: of numbers, or of text (a cell
// that is not a number in the sample makes a column of text, not drawn; after the sample, a
// column of numbers must stay numbers); cells beyond the header are columns named by position.
// With one column of text (few names, repeated) and one of numbers besides the time, or more
// columns of numbers and times that repeat, the file is long: one series per name (and column).
//
// Unless options.Time says otherwise, a time column of texts takes the first of ISO 8601, ISO
// basic, day-month-year, month-day-year, year-and-quarter, YYYY/MM/DD and NN/NN/YY that reads
// its first time, and every time must be of that format. NN/NN/YY is day first unless a cell
// of the sample (or the whole column, read again then) can only be month first. A date
// without a time of day and, next to it, a column of times of day are one time. A column of numbers stays plain numbers unless the whole
// column and its name say more: whole YYYYMMDD numbers that are all valid dates are dates;
// under a name such as "year" or "date", whole numbers 1000 to 9999 are years; under a name such as
// "time", "timestamp", "epoch" or "date", numbers within 1e8 to 4.1e9 are Unix seconds (1973 to
// 2099) and within 1e11 to 4.1e12 Unix milliseconds; under a name such as "date", numbers within
// 10000 to 2958465 can only be days since 30 December 1899. A header "year" then "month" or
// "quarter" makes two columns one time. TimeNote and Notes say what was chosen.
TCsvData ParseCsv(std::string_view text, std::string_view fileName, std::int64_t firstLine = 1,
                  const TCsvOptions& options = {});
// Reads a whole file; raises ECsvError when it cannot be opened or read, is longer than maxBytes,
// or holds no series.
TCsvData ReadCsvFile(const std::string& path, const TCsvOptions& options, std::size_t maxBytes = kMaxCsvBytes);
TCsvData ReadCsvFile(const std::string& path, std::size_t maxBytes = kMaxCsvBytes);

}  // namespace plotvane
