// The DES round that selects each S-box's whole output from four 64-bit words by conditional moves, in general
// registers on x86-64 (GCC and Clang inline assembly), shared by the BMI2 and multiply chain forms
// (chain/des_chain_bmi2.cpp) and the scalar short-run form (short_run/des_short_scalar.cpp).
//
// An S-box's 64 four-bit outputs fill four 64-bit words, 16 each.  For the six-bit input x, bits 4 and 5 pick the
// word by conditional moves (each loads all four words, whatever x is), a shift by 4 * (x mod 16) brings the
// output to the bottom, and a bit deposit (pdep) spreads its four bits to their places in the round function's
// result, P included.  Conditional moves, shifts by a register and bit deposits take the same time for every
// operand, and every address is fixed: constant-time.  The selection is written in assembly so that no compiler
// turns it into a branch.
//
// pdep costs a few cycles on the processors whose feature set says fast_pdep; elsewhere it is microcode that takes
// tens of cycles.  There the multiply form takes the same selection without BMI2: a rotation and a shift by cl
// for rorx and shrx, and in place of pdep a multiplication by a constant with one bit per output bit, which puts
// each of the four bits at its place (no two of the sixteen partial products meet, so nothing carries), and a
// mask.  Multiplications take the same time for every operand.  It needs nothing beyond x86-64.
//
// Included where BRODIX1D_DES_CHAIN_BMI2 (chain/des_chain.h) holds; internal linkage.
#pragma once

#include <cstdint>

#include "cipher/des_permutation.h"
#include "cipher/des_sp_table.h"

