#include <cstdint>

#include "cipher/des_engine.h"
#include "cipher/des_sp_table.h"

namespace brodix1d {
namespace {

std::uint32_t rotl(std::uint32_t v, unsigned n) noexcept { return (v << n) | (v >> (32 - n)); }
std::uint32_t rotr(std::uint32_t v, unsigned n) noexcept { return (v >> n) | (v << (32 - n)); }

// Transposes the 8x8 bit matrix whose row b is byte b (bit 8b + n of the word): afterwards byte n holds bit n of
// every former byte b in its bit b.  The transposition is its own inverse.
std::uint64_t transpose_bits(std::uint64_t x) noexcept {
    std::uint64_t t = ((x >> 7) ^ x) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = ((x >> 14) ^ x) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = ((x >> 28) ^ x) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

std::uint32_t byte_of(std::uint64_t x, unsigned n) noexcept { return static_cast<std::uint32_t>(x >> (8 * n)) & 0xFFu; }

// The round function f(R, K) with the expansion folded into two rotations: every S-box's six input bits sit at a
// byte-aligned position of A (S-boxes 1, 3, 5, 7) or B (2, 4, 6, 8), where the pre-split round key meets them.
std::uint32_t round_function(std::uint32_t r, const std::uint32_t *key) noexcept {
    std::uint32_t b = rotl(r, 1);
    std::uint32_t a = rotr(b, 4);
    a ^= key[0];
    b ^= key[1];
    const auto &sp = des_sp.entry;
    return sp[0][(a >> 24) & 0x3F] | sp[2][(a >> 16) & 0x3F] | sp[4][(a >> 8) & 0x3F] | sp[6][a & 0x3F] |
           sp[1][(b >> 24) & 0x3F] | sp[3][(b >> 16) & 0x3F] | sp[5][(b >> 8) & 0x3F] | sp[7][b & 0x3F];
}

}  // namespace

void des_block(const des_request &req, unsigned char *block) noexcept {
    std::uint64_t x = 0;
    for (unsigned i = 0; i < 8; ++i) x |= std::uint64_t{block[i]} << (8 * i);

    // IP: byte n of the transposed word gathers bit n of the eight block bytes, byte 7's bit most significant.
    const std::uint64_t g = transpose_bits(x);
    std::uint32_t l = byte_of(g, 6) << 24 | byte_of(g, 4) << 16 | byte_of(g, 2) << 8 | byte_of(g, 0);
    std::uint32_t r = byte_of(g, 7) << 24 | byte_of(g, 5) << 16 | byte_of(g, 3) << 8 | byte_of(g, 1);

    // Round keys 1 to 16 to encrypt, 16 down to 1 to decrypt.  Two rounds per step, so the halves trade places
    // without a copy: after the step l and r are again L and R.
    const bool encrypt = req.direction == 0;
    for (int i = 0; i < 16; i += 2) {
        const int first = encrypt ? i : 15 - i;
        const int second = encrypt ? i + 1 : 14 - i;
        l ^= round_function(r, req.subkeys[first]);
        r ^= round_function(l, req.subkeys[second]);
    }

    // IP^-1 on the preoutput R16 L16: output byte n holds, from its most significant bit down, bit n of L's byte 3,
    // R's byte 3, L's byte 2, R's byte 2, L's byte 1, R's byte 1, L's byte 0 and R's byte 0.
    std::uint64_t y = 0;
    for (unsigned k = 0; k < 4; ++k) {
        y |= std::uint64_t{(l >> (8 * k)) & 0xFFu} << (8 * (2 * k + 1));
        y |= std::uint64_t{(r >> (8 * k)) & 0xFFu} << (8 * (2 * k));
    }
    y = transpose_bits(y);
    for (unsigned i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(y >> (8 * i));
}

}  // namespace brodix1d
