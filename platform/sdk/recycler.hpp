#pragma once
// Recycled storage for the SDKs' short-lived objects. Every load request makes a fresh ad
// object (as the real networks do), so a mediation walk creates and drops several of them,
// each with its slot, hundreds of times a minute. Their blocks go back on a free list per
// size and are handed out again, so a steady run stops calling the system allocator.
//
// The frame loop is single-threaded, and so are these lists. Blocks are never given back to
// the system: the lists hold at most what was alive at the busiest moment. Sanitizer builds
// use the plain allocator, so lifetime errors still show.

#include <cstddef>
#include <new>

namespace sdk::detail {

void* recycled_allocate(std::size_t size);
void recycled_free(void* block, std::size_t size) noexcept;

// Base of a class whose heap instances use recycled blocks (new T, std::make_unique<T>).
struct Recycled {
    static void* operator new(std::size_t size) { return recycled_allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        recycled_free(block, size);
    }
};

// The same for std::allocate_shared, which puts the object and its counts in one block.
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}  // NOLINT: rebinding
    T* allocate(std::size_t n) { return static_cast<T*>(recycled_allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { recycled_free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace sdk::detail
