#pragma once
// CSV text that arrives in pieces: a file that is being written, or a pipe. Rows are read once
// their record has ended, all alike: the first rows decide the columns, the separator and the
// time format, and any split of the same bytes gives the rows ParseCsv gives for them whole.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv.h"

namespace plotvane {

class TCsvStream {
public:
    // A record (a line, or lines joined by a quoted line break) longer than maxRecordBytes is
    // left out, as the file reader refuses a file longer than that.
    TCsvStream(std::string name, TCsvOptions options, std::size_t maxRecordBytes = kMaxCsvBytes)
        : FName(std::move(name)), FOptions(std::move(options)), FMaxRecord(maxRecordBytes) {}

    // Takes more bytes and returns the rows of the records they complete (no Times when none).
    // Until the first row has come, the rows are read as ParseCsv reads a file, and its errors
    // are raised; after it, a record that cannot be read is left out and Problem() says why.
    // The rows always have the series of the first rows, in their order: a long file is read as
    // columns.
    TCsvData Add(std::string_view bytes);
    // The first rows have come: columns, names, separator and time format are known.
    bool Started() const { return FStarted; }
    // The last record left out, as a message naming its line; empty when none was.
    const std::string& Problem() const { return FProblem; }
    // The text starts again from its first byte (a file truncated or replaced). Once started, the
    // new text's rows go to the series of the same names in its header (by place when the text
    // has no header), read in the separator and time format of the first rows.
    void Restart();

private:
    struct TRecord {
        std::size_t Begin, End;  // in FPending, the line end included
        std::int64_t Line, Lines;  // its first line, and how many it takes
        bool Content;            // neither blank nor a comment
    };
    // Finds the records FPending completes from FScan on.
    void Scan(char separator);
    TCsvData Begin();
    // The first record of a text started again: its header, or its first row. Returns the first
    // record of rows.
    std::size_t TakeHeader(std::size_t record);
    void SetHeader(const TCsvData& first, std::string_view header, std::int64_t lines);
    TCsvData ReadRecords(std::size_t from);
    TCsvData Read(std::string_view text, std::int64_t line);
    TCsvData Empty() const;
    void Consume();

    std::string FName;
    TCsvOptions FOptions;
    std::size_t FMaxRecord;
    std::string FPending;  // the bytes not yet read: an unfinished record, and all before the first row
    bool FStarted = false;
    bool FNewText = false;  // restarted after the first rows: the new text's header is still to come
    std::string FProblem;

    // The scan: where it is, and in what part of a record.
    std::vector<TRecord> FRecords;
    std::size_t FScan = 0, FRecordBegin = 0;
    std::int64_t FLine = 1;  // the line at FRecordBegin
    std::int64_t FBaseLine = 1;  // the line at FPending's first byte, and whether a CR ended the one before
    bool FBaseAfterCr = false;
    std::int64_t FLines = 0;  // line breaks in quoted cells of the record so far
    char FScanSeparator = 0;
    unsigned char FState = 0;
    bool FAfterCr = false;  // the last byte was a CR that ended a line: an LF next belongs to it
    bool FRecordContent = false;
    bool FTextStart = true;  // FPending starts at the text's first byte (where a byte-order mark may be)

    // Once started: how later records are read.
    std::string FHeader;  // put before each piece: the text's header record, or one of empty names
    std::int64_t FHeaderLines = 1;
    std::size_t FTimeColumns = 1;
    std::vector<std::string> FNames;  // of the series, as the first rows named them
    bool FNamed = false;              // the first rows had a header
    std::vector<int> FMap;            // of each column of the text: its series, or -1
};

// The bytes a file gains, read as they come. A file that gets shorter than what was read, whose
// bytes already read change, or whose name now names another file (log rotation, read to its end
// first), is read again from its start. A FIFO or a device is read as a stream.
class TFileTail {
public:
    explicit TFileTail(std::string path) : FPath(std::move(path)) {}
    ~TFileTail();
    TFileTail(const TFileTail&) = delete;
    TFileTail& operator=(const TFileTail&) = delete;

    enum TChange { tcNone, tcMore, tcRestarted };
    // Reads what is new (at most maxBytes) into `bytes` (replacing it). tcRestarted: the file was
    // truncated or replaced, and `bytes` holds its start. A file that is not there is tcNone until
    // it is; ECsvError for one that cannot be opened or read (the message says why). A poll that
    // finds nothing new costs a stat of the name and of the open file.
    TChange Poll(std::string& bytes, std::size_t maxBytes = std::size_t(1) << 24);

private:
    bool Open();
    bool Rewritten();
    void ReadStream(std::string& bytes, std::size_t maxBytes);

    std::string FPath;
    int FFd = -1;
    bool FStream = false;  // not a regular file: read as it delivers
    dev_t FDevice = 0;
    ino_t FInode = 0;
    off_t FOffset = 0;
    off_t FSize = 0;
    timespec FModified{};
    std::string FHead, FTail;  // the first and the last bytes read, to tell a file rewritten
};

}  // namespace plotvane
