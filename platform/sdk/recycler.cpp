/*
 * Hands out blocks of up to 1024 bytes from free lists, one per 16-byte size class, and passes
 * larger ones to the system. A freed block must come back with the size it was requested with,
 * since that alone selects its list.
 */
#include "platform/sdk/recycler.hpp"

#include <array>

namespace sdk::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every block goes to the system, so reuse does not hide a use after free.
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;  // bigger blocks go straight to the system

struct FreeBlock {
    FreeBlock* next;
};

std::array<FreeBlock*, kLargest / kGrain + 1>& free_lists() {
    static std::array<FreeBlock*, kLargest / kGrain + 1> lists{};
    return lists;
}

// Rounds up: 16 bytes give class 1, 17 give class 2, 1024 give class 64.
std::size_t size_class(std::size_t size) {
    return (size + kGrain - 1) / kGrain;
}

}  // namespace

void* recycled_allocate(std::size_t size) {
    if (!kRecycle || size > kLargest) return ::operator new(size);
    const std::size_t c = size_class(size);
    FreeBlock*& head = free_lists()[c];
    if (head) {
        FreeBlock* b = head;
        head = b->next;
        return b;
    }
    // Allocates the full class size, so the block can later serve any request of its class.
    return ::operator new(c* kGrain);
}

void recycled_free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kRecycle || size > kLargest) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = free_lists()[size_class(size)];
    head = new (block) FreeBlock{head};
}

}  // namespace sdk::detail
