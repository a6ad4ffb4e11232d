#pragma once
// CSV text that arrives in pieces: a file that is being written, or a pipe. Rows are read once
// their line has ended, all alike: the first rows decide the columns and the time format.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "data/csv.h"

namespace plotvane {

class TCsvStream {
public:
    TCsvStream(std::string name, TCsvOptions options) : FName(std::move(name)), FOptions(std::move(options)) {}

    // Takes more bytes and returns the rows of the lines they complete (no Times when none). Until
    // the first row has come, the rows are read as ParseCsv reads a file, and its errors are
    // raised; after it, a line that cannot be read is left out and Problem() says why.
    TCsvData Add(std::string_view bytes);
    // The first rows have come: columns, names and time format are known.
    bool Started() const { return FStarted; }
    // The last line left out, as a message naming its line; empty when none was.
    const std::string& Problem() const { return FProblem; }
    // The text starts again from its first byte (a file truncated or replaced).
    void Restart();

private:
    TCsvData ReadMore(std::string_view lines);

    std::string FName;
    TCsvOptions FOptions;
    std::string FPending;  // an unfinished line, and all lines before the first row has come
    std::string FHeader;   // the header line, when the text has one
    bool FStarted = false;
    std::int64_t FLine = 1;  // the number of the first line of FPending
    std::size_t FColumns = 0;
    std::string FProblem;
};

// The bytes a file gains, read as they come. A file that gets shorter than what was read, or whose
// name now names another file (log rotation), is read again from its start.
class TFileTail {
public:
    explicit TFileTail(std::string path) : FPath(std::move(path)) {}
    ~TFileTail();
    TFileTail(const TFileTail&) = delete;
    TFileTail& operator=(const TFileTail&) = delete;

    enum TChange { tcNone, tcMore, tcRestarted };
    // Reads what is new (at most maxBytes) into `bytes` (replacing it). tcRestarted: the file was
    // truncated or replaced, and `bytes` holds its start. A file that cannot be opened is tcNone
    // until it can; ECsvError for a read that fails.
    TChange Poll(std::string& bytes, std::size_t maxBytes = std::size_t(1) << 24);

private:
    bool Open();

    std::string FPath;
    int FFd = -1;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    off_t FOffset = 0;
};

}  // namespace plotvane
