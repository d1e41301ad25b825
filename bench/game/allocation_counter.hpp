#pragma once
// Heap allocations of the whole process since it started, counted by the replaced global
// operator new in allocation_counter.cpp (its own translation unit, so no caller inlines it).
//
// To find where a steady frame still allocates, run a benchmark with
// BENCH_TRACE_ALLOCATIONS=N in the environment: the first N allocations made while tracing is
// on print their call stacks to stderr (resolve them with addr2line -f -C -e BINARY).

#include <cstddef>

namespace bench {
std::size_t allocation_count();
// Between these calls (the measured frames), allocations are traced when the environment
// asks for it.
void begin_allocation_trace();
void end_allocation_trace();
}  // namespace bench
