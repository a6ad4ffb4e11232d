// Rows of CSV text as it arrives: whole records only, found by the rules ParseCsv splits a text
// by, each piece read by ParseCsv with the header in front and the first rows' separator and
// time format.
#include "data/csv_follow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace plotvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the scan is in a record, by the rules of ParseCsv's scanner: a '#' first is a comment to
// the line's end; a cell that starts (after spaces) with a quote runs to the closing quote, line
// breaks and doubled quotes included; a line ends at LF, CRLF or a lone CR.
enum TScanState : unsigned char { sRecordStart, sComment, sCellStart, sUnquoted, sQuoted, sQuoteSeen, sAfterQuote, sSkip };

void AppendRows(TCsvData& to, TCsvData&& from) {
    to.Times.insert(to.Times.end(), from.Times.begin(), from.Times.end());
    for (std::size_t c = 0; c < to.Series.size(); ++c) {
        std::vector<double>& v = to.Series[c].Values;
        v.insert(v.end(), from.Series[c].Values.begin(), from.Series[c].Values.end());
    }
}

std::size_t TimeColumns(const std::string& format) {
    return format == "year+quarter" || format == "year+month" || format.ends_with("+time") ? 2 : 1;
}

}  // namespace

void TCsvStream::Scan(char sep) {
    if (sep != FScanSeparator) {
        // Before the first row the separator may change with the second line: from the start.
        FScanSeparator = sep;
        FRecords.clear();
        FScan = FRecordBegin = 0;
        FLine = FBaseLine;
        FLines = 0;
        FState = sRecordStart;
        FAfterCr = FBaseAfterCr;
        FRecordContent = false;
    }
    const char* p = FPending.data();
    const std::size_t n = FPending.size();
    if (FTextStart && FScan == 0 && FPending.starts_with(kByteOrderMark)) FScan = kByteOrderMark.size();
    for (std::size_t i = FScan; i < n; ++i) {
        const char c = p[i];
        const bool afterCr = FAfterCr;
        FAfterCr = false;
        const bool lineEnd = c == '\n' || c == '\r';
        auto end = [&] {
            FRecords.push_back({FRecordBegin, i + 1, FLine, 1 + FLines, FRecordContent});
            FLine += 1 + FLines;
            FLines = 0;
            FRecordBegin = i + 1;
            FState = sRecordStart;
            FRecordContent = false;
            FAfterCr = c == '\r';
        };
        switch (FState) {
        case sRecordStart:
            if (c == '\n' && afterCr) {  // the LF of a CRLF whose CR ended the record
                FRecordBegin = i + 1;
                continue;
            }
            if (c == '#') {
                FState = sComment;
                continue;
            }
            [[fallthrough]];
        case sCellStart:
            if (c == ' ') FState = sCellStart;
            else if (c == '"') FState = sQuoted, FRecordContent = true;
            else if (c == sep) FState = sCellStart, FRecordContent = true;
            else if (lineEnd) end();
            else FState = sUnquoted, FRecordContent |= c != '\t';
            continue;
        case sUnquoted:
            if (c == sep) FState = sCellStart, FRecordContent = true;
            else if (lineEnd) end();
            else FRecordContent |= c != ' ' && c != '\t';
            continue;
        case sQuoted:
            // A line break inside: LF, or a CR not before an LF.
            if (c == '"') FState = sQuoteSeen;
            else if (c == '\n') FLines += !afterCr;
            else if (c == '\r') ++FLines, FAfterCr = true;
            continue;
        case sQuoteSeen:
        case sAfterQuote:
            if (c == '"' && FState == sQuoteSeen) FState = sQuoted;  // a doubled quote
            else if (c == ' ') FState = sAfterQuote;
            else if (c == sep) FState = sCellStart;
            else if (lineEnd) end();
            else FState = sUnquoted;  // text after the closing quote: the record does not read
            continue;
        case sComment:
            if (lineEnd) end();
            continue;
        case sSkip:
            if (lineEnd) {
                FLine += 1 + FLines;
                FLines = 0;
                FRecordBegin = i + 1;
                FState = sRecordStart;
                FAfterCr = c == '\r';
            }
            continue;
        }
    }
    FScan = n;
    if (FState == sSkip) FRecordBegin = n;
}

