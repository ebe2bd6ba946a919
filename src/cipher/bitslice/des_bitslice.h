// The bitsliced DES engine, over a lane type V: a batch of 64 x (sizeof(V) / 8) blocks is turned into 64 planes,
// plane j holding bit j of every block, and the sixteen rounds run as Boolean circuits on whole planes.  No table
// is indexed and no branch is taken by a value of the key, the data or the chaining value: every index below is a
// compile-time constant or a loop counter, so the engine runs in the same time and touches the same memory for
// every secret.
//
// Included only by the files that instantiate one lane form each (des_lanes_*.cpp), after their standard headers
// and inside their target region; everything here has internal linkage, so no form's code is shared with another.
//
// A lane type V provides &, |, ^, ~, andn(a, b) = a & ~b, V::all(uint64) (the word in every 64-bit element),
// shr<n>/shl<n> (shifts within each 64-bit element), load(p)/store(p, v) of sizeof(V) unaligned bytes, and
// V::ternary_gates: whether it also has ternary<f>(a, b, c), one instruction for any function f of three inputs
// (bit a << 2 | b << 1 | c of f).  The S-box circuits are chosen by that at compile time: the three-input set where
// the lane has the gate, else the two-input set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/bitslice/des_sbox_circuits.h"
#include "cipher/bitslice/des_sbox_circuits_ternary.h"
// The earlier circuits, compiled in only by the benchmark's second copy of the forms, which compares them.
#if defined(BRODIX1D_DES_PREVIOUS_CIRCUITS) && BRODIX1D_DES_PREVIOUS_CIRCUITS
#include "cipher/bitslice/des_sbox_circuits_previous.h"
#endif
#include "cipher/secure_wipe.h"

