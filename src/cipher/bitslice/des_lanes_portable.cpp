// The bitsliced engine on plain 64-bit words: 64 blocks a batch, on every target.
#include <cstddef>
#include <cstdint>

#include "cipher/bitslice/des_lanes.h"

namespace brodix1d {
namespace {

// The lane type the engine templates run on: one 64-bit word, with every gate a plain integer
// operation on all 64 bits at once.
struct lane64 {
    // No ternary() exists for lane64, so circuits built on that gate cannot compile for it.
    static constexpr bool ternary_gates = false;
    std::uint64_t v;
    static lane64 all(std::uint64_t w) noexcept { return {w}; }
};
inline lane64 operator&(lane64 a, lane64 b) noexcept { return {a.v & b.v}; }
inline lane64 operator|(lane64 a, lane64 b) noexcept { return {a.v | b.v}; }
inline lane64 operator^(lane64 a, lane64 b) noexcept { return {a.v ^ b.v}; }
inline lane64 operator~(lane64 a) noexcept { return {~a.v}; }
// The second operand is the inverted one: a = 1100, b = 1010 gives 0100.
inline lane64 andn(lane64 a, lane64 b) noexcept { return {a.v & ~b.v}; }
template <unsigned N>
inline lane64 shr(lane64 a) noexcept {
    return {a.v >> N};
}
template <unsigned N>
inline lane64 shl(lane64 a) noexcept {
    return {a.v << N};
}
template <typename V>
inline V load(const unsigned char *p) noexcept {
    std::uint64_t w = 0;
    // Byte 0 lands in the low bits whatever the host's byte order. Widening before the shift
    // matters: a promoted int cannot be shifted by 32 or more.
    for (unsigned i = 0; i < 8; ++i) w |= std::uint64_t{p[i]} << (8 * i);
    return {w};
}
inline void store(unsigned char *p, lane64 a) noexcept {
    // Inverse of load: the cast keeps the low eight bits of each shifted word.
    for (unsigned i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(a.v >> (8 * i));
}

}  // namespace
}  // namespace brodix1d

#include "cipher/bitslice/des_bitslice.h"

namespace brodix1d::BRODIX1D_DES_FORM_NAMESPACE {

void ecb_portable(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    bitslice::ecb<lane64>(key, encrypt, p, n);
}

void cbc_decrypt_portable(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    bitslice::cbc_decrypt<lane64>(key, iv, p, n);
}

}  // namespace brodix1d::BRODIX1D_DES_FORM_NAMESPACE
