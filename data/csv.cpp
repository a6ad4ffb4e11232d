// The CSV reader: one pass over the bytes, cells as views into them, numbers through from_chars.
#include "data/csv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dates.h"
#include "platform/sysutils.h"

namespace plotvane {

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A cell as it goes into a message: short, and without control bytes that would upset a terminal.
std::string Quoted(std::string_view cell, std::size_t shown = 40) {
    const std::size_t n = Utf8Prefix(cell, shown);
    std::string out = "\"";
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(cell[i]);
        out += c < 0x20 || c == 0x7F ? '?' : char(c);
    }
    if (n < cell.size()) out += "...";
    return out + "\"";
}

struct TCell {
    std::string_view Text;
    std::int64_t Line = 0;
    bool Quoted = false;
    bool Escaped = false;  // holds doubled quotes still to be folded
};

// Splits the text into records of cells. Quoted cells may hold separators, line breaks and
// doubled quotes; line breaks are LF, CRLF or a lone CR.
class TScanner {
public:
    TScanner(std::string_view text, char separator, std::string_view fileName, std::int64_t firstLine)
        : FPos(text.data()), FEnd(text.data() + text.size()), FSep(separator), FFile(fileName), FLine(firstLine) {
        FStop.fill(false);
        FStop[static_cast<unsigned char>(separator)] = FStop['\n'] = FStop['\r'] = true;
    }

    const char* Position() const { return FPos; }
    // Where the record Next returned last began.
    const char* RecordStart() const { return FRecord; }

    // False at the end of the text. Views stay valid until the next call.
    bool Next(std::vector<TCell>& cells) {
        cells.clear();
        while (FPos < FEnd && *FPos == '#') SkipLine();
        if (FPos >= FEnd) return false;
        FRecord = FPos;
        bool escapes = false;
        for (;;) {
            TCell c;
            c.Line = FLine;
            const char* s = FPos;
            while (s < FEnd && *s == ' ') ++s;
            if (s < FEnd && *s == '"') {
                ReadQuoted(s + 1, c, int(cells.size()) + 1);
                escapes |= c.Escaped;
            } else {
                s = FPos;
                while (FPos < FEnd && !FStop[static_cast<unsigned char>(*FPos)]) ++FPos;
                c.Text = {s, std::size_t(FPos - s)};
            }
            cells.push_back(c);
            if (cells.size() > kMaxCsvColumns)
                throw ECsvError(std::string(FFile) + ":" + std::to_string(c.Line) + ": column " +
                                std::to_string(cells.size()) + ": more than " + std::to_string(kMaxCsvColumns) +
                                " columns: more than a chart can show");
            if (FPos >= FEnd) break;
            if (*FPos == FSep) {
                ++FPos;
                if (FPos >= FEnd) {
                    cells.push_back({{}, FLine});
                    break;
                }
                continue;
            }
            if (*FPos == '\r' && FPos + 1 < FEnd && FPos[1] == '\n') ++FPos;
            ++FPos;
            ++FLine;
            break;
        }
        if (escapes) FoldQuotes(cells);
        return true;
    }

private:
    void SkipLine() {
        while (FPos < FEnd && *FPos != '\n' && *FPos != '\r') ++FPos;
        if (FPos < FEnd && *FPos == '\r' && FPos + 1 < FEnd && FPos[1] == '\n') ++FPos;
        if (FPos < FEnd) ++FPos;
        ++FLine;
    }

    void ReadQuoted(const char* s, TCell& c, int column) {
        const char* p = s;
        for (;; ++p) {
            if (p >= FEnd)
                throw ECsvError(std::string(FFile) + ":" + std::to_string(c.Line) + ": column " +
                                std::to_string(column) + ": the quote is not closed");
            if (*p == '"') {
                if (p + 1 < FEnd && p[1] == '"') {
                    c.Escaped = true;
                    ++p;
                    continue;
                }
                break;
            }
            if (*p == '\n' || (*p == '\r' && !(p + 1 < FEnd && p[1] == '\n'))) ++FLine;
        }
        c.Text = {s, std::size_t(p - s)};
        c.Quoted = true;
        FPos = p + 1;
        while (FPos < FEnd && *FPos == ' ') ++FPos;
        if (FPos < FEnd && !FStop[static_cast<unsigned char>(*FPos)])
            throw ECsvError(std::string(FFile) + ":" + std::to_string(FLine) + ": column " + std::to_string(column) +
                            ": text after the closing quote");
    }