// Drops the records scanned: FPending keeps the unfinished one.
void TCsvStream::Consume() {
    const std::size_t end = FRecordBegin;
    FBaseLine = FLine;
    FBaseAfterCr = FScan == end && FAfterCr;  // else the byte there is no LF of a CRLF, or was skipped
    FPending.erase(0, end);
    FScan -= end;
    FRecordBegin = 0;
    FRecords.clear();
    if (end > 0) FTextStart = false;
}

TCsvData TCsvStream::Empty() const {
    TCsvData d;
    d.Series.resize(FNames.size());
    for (std::size_t k = 0; k < FNames.size(); ++k) d.Series[k].Name = FNames[k];
    d.Separator = FOptions.Separator;
    d.TimeFormat = FOptions.Time;
    d.Header = FNamed;
    return d;
}

void TCsvStream::Restart() {
    FPending.clear();
    FRecords.clear();
    FScan = FRecordBegin = 0;
    FLine = FBaseLine = 1;
    FLines = 0;
    FState = sRecordStart;
    FAfterCr = FBaseAfterCr = FRecordContent = false;
    FTextStart = true;
    FProblem.clear();
    if (FStarted) FNewText = true;
    else FScanSeparator = 0;
    FOptions.TimesOfDay = {};  // a new text counts its days afresh
}

TCsvData TCsvStream::Add(std::string_view bytes) {
    FPending.append(bytes);
    if (!FStarted) return Begin();
    Scan(FOptions.Separator);
    TCsvData rows = Empty();
    std::size_t from = 0;
    if (FNewText) from = TakeHeader(0);
    if (!FNewText && from < FRecords.size()) rows = ReadRecords(from);
    Consume();
    if (FPending.size() > FMaxRecord) {
        // Left out like a line that does not read; the next line end is a record's start again.
        FProblem = FName + ":" + std::to_string(FLine) + ": a line of more than " + std::to_string(FMaxRecord) +
                   " bytes (the line is left out)";
        FState = sSkip;
        FRecordBegin = FScan;
        Consume();
    }
    return rows;
}

TCsvData TCsvStream::Begin() {
    // A text that may start with a byte-order mark waits for it whole.
    if (FTextStart && FPending.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(FPending) && !FPending.empty())
        return {};
    Scan(DetectCsvSeparator(FPending));
    std::size_t content = 0;
    for (const TRecord& r : FRecords) content += r.Content;
    auto wait = [&]() -> TCsvData {
        // Blank lines and comments before the first row are not kept: a text of comments alone
        // does not grow (where a byte-order mark would come first again, they stay).
        if (content == 0 && !std::string_view(FPending).substr(FRecordBegin).starts_with("\xEF")) Consume();
        if (FPending.size() > FMaxRecord) {
            const std::size_t bytes = FPending.size();
            Restart();
            throw ECsvError(FName + ": more than " + std::to_string(bytes - 1) + " bytes before the first row: more than a chart can show");
        }
        return {};
    };
    if (content == 0) return wait();
    const std::string_view text(FPending.data(), FRecords.back().End);
    TCsvOptions options = FOptions;
    options.Separator = FScanSeparator;
    // Columns: the series of a long file would come and go with its rows.
    options.Wide = true;
    options.SeriesFrom.clear();
    TCsvData d;
    if (content == 1) {
        // A header alone waits for its first row; so does a record that does not read alone (a
        // header whose first name reads as a time): the rows below it tell.
        TCsvOptions probe = options;
        probe.More = true;
        try {
            if (ParseCsv(text, FName, FBaseLine, probe).Times.empty()) return wait();
            d = ParseCsv(text, FName, FBaseLine, options);
        } catch (const ECsvError&) {
            return wait();
        }
    } else {
        d = ParseCsv(text, FName, FBaseLine, options);
    }
    FStarted = true;
    FOptions = d.MoreOptions;
    FTimeColumns = TimeColumns(d.TimeFormat);
    FNamed = d.Header;
    FNames.clear();
    for (const TCsvSeries& s : d.Series) FNames.push_back(s.Name);
    FMap.resize(FNames.size());
    for (std::size_t k = 0; k < FMap.size(); ++k) FMap[k] = int(k);
    std::size_t first = 0;
    while (!FRecords[first].Content) ++first;
    const TRecord& r = FRecords[first];
    SetHeader(d, text.substr(r.Begin, r.End - r.Begin), r.Lines);
    Consume();
    return d;
}

