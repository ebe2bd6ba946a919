#include "containers/array1.h"

#include <cstring>

#include "containers/block_request.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

std::int32_t *new_slots(std::int64_t n) noexcept {
    auto *b = static_cast<std::int32_t *>(request_block(static_cast<std::uint64_t>(n), sizeof(std::int32_t)));
    if (b != nullptr) std::memset(b, 0, static_cast<std::size_t>(n) * sizeof(std::int32_t));
    return b;
}

}  // namespace

void move_range(std::int32_t *block, std::int32_t s, std::int32_t e, std::int32_t d) noexcept {
    if (s > e || s < 0 || e < 0 || d < 0 || d == s) return;
    std::memmove(block + d, block + s, (static_cast<std::size_t>(e - s) + 1) * sizeof(std::int32_t));
}

void copy_range(const std::int32_t *source, std::int32_t s, std::int32_t e, std::int32_t *target,
                std::int32_t d) noexcept {
    if (s > e || s < 0 || e < 0 || d < 0) return;
    std::memcpy(target + d, source + s, (static_cast<std::size_t>(e - s) + 1) * sizeof(std::int32_t));
}

array1::array1() noexcept : lo(0), hi(-1), grow(0), count(0), cap(0), elems(nullptr), status(0) {}

array1::array1(std::int32_t first, std::int32_t last, std::int32_t increment) noexcept : array1() {
    setup(first, last, increment);
}

array1::array1(const array1 &a) noexcept : array1() { assign(a); }

array1 &array1::operator=(const array1 &a) noexcept {
    assign(a);
    return *this;
}

array1::~array1() {
    if (elems != nullptr) platform::heap_free(elems);
}

void array1::reset() noexcept {
    if (elems != nullptr) platform::heap_free(elems);
    lo = 0;
    hi = -1;
    grow = 0;
    count = 0;
    cap = 0;
    elems = nullptr;
    status = 0;
}

// count := n and hi := lo + n - 1, the latter wrapped to 32 bits without overflowing.
void array1::set_count(std::int64_t n) noexcept {
    count = static_cast<std::int32_t>(n);
    hi = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + static_cast<std::uint32_t>(n) - 1u);
}

std::int32_t array1::fail(std::int32_t code) noexcept {
    status = code;
    return -1;
}

std::int32_t array1::setup(std::int32_t first, std::int32_t last, std::int32_t increment) noexcept {
    return setup_range(first, last, increment);
}

// The last index comes in 64 bits, so that an empty range at lo = INT32_MIN (last = INT32_MIN - 1) can be given.
std::int32_t array1::setup_range(std::int32_t first, std::int64_t last, std::int32_t increment) noexcept {
    const std::int64_t n = last - first + 1;
    if (n < 0 || increment < 0) return fail(array_bad_argument);
    reset();
    lo = first;
    grow = increment;
    if (grow <= 0 && n <= 0) {
        set_count(0);
        return fail(array_bad_argument);
    }
    const std::int64_t slots = n > grow ? n : grow;
    elems = new_slots(slots);
    if (elems == nullptr) {
        // Without a block no index may be valid: the array is left in the reset state, with the new increment.
        lo = 0;
        hi = -1;
        return fail(array_out_of_memory);
    }
    set_count(n);
    cap = static_cast<std::int32_t>(slots);
    return 0;
}

// Assigning an array to itself changes nothing (its block would otherwise be released before it is read).
std::int32_t array1::assign(const array1 &a) noexcept {
    if (this == &a) return 0;
    if (setup_range(a.lo, a.end_index() - 1, a.grow) != 0) return -1;
    copy_range(a.elems, 0, count - 1, elems, 0);
    return 0;
}

std::int32_t array1::set_grow(std::int32_t g) noexcept {
    if (g < 0) return fail(array_bad_argument);
    grow = g;
    return 0;
}

std::int32_t array1::get(std::int32_t i, std::int32_t *value) noexcept {
    if (!in_range(i)) return fail(array_bad_argument);
    *value = elems[std::int64_t{i} - lo];
    return 0;
}

std::int32_t array1::get_ptr(std::int32_t i, std::int32_t **where) noexcept {
    if (!in_range(i)) return fail(array_bad_argument);
    *where = elems + (std::int64_t{i} - lo);
    return 0;
}

std::int32_t array1::set(std::int32_t i, std::int32_t value) noexcept {
    if (!in_range(i)) return fail(array_bad_argument);
    elems[std::int64_t{i} - lo] = value;
    return 0;
}

std::int32_t *array1::elem_ptr(std::int32_t i) const noexcept {
    if (!in_range(i)) return elems;
    return elems + (std::int64_t{i} - lo);
}

std::int32_t array1::insert_at(std::int32_t i, std::int32_t value) noexcept { return insert_slot(i, value); }

std::int32_t array1::add(std::int32_t value, std::int32_t at_end) noexcept {
    return insert_slot(at_end != 0 ? end_index() : lo, value);
}

// The index is taken in 64 bits so that the one past the end is exact; an insertion that would move the last index
// past the largest 32-bit index is refused as a bad index.
std::int32_t array1::insert_slot(std::int64_t i, std::int32_t value) noexcept {
    if (grow == 0) return -1;
    if ((!in_range(i) && i != end_index()) || end_index() > INT32_MAX) return fail(array_bad_argument);
    const auto p = static_cast<std::int32_t>(i - lo);
    if (count >= cap) {
        if (resize_block(std::int64_t{cap} + grow) != 0) return fail(array_out_of_memory);
        cap += grow;
    }
    move_range(elems, p, count - 1, p + 1);
    elems[p] = value;
    set_count(std::int64_t{count} + 1);
    return 0;
}

std::int32_t array1::remove_at(std::int32_t i) noexcept {
    if (grow == 0) return -1;
    if (count <= 0) return 0;
    if (!in_range(i)) return fail(array_bad_argument);
    const auto p = static_cast<std::int32_t>(std::int64_t{i} - lo);
    move_range(elems, p + 1, count - 1, p);
    set_count(std::int64_t{count} - 1);
    if (std::int64_t{count} + grow < cap) {
        if (resize_block(cap - grow) != 0) return fail(array_out_of_memory);
        cap -= grow;
    }
    return 0;
}

std::int32_t array1::drop(std::int32_t at_end) noexcept {
    if (at_end == 0 || count <= 0) return remove_at(lo);
    return remove_at(static_cast<std::int32_t>(end_index() - 1));
}

// Moves the elements into a block of new_size slots; -2 when the request fails (the old block stays).  A size of
// 0 or less releases the block.  A size beyond the 32-bit range cannot be requested and fails the same way.
std::int32_t array1::resize_block(std::int64_t new_size) noexcept {
    if (new_size <= 0) {
        if (elems != nullptr) platform::heap_free(elems);
        elems = nullptr;
        return 0;
    }
    std::int32_t *b = new_size > INT32_MAX ? nullptr : new_slots(new_size);
    if (b == nullptr) return -2;
    const std::int64_t keep = new_size < cap ? new_size : cap;
    copy_range(elems, 0, static_cast<std::int32_t>(keep) - 1, b, 0);
    if (elems != nullptr) platform::heap_free(elems);
    elems = b;
    return 0;
}

}  // namespace brodix1d
