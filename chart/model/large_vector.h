#pragma once
// Storage for a series' points and index: a vector of plain values over the blocks of
// large_pages.h whose growth costs no copy. A mapped block grows by having the system move its
// pages to a larger place (their tables, not their bytes): a live series of millions of points
// grows on the UI thread, and a copy of every point there held the toolkit's loop for a good
// part of a second.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <sanitizer/asan_interface.h>

#include "chart/model/large_pages.h"

namespace plotvane {

// The block p of `bytes` made `newBytes` (both > 0), its first `used` bytes kept: in place or by
// moving a mapped block's pages where the system can, else by a copy. Raises std::bad_alloc with
// p unchanged.
void* ResizeLarge(void* p, std::size_t bytes, std::size_t used, std::size_t newBytes);
// The block p of `bytes` with its first `drop` bytes gone and the rest moved to its start, by
// moving pages: a block of the same size, or nullptr (p unchanged) where that cannot be, as when
// p is not mapped or `drop` is not whole large pages.
void* DropFrontLarge(void* p, std::size_t bytes, std::size_t drop);

// The subset of a vector that the series use, over those blocks, for values copied as bytes.
// What grows the storage default-initialises (a column grown by resize is not zeroed first:
// AppendTo writes it once, at the speed of memcpy) and gives std::bad_alloc, changing nothing,
// where the memory cannot hold it. Under AddressSanitizer the room beyond the size is poisoned,
// so that a read past the end is caught as a vector's would be.
template <class T>
class TLargeVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    TLargeVector() = default;
    TLargeVector(const TLargeVector& other) {
        if (other.FSize == 0) return;
        Reshape(other.FSize);
        SetSize(other.FSize);
        std::memcpy(FData, other.FData, FSize * sizeof(T));
    }
    TLargeVector(TLargeVector&& other) noexcept { swap(other); }
    TLargeVector& operator=(const TLargeVector& other) {
        if (this != &other) TLargeVector(other).swap(*this);
        return *this;
    }
    TLargeVector& operator=(TLargeVector&& other) noexcept {
        TLargeVector(std::move(other)).swap(*this);
        return *this;
    }
    ~TLargeVector() { Reshape(0); }

    void swap(TLargeVector& other) noexcept {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCapacity, other.FCapacity);
    }
    friend void swap(TLargeVector& a, TLargeVector& b) noexcept { a.swap(b); }

    std::size_t size() const { return FSize; }
    std::size_t capacity() const { return FCapacity; }
    bool empty() const { return FSize == 0; }
    static constexpr std::size_t max_size() { return std::size_t(PTRDIFF_MAX) / sizeof(T); }
    T* data() { return FData; }
    const T* data() const { return FData; }
    T* begin() { return FData; }
    T* end() { return FData + FSize; }
    const T* begin() const { return FData; }
    const T* end() const { return FData + FSize; }
    T& operator[](std::size_t i) { return FData[i]; }
    const T& operator[](std::size_t i) const { return FData[i]; }
    T& front() { return FData[0]; }
    const T& front() const { return FData[0]; }
    T& back() { return FData[FSize - 1]; }
    const T& back() const { return FData[FSize - 1]; }

    // Room for n, exactly where it grows.
    void reserve(std::size_t n) {
        if (n > FCapacity) Reshape(n);
    }
    // The capacity made n (not below the size) where it is more, giving the rest back.
    void ShrinkTo(std::size_t n) {
        n = std::max(n, FSize);
        if (n < FCapacity) Reshape(n);
    }
    void shrink_to_fit() { ShrinkTo(FSize); }

    // Values added are default-initialised (left as they are); growing beyond the capacity at
    // least doubles it, so that a stream of resizes costs no copy each.
    void resize(std::size_t n) {
        if (n > FCapacity) Reshape(std::max(n, std::min(max_size(), 2 * FCapacity)));
        const std::size_t old = FSize;
        SetSize(n);
        // A value with member initialisers gets them; a number is left as it is.
        if (n > old) std::uninitialized_default_construct(FData + old, FData + n);
    }
    void resize(std::size_t n, const T& value) {
        const std::size_t old = FSize;
        resize(n);
        std::fill(FData + std::min(old, n), FData + n, value);
    }
    void push_back(const T& value) {
        const T v = value;  // value may lie in the storage that grows
        resize(FSize + 1);
        FData[FSize - 1] = v;
    }
    void clear() { SetSize(0); }
    // Moves the values after last down to first: from the front of a mapped block by whole large
    // pages, their pages move instead.
    T* erase(const T* first, const T* last) {
        const std::ptrdiff_t i = first - FData;
        T* const at = FData + i;
        const std::size_t n = std::size_t(last - first);
        if (n == 0) return at;
        Unpoison();
        void* moved = first == FData ? DropFrontLarge(FData, FCapacity * sizeof(T), n * sizeof(T)) : nullptr;
        if (moved != nullptr) FData = static_cast<T*>(moved);
        else std::memmove(at, last, std::size_t(end() - last) * sizeof(T));
        FSize -= n;
        PoisonTail();
        return FData + i;
    }

private:
    void Reshape(std::size_t capacity) {
        if (capacity > max_size()) throw std::bad_alloc();
        Unpoison();
        T* data = nullptr;
        try {
            if (capacity > 0 && FData == nullptr) data = static_cast<T*>(AllocateLarge(capacity * sizeof(T)));
            else if (capacity > 0)
                data = static_cast<T*>(
                    ResizeLarge(FData, FCapacity * sizeof(T), FSize * sizeof(T), capacity * sizeof(T)));
        } catch (...) {
            PoisonTail();
            throw;
        }
        if (capacity == 0 && FData != nullptr) FreeLarge(FData, FCapacity * sizeof(T));
        FData = data;
        FCapacity = capacity;
        FSize = std::min(FSize, capacity);
        PoisonTail();
    }
    void SetSize(std::size_t n) {
        Unpoison();
        FSize = n;
        PoisonTail();
    }
    // The poisoning is the sanitizer's alone: without it these are empty.
    void Unpoison() const {
        if (FData != nullptr) ASAN_UNPOISON_MEMORY_REGION(FData, FCapacity * sizeof(T));
    }
    void PoisonTail() const {
        if (FData != nullptr) ASAN_POISON_MEMORY_REGION(FData + FSize, (FCapacity - FSize) * sizeof(T));
    }

    T* FData = nullptr;
    std::size_t FSize = 0, FCapacity = 0;
};

}  // namespace plotvane
