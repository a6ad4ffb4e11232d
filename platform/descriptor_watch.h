#pragma once
// Descriptors the message loops wait on besides the window system's own connection: a source
// that can say when it has data (a pipe, a file-change notifier) wakes the loop at once instead
// of at the next timer tick.
#include <functional>

#include "platform/message_loop.h"

namespace plotvane {

// While it lives, its message loop (MessageLoop() unless named) raises OnReady on the UI thread
// whenever `fd` is readable or has hung up. A source at its end stays ready: its owner destroys
// the watch then. A handler may destroy its own watch or any other one. The descriptor stays its
// owner's to close.
class TDescriptorWatch {
public:
    TDescriptorWatch(int fd, std::function<void()> onReady);
    TDescriptorWatch(TMessageLoop& loop, int fd, std::function<void()> onReady);
    ~TDescriptorWatch();
    TDescriptorWatch(const TDescriptorWatch&) = delete;
    TDescriptorWatch& operator=(const TDescriptorWatch&) = delete;

    int Descriptor() const { return FEntry.Fd; }

private:
    TLoopWatch FEntry;
};

// MessageLoop().WaitForInput(connection, timeoutMs) and MessageLoop().AnyWatch(), for the hosts
// of the application's loop; UI thread only.
bool WaitForInput(int connection, int timeoutMs);
bool AnyDescriptorWatched();

}  // namespace plotvane
