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
std::string Quoted(std::string_view cell) {
    constexpr std::size_t kShown = 40;
    const std::size_t n = Utf8Prefix(cell, kShown);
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

    std::int64_t Line() const { return FLine; }
    const char* Position() const { return FPos; }

    // False at the end of the text. Views stay valid until the next call.
    bool Next(std::vector<TCell>& cells) {
        cells.clear();
        if (FPos >= FEnd) return false;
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
    const char* FEnd;
    char FSep;
    std::string_view FFile;
    std::int64_t FLine;  // files may have more lines than an int counts
    std::array<bool, 256> FStop{};
    std::vector<std::string> FFolded;
};

// The separator that splits the first line into most cells, checked against the second line:
// tab, then semicolon, then comma when counts tie. Quoted text is not counted.
char DetectSeparator(std::string_view text) {
    constexpr std::array<char, 3> kCandidates = {'\t', ';', ','};
    std::array<std::array<int, 3>, 2> counts{};
    std::size_t line = 0;
    bool inQuotes = false, content = false;
    for (std::size_t i = 0; i < text.size() && line < 2; ++i) {
        const char c = text[i];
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

// Exactly n decimal digits at s[pos].
bool Digits(std::string_view s, std::size_t pos, int n, int& out) {
    if (pos + std::size_t(n) > s.size()) return false;
    out = 0;
    for (int k = 0; k < n; ++k) {
        const char c = s[pos + std::size_t(k)];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// Days from 1 January 1970 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

constexpr long long kDaysFrom1899To1970 = 25569;

}  // namespace

bool ParseIsoDateTime(std::string_view s, double& days) {
    s = Trim(s);
    int y = 0, mo = 0, d = 0;
    if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d))
        return false;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return false;
    double seconds = 0;
    bool leapSecond = false;
    std::size_t i = 10;
    if (i < s.size()) {
        if (s[i] != 'T' && s[i] != 't' && s[i] != ' ') return false;
        int h = 0, mi = 0, sec = 0;
        if (!Digits(s, i + 1, 2, h) || i + 3 >= s.size() || s[i + 3] != ':' || !Digits(s, i + 4, 2, mi)) return false;
        i += 6;
        double fraction = 0;
        if (i < s.size() && s[i] == ':') {
            if (!Digits(s, i + 1, 2, sec)) return false;
            i += 3;
            if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
                const std::size_t start = ++i;
                double scale = 0.1;
                for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) fraction += (s[i] - '0') * scale;
                if (i == start) return false;
            }
        }
        if (h > 23 || mi > 59 || sec > 60) return false;
        leapSecond = sec == 60;
        seconds = h * 3600.0 + mi * 60.0 + (leapSecond ? 60 : sec + fraction);
        if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) ++i;
        else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            const int sign = s[i] == '+' ? 1 : -1;
            int oh = 0, om = 0;
            if (!Digits(s, i + 1, 2, oh)) return false;
            i += 3;
            if (i < s.size() && s[i] == ':') ++i;
            if (i < s.size()) {
                if (!Digits(s, i, 2, om)) return false;
                i += 2;
            }
            if (oh > 23 || om > 59) return false;
            seconds -= sign * (oh * 3600.0 + om * 60.0);  // local time back to UTC
        }
        if (i != s.size()) return false;
    }
    days = double(DaysFromCivil(y, unsigned(mo), unsigned(d)) + kDaysFrom1899To1970) + seconds / 86400.0;
    // A leap second is the last instant of its minute: after all its other seconds, before the next
    // minute, so that rows keep their order.
    if (leapSecond) days = std::nextafter(days, -INFINITY);
    return true;
}

