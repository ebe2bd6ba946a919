// A plain 64-bit word with the gates of both S-box circuit sets, for running the circuits outside the lane forms:
// and, or, xor, not, and-not, and the three-input gate ternary<F> computed from F's truth table (a constant, so
// nothing here branches on a word's value).
#pragma once

#include <cstdint>

namespace brodix1d::test {

struct word {
    std::uint64_t v;
};
inline word operator&(word a, word b) { return {a.v & b.v}; }
inline word operator|(word a, word b) { return {a.v | b.v}; }
inline word operator^(word a, word b) { return {a.v ^ b.v}; }
inline word operator~(word a) { return {~a.v}; }
inline word andn(word a, word b) { return {a.v & ~b.v}; }
template <int F>
inline word ternary(word a, word b, word c) {
    std::uint64_t r = 0;
    for (unsigned k = 0; k < 8; ++k)
        if ((F >> k) & 1) r |= ((k & 4) ? a.v : ~a.v) & ((k & 2) ? b.v : ~b.v) & ((k & 1) ? c.v : ~c.v);
    return {r};
}

}  // namespace brodix1d::test
