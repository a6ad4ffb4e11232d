#pragma once
// Descriptors the message loops wait on besides the window system's own connection: a source
// that can say when it has data (a pipe, a file-change notifier) wakes the loop at once instead
// of at the next timer tick.
#include <cstdint>
#include <functional>

namespace plotvane {

class TMessageLoop;

// While it lives, its message loop (MessageLoop() unless named) raises OnReady on the UI thread whenever `fd` is readable or
// has hung up. A source at its end stays ready: its owner destroys the watch then. A handler may
// destroy its own watch or any other one. The descriptor stays its owner's to close.
class TDescriptorWatch {
public:
    TDescriptorWatch(int fd, std::function<void()> onReady);
    TDescriptorWatch(TMessageLoop& loop, int fd, std::function<void()> onReady);
    ~TDescriptorWatch();
    TDescriptorWatch(const TDescriptorWatch&) = delete;
    TDescriptorWatch& operator=(const TDescriptorWatch&) = delete;

    int Descriptor() const { return FFd; }

private:
    friend class TMessageLoop;
    TMessageLoop* FLoop;  // null once the loop is gone
    int FFd;
    std::uint64_t FSerial;  // tells this watch from a later one made where it lay
    std::function<void()> FOnReady;
};

// MessageLoop().WaitForInput(connection, timeoutMs) and MessageLoop().AnyWatch(), for the hosts
// of the application's loop; UI thread only.
bool WaitForInput(int connection, int timeoutMs);
bool AnyDescriptorWatched();

}  // namespace plotvane
