#pragma once
// Heap allocations of the whole process since it started, counted by the replaced global
// operator new in allocation_counter.cpp (its own translation unit, so no caller inlines it).

#include <cstddef>

namespace bench {
std::size_t allocation_count();
}