namespace brodix1d {
namespace {
namespace des_select {

// For S-box b: place holds the four bits that its outputs can set in the round function's result (P applied,
// rotated left by one place as the halves are held); word[h] holds, in nibble c, the output for the input
// x = 16h + c with its bits gathered from those places in order, as pdep lays them back.
struct bmi2_tables {
    std::uint64_t word[8][4];
    std::uint64_t place[8];
    // The multiply form: bit k of the output nibble times spread lands on the k-th lowest bit of place.
    std::uint32_t spread[8];
    std::uint32_t place32[8];
};

constexpr std::uint32_t gather(std::uint32_t v, std::uint32_t mask) noexcept {
    std::uint32_t out = 0;
    unsigned k = 0;
    for (unsigned i = 0; i < 32; ++i)
        if ((mask >> i) & 1u) out |= ((v >> i) & 1u) << k++;
    return out;
}

constexpr bmi2_tables make_bmi2_tables() noexcept {
    bmi2_tables t{};
    for (unsigned b = 0; b < 8; ++b) {
        std::uint32_t place = 0;
        for (unsigned x = 0; x < 64; ++x) place |= des_perm::rotl(des_sp.entry[b][x], 1);
        t.place[b] = place;
        for (unsigned x = 0; x < 64; ++x)
            t.word[b][x / 16] |= std::uint64_t{gather(des_perm::rotl(des_sp.entry[b][x], 1), place)} << (4 * (x % 16));
        t.place32[b] = place;
        unsigned k = 0;
        for (unsigned i = 0; i < 32; ++i)
            if ((place >> i) & 1u) t.spread[b] |= std::uint32_t{1} << (i - k++);
    }
    return t;
}

// Whether the multiplication lays every nibble as a bit deposit would, for every S-box.
constexpr bool spread_is_deposit(const bmi2_tables &t) noexcept {
    for (unsigned b = 0; b < 8; ++b) {
        for (std::uint32_t v = 0; v < 16; ++v) {
            std::uint32_t deposit = 0;
            unsigned k = 0;
            for (unsigned i = 0; i < 32; ++i)
                if ((t.place32[b] >> i) & 1u) deposit |= ((v >> k++) & 1u) << i;
            if (((v * t.spread[b]) & t.place32[b]) != deposit) return false;
        }
    }
    return true;
}

alignas(64) constexpr bmi2_tables bmi2_table = make_bmi2_tables();
static_assert(spread_is_deposit(bmi2_table), "an S-box's output bits do not spread by one multiplication");

// S-box B's bits of the round function's result for its input x in bits Shift .. Shift + 5 of a, whose bits 6 and
// 7 of every byte are clear.  A rotation (a shift for the lowest byte) makes the shift count: x's bits 0..3 times
// 4 at its bottom (the two bits below are clear, and shrx counts modulo 64), x's bits 4 and 5 in its bits 6 and 7.
// One test of those two bits sets the sign flag to bit 5 and the parity flag to whether bits 4 and 5 are equal,
// which is all three conditional moves need to pick word 2 * bit 5 + bit 4.
template <unsigned B, unsigned Shift>
[[gnu::always_inline]] inline std::uint64_t sbox(std::uint64_t a) noexcept {
    std::uint64_t out;
    std::uint64_t other;
    std::uint64_t shift;
    if constexpr (Shift == 0) {
        __asm__("lea 0(,%[a],4), %[shift]" : [shift] "=r"(shift) : [a] "r"(a));
    } else {
        __asm__("rorx %[n], %[a], %[shift]" : [shift] "=r"(shift) : [a] "r"(a), [n] "i"(Shift - 2));
    }
    __asm__(
        "test $0xC0, %b[shift]\n\t"
        "mov %[w0], %[out]\n\t"       // bits equal: word 0 if bit 5 is clear
        "cmovnp %[w1], %[out]\n\t"    // else word 1
        "mov %[w3], %[other]\n\t"     // bits equal: word 3 if bit 5 is set
        "cmovnp %[w2], %[other]\n\t"  // else word 2
        "cmovs %[other], %[out]\n\t"  // bit 5
        "shrx %[shift], %[out], %[out]\n\t"
        "pdep %[place], %[out], %[out]"
        : [out] "=&r"(out), [other] "=&r"(other)
        : [shift] "r"(shift), [w0] "m"(bmi2_table.word[B][0]), [w1] "m"(bmi2_table.word[B][1]),
          [w2] "m"(bmi2_table.word[B][2]), [w3] "m"(bmi2_table.word[B][3]), [place] "m"(bmi2_table.place[B])
        : "cc");
    return out;
}

// The same without BMI2: the shift count is made in rcx, the shift takes it from cl, and a multiplication and a
// mask lay the four bits out.
template <unsigned B, unsigned Shift>
[[gnu::always_inline]] inline std::uint64_t sbox_multiply(std::uint64_t a) noexcept {
    std::uint64_t out;
    std::uint64_t other;
    std::uint64_t shift;
    if constexpr (Shift == 0) {
        __asm__("lea 0(,%[a],4), %[shift]" : [shift] "=c"(shift) : [a] "r"(a));
    } else {
        __asm__("mov %[a], %[shift]\n\tror %[n], %[shift]" : [shift] "=c"(shift) : [a] "r"(a), [n] "i"(Shift - 2));
    }
    __asm__(
        "test $0xC0, %b[shift]\n\t"
        "mov %[w0], %[out]\n\t"
        "cmovnp %[w1], %[out]\n\t"
        "mov %[w3], %[other]\n\t"
        "cmovnp %[w2], %[other]\n\t"
        "cmovs %[other], %[out]\n\t"
        "shr %%cl, %[out]\n\t"
        "and $15, %k[out]\n\t"
        "imul %[spread], %k[out]\n\t"
        "and %[place], %k[out]"
        : [out] "=&r"(out), [other] "=&r"(other)
        : [shift] "c"(shift), [w0] "m"(bmi2_table.word[B][0]), [w1] "m"(bmi2_table.word[B][1]),
          [w2] "m"(bmi2_table.word[B][2]), [w3] "m"(bmi2_table.word[B][3]), [spread] "m"(bmi2_table.spread[B]),
          [place] "m"(bmi2_table.place32[B])
        : "cc");
    return out;
}

// f(R, K) on R rotated left by one, as des_scalar_round.h lays the inputs out: S-boxes 1, 3, 5, 7 in the bytes of
// A, 2, 4, 6, 8 in those of R, each at the bottom of its byte where the pre-split round key meets it; the two bits
// above each input are cleared first (the round key's are clear).  Pdep: the BMI2 form's S-boxes, else the
// multiply form's.
template <bool Pdep>
[[gnu::always_inline]] inline std::uint32_t round_function(std::uint32_t r, const std::uint32_t *key) noexcept {
    const std::uint64_t a = (des_perm::rotr(r, 4) & 0x3F3F3F3Fu) ^ key[0];
    const std::uint64_t b = (r & 0x3F3F3F3Fu) ^ key[1];
    if constexpr (Pdep) {
        return static_cast<std::uint32_t>(((sbox<0, 24>(a) ^ sbox<2, 16>(a)) ^ (sbox<4, 8>(a) ^ sbox<6, 0>(a))) ^
                                          ((sbox<1, 24>(b) ^ sbox<3, 16>(b)) ^ (sbox<5, 8>(b) ^ sbox<7, 0>(b))));
    } else {
        return static_cast<std::uint32_t>(
            ((sbox_multiply<0, 24>(a) ^ sbox_multiply<2, 16>(a)) ^ (sbox_multiply<4, 8>(a) ^ sbox_multiply<6, 0>(a))) ^
            ((sbox_multiply<1, 24>(b) ^ sbox_multiply<3, 16>(b)) ^ (sbox_multiply<5, 8>(b) ^ sbox_multiply<7, 0>(b))));
    }
}

}  // namespace des_select
}  // namespace
}  // namespace brodix1d