namespace brodix1d {
namespace {
namespace bitslice {

// The standard's tables, 1-based bit numbers as published.
constexpr unsigned char ip_table[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                        62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                        57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                        61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr unsigned char e_table[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                       12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                       22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr unsigned char p_table[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                       2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr unsigned char pc1_table[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                         35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                         46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr unsigned char pc2_table[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                         26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                         51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr unsigned char shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// A block loaded as a little-endian word has the standard's bit s (0-based, 0 = most significant bit of byte 0)
// at word bit s ^ 7; planes are numbered by word bit.
constexpr unsigned plane_of(unsigned standard_bit) { return standard_bit ^ 7u; }

// The bitsliced key schedule is a fixed selection: bit i of round key r is key bit key_bit[r][i] (0-based, in the
// standard's numbering), found by running PC-1, the rotations and PC-2 on bit numbers instead of bits.
struct round_key_bits {
    unsigned char key_bit[16][48];
};
constexpr round_key_bits make_round_key_bits() {
    round_key_bits t{};
    unsigned rotated = 0;
    for (unsigned r = 0; r < 16; ++r) {
        rotated += shifts[r];
        for (unsigned i = 0; i < 48; ++i) {
            const unsigned cd = pc2_table[i] - 1u;  // position in C (0..27) or D (28..55) after the rotations
            const unsigned half = cd < 28 ? 0u : 28u;
            const unsigned source = half + (cd - half + rotated) % 28u;
            t.key_bit[r][i] = static_cast<unsigned char>(pc1_table[source] - 1u);
        }
    }
    return t;
}
constexpr round_key_bits round_keys = make_round_key_bits();

// The same selection as byte offsets into the key planes of a lane type of Size bytes, so that a round reads
// its key planes without scaling an index.
template <std::size_t Size>
struct round_key_offsets {
    std::uint16_t at[16][48];
};
template <std::size_t Size>
constexpr round_key_offsets<Size> make_round_key_offsets() {
    round_key_offsets<Size> t{};
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned i = 0; i < 48; ++i) t.at[r][i] = static_cast<std::uint16_t>(round_keys.key_bit[r][i] * Size);
    return t;
}
template <std::size_t Size>
constexpr round_key_offsets<Size> key_offsets = make_round_key_offsets<Size>();

// P on the S-box outputs: output bit s (0-based, S1's first bit is 0) lands at position p_inverse[s] of f.
struct p_inverse_table {
    unsigned char at[32];
};
constexpr p_inverse_table make_p_inverse() {
    p_inverse_table t{};
    for (unsigned i = 0; i < 32; ++i) t.at[p_table[i] - 1u] = static_cast<unsigned char>(i);
    return t;
}
constexpr p_inverse_table p_inverse = make_p_inverse();

// Transposes, in every 64-bit element at once, the 64 x 64 bit matrix whose row k is element k of a[k]:
// afterwards bit i of a[j] is what bit j of a[i] was.  Its own inverse.  Six stages; stage J swaps the
// off-diagonal J x J blocks of every 2J x 2J block, pairing row k with row k + J.
//
// A short batch fills only its first rows, so two masks (template arguments, fixed per call site) let a stage
// leave out what cannot matter: Live, the rows that may be non-zero before the stage (the others are zero and
// never read), and Need, the rows whose value after the stage is used.  They depend on the block count only,
// which is public: what is left out is the same for every key and every text.
constexpr std::uint64_t partners(std::uint64_t rows, unsigned j) noexcept {
    std::uint64_t out = rows;
    for (unsigned k = 0; k < 64; ++k)
        if ((rows >> k) & 1u) out |= std::uint64_t{1} << (k ^ j);
    return out;
}
constexpr std::uint64_t all_rows = ~std::uint64_t{0};
constexpr std::uint64_t first_rows(unsigned r) noexcept { return r >= 64 ? all_rows : (std::uint64_t{1} << r) - 1; }

template <typename V, unsigned J, std::uint64_t Live, std::uint64_t Need>
inline void transpose_stage(V *a) noexcept {
    constexpr std::uint64_t masks[6] = {0x00000000FFFFFFFFull, 0x0000FFFF0000FFFFull, 0x00FF00FF00FF00FFull,
                                        0x0F0F0F0F0F0F0F0Full, 0x3333333333333333ull, 0x5555555555555555ull};
    constexpr unsigned stage = J == 32 ? 0 : J == 16 ? 1 : J == 8 ? 2 : J == 4 ? 3 : J == 2 ? 4 : 5;
    const V m = V::all(masks[stage]);
    // The 32 pairs (k, k + J) with bit J of k clear: i's bits below J stay, the others move up by one.  Unrolled,
    // so that every index and every test below is a constant and no branch is left.
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 32
#endif
    for (unsigned i = 0; i < 32; ++i) {
        const unsigned k = ((i & ~(J - 1)) << 1) | (i & (J - 1));
        const unsigned h = k | J;
        const bool live_k = (Live >> k) & 1u, live_h = (Live >> h) & 1u;
        const bool need_k = (Need >> k) & 1u, need_h = (Need >> h) & 1u;
        if ((!live_k && !live_h) || (!need_k && !need_h)) continue;
        V t;
        if (live_k && live_h) {
            t = (shr<J>(a[k]) ^ a[h]) & m;
        } else if (live_k) {
            t = shr<J>(a[k]) & m;
        } else {
            t = a[h] & m;
        }
        if (need_k) a[k] = live_k ? a[k] ^ shl<J>(t) : shl<J>(t);
        if (need_h) a[h] = live_h ? a[h] ^ t : t;
    }
}

// The whole transposition of the rows in Live, of which the rows in Need are used afterwards.
template <typename V, std::uint64_t Live = all_rows, std::uint64_t Need = all_rows>
inline void transpose(V *a) noexcept {
    // Rows live before each stage, forwards; rows needed after each stage, backwards.
    constexpr std::uint64_t l16 = partners(Live, 32), l8 = partners(l16, 16), l4 = partners(l8, 8),
                            l2 = partners(l4, 4), l1 = partners(l2, 2);
    constexpr std::uint64_t n2 = partners(Need, 1), n4 = partners(n2, 2), n8 = partners(n4, 4), n16 = partners(n8, 8),
                            n32 = partners(n16, 16);
    transpose_stage<V, 32, Live, n32>(a);
    transpose_stage<V, 16, l16, n16>(a);
    transpose_stage<V, 8, l8, n8>(a);
    transpose_stage<V, 4, l4, n4>(a);
    transpose_stage<V, 2, l2, n2>(a);
    transpose_stage<V, 1, l1, Need>(a);
}

// S-box B + 1 through the circuit set of the lane's gate kind.
#define DES_SBOX_CALL(ns)                                                                   \
    if constexpr (B == 0) ns::s1(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4); \
    if constexpr (B == 1) ns::s2(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4); \
    if constexpr (B == 2) ns::s3(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4); \
    if constexpr (B == 3) ns::s4(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4); \
    if constexpr (B == 4) ns::s5(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4); \
    if constexpr (B == 5) ns::s6(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4); \
    if constexpr (B == 6) ns::s7(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4); \
    if constexpr (B == 7) ns::s8(in[0], in[1], in[2], in[3], in[4], in[5], o1, o2, o3, o4);
template <typename V, unsigned B>
inline void sbox(const V *in, V &o1, V &o2, V &o3, V &o4) noexcept {
#if defined(BRODIX1D_DES_PREVIOUS_CIRCUITS) && BRODIX1D_DES_PREVIOUS_CIRCUITS
    DES_SBOX_CALL(des_circuit_previous)
#else
    if constexpr (V::ternary_gates) {
        DES_SBOX_CALL(des_circuit_ternary)
    } else {
        DES_SBOX_CALL(des_circuit)
    }
#endif
}
#undef DES_SBOX_CALL

// One S-box of the round function: its six inputs E(R) ^ K, its four outputs XORed into L through P.
template <typename V, unsigned B>
inline void sbox_step(const V *r, const unsigned char *k, const std::uint16_t *key_at, V *l) noexcept {
    // Unrolled, so that E is six constant offsets into r (the round's key bits stay a table of the round).
    V in[6];
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 6
#endif
    for (unsigned j = 0; j < 6; ++j)
        in[j] = r[e_table[6 * B + j] - 1u] ^ *reinterpret_cast<const V *>(k + key_at[6 * B + j]);
    V &o1 = l[p_inverse.at[4 * B]];
    V &o2 = l[p_inverse.at[4 * B + 1]];
    V &o3 = l[p_inverse.at[4 * B + 2]];
    V &o4 = l[p_inverse.at[4 * B + 3]];
    sbox<V, B>(in, o1, o2, o3, o4);
}

// L ^= f(R, K_r).
template <typename V>
inline void round_function(const V *r, const unsigned char *k, const std::uint16_t *key_at, V *l) noexcept {
    sbox_step<V, 0>(r, k, key_at, l);
    sbox_step<V, 1>(r, k, key_at, l);
    sbox_step<V, 2>(r, k, key_at, l);
    sbox_step<V, 3>(r, k, key_at, l);
    sbox_step<V, 4>(r, k, key_at, l);
    sbox_step<V, 5>(r, k, key_at, l);
    sbox_step<V, 6>(r, k, key_at, l);
    sbox_step<V, 7>(r, k, key_at, l);
}

// The working state of one run: the key as 64 planes (every bit of a plane equal to one key bit) and the block
// planes of one batch.  Wiped when the run ends.
template <typename V>
struct state {
    static constexpr unsigned blocks = 64 * sizeof(V) / 8;
    V k[64];
    V x[64];
    V lr[2][32];
};

template <typename V>
inline void load_key(state<V> &s, const unsigned char *key) noexcept {
    for (unsigned i = 0; i < 64; ++i) s.k[i] = V::all(std::uint64_t{0} - ((key[i >> 3] >> (7 - (i & 7))) & 1u));
}

// Encrypts or decrypts the batch at s.x (planes after the transposition) in place.
template <typename V>
inline void crypt_planes(state<V> &s, bool encrypt) noexcept {
    V *l = s.lr[0];
    V *r = s.lr[1];
    for (unsigned i = 0; i < 32; ++i) {
        l[i] = s.x[plane_of(ip_table[i] - 1u)];
        r[i] = s.x[plane_of(ip_table[32 + i] - 1u)];
    }
    for (unsigned round = 0; round < 16; round += 2) {
        const unsigned first = encrypt ? round : 15 - round;
        const unsigned second = encrypt ? round + 1 : 14 - round;
        const auto *k = reinterpret_cast<const unsigned char *>(s.k);
        round_function(r, k, key_offsets<sizeof(V)>.at[first], l);
        round_function(l, k, key_offsets<sizeof(V)>.at[second], r);
    }
    // The preoutput is R16 L16: after an even number of rounds without swapping, l holds L16 and r holds R16.
    for (unsigned i = 0; i < 32; ++i) {
        s.x[plane_of(ip_table[i] - 1u)] = r[i];
        s.x[plane_of(ip_table[32 + i] - 1u)] = l[i];
    }
}

// One batch of state<V>::blocks blocks from in (block b at in + 8 b) to out, which may be in.  Rows: how many of
// the batch's 64 vectors hold blocks (a short batch's first ones); the others are neither loaded nor stored, as
// if zero.
template <typename V, unsigned Rows = 64>
inline void crypt_batch(state<V> &s, const unsigned char *in, unsigned char *out, bool encrypt) noexcept {
    for (unsigned i = 0; i < Rows; ++i) s.x[i] = load<V>(in + sizeof(V) * i);
    transpose<V, first_rows(Rows), all_rows>(s.x);
    crypt_planes(s, encrypt);
    transpose<V, all_rows, first_rows(Rows)>(s.x);
    for (unsigned i = 0; i < Rows; ++i) store(out + sizeof(V) * i, s.x[i]);
}

// A partial batch of n blocks at p (fewer than a whole batch) in place, through the narrowest row count that
// holds them; p is a copy of the blocks padded with zero blocks to a whole batch.
template <typename V>
inline void crypt_partial(state<V> &s, unsigned char *p, std::size_t n, bool encrypt) noexcept {
    constexpr std::size_t per_row = sizeof(V) / 8;
    const std::size_t rows = (n + per_row - 1) / per_row;
    if (rows <= 1) {
        crypt_batch<V, 1>(s, p, p, encrypt);
    } else if (rows <= 4) {
        crypt_batch<V, 4>(s, p, p, encrypt);
    } else if (rows <= 16) {
        crypt_batch<V, 16>(s, p, p, encrypt);
    } else {
        crypt_batch<V, 64>(s, p, p, encrypt);
    }
}

// Blocks moved and combined as 64-bit words (n counts blocks); __builtin_memcpy is only an unaligned word
// access here, and the loops are plain enough for the compiler to widen.
inline std::uint64_t word_at(const unsigned char *p) noexcept {
    std::uint64_t w;
    __builtin_memcpy(&w, p, 8);
    return w;
}
inline void put_word(unsigned char *p, std::uint64_t w) noexcept { __builtin_memcpy(p, &w, 8); }

template <typename V>
inline void copy_blocks(unsigned char *to, const unsigned char *from, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) put_word(to + 8 * i, word_at(from + 8 * i));
}

// ECB over n blocks at p; the last batch may be partial, padded with zero blocks that are never written back.
template <typename V>
void ecb(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept {
    constexpr std::size_t batch = state<V>::blocks;
    state<V> s;
    unsigned char tail[8 * batch];
    load_key(s, key);
    for (; n >= batch; n -= batch, p += 8 * batch) crypt_batch(s, p, p, encrypt);
    if (n > 0) {
        for (std::size_t i = 0; i < sizeof tail; ++i) tail[i] = 0;
        copy_blocks<V>(tail, p, n);
        crypt_partial(s, tail, n, encrypt);
        copy_blocks<V>(p, tail, n);
    }
    secure_wipe(&s, sizeof s);
    secure_wipe(tail, sizeof tail);
}

// CBC decryption over n blocks at p: every block is decrypted in a batch, then XORed with the ciphertext block
// before it (iv for the first).  iv ends as the last ciphertext block.  A whole batch is decrypted from p into
// work, so p keeps the ciphertext that the XOR needs until the XOR overwrites it block by block.
template <typename V>
void cbc_decrypt(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept {
    constexpr std::size_t batch = state<V>::blocks;
    state<V> s;
    unsigned char work[8 * batch];
    load_key(s, key);
    std::uint64_t before = word_at(iv);  // the ciphertext block before the next one
    while (n > 0) {
        const std::size_t m = n < batch ? n : batch;
        if (m == batch) {
            crypt_batch(s, p, work, false);
        } else {
            for (std::size_t i = 0; i < sizeof work; ++i) work[i] = 0;
            copy_blocks<V>(work, p, m);
            crypt_partial(s, work, m, false);
        }
        for (std::size_t i = 0; i < m; ++i) {
            const std::uint64_t c = word_at(p + 8 * i);
            put_word(p + 8 * i, word_at(work + 8 * i) ^ before);
            before = c;
        }
        n -= m;
        p += 8 * m;
    }
    put_word(iv, before);
    secure_wipe(&s, sizeof s);
    secure_wipe(work, sizeof work);
}

}  // namespace bitslice
}  // namespace
}  // namespace brodix1d
