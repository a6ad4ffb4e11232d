// Blocks for the large vectors: small ones from the heap, large ones mapped on large pages'
// boundaries, grown by moving their pages rather than their bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/mman.h>

#include "chart/model/large_vector.h"

namespace plotvane {

namespace {

// Large blocks freed lately, kept for the next ones of their size: a series cleared and filled
// again, or compacted, would otherwise have the system fault in and zero fresh pages each time
// (and a virtual machine's host may have taken the freed ones back). Bounded, so that memory
// given back still goes back, but for a few blocks.
class TLargeBlockCache {
public:
    static constexpr std::size_t kMostBytes = std::size_t(64) << 20, kMostBlocks = 4;

    void* Take(std::size_t bytes) {
        const std::lock_guard lock(FMutex);
        for (std::size_t i = 0; i < FCount; ++i)
            if (FBlocks[i].Bytes == bytes) {
                void* p = FBlocks[i].Block;
                FHeld -= bytes;
                FBlocks[i] = FBlocks[--FCount];
                return p;
            }
        return nullptr;
    }
    bool Keep(void* p, std::size_t bytes) {
        const std::lock_guard lock(FMutex);
        if (FCount == kMostBlocks || bytes > kMostBytes - FHeld) return false;
        FBlocks[FCount++] = {p, bytes};
        FHeld += bytes;
        return true;
    }

private:
    struct TBlock {
        void* Block;
        std::size_t Bytes;
    };
    std::mutex FMutex;
    std::array<TBlock, kMostBlocks> FBlocks{};
    std::size_t FCount = 0, FHeld = 0;
};

TLargeBlockCache& BlockCache() {
    // Never destroyed: blocks may be freed by static objects destroyed after it.
    static TLargeBlockCache* cache = new TLargeBlockCache;
    return *cache;
}

// Mapped blocks are whole large pages, so that blocks of near sizes share a size in the cache.
std::size_t LargeBytes(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
bool Mapped(std::size_t bytes) { return bytes >= kLargePage; }

// `bytes` (whole large pages) of fresh addresses on a large page's boundary, or nullptr where
// the system has none. Only reserved (no access, nothing committed) where `reserveOnly`: the
// place a block's pages move to.
void* MapAligned(std::size_t bytes, bool reserveOnly) {
    if (bytes > SIZE_MAX - kLargePage) return nullptr;
    const std::size_t span = bytes + kLargePage;
    void* p = mmap(nullptr, span, reserveOnly ? PROT_NONE : PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | (reserveOnly ? MAP_NORESERVE : 0), -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const std::uintptr_t from = std::uintptr_t(p), at = (from + kLargePage - 1) / kLargePage * kLargePage;
    if (at > from) munmap(p, at - from);
    if (from + span > at + bytes) munmap(reinterpret_cast<void*>(at + bytes), from + span - (at + bytes));
    void* block = reinterpret_cast<void*>(at);
    // Advice only: where the system has no large pages, small ones serve.
    if (!reserveOnly) madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
    if (!Mapped(bytes)) return ::operator new(bytes);
    if (bytes > SIZE_MAX - kLargePage) throw std::bad_alloc();
    bytes = LargeBytes(bytes);
    if (void* p = BlockCache().Take(bytes)) return p;
    if (void* p = MapAligned(bytes, false)) return p;
    throw std::bad_alloc();
}

void FreeLarge(void* p, std::size_t bytes) {
    if (!Mapped(bytes)) return ::operator delete(p);
    bytes = LargeBytes(bytes);
    if (!BlockCache().Keep(p, bytes)) munmap(p, bytes);
}

void* ResizeLarge(void* p, std::size_t bytes, std::size_t used, std::size_t newBytes) {
    if (Mapped(bytes) && Mapped(newBytes) && newBytes <= SIZE_MAX - kLargePage) {
        const std::size_t from = LargeBytes(bytes), to = LargeBytes(newBytes);
        if (from == to) return p;
        // Smaller in place; larger in place where the addresses after it are free, else its pages
        // move to a new place on a large page's boundary.
        void* q = mremap(p, from, to, 0);
        if (q != MAP_FAILED) return q;
        if (void* target = MapAligned(to, true)) {
            q = mremap(p, from, to, MREMAP_MAYMOVE | MREMAP_FIXED, target);
            if (q != MAP_FAILED) return q;
            munmap(target, to);
        }
    }
    // Between the heap and mapped blocks, or where the system cannot move pages: a copy.
    void* q = AllocateLarge(newBytes);
    std::memcpy(q, p, std::min(used, newBytes));
    FreeLarge(p, bytes);
    return q;
}

void* DropFrontLarge(void* p, std::size_t bytes, std::size_t drop) {
    if (!Mapped(bytes) || drop == 0 || drop % kLargePage != 0) return nullptr;
    const std::size_t size = LargeBytes(bytes);
    if (drop >= size) return nullptr;
    // The pages kept move to a new place of the block's size; the dropped ones go back.
    void* target = MapAligned(size, true);
    if (target == nullptr) return nullptr;
    void* q = mremap(static_cast<char*>(p) + drop, size - drop, size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (q == MAP_FAILED) {
        munmap(target, size);
        return nullptr;
    }
    munmap(p, drop);
    return q;
}

}  // namespace plotvane
