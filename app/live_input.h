#pragma once
// Rows that keep coming for the viewer: a file that is being written, or standard input.
#include <memory>
#include <string>

#include "data/csv_follow.h"

namespace plotvane {

class TLiveInput {
public:
    // A file followed as it grows; one truncated or replaced is read again from its start.
    static std::unique_ptr<TLiveInput> File(const std::string& path, const TCsvOptions& options);
    // A descriptor read as it delivers (standard input: 0), without waiting for it.
    static std::unique_ptr<TLiveInput> Descriptor(int fd, const std::string& name, const TCsvOptions& options);
    virtual ~TLiveInput() = default;

    // The rows that have come since the last call (no Times when none). `restarted`: the text
    // started again, and the rows are its first ones. ECsvError from the first rows.
    TCsvData Poll(bool& restarted);
    // Polls until the first rows have come or the input has ended, waiting `pauseMs` between
    // tries; ECsvError when it ends without a row.
    TCsvData First(int pauseMs = 50);
    bool Started() const { return FStream.Started(); }
    // Standard input has ended (a file never does).
    bool Ended() const { return FEnded; }
    const std::string& Name() const { return FName; }
    const std::string& Problem() const { return FStream.Problem(); }
    // A descriptor that turns readable when more may have come, for the message loop to wait on
    // (a pipe itself; for a file, a notifier of changes in its folder); -1 when there is none,
    // or no more to come. Poll takes what made it readable.
    virtual int WakeDescriptor() const { return -1; }

protected:
    TLiveInput(std::string name, const TCsvOptions& options) : FName(name), FStream(std::move(name), options) {}
    // The new bytes; true when the text started again.
    virtual bool Read(std::string& bytes) = 0;

    std::string FName;
    TCsvStream FStream;
    bool FEnded = false;
    bool FClosed = false;  // the end's line end given
};

}  // namespace plotvane
