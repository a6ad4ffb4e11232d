// Rows of CSV text as it arrives: whole lines only, each chunk read as ParseCsv reads a file, with
// the header in front and the time format fixed by the first rows.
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

// Skipped before the first row: blank lines and comments.
bool IsRowLine(std::string_view line) {
    const std::size_t from = line.find_first_not_of(" \t\r");
    return from != std::string_view::npos && line[from] != '#';
}

void AppendRows(TCsvData& to, TCsvData&& from) {
    to.Times.insert(to.Times.end(), from.Times.begin(), from.Times.end());
    for (std::size_t c = 0; c < to.Series.size(); ++c) {
        std::vector<double>& v = to.Series[c].Values;
        if (c < from.Series.size()) v.insert(v.end(), from.Series[c].Values.begin(), from.Series[c].Values.end());
        v.resize(to.Times.size(), std::numeric_limits<double>::quiet_NaN());
    }
}

}  // namespace

void TCsvStream::Restart() {
    FPending.clear();
    FHeader.clear();
    FStarted = false;
    FLine = 1;
    FColumns = 0;
    FProblem.clear();
}

TCsvData TCsvStream::Add(std::string_view bytes) {
    FPending.append(bytes);
    const std::size_t end = FPending.find_last_of('\n');
    if (end == std::string::npos) return {};
    const std::string lines = FPending.substr(0, end + 1);
    if (!FStarted) {
        // Whole lines so far, read as a file; a header alone is no row yet.
        std::size_t rows = 0;
        for (std::size_t at = 0; at < lines.size();) {
            const std::size_t eol = lines.find('\n', at);
            rows += IsRowLine(std::string_view(lines).substr(at, eol - at));
            at = eol + 1;
        }
        if (rows == 0) return {};
        if (rows == 1) {
            // A header alone waits for its first row.
            TCsvOptions probe = FOptions;
            probe.More = true;
            if (ParseCsv(lines, FName, FLine, probe).Times.empty()) return {};
        }
        TCsvData d = ParseCsv(lines, FName, FLine, FOptions);
        FStarted = true;
        FOptions.Time = d.TimeFormat;
        FOptions.More = true;
        FColumns = d.Series.size();
        if (d.Header)
            for (std::size_t at = 0; at < lines.size();) {
                const std::size_t eol = lines.find('\n', at);
                const std::string_view line = std::string_view(lines).substr(at, eol - at);
                if (IsRowLine(line)) {
                    FHeader = std::string(line) + "\n";
                    break;
                }
                at = eol + 1;
            }
        FLine += std::int64_t(std::count(lines.begin(), lines.end(), '\n'));
        FPending.erase(0, end + 1);
        return d;
    }
    FPending.erase(0, end + 1);
    TCsvData d = ReadMore(lines);
    return d;
}

// Later lines: all at once when they read, else line by line, leaving out the ones that do not.
TCsvData TCsvStream::ReadMore(std::string_view lines) {
    const std::int64_t first = FLine;
    FLine += std::int64_t(std::count(lines.begin(), lines.end(), '\n'));
    auto read = [&](std::string_view text, std::int64_t line) {
        const std::int64_t headerLines = FHeader.empty() ? 0 : 1;
        TCsvData d = ParseCsv(FHeader + std::string(text), FName, line - headerLines, FOptions);
        d.Series.resize(FColumns);
        for (TCsvSeries& s : d.Series) s.Values.resize(d.Times.size(), std::numeric_limits<double>::quiet_NaN());
        return d;
    };
    try {
        return read(lines, first);
    } catch (const ECsvError&) {
    }
    TCsvData all;
    all.Series.resize(FColumns);
    std::int64_t line = first;
    for (std::size_t at = 0; at < lines.size(); ++line) {
        const std::size_t eol = lines.find('\n', at);
        const std::string_view one = lines.substr(at, eol + 1 - at);
        at = eol + 1;
        try {
            AppendRows(all, read(one, line));
        } catch (const ECsvError& e) {
            FProblem = std::string(e.what()) + " (the line is left out)";
        }
    }
    return all;
}

TFileTail::~TFileTail() {
    if (FFd >= 0) ::close(FFd);
}

bool TFileTail::Open() {
    const int fd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    ::fstat(fd, &st);
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
    FDevice = st.st_dev;
    FInode = st.st_ino;
    FOffset = 0;
    return true;
}

TFileTail::TChange TFileTail::Poll(std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    TChange change = tcMore;
    if (FFd < 0) {
        if (!Open()) return tcNone;
    } else {
        // Another file under the name, or this one shorter than what was read: from the start.
        struct stat named {}, open {};
        const bool replaced = ::stat(FPath.c_str(), &named) == 0 && (named.st_dev != FDevice || named.st_ino != FInode);
        if (replaced) {
            if (!Open()) return tcNone;
            change = tcRestarted;
        } else if (::fstat(FFd, &open) == 0 && open.st_size < FOffset) {
            FOffset = 0;
            change = tcRestarted;
        }
    }
    bytes.resize(maxBytes);
    const ssize_t n = ::pread(FFd, bytes.data(), maxBytes, FOffset);
    if (n < 0) throw ECsvError(FPath + ": cannot read: " + std::strerror(errno));
    bytes.resize(std::size_t(n));
    FOffset += n;
    if (change == tcRestarted) return tcRestarted;
    return n > 0 ? tcMore : tcNone;
}

}  // namespace plotvane
