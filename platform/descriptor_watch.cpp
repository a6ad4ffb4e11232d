#include "platform/descriptor_watch.h"

#include "platform/message_loop.h"

namespace plotvane {

TDescriptorWatch::TDescriptorWatch(int fd, std::function<void()> onReady)
    : TDescriptorWatch(MessageLoop(), fd, std::move(onReady)) {}

TDescriptorWatch::TDescriptorWatch(TMessageLoop& loop, int fd, std::function<void()> onReady)
    : FLoop(&loop), FFd(fd), FSerial(TMessageLoop::NextWatchSerial()), FOnReady(std::move(onReady)) {
    FLoop->AddWatch(this);
}

TDescriptorWatch::~TDescriptorWatch() {
    if (FLoop) FLoop->RemoveWatch(this);
}

bool AnyDescriptorWatched() { return MessageLoop().AnyWatch(); }

bool WaitForInput(int connection, int timeoutMs) { return MessageLoop().WaitForInput(connection, timeoutMs); }

}  // namespace plotvane