// The header put before later pieces: the text's own, or one of as many empty names as the first
// row has cells.
void TCsvStream::SetHeader(const TCsvData& first, std::string_view record, std::int64_t lines) {
    if (first.Header) {
        FHeader = record;
        FHeaderLines = lines;
        return;
    }
    TCsvOptions options = FOptions;
    options.More = true;
    // A first row that does not read alone (its time read only beside the rows below it) has
    // as many cells as the columns the first rows gave.
    std::size_t cells = first.Series.size() + FTimeColumns;
    try {
        cells = ParseCsv(record, FName, 1, options).Series.size() + FTimeColumns;
    } catch (const ECsvError&) {
    }
    FHeader.assign(cells - 1, FOptions.Separator);
    FHeader += '\n';
    FHeaderLines = 1;
}

std::size_t TCsvStream::TakeHeader(std::size_t k) {
    for (; k < FRecords.size(); ++k) {
        const TRecord& r = FRecords[k];
        if (!r.Content) continue;
        const std::string_view record = std::string_view(FPending).substr(r.Begin, r.End - r.Begin);
        TCsvData d;
        try {
            d = ParseCsv(record, FName, r.Line, FOptions);
        } catch (const ECsvError& e) {
            FProblem = std::string(e.what()) + " (the line is left out)";
            continue;
        }
        FNewText = false;
        SetHeader(d, record, r.Lines);
        FMap.assign(d.Series.size(), -1);
        if (!d.Header || !FNamed) {
            for (std::size_t c = 0; c < FMap.size() && c < FNames.size(); ++c) FMap[c] = int(c);
            return d.Header ? k + 1 : k;
        }
        // Each name to the first series of that name not yet taken.
        std::vector<bool> taken(FNames.size());
        std::string unknown;
        for (std::size_t c = 0; c < FMap.size(); ++c) {
            for (std::size_t s = 0; s < FNames.size(); ++s)
                if (!taken[s] && FNames[s] == d.Series[c].Name) {
                    FMap[c] = int(s);
                    taken[s] = true;
                    break;
                }
            if (FMap[c] < 0) unknown += (unknown.empty() ? "\"" : ", \"") + d.Series[c].Name + "\"";
        }
        if (!unknown.empty())
            FProblem = FName + ":" + std::to_string(r.Line) + ": started again with columns not shown before: " + unknown;
        return k + 1;
    }
    return k;
}

// Later records: all at once when they read, else one by one, leaving out the ones that do not.
TCsvData TCsvStream::ReadRecords(std::size_t from) {
    const std::string_view all = std::string_view(FPending).substr(FRecords[from].Begin, FRecords.back().End - FRecords[from].Begin);
    try {
        return Read(all, FRecords[from].Line);
    } catch (const ECsvError&) {
    }
    TCsvData rows = Empty();
    for (std::size_t k = from; k < FRecords.size(); ++k) {
        const TRecord& r = FRecords[k];
        if (!r.Content) continue;
        try {
            AppendRows(rows, Read(std::string_view(FPending).substr(r.Begin, r.End - r.Begin), r.Line));
        } catch (const ECsvError& e) {
            FProblem = std::string(e.what()) + " (the line is left out)";
        }
    }
    return rows;
}

// Records read behind the header, their columns put in the first rows' series.
TCsvData TCsvStream::Read(std::string_view text, std::int64_t line) {
    TCsvData d = ParseCsv(FHeader + std::string(text), FName, line - FHeaderLines, FOptions);
    FOptions.TimesOfDay = d.TimesOfDay;
    TCsvData rows = Empty();
    rows.Times = std::move(d.Times);
    for (std::size_t c = 0; c < d.Series.size() && c < FMap.size(); ++c)
        if (FMap[c] >= 0) rows.Series[std::size_t(FMap[c])].Values = std::move(d.Series[c].Values);
    for (TCsvSeries& s : rows.Series) s.Values.resize(rows.Times.size(), std::numeric_limits<double>::quiet_NaN());
    return rows;
}

TFileTail::~TFileTail() {
    if (FFd >= 0) ::close(FFd);
}

