#include <cstdint>

#include "cipher/des_engine.h"
#include "cipher/des_sp_table.h"

namespace brodix1d {
namespace {

constexpr std::uint32_t rotl(std::uint32_t v, unsigned n) noexcept { return (v << n) | (v >> (32 - n)); }
constexpr std::uint32_t rotr(std::uint32_t v, unsigned n) noexcept { return (v >> n) | (v << (32 - n)); }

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

// The S-box and P table in the form the rounds read it: indexed by a whole byte (the two high bits, which are
// not S-box input, select copies of the same entry, so no masking is needed), and every entry rotated left by
// one place, as the rounds hold both halves rotated left by one.
struct round_table {
    std::uint32_t entry[8][256];
};
constexpr round_table make_round_table() noexcept {
    round_table t{};
    for (unsigned b = 0; b < 8; ++b)
        for (unsigned x = 0; x < 256; ++x) t.entry[b][x] = rotl(des_sp.entry[b][x & 0x3F], 1);
    return t;
}
constexpr round_table round_sp = make_round_table();

// The round function f(R, K) on R rotated left by one, its result rotated likewise.  The expansion is folded
// into one more rotation: every S-box's six input bits sit at a byte-aligned position of A (S-boxes 1, 3, 5, 7)
// or B = R rotated (2, 4, 6, 8), where the pre-split round key meets them.
inline std::uint32_t round_function(std::uint32_t b, const std::uint32_t *key) noexcept {
    std::uint32_t a = rotr(b, 4);
    a ^= key[0];
    b ^= key[1];
    const auto &sp = round_sp.entry;
    // A balanced tree of XORs: three steps after the last look-up, not seven.
    return ((sp[0][a >> 24] ^ sp[2][(a >> 16) & 0xFF]) ^ (sp[4][(a >> 8) & 0xFF] ^ sp[6][a & 0xFF])) ^
           ((sp[1][b >> 24] ^ sp[3][(b >> 16) & 0xFF]) ^ (sp[5][(b >> 8) & 0xFF] ^ sp[7][b & 0xFF]));
}

// IP: byte n of the transposed word gathers bit n of the eight block bytes, byte 7's bit most significant.
inline void initial_permutation(const unsigned char *block, std::uint32_t &l, std::uint32_t &r) noexcept {
    std::uint64_t x = 0;
    for (unsigned i = 0; i < 8; ++i) x |= std::uint64_t{block[i]} << (8 * i);
    const std::uint64_t g = transpose_bits(x);
    l = byte_of(g, 6) << 24 | byte_of(g, 4) << 16 | byte_of(g, 2) << 8 | byte_of(g, 0);
    r = byte_of(g, 7) << 24 | byte_of(g, 5) << 16 | byte_of(g, 3) << 8 | byte_of(g, 1);
}

// IP^-1 on the preoutput R16 L16: output byte n holds, from its most significant bit down, bit n of L's byte 3,
// R's byte 3, L's byte 2, R's byte 2, L's byte 1, R's byte 1, L's byte 0 and R's byte 0.
inline void final_permutation(std::uint32_t l, std::uint32_t r, unsigned char *block) noexcept {
    std::uint64_t y = 0;
    for (unsigned k = 0; k < 4; ++k) {
        y |= std::uint64_t{(l >> (8 * k)) & 0xFFu} << (8 * (2 * k + 1));
        y |= std::uint64_t{(r >> (8 * k)) & 0xFFu} << (8 * (2 * k));
    }
    y = transpose_bits(y);
    for (unsigned i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(y >> (8 * i));
}

// Sixteen rounds, round keys 1 to 16 to encrypt, 16 down to 1 to decrypt.  Two rounds per step, so the halves
// trade places without a copy: after the step l and r are again L and R.
template <bool Encrypt>
inline void rounds(const std::uint32_t (*subkeys)[2], std::uint32_t &l, std::uint32_t &r) noexcept {
    std::uint32_t lr = rotl(l, 1);
    std::uint32_t rr = rotl(r, 1);
    for (int i = 0; i < 16; i += 2) {
        lr ^= round_function(rr, subkeys[Encrypt ? i : 15 - i]);
        rr ^= round_function(lr, subkeys[Encrypt ? i + 1 : 14 - i]);
    }
    l = rotr(lr, 1);
    r = rotr(rr, 1);
}

}  // namespace

void des_block(const des_request &req, unsigned char *block) noexcept {
    std::uint32_t l;
    std::uint32_t r;
    initial_permutation(block, l, r);
    if (req.direction == 0) {
        rounds<true>(req.subkeys, l, r);
    } else {
        rounds<false>(req.subkeys, l, r);
    }
    final_permutation(l, r, block);
}

void des_cbc_encrypt_blocks(const des_request &req, unsigned char *p, std::int32_t blocks,
                            unsigned char *chain) noexcept {
    if (blocks <= 0) return;
    // IP is linear, so IP(P ^ C) = IP(P) ^ IP(C), and IP of a ciphertext block is its preoutput with the halves
    // swapped: the chain runs in the permuted form, and both permutations of a block stay off the path from
    // one block to the next.
    std::uint32_t chain_l;
    std::uint32_t chain_r;
    initial_permutation(chain, chain_l, chain_r);
    for (std::int32_t i = 0; i < blocks; ++i, p += 8) {
        std::uint32_t l;
        std::uint32_t r;
        initial_permutation(p, l, r);
        l ^= chain_l;
        r ^= chain_r;
        rounds<true>(req.subkeys, l, r);
        final_permutation(l, r, p);
        chain_l = r;
        chain_r = l;
    }
    const unsigned char *last = p - 8;
    for (unsigned k = 0; k < 8; ++k) chain[k] = last[k];
}

}  // namespace brodix1d