    // Doubled quotes become single ones in storage of our own, one string per cell.
    void FoldQuotes(std::vector<TCell>& cells) {
        if (FFolded.size() < cells.size()) FFolded.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!cells[i].Escaped) continue;
            std::string& f = FFolded[i];
            f.clear();
            const std::string_view t = cells[i].Text;
            for (std::size_t k = 0; k < t.size(); ++k) {
                f += t[k];
                if (t[k] == '"') ++k;
            }
            cells[i].Text = f;
        }
    }

    const char* FPos;
    const char* FRecord = nullptr;
    const char* FEnd;
    char FSep;
    std::string_view FFile;
    std::int64_t FLine;  // files may have more lines than an int counts
    std::array<bool, 256> FStop{};
    std::vector<std::string> FFolded;
};

}  // namespace

// Quoted text and comment lines are not counted.
char DetectCsvSeparator(std::string_view text) {
    constexpr std::array<char, 3> kCandidates = {'\t', ';', ','};
    std::array<std::array<int, 3>, 2> counts{};
    std::size_t line = 0;
    bool inQuotes = false, content = false;
    for (std::size_t i = 0; i < text.size() && line < 2; ++i) {
        const char c = text[i];
        if (c == '#' && !inQuotes && (i == 0 || text[i - 1] == '\n' || text[i - 1] == '\r')) {
            while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') ++i;
            continue;
        }
        if (c == '"') inQuotes = !inQuotes;
        if (inQuotes) continue;
        if (c == '\n' || c == '\r') {
            if (content) ++line;  // blank lines and the LF of a CRLF are not counted
            content = false;
            continue;
        }
        if (c != ' ') content = true;
        for (std::size_t k = 0; k < kCandidates.size(); ++k)
            if (c == kCandidates[k]) ++counts[line][k];
    }
    const bool secondLine = line >= 2 || (line == 1 && content);
    int best = -1;
    for (std::size_t k = 0; k < kCandidates.size(); ++k) {
        if (counts[0][k] == 0) continue;
        if (secondLine && counts[1][k] == counts[0][k]) return kCandidates[k];
        if (best < 0 || counts[0][k] > counts[0][std::size_t(best)]) best = int(k);
    }
    return best < 0 ? ',' : kCandidates[std::size_t(best)];
}