TCsvData ParseCsv(std::string_view text, std::string_view fileName, std::int64_t firstLine) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const std::string file(fileName);
    auto fail = [&](std::int64_t line, std::size_t column, const std::string& what) -> ECsvError {
        return ECsvError(file + ":" + std::to_string(line) + ": column " + std::to_string(column) + ": " + what);
    };

    TCsvData data;
    data.Separator = DetectSeparator(text);
    TScanner scanner(text, data.Separator, fileName, firstLine);
    std::vector<TCell> cells;
    std::size_t columns = 0;
    bool headerNamed = false;
    enum { tmUnknown, tmNumber, tmDate } timeMode = tmUnknown;
    std::vector<std::vector<double>*> outs;
    std::vector<bool> named;

    const char* recordStart = scanner.Position();
    for (; scanner.Next(cells); recordStart = scanner.Position()) {
        if (cells.size() == 1 && !cells[0].Quoted && Trim(cells[0].Text).empty()) continue;  // blank line
        const std::int64_t line = cells[0].Line;
        double t = 0;
        if (columns == 0) {
            // The first record: names, unless its first cell is already a time.
            auto isTime = [&](std::string_view cell) {
                return ParseNumber(cell, data.Separator, t) == nbValue || ParseIsoDateTime(cell, t);
            };
            headerNamed = !isTime(cells[0].Text);
            // One mark is the encoding's; a time behind another is a data row, not a header.
            std::string_view behind = Trim(cells[0].Text);
            if (headerNamed && behind.starts_with(kByteOrderMark)) {
                while (behind.starts_with(kByteOrderMark)) behind.remove_prefix(kByteOrderMark.size());
                if (isTime(behind)) throw fail(line, 1, "a second byte-order mark before " + Quoted(behind));
            }
            columns = cells.size();
            if (columns < 2)
                throw ECsvError(file + ":" + std::to_string(line) + ": " +
                                (headerNamed ? "the header names " : "the first row holds ") +
                                "no time column and data column: expected at least two cells separated by a "
                                "comma, semicolon or tab");
            data.TimeName = headerNamed ? std::string(Trim(cells[0].Text)) : "time";
            data.Series.resize(columns - 1);
            named.resize(columns - 1);
            for (std::size_t c = 1; c < columns; ++c) {
                const std::string_view name = headerNamed ? Trim(cells[c].Text) : std::string_view{};
                named[c - 1] = !name.empty();
                data.Series[c - 1].Name = name.empty() ? "column " + std::to_string(c + 1) : std::string(name);
            }
            // Room for the rows this file probably holds, when that stays near the file's own size.
            const std::size_t lineBytes = std::max<std::size_t>(8, std::size_t(scanner.Position() - recordStart));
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
        const std::string_view timeCell = cells[0].Text;
        bool ok = false;
        if (timeMode != tmDate) {
            const TNumber n = ParseNumber(timeCell, data.Separator, t);
            ok = n == nbValue;
            if (ok) timeMode = tmNumber;
            else if (timeMode == tmNumber)
                throw fail(line, 1, Quoted(timeCell) + (n == nbOutOfRange ? " is out of range" : " is not a number"));
        }
        if (!ok) {
            ok = ParseIsoDateTime(timeCell, t);
            if (!ok)
                throw fail(line, 1, Quoted(timeCell) + (timeMode == tmDate ? " is not a date/time"
                                                                           : " is neither a date/time nor a number"));
            timeMode = tmDate;
        }
        data.Times.push_back(t);

        const std::size_t given = std::min(cells.size(), columns);
        for (std::size_t c = 1; c < given; ++c) {
            double v = kGap;
            switch (ParseNumber(cells[c].Text, data.Separator, v)) {
            case nbValue: break;
            case nbGap: v = kGap; break;
            case nbBad: throw fail(cells[c].Line, c + 1, Quoted(cells[c].Text) + " is not a number");
            case nbOutOfRange: throw fail(cells[c].Line, c + 1, Quoted(cells[c].Text) + " is out of range");
            }
            outs[c - 1]->push_back(v);
        }
        for (std::size_t c = given; c < columns; ++c) outs[c - 1]->push_back(kGap);  // a short row: gaps
        for (std::size_t c = columns; c < cells.size(); ++c)
            if (!Trim(cells[c].Text).empty())
                throw fail(cells[c].Line, c + 1,
                           Quoted(cells[c].Text) + " is beyond the " + std::to_string(columns) + " columns of the " +
                               (headerNamed ? "header" : "first row"));
    }
    if (data.Times.empty()) throw ECsvError(file + ": no data rows");
    auto hasValues = [](const TCsvSeries& s) {
        return std::any_of(s.Values.begin(), s.Values.end(), [](double v) { return !std::isnan(v); });
    };
    // A separator that ends every line leaves an empty last column: without a name it is no series.
    while (!data.Series.empty() && !named[data.Series.size() - 1] && !hasValues(data.Series.back())) data.Series.pop_back();
    if (std::none_of(data.Series.begin(), data.Series.end(), hasValues))
        throw ECsvError(file + ": no values to show: every cell after the time is empty or NA");
    data.DateTimes = timeMode == tmDate;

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

TCsvData ReadCsvFile(const std::string& path, std::size_t maxBytes) {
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
    return ParseCsv(text, path);
}

}  // namespace plotvane
