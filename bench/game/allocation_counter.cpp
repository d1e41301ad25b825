#include "bench/game/allocation_counter.hpp"

#include <cstdlib>
#include <new>

// The array and aligned forms reach these or keep to their own pairs; frees need no counting.
namespace {
std::size_t g_allocations = 0;
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace bench {
std::size_t allocation_count() {
    return g_allocations;
}
}  // namespace bench
