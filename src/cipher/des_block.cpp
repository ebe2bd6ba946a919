#include <cstdint>

#include "cipher/des_engine.h"
#include "cipher/des_permutation.h"
#include "cipher/des_sp_table.h"

namespace brodix1d {
namespace {

using des_perm::final_permutation;
using des_perm::initial_permutation;
using des_perm::rotl;
using des_perm::rotr;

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