bool TFileTail::Open() {
    // Without blocking: a FIFO with no writer would hold the caller in open().
    const int fd = ::open(FPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        throw ECsvError(FPath + ": cannot open: " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw ECsvError(FPath + ": cannot read: " + std::strerror(error));
    }
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
    FStream = !S_ISREG(st.st_mode);
    FDevice = st.st_dev;
    FInode = st.st_ino;
    FOffset = FSize = 0;
    FModified = {};
    FHead.clear();
    FTail.clear();
    return true;
}

// Whether the bytes already read are no longer the file's: its start or the last ones read.
bool TFileTail::Rewritten() {
    std::string now(std::max(FHead.size(), FTail.size()), '\0');
    auto same = [&](const std::string& kept, off_t at) {
        return kept.empty() || (::pread(FFd, now.data(), kept.size(), at) == ssize_t(kept.size()) &&
                                std::memcmp(now.data(), kept.data(), kept.size()) == 0);
    };
    return !same(FHead, 0) || !same(FTail, FOffset - off_t(FTail.size()));
}

void TFileTail::ReadStream(std::string& bytes, std::size_t maxBytes) {
    char buf[1 << 16];
    while (bytes.size() < maxBytes) {
        const ssize_t n = ::read(FFd, buf, std::min(sizeof buf, maxBytes - bytes.size()));
        if (n > 0) bytes.append(buf, std::size_t(n));
        else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;  // no writer, or nothing yet
        else if (errno != EINTR) throw ECsvError(FPath + ": cannot read: " + std::strerror(errno));
    }
}

TFileTail::TChange TFileTail::Poll(std::string& bytes, std::size_t maxBytes) {
    constexpr std::size_t kHeadBytes = 4096, kTailBytes = 64;
    bytes.clear();
    TChange change = tcMore;
    struct stat named {}, open {};
    if (FFd < 0) {
        if (!Open()) return tcNone;
    } else if (::stat(FPath.c_str(), &named) == 0 && (named.st_dev != FDevice || named.st_ino != FInode)) {
        // Another file under the name: what the old one still holds first, then the new one.
        bool drained = true;
        if (FStream) {
            ReadStream(bytes, maxBytes);
            drained = bytes.empty();
        } else if (::fstat(FFd, &open) == 0 && open.st_size > FOffset) {
            drained = false;
        }
        if (!drained && FStream) return tcMore;
        if (drained) {
            if (!Open()) return tcNone;
            change = tcRestarted;
        }
    }
    if (FStream) {
        ReadStream(bytes, maxBytes);
        return change == tcRestarted ? tcRestarted : bytes.empty() ? tcNone : tcMore;
    }
    if (::fstat(FFd, &open) != 0) throw ECsvError(FPath + ": cannot read: " + std::strerror(errno));
    const bool touched = open.st_size != FSize || open.st_mtim.tv_sec != FModified.tv_sec || open.st_mtim.tv_nsec != FModified.tv_nsec;
    if (!touched && change != tcRestarted) return tcNone;  // an idle poll: the stats alone
    if (change != tcRestarted && (open.st_size < FOffset || Rewritten())) {
        FOffset = 0;
        FHead.clear();
        FTail.clear();
        change = tcRestarted;
    }
    FSize = open.st_size;
    FModified = open.st_mtim;
    const std::size_t want = std::min<std::size_t>(std::size_t(std::max<off_t>(0, open.st_size - FOffset)), maxBytes);
    bytes.resize(want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(FFd, bytes.data() + got, want - got, FOffset + off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ECsvError(FPath + ": cannot read: " + std::strerror(errno));
        if (n == 0) break;
        got += std::size_t(n);
    }
    bytes.resize(got);
    FOffset += off_t(got);
    if (got < want || got == maxBytes) FSize = -1;  // more to read: the next poll reads on
    if (FHead.size() < kHeadBytes) FHead.append(bytes, 0, std::min(got, kHeadBytes - FHead.size()));
    FTail.append(bytes, got - std::min(got, kTailBytes));
    if (FTail.size() > kTailBytes) FTail.erase(0, FTail.size() - kTailBytes);
    if (change == tcRestarted) return tcRestarted;
    return got > 0 ? tcMore : tcNone;
}

}  // namespace plotvane