namespace {

enum TNumber { nbValue, nbGap, nbBad, nbOutOfRange };

TNumber ParseNumber(std::string_view s, char separator, double& v) {
    s = Trim(s);
    if (s.empty()) return nbGap;
    const char* first = s.data();
    const char* last = first + s.size();
    if (*first == '+' && s.size() > 1 && first[1] != '-' && first[1] != '+') ++first;
    auto [end, ec] = std::from_chars(first, last, v);
    if (end == last && ec == std::errc()) {
        if (std::isnan(v)) return nbGap;
        return std::isfinite(v) ? nbValue : nbOutOfRange;
    }
    if (end == last && ec == std::errc::result_out_of_range) return nbOutOfRange;
    // A decimal comma, where the comma is not the separator.
    if (separator != ',' && s.size() < 64 && std::count(s.begin(), s.end(), ',') == 1) {
        std::array<char, 64> buf{};
        std::copy(first, last, buf.begin());
        std::replace(buf.begin(), buf.begin() + (last - first), ',', '.');
        const char* bLast = buf.data() + (last - first);
        auto [e2, ec2] = std::from_chars(buf.data(), bLast, v);
        if (e2 == bLast && ec2 == std::errc()) return std::isfinite(v) ? nbValue : nbOutOfRange;
    }
    if (s == "NA" || s == "N/A" || s == "n/a") return nbGap;
    return nbBad;
}

ECsvError CellError(std::string_view file, std::int64_t line, std::size_t column, const std::string& what) {
    return ECsvError(std::string(file) + ":" + std::to_string(line) + ": column " + std::to_string(column) + ": " + what);
}

// How the time column is read.
enum TTimeFormat : unsigned char {
    tfDetect,   // no time read yet
    tfNumbers,  // numbers so far: what they are is decided from the whole column at the end
    tfNumber, tfDays, tfYear, tfEpoch, tfEpochMs,                                    // numbers
    tfIso, tfBasic, tfDayMonthYear, tfMonthDayYear, tfQuarter, tfPattern,            // texts
    tfYearQuarter, tfYearMonth,                                                      // two columns
};

struct TFormatInfo {
    TTimeFormat Format;
    std::string_view Option;  // its value of TCsvOptions::Time
    std::string_view Note;    // its part of TCsvData::TimeNote
    std::string_view Cell;    // what a cell that does not fit is not
    bool (*Parse)(std::string_view, double&) = nullptr;  // a format of texts that is detected
    std::string_view Tried = {};                         // and its name in the list of those tried
};

constexpr std::string_view kAYear = "a year (a whole number 1 to 9999)";

// The formats of texts that are detected come first, in the order they are tried; no text fits two.
constexpr TFormatInfo kFormats[] = {
    {tfIso, "iso", "ISO 8601 dates", "an ISO 8601 date/time", ParseIsoDateTime, "ISO 8601"},
    {tfBasic, "basic", "ISO basic dates (YYYYMMDD)", "an ISO basic date/time (YYYYMMDD)", ParseIsoBasic, "ISO basic"},
    {tfDayMonthYear, "dmy", "day-month-year dates", "a day-month-year date (19-Sep-2003)", ParseDayMonthYear,
     "day-month-year"},
    {tfMonthDayYear, "mdy", "month-day-year dates", "a month-day-year date (Sep-19-2003)", ParseMonthDayYear,
     "month-day-year"},
    {tfQuarter, "quarter", "years and quarters", "a year and quarter (1974Q1)", ParseYearQuarter, "year and quarter"},
    {tfYear, "year", "plain years", kAYear},
    {tfEpoch, "epoch", "Unix epoch seconds", "a time in Unix epoch seconds (years 1 to 9999)"},
    {tfEpochMs, "epoch-ms", "Unix epoch milliseconds", "a time in Unix epoch milliseconds (years 1 to 9999)"},
    {tfDays, "days", "days since 30 Dec 1899", "a number of days within the years 1 to 9999"},
    {tfNumber, "number", "plain numbers", "a number"},
    {tfYearQuarter, "year+quarter", "years and quarters", ""},
    {tfYearMonth, "year+month", "years and months", ""},
};

// The kinds of names a time column goes by, from the words of its header cell.
enum TNameKind : unsigned char { nkYear = 1, nkDate = 2, nkTime = 4, nkMonth = 8, nkQuarter = 16 };

unsigned NameKinds(std::string_view name) {
    struct TWord { std::string_view Word; unsigned Kinds; };
    static constexpr TWord kWords[] = {
        {"year", nkYear}, {"years", nkYear}, {"yr", nkYear}, {"yyyy", nkYear}, {"jahr", nkYear},
        {"date", nkDate | nkTime}, {"datum", nkDate | nkTime}, {"datetime", nkDate | nkTime},
        {"time", nkTime}, {"zeit", nkTime}, {"timestamp", nkTime}, {"epoch", nkTime}, {"unix", nkTime},
        {"unixtime", nkTime}, {"posix", nkTime}, {"ts", nkTime}, {"utc", nkTime},
        {"month", nkMonth}, {"months", nkMonth}, {"mon", nkMonth}, {"monat", nkMonth},
        {"quarter", nkQuarter}, {"qtr", nkQuarter}, {"quartal", nkQuarter},
    };
    unsigned kinds = 0;
    std::string word;
    auto flush = [&] {
        for (const TWord& w : kWords)
            if (word == w.Word) kinds |= w.Kinds;
        word.clear();
    };
    for (const char c : name) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum && word.size() < 16) word += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        else if (!alnum) flush();
    }
    flush();
    return kinds;
}

// What a whole column of numbers holds, gathered as it is read.
struct TNumberColumn {
    double Min = INFINITY, Max = -INFINITY;
    bool Integers = true;
    bool BasicDates = true;  // every value a whole YYYYMMDD number that is a valid date

    // On every row of a file of numbers: plain comparisons, and the whole-number checks only
    // while they can still hold.
    void Add(double v) {
        if (v < Min) Min = v;
        if (v > Max) Max = v;
        if (Integers) {
            Integers = v == std::trunc(v);
            double days;
            BasicDates = BasicDates && Integers && IsoBasicNumberToDays(v, days);
        }
    }

    // The rules of ParseCsv's comment. Ranges keep out what a name alone would misread: a
    // "year" column of study years 1 to 30, a "time" column of seconds from 0.
    TTimeFormat Format(unsigned kinds) const {
        auto within = [&](double low, double high) { return Min >= low && Max <= high; };
        if (BasicDates) return tfBasic;
        if ((kinds & (nkYear | nkDate)) && Integers && within(1000, 9999)) return tfYear;
        if ((kinds & nkTime) && within(1e8, 4.1e9)) return tfEpoch;
        if ((kinds & nkTime) && within(1e11, 4.1e12)) return tfEpochMs;
        if ((kinds & nkDate) && within(10000, MaxDateTimeDay)) return tfDays;
        return tfNumber;
    }
};

// A number in the given format as days, or as itself for plain numbers.
bool NumberToTime(TTimeFormat f, double v, double& t) {
    switch (f) {
    case tfDays:
        if (!(v >= MinDateTimeDay && v < MaxDateTimeDay + 1)) return false;
        break;
    case tfYear: return YearToDays(v, t);
    case tfBasic: return IsoBasicNumberToDays(v, t);
    case tfEpoch: return UnixSecondsToDays(v, t);
    case tfEpochMs: return UnixSecondsToDays(v / 1000, t);
    default: break;
    }
    t = v;
    return true;
}

// The time column: its format, given or detected, and the reading of its cells.
class TTimeColumn {
public:
    // Raises ECsvError for an option that names no format.
    explicit TTimeColumn(std::string_view option, TTimesOfDay from = {}) : FTimesOfDay(from) {
        if (option.empty()) return;
        for (const TFormatInfo& i : kFormats)
            if (!i.Option.empty() && option == i.Option) {
                Use(i.Format);
                return;
            }
        if (option.find('%') == option.npos)
            throw ECsvError("the time format " + Quoted(option) +
                            " is not known: expected iso, basic, dmy, mdy, year, quarter, epoch, epoch-ms, days, number, "
                            "year+quarter, year+month or a pattern of %Y %y %m %b %d %H %M %S such as %d/%m/%Y %H:%M");
        if (const std::string problem = CheckTimePattern(option); !problem.empty())
            throw ECsvError("the time format " + Quoted(option) + " cannot be used: " + problem);
        Use(tfPattern);
        FPattern = option;
        FTimeOfDay = IsTimeOfDayPattern(option);
    }

    TTimesOfDay TimesOfDay() const { return FTimesOfDay; }

    // The number of columns the time takes.
    std::size_t Columns() const { return FFormat == tfYearQuarter || FFormat == tfYearMonth ? 2 : 1; }

    // Whether the first cell of the first row is a time rather than a name.
    bool IsTime(std::string_view cell, char separator) const {
        double t;
        if (ParseNumber(cell, separator, t) == nbValue) return true;
        for (const TFormatInfo& i : kFormats)
            if (i.Parse && i.Parse(cell, t)) return true;
        return FFormat == tfPattern && ParseTimePattern(FPattern, cell, t);
    }

    // The header's names of the first two columns, when it has them. A year then a month or a
    // quarter are one time.
    void SetNames(std::string_view first, std::string_view second, std::size_t columns) {
        FNames[0] = first;
        FNames[1] = second;
        FKinds = NameKinds(first);
        if (FFormat != tfDetect || columns < 3 || !(FKinds & nkYear)) return;
        const unsigned next = NameKinds(second);
        if (next & nkMonth) Use(tfYearMonth);
        else if (next & nkQuarter) Use(tfYearQuarter);
    }

    // The time of a row.
    double Read(const std::vector<TCell>& cells, std::string_view file, char separator) {
        const TCell& cell = cells[0];
        double t = 0;
        switch (FFormat) {
        case tfNumbers: {
            const TNumber n = ParseNumber(cell.Text, separator, t);
            if (n != nbValue)
                throw CellError(file, cell.Line, 1,
                                Quoted(cell.Text) + (n == nbOutOfRange ? " is out of range" : " is not a number"));
            FNumbers.Add(t);
            return t;
        }
        case tfDetect: Detect(cell, file, separator); return Read(cells, file, separator);
        case tfPattern:
            if (!ParseTimePattern(FPattern, cell.Text, t))
                throw CellError(file, cell.Line, 1, Quoted(cell.Text) + " is not a date/time in the format " + FPattern);
            if (FTimeOfDay) {
                // Without a date the file's order is the only clue: a time earlier than the one
                // before it is on the next day, so that the rows are not sorted across midnight.
                if (t < FTimesOfDay.Last) ++FTimesOfDay.Days;
                FTimesOfDay.Last = t;
                t += FTimesOfDay.Days;
                if (!(t < MaxDateTimeDay + 1))
                    throw CellError(file, cell.Line, 1, Quoted(cell.Text) + " goes past the year 9999 counting a day at each time that goes back");
            }
            return t;
        case tfYearQuarter:
        case tfYearMonth: return ReadTwoColumns(cells, file, separator);
        default: break;
        }
        if (FInfo->Parse ? !FInfo->Parse(cell.Text, t)
                         : ParseNumber(cell.Text, separator, t) != nbValue || !NumberToTime(FFormat, t, t))
            throw CellError(file, cell.Line, 1, Quoted(cell.Text) + " is not " + std::string(FInfo->Cell));
        return t;
    }

    // Turns a column of numbers into what the whole of it holds, and says how the times were read.
    void Finish(TCsvData& data) {
        std::string_view aside;
        if (FFormat == tfNumbers) {
            Use(FNumbers.Format(FKinds));
            if (FFormat != tfNumber)
                for (double& t : data.Times) NumberToTime(FFormat, t, t);
            if (FFormat == tfDays) aside = " (numbers named as dates)";
        }
        data.DateTimes = FFormat != tfNumber;
        auto name = [&](std::size_t k) { return FNames[k].empty() ? std::to_string(k + 1) : Quoted(FNames[k], 20); };
        data.TimeNote = Columns() == 2 ? "time columns " + name(0) + " and " + name(1) : "time column " + name(0);
        data.TimeNote += ": " + (FFormat == tfPattern ? "dates in the format " + Quoted(FPattern, 20) : std::string(FInfo->Note));
        data.TimeNote += aside;
        data.TimeFormat = FFormat == tfPattern ? FPattern : std::string(FInfo->Option);
    }

private:
    void Use(TTimeFormat f) {
        FFormat = f;
        FInfo = &kFormats[0];
        for (const TFormatInfo& i : kFormats)
            if (i.Format == f) FInfo = &i;
    }

    // The format of the first time: a number says little yet, a text fits one format at most.
    void Detect(const TCell& cell, std::string_view file, char separator) {
        double t;
        if (ParseNumber(cell.Text, separator, t) == nbValue) {
            Use(tfNumbers);
            return;
        }
        std::string tried;
        for (const TFormatInfo& i : kFormats) {
            if (!i.Parse) continue;
            if (i.Parse(cell.Text, t)) {
                Use(i.Format);
                return;
            }
            tried += std::string(i.Tried) + ", ";
        }
        throw CellError(file, cell.Line, 1, Quoted(cell.Text) + " is not a time: tried " + tried + "numbers");
    }

