/*
 * Ties a loop registration to the watch's lifetime: the constructor fills the entry and hands it
 * to the loop's AddWatch, the destructor removes it when the entry names a loop, and the free
 * functions forward to MessageLoop().
 */
#include "platform/descriptor_watch.h"

namespace plotvane {

TDescriptorWatch::TDescriptorWatch(int fd, std::function<void()> onReady)
    : TDescriptorWatch(MessageLoop(), fd, std::move(onReady)) {}

TDescriptorWatch::TDescriptorWatch(TMessageLoop& loop, int fd, std::function<void()> onReady) {
    FEntry.Fd = fd;
    FEntry.OnReady = std::move(onReady);
    loop.AddWatch(FEntry);
}

TDescriptorWatch::~TDescriptorWatch() {
    if (FEntry.Loop) FEntry.Loop->RemoveWatch(FEntry);
}

bool AnyDescriptorWatched() { return MessageLoop().AnyWatch(); }

bool WaitForInput(int connection, int timeoutMs) { return MessageLoop().WaitForInput(connection, timeoutMs); }

}  // namespace plotvane
