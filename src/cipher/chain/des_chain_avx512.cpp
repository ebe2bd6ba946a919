// The AVX-512 chain form (F, VL, BW, VBMI, BITALG): one block's rounds in vector registers only, the
// halves held expanded, so that no round leaves the vector unit.
//
// The layouts (des_short_tables.h for the round's constants).  A half H is held "spread": lane b, byte c (c < 6)
// holds in its bit c bit c of S-box b's six input bits of H, the expansion E included, every other bit clear.  A
// round's selector vector holds in lane b, byte c the whole six-bit input (key included) of the S-box that feeds
// that expanded bit, which is output bit p = 28 - 4b + c (mod 32) of the round function.
//
// A round: six multishifts (vpmultishiftqb), one per c, each take in byte c of lane b the eight bits of a 64-bit
// constant that start at the input: the constant is output bit p's truth table rotated left by c, so bit c of the
// byte is that output bit; zero-masking keeps byte c only.  Two ternary-logic steps OR the six and keep bit c of
// each byte c: the round function's result, expanded and spread.  The next round's inputs follow by linearity:
// E(H(i+1)) ^ K(i+1) = E(H(i-1)) ^ E(f) ^ K(i+1), and with both sides spread, one sum of absolute byte differences
// (vpsadbw) of E(f) against E(H(i-1)) ^ K(i+1) is their XOR packed into the low byte of lane b: every byte holds at
// most bit c, so |a - b| is a ^ b and the sum is an OR.  One byte permutation (vpermb) lays these inputs out for
// the multishifts.  None of these take time by their operands, and nothing is looked up in memory.
//
// The chain: IP is linear and the ciphertext's IP is its preoutput with the halves swapped, so block i + 1's halves
// are IP of its plaintext XOR block i's last two halves, all spread, and the chain never leaves its layout.  A
// block comes in by two multishifts of its word (IP and the expansion are bit permutations), loaded one block
// ahead; it goes out by one byte permutation and one bit shuffle (FP and the inverse of the spreading).  Both
// stay off the chain's path.
#include "cipher/chain/des_chain.h"

