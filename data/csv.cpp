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
#include <optional>
#include <unordered_map>
#include <unordered_set>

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
    tfIso, tfBasic, tfDayMonthYear, tfMonthDayYear, tfQuarter, tfYearSlash,          // texts
    tfDayFirst, tfMonthFirst, tfPattern,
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

bool ParseDayFirst(std::string_view text, double& days) { return ParseNumericDate(text, true, days); }
bool ParseMonthFirst(std::string_view text, double& days) { return ParseNumericDate(text, false, days); }

// The formats of texts that are detected come first, in the order they are tried; no text fits
// two, but for NN/NN/YY, whose order the column decides.
constexpr TFormatInfo kFormats[] = {
    {tfIso, "iso", "ISO 8601 dates", "an ISO 8601 date/time", ParseIsoDateTime, "ISO 8601"},
    {tfBasic, "basic", "ISO basic dates (YYYYMMDD)", "an ISO basic date/time (YYYYMMDD)", ParseIsoBasic, "ISO basic"},
    {tfDayMonthYear, "dmy", "day-month-year dates", "a day-month-year date (19-Sep-2003)", ParseDayMonthYear,
     "day-month-year"},
    {tfMonthDayYear, "mdy", "month-day-year dates", "a month-day-year date (Sep-19-2003)", ParseMonthDayYear,
     "month-day-year"},
    {tfQuarter, "quarter", "years and quarters", "a year and quarter (1974Q1)", ParseYearQuarter, "year and quarter"},
    {tfYearSlash, "y/m/d", "dates YYYY/MM/DD", "a date YYYY/MM/DD (2010/01/31)", ParseYearSlashDate, "YYYY/MM/DD"},
    {tfDayFirst, "d/m/y", "day-first dates", "a day-first date (31/01/2010)", ParseDayFirst, "NN/NN/YY"},
    {tfMonthFirst, "m/d/y", "month-first dates", "a month-first date (01/31/2010)", ParseMonthFirst},
    {tfYear, "year", "plain years", kAYear},
    {tfEpoch, "epoch", "Unix epoch seconds", "a time in Unix epoch seconds (years 1 to 9999)"},
    {tfEpochMs, "epoch-ms", "Unix epoch milliseconds", "a time in Unix epoch milliseconds (years 1 to 9999)"},
    {tfDays, "days", "days since 30 Dec 1899", "a number of days within the years 1 to 9999"},
    {tfNumber, "number", "plain numbers", "a number"},
    {tfYearQuarter, "year+quarter", "years and quarters", ""},
    {tfYearMonth, "year+month", "years and months", ""},
};

constexpr std::string_view kClockSuffix = "+time";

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

// A cell of the time column that NN/NN/YY dates could not read in the order taken but can in
// the other: the column is read again in that order.
struct TOtherOrder {
    std::string Cell;
};

// A cell as a name in a note: short, whole characters.
std::string ShortName(std::string_view name) {
    const std::size_t n = Utf8Prefix(name, 20);
    return std::string(name.substr(0, n)) + (n < name.size() ? "..." : "");
}

// The time column: its format, given or detected, and the reading of its cells.
class TTimeColumn {
public:
    // Raises ECsvError for an option that names no format.
    explicit TTimeColumn(std::string_view option, TTimesOfDay from = {}) : FTimesOfDay(from) {
        if (option.ends_with(kClockSuffix) && option.size() > kClockSuffix.size()) {
            option.remove_suffix(kClockSuffix.size());
            FClock = true;
        }
        if (option.empty()) return;
        for (const TFormatInfo& i : kFormats)
            if (!i.Option.empty() && option == i.Option) {
                Use(i.Format);
                FGiven = true;
                if (!FClock || i.Parse) return;
            }
        if (FGiven) throw ECsvError("the time format " + Quoted(std::string(option) + std::string(kClockSuffix)) +
                                    " cannot be used: only a date of text has a time of day in the next column");
        if (option.find('%') == option.npos)
            throw ECsvError("the time format " + Quoted(option) +
                            " is not known: expected iso, basic, dmy, mdy, y/m/d, d/m/y, m/d/y, year, quarter, epoch, "
                            "epoch-ms, days, number, year+quarter, year+month or a pattern of %Y %y %m %b %d %H %M %S "
                            "such as %d/%m/%Y %H:%M");
        if (const std::string problem = CheckTimePattern(option); !problem.empty())
            throw ECsvError("the time format " + Quoted(option) + " cannot be used: " + problem);
        Use(tfPattern);
        FGiven = true;
        FPattern = option;
        FTimeOfDay = IsTimeOfDayPattern(option);
    }

    TTimesOfDay TimesOfDay() const { return FTimesOfDay; }
    bool Given() const { return FGiven; }
    // A format of numbers was asked for.
    bool GivenNumbers() const { return FGiven && FFormat != tfPattern && !FInfo->Parse; }

    // The number of columns the time takes.
    std::size_t Columns() const { return FFormat == tfYearQuarter || FFormat == tfYearMonth || FClock ? 2 : 1; }
    std::size_t Index() const { return FIndex; }

    // Whether a cell reads as a time of text: in the format asked for, or any that is detected.
    bool ReadsAsText(std::string_view cell) const {
        double t;
        if (FFormat == tfPattern) return ParseTimePattern(FPattern, cell, t);
        if (FGiven) return FInfo->Parse && FInfo->Parse(cell, t);
        for (const TFormatInfo& i : kFormats)
            if (i.Parse && i.Parse(cell, t)) return true;
        return false;
    }

    // Whether the first cell of the first row is a time rather than a name.
    bool IsTime(std::string_view cell, char separator) const {
        double t;
        return ParseNumber(cell, separator, t) == nbValue || ReadsAsText(cell);
    }

    // The time's place and the header's names there, when it has them. A year then a month or a
    // quarter are one time; so are a date and, in the next column, its time of day.
    void Place(std::size_t index, std::string_view first, std::string_view second, std::size_t columns,
               std::string_view firstCell, std::string_view secondCell, bool pair) {
        FIndex = index;
        FNames[0] = first;
        FNames[1] = second;
        FKinds = NameKinds(first);
        if (FClock || !pair || index + 1 >= columns) return;
        const unsigned next = NameKinds(second);
        if (FFormat == tfDetect && (FKinds & nkYear) && columns >= 3) {
            if (next & nkMonth) return Use(tfYearMonth);
            if (next & nkQuarter) return Use(tfYearQuarter);
        }
        // A date of text alone, then times of day: named as times, or written with a colon.
        double t;
        const bool clockNamed = (next & nkTime) && !(next & nkDate);
        if (!firstCell.empty() && firstCell.find(':') == firstCell.npos && ReadsAsText(firstCell) &&
            (clockNamed || secondCell.find(':') != secondCell.npos) && ParseClock(secondCell, clockNamed, t))
            FClock = true;
    }

    // NN/NN/YY dates of the first rows: one that reads in one order only decides it.
    void Prove(std::string_view cell) {
        if (!FProof.empty() || FGiven) return;
        double t;
        const bool day = ParseNumericDate(cell, true, t), month = ParseNumericDate(cell, false, t);
        if (day != month) {
            FMonthFirst = month;
            FProof = Trim(cell);
        }
    }
    // The column read again in the other order, which that cell proves.
    void TakeOtherOrder(const std::string& cell) {
        FMonthFirst = !FMonthFirst;
        FProof = cell;
    }

    // The time of a row.
    double Read(const std::vector<TCell>& cells, std::string_view file, char separator) {
        if (FIndex >= cells.size()) FMissing.Line = cells[0].Line;
        const TCell& cell = FIndex < cells.size() ? cells[FIndex] : FMissing;
        const std::size_t column = FIndex + 1;
        double t = 0;
        switch (FFormat) {
        case tfNumbers: {
            const TNumber n = ParseNumber(cell.Text, separator, t);
            if (n != nbValue)
                throw CellError(file, cell.Line, column,
                                Quoted(cell.Text) + (n == nbOutOfRange ? " is out of range" : " is not a number"));
            FNumbers.Add(t);
            return t;
        }
        case tfDetect: Detect(cell, file, separator); return Read(cells, file, separator);
        case tfPattern:
            if (!ParseTimePattern(FPattern, cell.Text, t))
                throw CellError(file, cell.Line, column, Quoted(cell.Text) + " is not a date/time in the format " + FPattern);
            if (FTimeOfDay) {
                // Without a date the file's order is the only clue: a time earlier than the one
                // before it is on the next day, so that the rows are not sorted across midnight.
                if (t < FTimesOfDay.Last) ++FTimesOfDay.Days;
                FTimesOfDay.Last = t;
                t += FTimesOfDay.Days;
                if (!(t < MaxDateTimeDay + 1))
                    throw CellError(file, cell.Line, column, Quoted(cell.Text) + " goes past the year 9999 counting a day at each time that goes back");
            }
            return FClock ? AddClock(t, cells, cell.Line, file) : t;
        case tfYearQuarter:
        case tfYearMonth: return ReadTwoColumns(cells, file, separator);
        case tfDayFirst:
        case tfMonthFirst:
            if (!ParseNumericDate(cell.Text, FFormat == tfDayFirst, t)) {
                if (FProof.empty() && !FGiven && ParseNumericDate(cell.Text, FFormat != tfDayFirst, t))
                    throw TOtherOrder{std::string(Trim(cell.Text))};
                throw CellError(file, cell.Line, column,
                                Quoted(cell.Text) + " is not " + std::string(FInfo->Cell) +
                                    (FGiven ? std::string() : " as " + Quoted(FProof) + " is"));
            }
            return FClock ? AddClock(t, cells, cell.Line, file) : t;
        default: break;
        }
        if (FInfo->Parse ? !FInfo->Parse(cell.Text, t)
                         : ParseNumber(cell.Text, separator, t) != nbValue || !NumberToTime(FFormat, t, t))
            throw CellError(file, cell.Line, column, Quoted(cell.Text) + " is not " + std::string(FInfo->Cell));
        return FClock ? AddClock(t, cells, cell.Line, file) : t;
    }

    // Turns a column of numbers into what the whole of it holds, and says how the times were read.
    void Finish(TCsvData& data) {
        std::string aside;
        if (FFormat == tfNumbers) {
            Use(FNumbers.Format(FKinds));
            FConverts = FFormat != tfNumber;
            if (FConverts)
                for (double& t : data.Times) NumberToTime(FFormat, t, t);
            if (FFormat == tfDays) aside = " (numbers named as dates)";
        }
        if ((FFormat == tfDayFirst || FFormat == tfMonthFirst) && !FGiven)
            aside = FProof.empty() ? " (none shows which: --time " + OtherPattern() + " reads month first)"
                                   : " (" + Quoted(FProof, 20) + ")";
        if (FClock) aside += " and times of day";
        data.DateTimes = FFormat != tfNumber;
        data.TimeColumn = FIndex;
        auto name = [&](std::size_t k) { return FNames[k].empty() ? std::to_string(FIndex + k + 1) : Quoted(FNames[k], 20); };
        data.TimeNote = Columns() == 2 ? "time columns " + name(0) + " and " + name(1) : "time column " + name(0);
        data.TimeNote += ": " + (FFormat == tfPattern ? "dates in the format " + Quoted(FPattern, 20) : std::string(FInfo->Note));
        data.TimeNote += aside;
        data.TimeFormat = (FFormat == tfPattern ? FPattern : std::string(FInfo->Option)) + (FClock ? std::string(kClockSuffix) : "");
    }

    // Whether Finish turned numbers into dates, and the same for other times of the column.
    bool Converts() const { return FConverts; }
    void Convert(double& t) const { NumberToTime(FFormat, t, t); }

private:
    void Use(TTimeFormat f) {
        FFormat = f;
        FInfo = &kFormats[0];
        for (const TFormatInfo& i : kFormats)
            if (i.Format == f) FInfo = &i;
    }

    // The format of the first time: a number says little yet, a text fits one format at most
    // (NN/NN/YY: in the order the first rows decided).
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
                Use(i.Format == tfDayFirst && FMonthFirst ? tfMonthFirst : i.Format);
                FFirst = Trim(cell.Text);
                return;
            }
            if (!i.Tried.empty()) tried += std::string(i.Tried) + ", ";
        }
        throw CellError(file, cell.Line, FIndex + 1, Quoted(cell.Text) + " is not a time: tried " + tried + "numbers");
    }

    // The pattern that reads the first time month first, as the note suggests.
    std::string OtherPattern() const {
        const std::size_t sep = FFirst.find_first_of("/.-");
        const char s = sep == std::string::npos ? '/' : FFirst[sep];
        const std::string date = FFirst.substr(0, FFirst.find(' '));
        const std::size_t blank = FFirst.find(' ');
        const std::size_t yearDigits = date.size() - date.find_last_of(s) - 1;
        std::string p = std::string("%m") + s + "%d" + s + (yearDigits == 4 ? "%Y" : "%y");
        if (blank != std::string::npos) p += std::count(FFirst.begin(), FFirst.end(), ':') == 2 ? " %H:%M:%S" : " %H:%M";
        return p.find(' ') == std::string::npos ? p : "\"" + p + "\"";
    }

    double AddClock(double date, const std::vector<TCell>& cells, std::int64_t line, std::string_view file) const {
        const TCell next = FIndex + 1 < cells.size() ? cells[FIndex + 1] : TCell{{}, line};
        double clock = 0;
        if (!ParseClock(next.Text, true, clock))
            throw CellError(file, next.Line, FIndex + 2, Quoted(next.Text) + " is not a time of day (14:03, 14:03:05 or 1403)");
        return date + clock;
    }

    double ReadTwoColumns(const std::vector<TCell>& cells, std::string_view file, char separator) {
        double year = 0, t = 0;
        const TCell first = FIndex < cells.size() ? cells[FIndex] : TCell{{}, cells[0].Line};
        if (ParseNumber(first.Text, separator, year) != nbValue || !YearToDays(year, t))
            throw CellError(file, first.Line, FIndex + 1, Quoted(first.Text) + " is not " + std::string(kAYear));
        const TCell second = FIndex + 1 < cells.size() ? cells[FIndex + 1] : TCell{{}, first.Line};
        const bool months = FFormat == tfYearMonth;
        int part = 0;
        if (months ? !ParseMonth(second.Text, part) : !ParseQuarter(second.Text, part))
            throw CellError(file, second.Line, FIndex + 2,
                            Quoted(second.Text) + (months ? " is not a month (1 to 12 or a name)"
                                                          : " is not a quarter (1 to 4 or Q1 to Q4)"));
        DateToDays(int(year), months ? part : 3 * part - 2, 1, t);
        return t;
    }

    TTimeFormat FFormat = tfDetect;
    const TFormatInfo* FInfo = &kFormats[0];
    bool FGiven = false;  // by the option
    std::string FPattern;
    bool FTimeOfDay = false;  // the pattern has no date: days are counted from the file's order
    bool FClock = false;      // the next column holds the time of day
    bool FMonthFirst = false;  // NN/NN/YY dates
    std::string FProof;        // the cell that decided their order; empty: none did
    std::string FFirst;        // the first time of text
    TTimesOfDay FTimesOfDay;
    std::size_t FIndex = 0;
    std::string FNames[2];
    unsigned FKinds = 0;
    TNumberColumn FNumbers;
    bool FConverts = false;
    TCell FMissing;  // the cell of a row too short to have one
};

// The first rows, copied, for the choices a file leaves to its reader.
struct TSample {
    static constexpr std::size_t kRows = 1000;      // after the first
    static constexpr std::size_t kCells = 200'000;  // a wide file samples fewer rows

    struct TRow {
        std::vector<std::string> Cells;
        std::int64_t Line = 0;
    };
    std::vector<TRow> Rows;

    TSample(std::string_view text, char separator, std::string_view file, std::int64_t firstLine, std::size_t rows) {
        TScanner scanner(text, separator, file, firstLine);
        std::vector<TCell> cells;
        std::size_t taken = 0;
        while (Rows.size() < rows && taken < kCells && scanner.Next(cells)) {
            if (cells.size() == 1 && !cells[0].Quoted && Trim(cells[0].Text).empty()) continue;
            TRow& r = Rows.emplace_back();
            r.Line = cells[0].Line;
            for (const TCell& c : cells) r.Cells.emplace_back(c.Text);
            taken += cells.size();
        }
    }
};

// What a column of the sample's rows below the first holds.
// A column is of what its first cell that is no gap is.
struct TColumnSample {
    std::string_view First;
    std::int64_t Line = 0;  // of that cell
    bool Number = false;    // it is a number
    bool Text = false;      // it is not
    bool TimeText = false;  // it reads as a time of text
};

enum TColumnKind : unsigned char { ckOpen, ckNumbers, ckText };  // open: gaps so far

// A column named by an option: by its name, or its number from 1.
std::size_t FindColumn(std::string_view option, const std::vector<std::string>& names, std::size_t columns,
                       std::string_view what) {
    // A place first: a header of numbers would make them ambiguous.
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(option.data(), option.data() + option.size(), n);
    if (ec == std::errc() && end == option.data() + option.size() && n >= 1 && n <= columns) return n - 1;
    for (std::size_t c = 0; c < names.size(); ++c)
        if (names[c] == option) return c;
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    throw ECsvError(std::string(what) + " " + Quoted(option) + " is not a column of the file: give a number from 1 to " +
                    std::to_string(columns) + (list.empty() ? std::string() : " or a name of " + list));
}

// Names looked up by a view of the row's cell, without a copy.
struct TStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

TCsvData ParseCsv(std::string_view text, std::string_view fileName, std::int64_t firstLine, const TCsvOptions& options) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const std::string file(fileName);
    auto fail = [&](std::int64_t line, std::size_t column, const std::string& what) {
        return CellError(file, line, column, what);
    };
    const char given = options.Separator;
    const char separator = given == '\t' || given == ';' || given == ',' ? given : DetectCsvSeparator(text);
    // Later rows of a text: laid out as its first rows were, which its first record shows.
    const bool laidOut = options.More && !options.TimeColumn.empty();
    const TSample sample(text, separator, fileName, firstLine, laidOut ? 1 : TSample::kRows + 1);

    // NN/NN/YY dates that the first rows left undecided are read day first; a later date that
    // can only be month first reads the column again, once, in that order.
    std::optional<std::string> otherOrder;
    for (;;) {
        TTimeColumn time(options.Time, options.TimesOfDay);
        if (otherOrder) time.TakeOtherOrder(*otherOrder);
        TCsvData data;
        data.Separator = separator;
        if (sample.Rows.empty()) {
            if (options.More) return data;
            throw ECsvError(file + ": no data rows");
        }

        // The header: a row whose cells do not read as the times and numbers below them.
        const std::vector<std::string>& first = sample.Rows[0].Cells;
        const std::int64_t firstRecordLine = sample.Rows[0].Line;
        std::size_t sampled = first.size();
        for (const auto& r : sample.Rows) sampled = std::max(sampled, r.Cells.size());
        std::size_t laidTime = 0;
        if (laidOut) {
            std::from_chars(options.TimeColumn.data(), options.TimeColumn.data() + options.TimeColumn.size(), laidTime);
            laidTime = laidTime > 0 ? laidTime - 1 : 0;
            // The time may lie beyond the header's names, where the first rows had it.
            sampled = std::max({sampled, laidTime + time.Columns(), options.TextColumns.size()});
        }
        auto survey = [&](std::size_t from) {
            std::vector<TColumnSample> columns(sampled);
            for (std::size_t k = from; k < sample.Rows.size(); ++k) {
                const auto& cells = sample.Rows[k].Cells;
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    TColumnSample& s = columns[c];
                    double v;
                    const TNumber n = s.First.empty() ? ParseNumber(cells[c], separator, v) : nbGap;
                    if (n == nbGap) continue;
                    s.First = Trim(cells[c]);
                    s.Line = sample.Rows[k].Line;
                    s.Number = n != nbBad;
                    s.Text = n == nbBad;
                    s.TimeText = s.Text && time.ReadsAsText(cells[c]);
                }
            }
            return columns;
        };
        std::vector<TColumnSample> below = survey(1);
        bool header = !time.IsTime(first[0], separator), decided = false;
        if (laidOut) {
            // No time where the first rows had it (the empty names a text without a header is
            // read behind, too), or names where they had numbers.
            header = laidTime >= first.size() || !time.IsTime(first[laidTime], separator);
            for (std::size_t c = 0; c < first.size() && !header; ++c) {
                double v;
                header = (c < laidTime || c >= laidTime + time.Columns()) && c < options.TextColumns.size() &&
                         !options.TextColumns[c] && ParseNumber(first[c], separator, v) == nbBad;
            }
        } else if (sample.Rows.size() > 1) {
            bool against = false;
            for (std::size_t c = 0; c < first.size(); ++c) {
                const TColumnSample& s = below[c];
                double v;
                const TNumber n = ParseNumber(first[c], separator, v);
                if (s.TimeText) {
                    decided = true;
                    against |= n != nbGap && !time.ReadsAsText(first[c]);
                } else if (s.Number) {
                    decided = true;
                    against |= n == nbBad;
                }
            }
            if (decided) header = against;
        }
        // One mark is the encoding's; a time behind another is a data row, not a header.
        std::string_view behind = Trim(first[0]);
        if (header && behind.starts_with(kByteOrderMark)) {
            while (behind.starts_with(kByteOrderMark)) behind.remove_prefix(kByteOrderMark.size());
            if (time.IsTime(behind, separator))
                throw fail(firstRecordLine, 1, "a second byte-order mark before " + Quoted(behind));
        }
        const std::size_t columns = first.size();
        std::vector<std::string> names(columns);
        if (header)
            for (std::size_t c = 0; c < columns; ++c) names[c] = Trim(first[c]);
        // Below a header the sample is its rows after it; without one, all of them.
        if (!header) below = survey(0);
        if (columns < 2)
            throw ECsvError(file + ":" + std::to_string(firstRecordLine) + ": " +
                            (header ? "the header names " : "the first row holds ") +
                            "no time column and data column: expected at least two cells separated by a comma, "
                            "semicolon or tab");

        // The time column.
        auto numbers = [&](std::size_t c) { return below[c].Number; };
        auto numbersBesides = [&](std::size_t t) {
            for (std::size_t c = 0; c < sampled; ++c)
                if (c != t && numbers(c)) return true;
            return false;
        };
        auto timeNamed = [&](std::size_t c) { return c < columns && (NameKinds(names[c]) & (nkYear | nkDate | nkTime)); };
        std::size_t at = sampled;
        if (laidOut) {
            at = std::min(laidTime, sampled - 1);
        } else if (!options.TimeColumn.empty()) {
            at = FindColumn(options.TimeColumn, names, sampled, "the time column");
        } else if (time.GivenNumbers()) {
            for (std::size_t c = 0; c < sampled && at == sampled; ++c)
                if (numbers(c) && timeNamed(c)) at = c;
            for (std::size_t c = 0; c < sampled && at == sampled; ++c)
                if (numbers(c) && numbersBesides(c)) at = c;
        } else {
            for (std::size_t c = 0; c < sampled && at == sampled; ++c)
                if (below[c].TimeText || (!time.Given() && numbers(c) && timeNamed(c))) at = c;
            for (std::size_t c = 0; c < sampled && at == sampled && !time.Given(); ++c)
                if (numbers(c) && numbersBesides(c)) at = c;
        }
        if (at == sampled) at = 0;  // what the first column is not is said at its first cell
        auto nameOf = [&](std::size_t c) { return c < columns ? std::string_view(names[c]) : std::string_view{}; };
        time.Place(at, nameOf(at), nameOf(at + 1), sampled, below[at].First, at + 1 < sampled ? below[at + 1].First : "",
                   !laidOut);
        const std::size_t timeColumns = time.Columns();
        // (Later rows of a text may have their cells beyond the header's.)
        if (!laidOut && (at + timeColumns > sampled || sampled < timeColumns + 1))
            throw ECsvError(file + ":" + std::to_string(firstRecordLine) + ": " +
                            (header ? "the header names " : "the first row holds ") +
                            "no two time columns and data column: expected at least three cells separated by a "
                            "comma, semicolon or tab");
        for (std::size_t k = header ? 1 : 0; k < sample.Rows.size(); ++k)
            if (at < sample.Rows[k].Cells.size()) time.Prove(sample.Rows[k].Cells[at]);
        data.TimeName = !header ? "time"
                        : timeColumns == 1 ? std::string(nameOf(at))
                                           : std::string(nameOf(at)) + ", " + std::string(nameOf(at + 1));
        auto isTime = [&](std::size_t c) { return c >= at && c < at + timeColumns; };

        // A long file: one column of text names the series of the one column of numbers.
        std::size_t key = sampled;
        if (!options.SeriesFrom.empty()) {
            key = FindColumn(options.SeriesFrom, names, sampled, "the column of series names");
            if (isTime(key)) throw ECsvError("the column of series names " + Quoted(options.SeriesFrom) + " is the time column");
        } else if (!options.Wide && !options.More) {
            std::size_t texts = 0, values = 0, text = 0;
            for (std::size_t c = 0; c < sampled; ++c) {
                if (isTime(c)) continue;
                if (below[c].Text) {
                    ++texts;
                    text = c;
                } else if (below[c].Number) {
                    ++values;
                }
            }
            // More columns of numbers make a long file where times repeat: a panel of names.
            auto timesRepeat = [&] {
                std::unordered_set<std::string> times;
                std::size_t rows = 0;
                for (std::size_t k = header ? 1 : 0; k < sample.Rows.size(); ++k, ++rows) {
                    const auto& cells = sample.Rows[k].Cells;
                    std::string t;
                    for (std::size_t c = at; c < at + timeColumns && c < cells.size(); ++c) t += cells[c] + '\n';
                    times.insert(std::move(t));
                }
                return times.size() < rows;
            };
            if (texts == 1 && (values == 1 || (values > 1 && timesRepeat()))) {
                // Names that repeat, and few: a column of remarks is no key.
                constexpr std::size_t kMostNames = 64;
                std::unordered_set<std::string_view, TStringHash, std::equal_to<>> seen;
                std::size_t rows = 0;
                for (std::size_t k = header ? 1 : 0; k < sample.Rows.size() && seen.size() <= kMostNames; ++k) {
                    ++rows;
                    const auto& cells = sample.Rows[k].Cells;
                    seen.insert(text < cells.size() ? Trim(cells[text]) : std::string_view{});
                }
                if (seen.size() <= kMostNames && 2 * seen.size() <= rows + 1) key = text;
            }
        }
        const bool longFile = key < sampled;
        // The first cell of text, in the order of the file.
        struct {
            std::int64_t Line = 0;
            std::size_t Column = 0;
            std::string Cell;
        } firstText;
        for (std::size_t c = 0; c < sampled; ++c)
            if (below[c].Text && !isTime(c) && c != key && (!firstText.Line || below[c].Line < firstText.Line))
                firstText = {below[c].Line, c, std::string(below[c].First)};

        // Each column's place among the series (-1: the time's, or the key's).
        std::vector<int> slot(sampled, -1);
        std::vector<TColumnKind> kinds;
        std::vector<bool> named;
        std::vector<std::size_t> valueColumns;  // of a long file
        for (std::size_t c = 0; c < sampled; ++c) {
            if (isTime(c) || c == key) continue;
            TColumnKind kind = below[c].Text ? ckText : below[c].Number ? ckNumbers : ckOpen;
            if (laidOut) kind = c >= options.TextColumns.size() ? ckOpen : options.TextColumns[c] ? ckText : ckNumbers;
            if (longFile) {
                if (kind == ckNumbers) valueColumns.push_back(c);
                else if (kind == ckText) data.Series.push_back({std::string(nameOf(c)), {}, true});
                continue;
            }
            slot[c] = int(data.Series.size());
            named.push_back(!nameOf(c).empty());
            data.Series.push_back({named.back() ? names[c] : "column " + std::to_string(c + 1), {}, kind == ckText});
            kinds.push_back(kind);
        }
        if (longFile && valueColumns.empty())
            throw ECsvError(file + ": no column of numbers beside the time and " + Quoted(nameOf(key)) +
                            ", whose texts would name the series");
        const std::size_t firstSeries = longFile ? data.Series.size() : 0;  // in a long file, before: the texts
        std::unordered_map<std::string, std::size_t, TStringHash, std::equal_to<>> keys;  // a name's first series
        constexpr std::size_t kMostSeries = 1000;

        // Room for the rows this file probably holds, when that stays near the file's own size.
        if (!longFile) {
            std::size_t bytes = 0;
            for (const auto& r : sample.Rows)
                for (const std::string& c : r.Cells) bytes += c.size() + 1;
            // An eighth more than the first rows' length gives: a later line shorter by a digit
            // must not cost a copy of every column.
            const std::size_t estimate = text.size() / std::max<std::size_t>(8, bytes / sample.Rows.size());
            const std::size_t rows = estimate + estimate / 8 + 16;
            if (rows * sampled * sizeof(double) <= 4 * text.size() + 4096) {
                data.Times.reserve(rows);
                for (std::size_t s = 0; s < data.Series.size(); ++s)
                    if (kinds[s] != ckText) data.Series[s].Values.reserve(rows);
            }
        }

        try {
            TScanner scanner(text, separator, fileName, firstLine);
            std::vector<TCell> cells;
            bool atHeader = header;
            std::size_t width = std::max(columns, sampled);
            // A cell of a series: a number, a gap, or text in a column of text (or of gaps so far).
            // The rare cell, apart: out of range, or text in a column of numbers or gaps so far.
            auto notNumber = [&](const TCell& cell, std::size_t c, std::size_t s, TNumber n) __attribute__((noinline)) {
                if (n == nbOutOfRange) throw fail(cell.Line, c + 1, Quoted(cell.Text) + " is out of range");
                if (kinds[s] == ckNumbers) throw fail(cell.Line, c + 1, Quoted(cell.Text) + " is not a number");
                kinds[s] = ckText;
                if (!firstText.Line) firstText = {cell.Line, c, std::string(cell.Text)};
                data.Series[s].Text = true;
                std::vector<double>().swap(data.Series[s].Values);
            };
            auto take = [&](const TCell& cell, std::size_t c, std::size_t s) {
                TColumnKind& kind = kinds[s];
                if (kind == ckText) return;
                double v;
                const TNumber n = ParseNumber(cell.Text, separator, v);
                if (n == nbValue) {
                    kind = ckNumbers;
                    data.Series[s].Values.push_back(v);
                } else if (n == nbGap) {
                    data.Series[s].Values.push_back(kGap);
                } else {
                    notNumber(cell, c, s, n);
                }
            };
            while (scanner.Next(cells)) {
                if (cells.size() == 1 && !cells[0].Quoted && Trim(cells[0].Text).empty()) continue;  // blank line
                if (atHeader) {
                    atHeader = false;
                    continue;
                }
                const std::int64_t line = cells[0].Line;
                if (data.Times.size() >= kMaxCsvCells / width)
                    throw ECsvError(file + ":" + std::to_string(line) + ": more than " + std::to_string(kMaxCsvCells) +
                                    " cells: too large to show");
                const double t = time.Read(cells, file, separator);
                data.Times.push_back(t);
                if (longFile) {
                    const std::string_view name = key < cells.size() ? Trim(cells[key].Text) : std::string_view{};
                    auto it = keys.find(name);
                    if (it == keys.end()) {
                        if (keys.size() >= kMostSeries)
                            throw fail(line, key + 1, Quoted(name) + " would name series " + std::to_string(kMostSeries + 1) +
                                                          ": more than a chart can show (--wide reads the file as columns)");
                        it = keys.emplace(std::string(name), data.Series.size()).first;
                        const std::string shown = name.empty() ? "(no name)" : std::string(name);
                        for (std::size_t v : valueColumns) {
                            const std::string column = nameOf(v).empty() ? "column " + std::to_string(v + 1) : std::string(nameOf(v));
                            data.Series.push_back({valueColumns.size() == 1 ? shown : shown + ": " + column});
                        }
                    }
                    for (std::size_t k = 0; k < valueColumns.size(); ++k) {
                        const std::size_t c = valueColumns[k];
                        double v = kGap;
                        if (c < cells.size()) {
                            switch (ParseNumber(cells[c].Text, separator, v)) {
                            case nbValue: break;
                            case nbGap: v = kGap; break;
                            case nbBad: throw fail(cells[c].Line, c + 1, Quoted(cells[c].Text) + " is not a number");
                            case nbOutOfRange: throw fail(cells[c].Line, c + 1, Quoted(cells[c].Text) + " is out of range");
                            }
                        }
                        TCsvSeries& s = data.Series[it->second + k];
                        s.Times.push_back(t);
                        s.Values.push_back(v);
                    }
                    continue;
                }
                const std::size_t given = std::min(cells.size(), slot.size());
                for (std::size_t c = 0; c < given; ++c)
                    if (slot[c] >= 0) take(cells[c], c, std::size_t(slot[c]));
                for (std::size_t c = given; c < slot.size(); ++c)  // a short row: gaps
                    if (slot[c] >= 0 && kinds[std::size_t(slot[c])] != ckText) data.Series[std::size_t(slot[c])].Values.push_back(kGap);
                // Cells beyond the columns known: more columns, named by their place.
                std::size_t last = cells.size();
                while (last > slot.size() && Trim(cells[last - 1].Text).empty()) --last;
                if (last > width && data.Times.size() > kMaxCsvCells / last)
                    throw ECsvError(file + ":" + std::to_string(line) + ": more than " + std::to_string(kMaxCsvCells) +
                                    " cells: too large to show");
                for (std::size_t c = slot.size(); c < last; ++c) {
                    if (isTime(c)) {
                        slot.push_back(-1);
                        continue;
                    }
                    slot.push_back(int(data.Series.size()));
                    named.push_back(false);
                    kinds.push_back(ckOpen);
                    TCsvSeries& s = data.Series.emplace_back();
                    s.Name = "column " + std::to_string(c + 1);
                    s.Values.assign(data.Times.size() - 1, kGap);
                    take(cells[c], c, std::size_t(slot[c]));
                }
                width = std::max(width, slot.size());
            }
        } catch (const TOtherOrder& o) {
            otherOrder = o.Cell;
            continue;
        }
        data.Header = header;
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
            while (!longFile && !data.Series.empty() && !named[data.Series.size() - 1] && !data.Series.back().Text &&
                   !hasValues(data.Series.back())) {
                data.Series.pop_back();
                named.pop_back();
            }
            if (std::none_of(data.Series.begin(), data.Series.end(), hasValues)) {
                std::string texts;
                for (const TCsvSeries& s : data.Series)
                    if (s.Text) texts += (texts.empty() ? "" : ", ") + ShortName(s.Name);
                // Nothing but text: its first cell is the one to look at.
                if (firstText.Line) throw fail(firstText.Line, firstText.Column + 1, Quoted(firstText.Cell) + " is not a number");
                throw ECsvError(file + ": no values to show: every cell after the time is empty or NA");
            }
            // The choices, said once.
            std::string texts;
            for (const TCsvSeries& s : data.Series)
                if (s.Text) texts += (texts.empty() ? "" : ", ") + ShortName(s.Name);
            if (!texts.empty()) data.Notes.push_back("not drawn: " + texts + " (text)");
            if (longFile)
                data.Notes.push_back("one series per " + Quoted(nameOf(key).empty() ? "column " + std::to_string(key + 1) : std::string(nameOf(key)), 20) +
                                     " (" + std::to_string(keys.size()) + (keys.size() == 1 ? " name" : " names") +
                                     "; --wide: one per column)");
            if (header && !longFile) {
                std::size_t last = columns;
                for (std::size_t c = columns; c < slot.size(); ++c)
                    if (slot[c] >= 0 && std::size_t(slot[c]) < data.Series.size()) last = c + 1;
                if (last > columns)
                    data.Notes.push_back(last == columns + 1
                                             ? "column " + std::to_string(last) + " beyond the header: named by place"
                                             : "columns " + std::to_string(columns + 1) + " to " + std::to_string(last) +
                                                   " beyond the header: named by place");
            }
        }
        time.Finish(data);
        TCsvOptions& more = data.MoreOptions;
        more.Time = data.TimeFormat;
        more.TimeColumn = std::to_string(at + 1);
        more.Separator = separator;
        more.More = more.Wide = true;
        more.TimesOfDay = data.TimesOfDay;
        more.TextColumns.assign(slot.size(), false);
        for (std::size_t c = 0; c < slot.size(); ++c)
            more.TextColumns[c] = slot[c] >= 0 && std::size_t(slot[c]) < data.Series.size() && data.Series[std::size_t(slot[c])].Text;

        // Rows in any order: sort them by time, keeping the file's order among equal times.
        auto sortBy = [](std::vector<double>& times, std::vector<TCsvSeries>& series, std::size_t from, std::size_t to) {
            if (std::is_sorted(times.begin(), times.end())) return;
            std::vector<std::uint32_t> order(times.size());
            std::iota(order.begin(), order.end(), 0u);
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return times[a] < times[b]; });
            std::vector<double> sorted(order.size());
            auto permute = [&](std::vector<double>& v) {
                if (v.size() != order.size()) return;  // a column of text
                for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = v[order[i]];
                v.swap(sorted);
            };
            permute(times);
            for (std::size_t s = from; s < to; ++s) permute(series[s].Values);
        };
        if (longFile) {
            std::sort(data.Times.begin(), data.Times.end());
            // A number time column of dates turned into days at the end: each series' own times too.
            for (std::size_t s = firstSeries; s < data.Series.size(); ++s) {
                TCsvSeries& series = data.Series[s];
                if (data.DateTimes && time.Converts())
                    for (double& t : series.Times) time.Convert(t);
                std::vector<TCsvSeries> one(1);
                one[0].Values.swap(series.Values);
                sortBy(series.Times, one, 0, 1);
                series.Values.swap(one[0].Values);
            }
        } else {
            sortBy(data.Times, data.Series, 0, data.Series.size());
        }
        return data;
    }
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
