// stack1_t<T>: a stack with a fixed number of slots, set by create.
//
// `init` and `release` are virtual, in the first two slots of the virtual table (init first), and every call to them
// from another operation goes through the virtual table, so a derived class's replacement applies everywhere.  Failures
// are kept in `status` (-1405 push onto a full stack, -1505 pop from an empty one, -1902 no block); only init and
// release clear it.
#pragma once

#include <cstdint>

#include "containers/block_request.h"
#include "platform/heap.h"

namespace brodix1d {

inline constexpr std::int32_t stack_full = -1405;
inline constexpr std::int32_t stack_empty = -1505;
inline constexpr std::int32_t stack_alloc_failed = -1902;

template <typename T>
class stack1_t {
public:
    std::uint32_t capacity;  // slots in the block
    std::uint32_t count;     // values on the stack
    std::int32_t status;     // 0, -1405, -1505 or -1902
    T *block;                // the owned block of capacity slots, or null
    T *top;                  // the next free slot

    stack1_t() noexcept { this->init(); }
    stack1_t(const stack1_t &) = delete;
    stack1_t &operator=(const stack1_t &) = delete;
    // Clears every field without releasing anything.
    virtual void init() noexcept {
        status = 0;
        capacity = 0;
        count = 0;
        block = nullptr;
        top = nullptr;
    }

    // Releases the block and clears every field.
    virtual void release() noexcept {
        status = 0;
        capacity = 0;
        count = 0;
        top = nullptr;
        if (block != nullptr) platform::heap_free(block);
        block = nullptr;
    }

    // Declared after init and release, so that these two hold the first two slots of the virtual table.
    virtual ~stack1_t() { this->release(); }

    // Replaces the stack by an empty one of n slots.  When the block request fails (-1902) the stack holds no block
    // and its capacity is 0, so nothing can be pushed.
    int create(std::uint32_t n) noexcept {
        this->release();
        block = static_cast<T *>(request_block(n, sizeof(T)));
        if (block == nullptr) {
            status = stack_alloc_failed;
            return -1;
        }
        capacity = n;
        top = block;
        return 0;
    }

    void push(T v) noexcept {
        if (count >= capacity) {
            status = stack_full;
            return;
        }
        *top++ = v;
        ++count;
    }

    // The value on top; 0 from an empty stack.
    T pop() noexcept {
        if (count == 0) {
            status = stack_empty;
            return 0;
        }
        --count;
        return *--top;
    }
};

extern template class stack1_t<int>;
extern template class stack1_t<long>;

}  // namespace brodix1d
