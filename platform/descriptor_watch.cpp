#include "platform/descriptor_watch.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace plotvane {
namespace {

std::vector<TDescriptorWatch*>& Watches() {
    static auto* watches = new std::vector<TDescriptorWatch*>;  // outlives watches destroyed at exit
    return *watches;
}

}  // namespace

TDescriptorWatch::TDescriptorWatch(int fd, std::function<void()> onReady) : FFd(fd), FOnReady(std::move(onReady)) {
    Watches().push_back(this);
}

TDescriptorWatch::~TDescriptorWatch() { std::erase(Watches(), this); }

bool AnyDescriptorWatched() { return !Watches().empty(); }

bool WaitForInput(int connection, int timeoutMs) {
    // Local, not reused: a handler may run a nested loop (a message box) that waits too.
    std::vector<pollfd> fds;
    if (connection >= 0) fds.push_back({connection, POLLIN, 0});
    for (const TDescriptorWatch* w : Watches()) fds.push_back({w->FFd, POLLIN, 0});
    if (fds.empty()) {
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return false;
    }
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;  // timed out, or interrupted: looked at again
    const std::size_t first = connection >= 0 ? 1 : 0;
    const bool connectionReady = first && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
    // The ready descriptors first: a handler may add or destroy watches, so each is looked up
    // again before its handler runs.
    std::vector<int> ready;
    for (std::size_t i = first; i < fds.size(); ++i)
        if (fds[i].revents) ready.push_back(fds[i].fd);
    for (const int fd : ready) {
        const auto& watches = Watches();
        const auto it = std::find_if(watches.begin(), watches.end(), [&](const TDescriptorWatch* w) { return w->FFd == fd; });
        if (it == watches.end()) continue;
        const std::function<void()> handler = (*it)->FOnReady;  // a copy: the handler may destroy the watch
        if (handler) handler();
    }
    return connectionReady;
}

}  // namespace plotvane
