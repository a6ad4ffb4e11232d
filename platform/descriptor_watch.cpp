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

std::uint64_t& NextSerial() {
    static std::uint64_t serial = 0;
    return serial;
}

}  // namespace

TDescriptorWatch::TDescriptorWatch(int fd, std::function<void()> onReady)
    : FFd(fd), FSerial(++NextSerial()), FOnReady(std::move(onReady)) {
    Watches().push_back(this);
}

TDescriptorWatch::~TDescriptorWatch() { std::erase(Watches(), this); }

bool AnyDescriptorWatched() { return !Watches().empty(); }

bool WaitForInput(int connection, int timeoutMs) {
    // Local, not reused: a handler may run a nested loop (a message box) that waits too.
    std::vector<pollfd> fds;
    if (connection >= 0) fds.push_back({connection, POLLIN, 0});
    // Each watch polled, kept by object and serial: a handler may destroy watches and make new
    // ones, on the same descriptor number or at the same address, and only those polled ready run.
    struct TPolled {
        const TDescriptorWatch* Watch;
        std::uint64_t Serial;
    };
    std::vector<TPolled> polled;
    for (const TDescriptorWatch* w : Watches()) {
        fds.push_back({w->FFd, POLLIN, 0});
        polled.push_back({w, w->FSerial});
    }
    if (fds.empty()) {
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return false;
    }
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;  // timed out, or interrupted: looked at again
    const std::size_t first = connection >= 0 ? 1 : 0;
    const bool connectionReady = first && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
    for (std::size_t i = first; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        const TPolled& p = polled[i - first];
        const auto& watches = Watches();
        const auto it = std::find(watches.begin(), watches.end(), p.Watch);
        if (it == watches.end() || (*it)->FSerial != p.Serial) continue;  // destroyed by an earlier handler
        const std::function<void()> handler = (*it)->FOnReady;  // a copy: the handler may destroy the watch
        if (handler) handler();
    }
    return connectionReady;
}

}  // namespace plotvane
