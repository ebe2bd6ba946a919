// array1: a dynamic array of 32-bit signed integers whose valid indexes run over lo..hi.
//
// Insertion and removal shift the later elements and move hi.  The block grows and shrinks by `grow` slots; an
// increment of 0 makes the array fixed in size.  Failures are kept in `status` (-1717 bad argument, -1901 out of
// memory); no success clears it.
//
// Validity of an index follows lo and count, and every index is computed in 64 bits, so the whole 32-bit range is
// safe: hi is lo + count - 1 in 32-bit two's-complement arithmetic, which for an empty array at lo = INT32_MIN
// reads INT32_MAX, yet no index of that empty array is valid.
#pragma once

#include <cstdint>

namespace brodix1d {

inline constexpr std::int32_t array_bad_argument = -1717;
inline constexpr std::int32_t array_out_of_memory = -1901;

class array1 {
public:
    std::int32_t lo;      // first valid index
    std::int32_t hi;      // last valid index; lo - 1 while empty (wrapping at INT32_MIN)
    std::int32_t grow;    // growth increment in slots; 0: fixed size
    std::int32_t count;   // hi - lo + 1
    std::int32_t cap;     // slots in the block
    std::int32_t *elems;  // the owned block of cap slots, or null
    std::int32_t status;  // 0, -1717 or -1901

    array1() noexcept;
    array1(std::int32_t first, std::int32_t last, std::int32_t increment) noexcept;
    array1(const array1 &a) noexcept;
    array1 &operator=(const array1 &a) noexcept;
    ~array1();

    // The range, the increment and a block of max(increment, count) slots.  After a failed block request (-1901)
    // the array is empty (lo 0, hi -1) with the new increment.
    std::int32_t setup(std::int32_t first, std::int32_t last, std::int32_t increment) noexcept;
    // Same range, increment and element values as a; -1 when its setup fails.
    std::int32_t assign(const array1 &a) noexcept;
    std::int32_t set_grow(std::int32_t g) noexcept;

    std::int32_t get(std::int32_t i, std::int32_t *value) noexcept;
    std::int32_t get_ptr(std::int32_t i, std::int32_t **where) noexcept;
    std::int32_t set(std::int32_t i, std::int32_t value) noexcept;
    // The element's address; for an index outside lo..hi the first slot's (null without a block).
    std::int32_t *elem_ptr(std::int32_t i) const noexcept;

    std::int32_t insert_at(std::int32_t i, std::int32_t value) noexcept;
    std::int32_t add(std::int32_t value, std::int32_t at_end) noexcept;  // at_end != 0: after hi, else before lo
    std::int32_t remove_at(std::int32_t i) noexcept;
    std::int32_t drop(std::int32_t at_end) noexcept;  // at_end != 0: the element at hi, else the one at lo

    std::int32_t get_count() const noexcept { return count; }
    std::int32_t get_cap() const noexcept { return cap; }

private:
    void reset() noexcept;
    bool in_range(std::int64_t i) const noexcept { return i >= lo && i - lo < count; }
    // One past the last valid index, exact in 64 bits.
    std::int64_t end_index() const noexcept { return std::int64_t{lo} + count; }
    void set_count(std::int64_t n) noexcept;
    std::int32_t setup_range(std::int32_t first, std::int64_t last, std::int32_t increment) noexcept;
    std::int32_t fail(std::int32_t code) noexcept;
    std::int32_t insert_slot(std::int64_t i, std::int32_t value) noexcept;
    std::int32_t resize_block(std::int64_t new_size) noexcept;
};

// Moves the elements in slots s..e of block to slots d..d + e - s, correct for overlapping ranges; nothing when
// s > e, when s, e or d is negative, or when d = s.
void move_range(std::int32_t *block, std::int32_t s, std::int32_t e, std::int32_t d) noexcept;
// Copies the elements in slots s..e of source to slots d..d + e - s of target; nothing when s > e or when s, e or
// d is negative.
void copy_range(const std::int32_t *source, std::int32_t s, std::int32_t e, std::int32_t *target,
                std::int32_t d) noexcept;

}  // namespace brodix1d
