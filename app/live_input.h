#pragma once
// Rows that keep coming for the viewer: a file that is being written, or standard input; and the
// feed that polls one from the message loop.
#include <functional>
#include <memory>
#include <string>

#include "data/csv_follow.h"
#include "platform/descriptor_watch.h"
#include "platform/timer.h"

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

// Polls an input from the message loop: at once when its wakeup descriptor turns readable, and on a
// tick as the net under it (file systems that send no changes, a read that left more to read):
// every 50 ms while rows come, every second while none do where the descriptor wakes the loop.
// An input at its end is polled no more.
class TLiveFeed {
public:
    // `poll` reads what has come and shows it, true when rows came; it may Release the input.
    TLiveFeed(std::unique_ptr<TLiveInput> input, std::function<bool(TLiveInput&)> poll);
    ~TLiveFeed();
    TLiveFeed(const TLiveFeed&) = delete;
    TLiveFeed& operator=(const TLiveFeed&) = delete;

    // The input polled; null once released.
    TLiveInput* Input() const { return FInput.get(); }
    // Gives the input up: no more ticks or wakeups.
    std::unique_ptr<TLiveInput> Release();
    // Stops watching the wakeup descriptor until Resume, for an owner that reads the input itself
    // a little later: a pipe with data, or a notifier with events, would keep waking the loop.
    void Pause();
    void Resume();

private:
    void Tick();
    // Watches the input's wakeup descriptor while it has one.
    void Watch();

    std::unique_ptr<TLiveInput> FInput;
    std::function<bool(TLiveInput&)> FPoll;
    TTimer FTimer{nullptr};
    std::unique_ptr<TDescriptorWatch> FWatch;
    bool FPaused = false;
};

}  // namespace plotvane
