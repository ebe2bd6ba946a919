// array1 and stack1_t programs checked step by step against a model of each.
#include <cstdint>
#include <vector>

#include "containers/array1.h"
#include "containers/stack1.h"
#include "fuzz_input.h"

namespace brodix1d::fuzzing {
namespace {

// What an array1 should hold: its range start, its values, increment, slots and sticky status.
struct array_model {
    std::int32_t lo = 0;
    std::vector<std::int32_t> values;
    std::int32_t grow = 0;
    // Slots kept, at least as many as there are values: model_setup, model_insert and model_remove
    // each preserve this.
    std::int64_t cap = 0;
    std::int32_t status = 0;

    // One past the last index, in 64 bits because it can leave the 32-bit range: a single value at
    // INT32_MAX gives 2147483648.
    std::int64_t end() const { return std::int64_t{lo} + static_cast<std::int64_t>(values.size()); }
    bool in_range(std::int64_t i) const { return i >= lo && i < end(); }
    // Records the code and returns the -1 that callers compare with. Later successes leave the
    // status alone; only the reset in model_setup clears it.
    std::int32_t fail(std::int32_t code) {
        status = code;
        return -1;
    }
};

void same(const array1 &a, const array_model &m) {
    FUZZ_CHECK(a.lo == m.lo);
    FUZZ_CHECK(a.count == static_cast<std::int32_t>(m.values.size()));
    // Unsigned arithmetic lets the bound wrap where signed would overflow: an array at INT32_MIN
    // whose last value was removed has hi equal to INT32_MAX. An empty array at 0 has hi -1.
    FUZZ_CHECK(a.hi == static_cast<std::int32_t>(static_cast<std::uint32_t>(m.lo) +
                                                 static_cast<std::uint32_t>(m.values.size()) - 1u));
    FUZZ_CHECK(a.grow == m.grow);
    FUZZ_CHECK(a.cap == m.cap);
    FUZZ_CHECK(a.status == m.status);
    for (std::size_t k = 0; k < m.values.size(); ++k) FUZZ_CHECK(a.elems[k] == m.values[k]);
}

// An index near the array (often just outside it) or anywhere in the 32-bit range.
std::int32_t some_index(input &in, const array_model &m) {
    if (in.byte() < 64) return in.edgy_int32();
    // Reaches two below the start to two past end(): with lo 10 and three values, 8 to 15 where 10
    // to 12 are valid. Near the 32-bit limits the sum can fall outside, hence the clamps.
    std::int64_t i =
        std::int64_t{m.lo} + static_cast<std::int64_t>(in.choice(static_cast<std::uint32_t>(m.values.size() + 5))) - 2;
    if (i < INT32_MIN) i = INT32_MIN;
    if (i > INT32_MAX) i = INT32_MAX;
    return static_cast<std::int32_t>(i);
}

// last is 64-bit so that an empty range can be passed as end() - 1 even when lo is INT32_MIN.
std::int32_t model_setup(array_model &m, std::int32_t first, std::int64_t last, std::int32_t inc) {
    const std::int64_t n = last - first + 1;
    // This refusal changes the status alone; the old range and values survive.
    if (n < 0 || inc < 0) return m.fail(array_bad_argument);
    m = array_model{};
    m.lo = first;
    m.grow = inc;
    // An empty range that cannot grow is refused only after the reset, so the new lo stays, with
    // no values and no slots.
    if (inc <= 0 && n <= 0) return m.fail(array_bad_argument);
    m.values.assign(static_cast<std::size_t>(n), 0);
    // The larger of the two: range 1 to 3 with increment 5 gives 5 slots, with increment 2 gives
    // 3.
    m.cap = n > inc ? n : inc;
    return 0;
}

std::int32_t model_insert(array_model &m, std::int64_t i, std::int32_t v) {
    // A fixed-size array refuses without touching the status, unlike a bad index.
    if (m.grow == 0) return -1;
    // end() is a valid place to insert, meaning append. Once INT32_MAX is in use there is no index
    // left for another value, wherever it is inserted.
    if ((!m.in_range(i) && i != m.end()) || m.end() > INT32_MAX) return m.fail(array_bad_argument);
    // One step is enough, since values never outnumber slots and the increment is at least 1 here.
    if (static_cast<std::int64_t>(m.values.size()) >= m.cap) m.cap += m.grow;
    m.values.insert(m.values.begin() + (i - m.lo), v);
    return 0;
}

std::int32_t model_remove(array_model &m, std::int64_t i) {
    if (m.grow == 0) return -1;
    // Comes before the range check, so removing from an empty growable array succeeds for any
    // index.
    if (m.values.empty()) return 0;
    if (!m.in_range(i)) return m.fail(array_bad_argument);
    m.values.erase(m.values.begin() + (i - m.lo));
    // Gives back at most one increment per removal, and only with slack left: with 10 slots and
    // increment 5, five remaining values keep all 10, four reduce them to 5.
    if (static_cast<std::int64_t>(m.values.size()) + m.grow < m.cap) m.cap -= m.grow;
    return 0;
}

std::int32_t small_increment(input &in) {
    static const std::int32_t incs[] = {0, 1, 2, 3, 5, 16, -1, INT32_MIN};
    return incs[in.choice(8)];
}

void array_program(input &in) {
    array1 a;
    array_model m;
    array1 other;
    array_model other_m;
    while (!in.empty()) {
        switch (in.choice(11)) {
            case 0: {
                const std::int32_t first = in.edgy_int32();
                // Runs from first - 2 to first + 37, so the lengths include -1, which setup must
                // refuse, and 0.
                const std::int64_t last = std::int64_t{first} + static_cast<std::int64_t>(in.choice(40)) - 2;
                if (last > INT32_MAX || last < INT32_MIN) break;
                const std::int32_t inc = small_increment(in);
                FUZZ_CHECK(a.setup(first, static_cast<std::int32_t>(last), inc) == model_setup(m, first, last, inc));
                break;
            }
            case 1: {
                const std::int32_t i = some_index(in, m);
                // A marker value: a failed get must leave the caller's variable as it was.
                std::int32_t v = 12345;
                const std::int32_t r = a.get(i, &v);
                if (m.in_range(i)) {
                    FUZZ_CHECK(r == 0 && v == m.values[static_cast<std::size_t>(std::int64_t{i} - m.lo)]);
                } else {
                    FUZZ_CHECK(r == m.fail(array_bad_argument) && v == 12345);
                }
                break;
            }
            case 2: {
                const std::int32_t i = some_index(in, m);
                const std::int32_t v = in.edgy_int32();
                const std::int32_t r = a.set(i, v);
                if (m.in_range(i)) {
                    m.values[static_cast<std::size_t>(std::int64_t{i} - m.lo)] = v;
                    FUZZ_CHECK(r == 0);
                } else {
                    FUZZ_CHECK(r == m.fail(array_bad_argument));
                }
                break;
            }
            case 3: {
                const std::int32_t i = some_index(in, m);
                const std::int32_t v = in.edgy_int32();
                FUZZ_CHECK(a.insert_at(i, v) == model_insert(m, i, v));
                break;
            }
            case 4: {
                const std::int32_t v = in.edgy_int32();
                const bool at_end = in.byte() & 1;
                // Adding at the front inserts at lo, which stays fixed while the existing values
                // move up one index.
                FUZZ_CHECK(a.add(v, at_end ? 1 : 0) == model_insert(m, at_end ? m.end() : m.lo, v));
                break;
            }
            case 5: {
                const std::int32_t i = some_index(in, m);
                FUZZ_CHECK(a.remove_at(i) == model_remove(m, i));
                break;
            }
            case 6: {
                const bool at_end = in.byte() & 1;
                const std::int64_t i = m.values.empty() ? m.lo : (at_end ? m.end() - 1 : m.lo);
                FUZZ_CHECK(a.drop(at_end ? 1 : 0) == model_remove(m, i));
                break;
            }
            case 7: {
                // Copy into the other array: its setup with this range and increment, then the values.
                const std::int32_t r = model_setup(other_m, m.lo, m.end() - 1, m.grow);
                if (r == 0) other_m.values = m.values;
                FUZZ_CHECK(other.assign(a) == r);
                same(other, other_m);
                break;
            }
            case 8: {
                const std::int32_t g = small_increment(in);
                if (g < 0) {
                    FUZZ_CHECK(a.set_grow(g) == m.fail(array_bad_argument));
                } else {
                    FUZZ_CHECK(a.set_grow(g) == 0);
                    // Slots stay as they are; the new increment takes effect at the next insert or
                    // remove. Zero freezes the length.
                    m.grow = g;
                }
                break;
            }
            case 9: {
                const std::int32_t i = some_index(in, m);
                const std::int32_t *p = a.elem_ptr(i);
                if (m.in_range(i)) {
                    FUZZ_CHECK(p == a.elems + (std::int64_t{i} - m.lo));
                } else {
                    // An index out of range yields the first element's address and, as the check
                    // after the switch confirms, no error status. The pointer is only compared, so
                    // an empty array is fine.
                    FUZZ_CHECK(p == a.elems);
                }
                break;
            }
            default: {
                // A copy made by construction has the range, increment and values of the other array.
                array1 t(other);
                array_model tm;
                // A constructor has no return code, so a refused setup shows only in the copy's
                // status, which same() compares.
                if (model_setup(tm, other_m.lo, other_m.end() - 1, other_m.grow) == 0) tm.values = other_m.values;
                same(t, tm);
                break;
            }
        }
        // Runs after refused steps too, so a failure that disturbs the array is caught at once.
        same(a, m);
    }
}

// Values come from 32 bits and fit both int and long. Two of the four choices push, which helps
// the stack reach its limit.
template <typename T>
void stack_program(input &in) {
    stack1_t<T> s;
    std::vector<T> model;
    std::uint32_t capacity = 0;
    std::int32_t status = 0;
    while (!in.empty()) {
        switch (in.choice(4)) {
            case 0: {
                const std::uint32_t n = in.choice(64);
                // Creating again discards the contents and clears the status; a capacity of 0 is
                // accepted, and then every push reports full.
                FUZZ_CHECK(s.create(n) == 0);
                model.clear();
                capacity = n;
                status = 0;
                break;
            }
            case 1:
            case 2: {
                const T v = static_cast<T>(in.edgy_int32());
                s.push(v);
                if (model.size() < capacity) {
                    model.push_back(v);
                } else {
                    // The value is dropped and the contents stay unchanged. This status outlasts
                    // later successful pushes and pops.
                    status = stack_full;
                }
                break;
            }
            default: {
                const T v = s.pop();
                if (model.empty()) {
                    status = stack_empty;
                    FUZZ_CHECK(v == 0);
                } else {
                    FUZZ_CHECK(v == model.back());
                    model.pop_back();
                }
                break;
            }
        }
        FUZZ_CHECK(s.capacity == capacity);
        FUZZ_CHECK(s.count == model.size());
        FUZZ_CHECK(s.status == status);
        // top points one past the newest value. With capacity 0 the pointers are not compared.
        FUZZ_CHECK(capacity == 0 || s.top == s.block + model.size());
    }
}

}  // namespace

void run(input &in) {
    switch (in.choice(3)) {
        case 0:
            array_program(in);
            break;
        case 1:
            stack_program<int>(in);
            break;
        default:
            // long is wider than int on 64-bit Linux but the same size on Windows, so this covers
            // a second element size only on some targets.
            stack_program<long>(in);
            break;
    }
}

}  // namespace brodix1d::fuzzing