    double ReadTwoColumns(const std::vector<TCell>& cells, std::string_view file, char separator) {
        double year = 0, t = 0;
        if (ParseNumber(cells[0].Text, separator, year) != nbValue || !YearToDays(year, t))
            throw CellError(file, cells[0].Line, 1, Quoted(cells[0].Text) + " is not " + std::string(kAYear));
        const TCell second = cells.size() > 1 ? cells[1] : TCell{{}, cells[0].Line};
        const bool months = FFormat == tfYearMonth;
        int part = 0;
        if (months ? !ParseMonth(second.Text, part) : !ParseQuarter(second.Text, part))
            throw CellError(file, second.Line, 2,
                            Quoted(second.Text) + (months ? " is not a month (1 to 12 or a name)"
                                                          : " is not a quarter (1 to 4 or Q1 to Q4)"));
        DateToDays(int(year), months ? part : 3 * part - 2, 1, t);
        return t;
    }

    TTimeFormat FFormat = tfDetect;
    const TFormatInfo* FInfo = &kFormats[0];
    std::string FPattern;
    bool FTimeOfDay = false;  // the pattern has no date: days are counted from the file's order
    TTimesOfDay FTimesOfDay;
    std::string FNames[2];
    unsigned FKinds = 0;
    TNumberColumn FNumbers;
};

}  // namespace

