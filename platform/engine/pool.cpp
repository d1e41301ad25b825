/*
 * Requests of up to 1024 bytes are rounded up to a 16-byte class and served from that class's free
 * list, then from the cursor in its current chunk, then from a new chunk. Freed blocks are linked
 * in place, so pool_free must be given the size that pool_allocate got: a size from another class
 * would put the block on the wrong list.
 */
#include "platform/engine/pool.hpp"

#include <new>
#include <vector>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define ADGAME_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADGAME_POOL 0
#endif
#endif
#ifndef ADGAME_POOL
#define ADGAME_POOL 1
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 1024;  // bigger blocks go straight to the system
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    std::size_t remaining = 0;
};

struct Pool {
    SizeClass classes[kLargest / kGranule + 1];
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: pooled objects may outlive the statics
    return *p;
}

std::size_t size_class(std::size_t size) {
    // Sizes 1 to 16 give class 1, 17 gives 2, and 1024 gives 64, the last index of the table.
    return (size + kGranule - 1) / kGranule;
}

}  // namespace

void* pool_allocate(std::size_t size) {
    if (!ADGAME_POOL || size > kLargest) return ::operator new(size);
    const std::size_t cls = size_class(size);
    SizeClass& c = pool().classes[cls];
    if (FreeBlock* f = c.free) {
        c.free = f->next;
        return f;
    }
    const std::size_t bytes = cls * kGranule;
    // The 48-byte class fits 1365 blocks in a chunk; the 16 bytes left over are abandoned.
    if (c.remaining < bytes) {
        c.cursor = static_cast<char*>(::operator new(kChunk));
        c.remaining = kChunk;
    }
    void* p = c.cursor;
    c.cursor += bytes;
    c.remaining -= bytes;
    return p;
}

void pool_free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!ADGAME_POOL || size > kLargest) {
        ::operator delete(block);
        return;
    }
    SizeClass& c = pool().classes[size_class(size)];
    c.free = new (block) FreeBlock{c.free};
}

}  // namespace engine
