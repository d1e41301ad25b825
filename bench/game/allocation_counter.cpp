#include "bench/game/allocation_counter.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

// The array and aligned forms reach these or keep to their own pairs; frees need no counting.
namespace {
std::size_t g_allocations = 0;
long g_trace_left = 0;  // stacks still to print while tracing
bool g_tracing = false;
bool g_in_trace = false;  // backtrace() may allocate on its first call

void trace() {
    if (!g_tracing || g_trace_left <= 0 || g_in_trace) return;
    g_in_trace = true;
    --g_trace_left;
    void* frames[24];
    const int n = ::backtrace(frames, 24);
    static const char kHeader[] = "---- allocation in a measured frame\n";
    (void)!::write(2, kHeader, sizeof kHeader - 1);
    ::backtrace_symbols_fd(frames, n, 2);
    g_in_trace = false;
}
}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    trace();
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
void begin_allocation_trace() {
    if (const char* n = std::getenv("BENCH_TRACE_ALLOCATIONS")) {
        g_trace_left = std::atol(n);
        g_tracing = g_trace_left > 0;
    }
}
void end_allocation_trace() {
    g_tracing = false;
}
}  // namespace bench
