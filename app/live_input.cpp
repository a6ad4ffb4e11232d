#include "app/live_input.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>

namespace plotvane {

namespace {

constexpr int kPollMs = 50;        // the tick while rows come
constexpr int kIdlePollMs = 1000;  // and while none do, where a wakeup descriptor wakes the loop

class TFileInput : public TLiveInput {
public:
    TFileInput(const std::string& path, const TCsvOptions& options) : TLiveInput(path, options), FTail(path) {
        // The folder is watched, not the file: so a file that is not there yet, or that is
        // replaced (rotated), still wakes the loop; for a symbolic link, the folder of the file it
        // names too, where the writes happen. Without a notifier the ticks find the rows.
        FNotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path folder = fs::path(path).parent_path();
        const fs::path target = fs::canonical(path, error);
        constexpr std::uint32_t kChanges =
            IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
        bool watched = false;
        for (const fs::path& f : {folder.empty() ? fs::path(".") : folder, error ? fs::path() : target.parent_path()})
            watched |= FNotify >= 0 && !f.empty() && ::inotify_add_watch(FNotify, f.c_str(), kChanges) >= 0;
        if (FNotify >= 0 && !watched) {
            ::close(FNotify);
            FNotify = -1;
        }
    }
    ~TFileInput() override {
        if (FNotify >= 0) ::close(FNotify);
    }
    int WakeDescriptor() const override { return FNotify; }

private:
    bool Read(std::string& bytes) override {
        // The events only say that something changed; the file itself tells what.
        alignas(inotify_event) char events[4096];
        while (FNotify >= 0 && ::read(FNotify, events, sizeof events) > 0) {
        }
        return FTail.Poll(bytes) == TFileTail::tcRestarted;
    }
    TFileTail FTail;
    int FNotify = -1;
};

class TDescriptorInput : public TLiveInput {
public:
    TDescriptorInput(int fd, const std::string& name, const TCsvOptions& options) : TLiveInput(name, options), FFd(fd) {
        // Read what has come, never wait for more: the window goes on meanwhile.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }

    int WakeDescriptor() const override { return FEnded ? -1 : FFd; }

private:
    bool Read(std::string& bytes) override {
        bytes.clear();
        char buf[1 << 16];
        while (!FEnded && bytes.size() < (std::size_t(1) << 24)) {
            const ssize_t n = ::read(FFd, buf, sizeof buf);
            if (n > 0) bytes.append(buf, std::size_t(n));
            else if (n == 0) FEnded = true;
            else if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            else if (errno != EINTR) throw ECsvError(FName + ": cannot read: " + std::strerror(errno));
        }
        return false;
    }
    int FFd;
};

}  // namespace

std::unique_ptr<TLiveInput> TLiveInput::File(const std::string& path, const TCsvOptions& options) {
    return std::unique_ptr<TLiveInput>(new TFileInput(path, options));
}

std::unique_ptr<TLiveInput> TLiveInput::Descriptor(int fd, const std::string& name, const TCsvOptions& options) {
    return std::unique_ptr<TLiveInput>(new TDescriptorInput(fd, name, options));
}

TCsvData TLiveInput::Poll(bool& restarted) {
    std::string bytes;
    restarted = Read(bytes);
    if (restarted) FStream.Restart();
    // A last line without its line end is whole once the input has ended.
    if (FEnded && !FClosed) {
        bytes += '\n';
        FClosed = true;
    }
    return FStream.Add(bytes);
}

TCsvData TLiveInput::First(int pauseMs) {
    for (;;) {
        bool restarted = false;
        TCsvData rows = Poll(restarted);
        if (Started()) return rows;
        if (FEnded) throw ECsvError(FName + ": no data rows");
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

TLiveFeed::TLiveFeed(std::unique_ptr<TLiveInput> input, std::function<bool(TLiveInput&)> poll)
    : FInput(std::move(input)), FPoll(std::move(poll)) {
    FTimer.SetInterval(kPollMs);
    FTimer.OnTimer = [this](TObject*) { Tick(); };
    Watch();
}

TLiveFeed::~TLiveFeed() = default;

std::unique_ptr<TLiveInput> TLiveFeed::Release() {
    FTimer.SetEnabled(false);
    FWatch.reset();  // a handler may destroy its own watch
    return std::move(FInput);
}

void TLiveFeed::Pause() {
    FPaused = true;
    FWatch.reset();
}

void TLiveFeed::Resume() {
    FPaused = false;
    Watch();
}

void TLiveFeed::Watch() {
    const int fd = FInput && !FPaused ? FInput->WakeDescriptor() : -1;
    if (FWatch && FWatch->Descriptor() == fd) return;
    FWatch.reset();  // an input at its end would keep waking the loop
    if (fd >= 0) FWatch = std::make_unique<TDescriptorWatch>(fd, [this] { Tick(); });
}

void TLiveFeed::Tick() {
    if (!FInput) return;
    const bool came = FPoll(*FInput);
    if (!FInput) return;  // given up by the poll
    Watch();
    // An input at its end has nothing more to give: no more ticks.
    if (FInput->Ended()) FTimer.SetEnabled(false);
    else FTimer.SetInterval(came || !FWatch ? kPollMs : kIdlePollMs);
}

}  // namespace plotvane
