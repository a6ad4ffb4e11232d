#pragma once
// Room for more items in a chart's growing storage, refused with a message where the machine
// cannot hold it rather than left to the allocator (or to a wrapped size).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include <unistd.h>

#include "base/errors.h"

namespace plotvane {

// Room for n more items of `bytes` each beside `size` held: reserve(capacity) is called when the
// capacity must grow, with amortised growth kept over many calls. `what` names the items.
template <class Reserve>
void ReserveRoom(std::size_t n, std::size_t size, std::size_t capacity, std::size_t bytes, std::size_t maxSize,
                 const char* what, Reserve&& reserve) {
    // What fits asks nothing of the system: a host appending one point at a time comes here
    // for each.
    if (size <= capacity && n <= capacity - size) return;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t machine = pages > 0 && pageSize > 0 ? std::size_t(pages) * std::size_t(pageSize) : SIZE_MAX;
    const std::size_t room = std::min(maxSize, machine / bytes);
    auto refuse = [&] {
        return EZelvoPlotvaneError("Plotvane: No room for " + std::to_string(n) + " more " + what + " (" +
                                   std::to_string(bytes) + " bytes each) beside the " + std::to_string(size) +
                                   " held: out of memory");
    };
    if (n > room || size > room - n) throw refuse();
    const std::size_t need = size + n;
    if (need <= capacity) return;
    try {
        reserve(std::max(need, std::min(room, capacity + capacity / 2)));
    } catch (const std::bad_alloc&) {
        throw refuse();
    }
}

}  // namespace plotvane
