#pragma once
// Descriptors the message loops wait on besides the window system's own connection: a source
// that can say when it has data (a pipe, a file-change notifier) wakes the loop at once instead
// of at the next timer tick.
#include <cstdint>
#include <functional>

namespace plotvane {

// While it lives, the message loop raises OnReady on the UI thread whenever `fd` is readable or
// has hung up. A source at its end stays ready: its owner destroys the watch then. A handler may
// destroy its own watch or any other one. The descriptor stays its owner's to close.
class TDescriptorWatch {
public:
    TDescriptorWatch(int fd, std::function<void()> onReady);
    ~TDescriptorWatch();
    TDescriptorWatch(const TDescriptorWatch&) = delete;
    TDescriptorWatch& operator=(const TDescriptorWatch&) = delete;

    int Descriptor() const { return FFd; }

private:
    friend bool WaitForInput(int, int);
    int FFd;
    std::uint64_t FSerial;  // tells this watch from a later one made where it lay
    std::function<void()> FOnReady;
};

// For the message loops; UI thread only. Waits until `connection` (a window system's descriptor,
// or -1) or a watched descriptor is readable, or timeoutMs passes (-1: no limit; 0: only looks),
// and raises OnReady of the watches found ready. True when `connection` is readable.
bool WaitForInput(int connection, int timeoutMs);
// Whether any watch lives: a loop with nothing else to wait for still waits for them.
bool AnyDescriptorWatched();

}  // namespace plotvane