TCsvData ParseCsv(std::string_view text, std::string_view fileName, std::int64_t firstLine, const TCsvOptions& options) {
    TTimeColumn time(options.Time, options.TimesOfDay);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const std::string file(fileName);
    auto fail = [&](std::int64_t line, std::size_t column, const std::string& what) {
        return CellError(file, line, column, what);
    };

    TCsvData data;
    const char given = options.Separator;
    data.Separator = given == '\t' || given == ';' || given == ',' ? given : DetectCsvSeparator(text);
    TScanner scanner(text, data.Separator, fileName, firstLine);
    std::vector<TCell> cells;
    std::size_t columns = 0, timeColumns = 1;
    bool headerNamed = false;
    std::vector<std::vector<double>*> outs;
    std::vector<bool> named;

    while (scanner.Next(cells)) {
        if (cells.size() == 1 && !cells[0].Quoted && Trim(cells[0].Text).empty()) continue;  // blank line
        const std::int64_t line = cells[0].Line;
        if (columns == 0) {
            // The first record: names, unless its first cell is already a time.
            headerNamed = !time.IsTime(cells[0].Text, data.Separator);
            // One mark is the encoding's; a time behind another is a data row, not a header.
            std::string_view behind = Trim(cells[0].Text);
            if (headerNamed && behind.starts_with(kByteOrderMark)) {
                while (behind.starts_with(kByteOrderMark)) behind.remove_prefix(kByteOrderMark.size());
                if (time.IsTime(behind, data.Separator))
                    throw fail(line, 1, "a second byte-order mark before " + Quoted(behind));
            }
            columns = cells.size();
            auto name = [&](std::size_t c) { return headerNamed && c < columns ? Trim(cells[c].Text) : std::string_view{}; };
            time.SetNames(name(0), name(1), columns);
            timeColumns = time.Columns();
            if (columns < timeColumns + 1)
                throw ECsvError(file + ":" + std::to_string(line) + ": " +
                                (headerNamed ? "the header names " : "the first row holds ") +
                                (timeColumns == 1 ? "no time column and data column: expected at least two cells"
                                                  : "no two time columns and data column: expected at least three cells") +
                                " separated by a comma, semicolon or tab");
            data.TimeName = !headerNamed ? "time"
                            : timeColumns == 1 ? std::string(name(0))
                                               : std::string(name(0)) + ", " + std::string(name(1));
            data.Series.resize(columns - timeColumns);
            named.resize(columns - timeColumns);
            for (std::size_t c = timeColumns; c < columns; ++c) {
                named[c - timeColumns] = !name(c).empty();
                data.Series[c - timeColumns].Name = name(c).empty() ? "column " + std::to_string(c + 1) : std::string(name(c));
            }
            // Room for the rows this file probably holds, when that stays near the file's own size.
            const std::size_t lineBytes = std::max<std::size_t>(8, std::size_t(scanner.Position() - scanner.RecordStart()));
            const std::size_t rows = text.size() / lineBytes + 16;
            if (rows * columns * sizeof(double) <= 4 * text.size() + 4096) {
                data.Times.reserve(rows);
                for (auto& s : data.Series) s.Values.reserve(rows);
            }
            for (auto& s : data.Series) outs.push_back(&s.Values);
            if (headerNamed) continue;
        }

        if (data.Times.size() >= kMaxCsvCells / columns)
            throw ECsvError(file + ":" + std::to_string(line) + ": more than " + std::to_string(kMaxCsvCells) +
                            " cells: too large to show");
        data.Times.push_back(time.Read(cells, file, data.Separator));

        const std::size_t given = std::min(cells.size(), columns);
        for (std::size_t c = timeColumns; c < given; ++c) {
            double v = kGap;
            switch (ParseNumber(cells[c].Text, data.Separator, v)) {
            case nbValue: break;
            case nbGap: v = kGap; break;
            case nbBad: throw fail(cells[c].Line, c + 1, Quoted(cells[c].Text) + " is not a number");
            case nbOutOfRange: throw fail(cells[c].Line, c + 1, Quoted(cells[c].Text) + " is out of range");
            }
            outs[c - timeColumns]->push_back(v);
        }
        for (std::size_t c = std::max(given, timeColumns); c < columns; ++c) outs[c - timeColumns]->push_back(kGap);  // a short row: gaps
        for (std::size_t c = columns; c < cells.size(); ++c)
            if (!Trim(cells[c].Text).empty())
                throw fail(cells[c].Line, c + 1,
                           Quoted(cells[c].Text) + " is beyond the " + std::to_string(columns) + " columns of the " +
                               (headerNamed ? "header" : "first row"));
    }
    data.Header = headerNamed;
    data.TimesOfDay = time.TimesOfDay();
    if (options.More) {
        // Later rows of a text: each keeps the columns of the first ones, and may be all gaps.
        if (data.Times.empty()) return data;
    } else {
        if (data.Times.empty()) throw ECsvError(file + ": no data rows");
        auto hasValues = [](const TCsvSeries& s) {
            return std::any_of(s.Values.begin(), s.Values.end(), [](double v) { return !std::isnan(v); });
        };
        // A separator that ends every line leaves an empty last column: without a name it is no series.
        while (!data.Series.empty() && !named[data.Series.size() - 1] && !hasValues(data.Series.back())) data.Series.pop_back();
        if (std::none_of(data.Series.begin(), data.Series.end(), hasValues))
            throw ECsvError(file + ": no values to show: every cell after the time is empty or NA");
    }
    time.Finish(data);

    // Rows in any order: sort them by time, keeping the file's order among equal times.
    if (!std::is_sorted(data.Times.begin(), data.Times.end())) {
        std::vector<std::uint32_t> order(data.Times.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return data.Times[a] < data.Times[b]; });
        std::vector<double> sorted(order.size());
        auto permute = [&](std::vector<double>& v) {
            for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = v[order[i]];
            v.swap(sorted);
        };
        permute(data.Times);
        for (auto& s : data.Series) permute(s.Values);
    }
    return data;
}

TCsvData ReadCsvFile(const std::string& path, std::size_t maxBytes) { return ReadCsvFile(path, {}, maxBytes); }

TCsvData ReadCsvFile(const std::string& path, const TCsvOptions& options, std::size_t maxBytes) {
    TTimeColumn{options.Time};  // a bad option is told before a long read
    if (path.empty()) throw ECsvError("no data file: its name is empty");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ECsvError(path + ": cannot open: " + std::strerror(errno));
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closer{fd};
    const ECsvError tooLong(path + ": more than " + std::to_string(maxBytes) + " bytes: more than a chart can show");
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (std::uintmax_t(st.st_size) > maxBytes) throw tooLong;
        text.reserve(std::size_t(st.st_size));
    }
    // Devices, pipes and files that grow while they are read stop at the limit too.
    std::array<char, 1 << 16> buf;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ECsvError(path + ": cannot read: " + std::strerror(errno));
        if (n == 0) break;
        if (std::size_t(n) > maxBytes - text.size()) throw tooLong;
        text.append(buf.data(), std::size_t(n));
    }
    return ParseCsv(text, path, 1, options);
}

}  // namespace plotvane
