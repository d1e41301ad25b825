#pragma once
// One size-class pool for the small objects a frame loop makes and drops all the time:
// components, and the SDKs' ad objects with their slots (every load request makes a fresh ad
// object, as the real networks do). Blocks come in 16-byte classes carved from 64 KiB chunks;
// a freed block goes on its class's free list and serves the next object of that size, so
// consecutive components sit next to each other and a steady run stops calling the system
// allocator. Memory stays with the pool: at most what was alive at the busiest moment.
//
// The frame loop is single-threaded, and so is the pool: no locks. Sanitizer builds use the
// plain allocator, so a stale pointer shows as a use after free instead of silently reading
// whichever object reused the block.

#include <cstddef>

namespace engine {

void* pool_allocate(std::size_t size);
void pool_free(void* block, std::size_t size) noexcept;

// Base of a class whose heap instances come from the pool (new T, std::make_unique<T>).
struct Pooled {
    static void* operator new(std::size_t size) { return pool_allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { pool_free(block, size); }
};

// The same for std::allocate_shared, which puts the object and its counts in one block.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinding
    T* allocate(std::size_t n) { return static_cast<T*>(pool_allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pool_free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