#if BRODIX1D_DES_CHAIN_AVX
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cipher/des_permutation.h"
#include "cipher/des_short_tables.h"
#include "cipher/secure_wipe.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512bw,avx512vbmi,avx512bitalg"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512vbmi,avx512bitalg")
// The intrinsics' headers leave the upper lanes of a widened 128-bit vector undefined on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace brodix1d {
namespace {
namespace des_chain {

using des_short::round;

// The expanded bit (b, c), as an output bit of the round function (and a bit of the half).
constexpr unsigned expanded_bit(unsigned b, unsigned c) noexcept { return (28u + 32u - 4u * b + c) % 32u; }

constexpr std::uint64_t rotl64(std::uint64_t v, unsigned n) noexcept {
    return n == 0 ? v : (v << n) | (v >> (64u - n));
}

struct avx512_tables {
    std::uint64_t truth[6][8];        // multishift c, lane b: output bit (b, c)'s truth table rotated left by c
    unsigned char select[64];         // byte 8b + c: the byte of the packed inputs that feeds bit (b, c)
    unsigned char key_index[16][64];  // round r, byte 8b + c: the key bit of S-box b's input bit c
    // Block in, spread: byte 8b + c, where bit (b, c) of IP's left (right) half, rotated left by one, stands in
    // the block loaded as a little-endian word, less c: a multishift window that starts there brings it to bit c.
    unsigned char block_l[64];
    unsigned char block_r[64];
    // Block out: byte 8n + j picks from L16 spread (bytes 0..63) and R16 spread (64..127) the byte that holds
    // bit 8n + j of the ciphertext word, and a bit shuffle picks bit c of byte j of lane n, index 8j + c.
    unsigned char out_byte[64];
    unsigned char out_bit[64];
};

constexpr avx512_tables make_avx512_tables() noexcept {
    avx512_tables t{};
    for (unsigned b = 0; b < 8; ++b) {
        for (unsigned c = 0; c < 6; ++c) {
            const unsigned p = expanded_bit(b, c);
            t.truth[c][b] = rotl64(round.lookup[p], c);
            t.select[8 * b + c] = static_cast<unsigned char>(8 * round.sbox[p]);
            for (unsigned r = 0; r < 16; ++r) t.key_index[r][8 * b + c] = round.key_bit[r][b][c];
        }
        for (unsigned c = 6; c < 8; ++c) t.select[8 * b + c] = static_cast<unsigned char>(8 * b);
    }
    // Where each bit of the rotated halves comes from in the block, and where each bit of L16 and R16 goes.
    unsigned from_l[32]{}, from_r[32]{};
    for (unsigned q = 0; q < 64; ++q) {
        std::uint32_t l = 0, r = 0;
        des_perm::initial_permutation(std::uint64_t{1} << q, l, r);
        l = des_perm::rotl(l, 1);
        r = des_perm::rotl(r, 1);
        for (unsigned i = 0; i < 32; ++i) {
            if ((l >> i) & 1u) from_l[i] = q;
            if ((r >> i) & 1u) from_r[i] = q;
        }
    }
    for (unsigned b = 0; b < 8; ++b)
        for (unsigned c = 0; c < 6; ++c) {
            const unsigned p = expanded_bit(b, c);
            t.block_l[8 * b + c] = static_cast<unsigned char>((from_l[p] + 64 - c) % 64);
            t.block_r[8 * b + c] = static_cast<unsigned char>((from_r[p] + 64 - c) % 64);
        }
    // Half bit i is held in S-box b's input bit c for the one b with c in 1..4.
    for (unsigned i = 0; i < 32; ++i) {
        unsigned b = 0, c = 0;
        for (unsigned bb = 0; bb < 8; ++bb)
            for (unsigned cc = 1; cc < 5; ++cc)
                if (expanded_bit(bb, cc) == i) b = bb, c = cc;
        for (unsigned half = 0; half < 2; ++half) {
            const std::uint32_t one = des_perm::rotr(std::uint32_t{1} << i, 1);
            const std::uint64_t y =
                half == 0 ? des_perm::final_permutation(one, 0) : des_perm::final_permutation(0, one);
            unsigned o = 0;
            while (((y >> o) & 1u) == 0) ++o;
            t.out_byte[o] = static_cast<unsigned char>(64 * half + 8 * b + c);
            t.out_bit[o] = static_cast<unsigned char>(8 * (o % 8) + c);
        }
    }
    return t;
}

alignas(64) constexpr avx512_tables avx512_table = make_avx512_tables();

// Bit c of byte c, c < 6, in every lane: where a spread half may have bits.
constexpr long long spread_mask = 0x0000201008040201ll;

inline __m512i load(const void *p) noexcept { return _mm512_loadu_si512(p); }

struct constants {
    __m512i truth[6];
    __m512i select;
    __m512i mask;
    __m512i block_l;
    __m512i block_r;
    __m512i out_byte;
    __m512i out_bit;
};

inline void load_constants(constants &k) noexcept {
#pragma GCC unroll 6
    for (unsigned c = 0; c < 6; ++c) k.truth[c] = load(avx512_table.truth[c]);
    k.select = load(avx512_table.select);
    k.mask = _mm512_set1_epi64(spread_mask);
    k.block_l = load(avx512_table.block_l);
    k.block_r = load(avx512_table.block_r);
    k.out_byte = load(avx512_table.out_byte);
    k.out_bit = load(avx512_table.out_bit);
}

// A block's word in every lane, for block_in: IP is a bit permutation, so each spread bit is one multishift
// window away.  The bits outside the spread positions are left for the caller's mask.
inline __m512i block_word(const unsigned char *p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return _mm512_set1_epi64(static_cast<long long>(w));
}

// One half of IP of a block word, spread (selection: the constants' block_l or block_r).
inline __m512i block_half(const constants &k, __m512i selection, __m512i word) noexcept {
    return _mm512_and_si512(_mm512_multishift_epi64_epi8(selection, word), k.mask);
}

// The ciphertext block of L16 and R16, spread: one byte permutation brings to lane n the bytes that hold output
// byte n's bits, one bit shuffle gathers them.
inline void block_out(const constants &k, __m512i l16, __m512i r16, unsigned char *p) noexcept {
    const __m512i bytes = _mm512_permutex2var_epi8(l16, k.out_byte, r16);
    const std::uint64_t w = _cvtmask64_u64(_mm512_bitshuffle_epi64_mask(bytes, k.out_bit));
    std::memcpy(p, &w, 8);
}

// The round keys, spread: lane b, byte c, bit c is the key bit XORed into S-box b's input bit c.
struct keys {
    __m512i round[16];
};

inline void schedule(const unsigned char *key, keys &ks) noexcept {
    std::uint64_t k;
    std::memcpy(&k, key, 8);
    const __m512i kv = _mm512_set1_epi64(static_cast<long long>(k));
    const __m512i mask = _mm512_set1_epi64(spread_mask);
#pragma GCC unroll 16
    for (unsigned r = 0; r < 16; ++r)
        ks.round[r] = _mm512_maskz_mov_epi8(_mm512_bitshuffle_epi64_mask(kv, load(avx512_table.key_index[r])), mask);
    k = 0;
}

// The spread E(f) of a round whose selector vector is x.
inline __m512i round_function(const constants &k, __m512i x) noexcept {
    const __m512i v0 = _mm512_maskz_multishift_epi64_epi8(0x0101010101010101ull, x, k.truth[0]);
    const __m512i v1 = _mm512_maskz_multishift_epi64_epi8(0x0202020202020202ull, x, k.truth[1]);
    const __m512i v2 = _mm512_maskz_multishift_epi64_epi8(0x0404040404040404ull, x, k.truth[2]);
    const __m512i v3 = _mm512_maskz_multishift_epi64_epi8(0x0808080808080808ull, x, k.truth[3]);
    const __m512i v4 = _mm512_maskz_multishift_epi64_epi8(0x1010101010101010ull, x, k.truth[4]);
    const __m512i v5 = _mm512_maskz_multishift_epi64_epi8(0x2020202020202020ull, x, k.truth[5]);
    const __m512i a = _mm512_ternarylogic_epi64(v0, v1, v2, 0xFE);  // a | b | c
    const __m512i b = _mm512_ternarylogic_epi64(v3, v4, v5, 0xFE);
    return _mm512_ternarylogic_epi64(a, b, k.mask, 0xA8);  // (a | b) & c
}

// The selector vector of the inputs whose spread bits XOR to a ^ b.
inline __m512i selector(const constants &k, __m512i a, __m512i b) noexcept {
    return _mm512_permutexvar_epi8(k.select, _mm512_sad_epu8(a, b));
}

// The sixteen rounds from round 1's selector vector x, on h_before = H0 and h = H1 spread; they end as H16 (L16)
// and H17 (R16).  Decryption takes the round keys in reverse order.
template <bool Encrypt>
[[gnu::always_inline]] inline void rounds(const constants &k, const keys &ks, __m512i x, __m512i &h_before,
                                          __m512i &h) noexcept {
#pragma GCC unroll 16
    for (unsigned j = 0; j < 16; ++j) {
        const __m512i f = round_function(k, x);
        if (j < 15) x = selector(k, f, _mm512_xor_si512(h_before, ks.round[Encrypt ? j + 1 : 14 - j]));
        const __m512i next = _mm512_xor_si512(h_before, f);
        h_before = h;
        h = next;
    }
}

// (a & b) ^ c, to mask a multishift's result and add a spread value in one step.
constexpr int and_xor = 0x6A;

void cbc_encrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    if (n == 0) return;
    keys ks;
    schedule(key, ks);
    constants k;
    load_constants(k);
    // The chain's halves as the last two halves of a block before the first: IP of the IV, swapped.
    const __m512i iv_word = block_word(iv);
    __m512i last = block_half(k, k.block_l, iv_word);         // H17
    __m512i before_last = block_half(k, k.block_r, iv_word);  // H16
    // Each block's plaintext is loaded and spread one block ahead, off the chain's path.
    __m512i word = block_word(p);
    for (std::size_t i = 0; i < n; ++i, p += 8) {
        // H0 = IP(P)l ^ H17, H1 = IP(P)r ^ H16 of the block before.
        const __m512i plain_l = _mm512_multishift_epi64_epi8(k.block_l, word);
        const __m512i plain_r = _mm512_multishift_epi64_epi8(k.block_r, word);
        __m512i h_before = _mm512_ternarylogic_epi64(plain_l, k.mask, last, and_xor);
        __m512i h = _mm512_ternarylogic_epi64(plain_r, k.mask, before_last, and_xor);
        __m512i x = selector(k, before_last, _mm512_ternarylogic_epi64(plain_r, k.mask, ks.round[0], and_xor));
        if (i + 1 < n) word = block_word(p + 8);
        rounds<true>(k, ks, x, h_before, h);
        block_out(k, h_before, h, p);
        last = h;
        before_last = h_before;
    }
    std::memcpy(iv, p - 8, 8);
    secure_wipe(&ks, sizeof ks);
}

// One block on its own, encrypted or decrypted (the round keys in reverse order): the same rounds, no chain.
template <bool Encrypt>
void one_block(const unsigned char *key, unsigned char *p) noexcept {
    keys ks;
    schedule(key, ks);
    constants k;
    load_constants(k);
    const __m512i word = block_word(p);
    __m512i h_before = block_half(k, k.block_l, word);  // H0
    __m512i h = block_half(k, k.block_r, word);         // H1
    rounds<Encrypt>(k, ks, selector(k, h, ks.round[Encrypt ? 0 : 15]), h_before, h);
    block_out(k, h_before, h, p);
    secure_wipe(&ks, sizeof ks);
}

}  // namespace des_chain
}  // namespace

void des_chain_forms::block_avx512(const unsigned char *key, bool encrypt, unsigned char *p) noexcept {
    if (encrypt) {
        des_chain::one_block<true>(key, p);
    } else {
        des_chain::one_block<false>(key, p);
    }
}

void des_chain_forms::cbc_encrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p,
                                         std::size_t n) noexcept {
    des_chain::cbc_encrypt(key, iv, p, n);
}

}  // namespace brodix1d

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif
