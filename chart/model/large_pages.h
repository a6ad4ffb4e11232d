#pragma once
// Storage on large pages for the chart's long arrays: a series' points and index, the display
// list's records.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace plotvane {

// Blocks of 2 MB and more are laid on 2 MB boundaries
// and marked for large pages: a zoomed-out paint reads a little at each pixel column's ends, all
// over a long series (10M points span 40,000 small pages), and with small pages each read would
// miss the address cache too.
inline constexpr std::size_t kLargePage = std::size_t(2) << 20;
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);

template <class T>
struct TLargePageAllocator {
    using value_type = T;
    TLargePageAllocator() = default;
    template <class U>
    TLargePageAllocator(const TLargePageAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { FreeLarge(p, n * sizeof(T)); }
    // Default-initialises, so that a column grown by resize is not zeroed first: AppendTo writes
    // it once, at the speed of memcpy.
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    friend bool operator==(const TLargePageAllocator&, const TLargePageAllocator&) = default;
};

template <class T>
using TLargeVector = std::vector<T, TLargePageAllocator<T>>;

}  // namespace plotvane
