// The heap request that every container of this directory makes for its blocks.
//
// Sizes are computed in 64 bits, so an element count times an element size never wraps round to a small block.
// A block larger than a 32-bit process could ever obtain is refused without asking the heap: such a request
// fails on every target the same way, and a 64-bit build never commits gigabytes for a runaway count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/heap.h"

namespace brodix1d {

inline constexpr std::uint64_t max_block_bytes = 0x7FFFFFFF;

// A block of count elements of elem_size bytes each, or null when the heap has none or the size is too large.
inline void *request_block(std::uint64_t count, std::size_t elem_size) noexcept {
    if (count > max_block_bytes / elem_size) return nullptr;
    return platform::heap_alloc(static_cast<std::size_t>(count * elem_size));
}

}  // namespace brodix1d
