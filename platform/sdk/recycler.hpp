#pragma once
// The SDKs' short-lived objects come from the engine's pool: every load request makes a fresh
// ad object (as the real networks do), so a mediation walk creates and drops several of them,
// each with its slot, hundreds of times a minute, and a steady run should not reach the system
// allocator for them.

#include "platform/engine/pool.hpp"

namespace sdk::detail {

// Base of a class whose heap instances use pooled blocks (new T, std::make_unique<T>).
using Recycled = engine::Pooled;

// The same for std::allocate_shared, which puts the object and its counts in one block.
template <class T>
using RecyclingAllocator = engine::PoolAllocator<T>;

}  // namespace sdk::detail
