// Every S-box circuit of both gate kinds against the S-box table, for all 64 inputs at once: a lane of 64 bits
// whose bit x carries input x.  The three-input set is checked here on any processor, also where no form that
// uses it can run.
#include "cipher/bitslice/des_sbox_circuits.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "cipher/bitslice/des_sbox_circuits_ternary.h"
#include "cipher/des_tables.h"
#include "circuit_word.h"

namespace brodix1d {
namespace {

using test::word;

// Input bit i (i = 0 for a1, the most significant) of every x, as a word.
word input(unsigned i) {
    std::uint64_t w = 0;
    for (unsigned x = 0; x < 64; ++x) w |= std::uint64_t{(x >> (5 - i)) & 1u} << x;
    return {w};
}

unsigned table(unsigned box, unsigned x) { return (des_sbox[32 * box + x / 2] >> (4 * (x & 1))) & 15u; }

using circuit = void (*)(const word &, const word &, const word &, const word &, const word &, const word &, word &,
                         word &, word &, word &);

struct circuit_set {
    const char *name;
    circuit box[8];
};

const circuit_set kSets[] = {
    {"two-input",
     {des_circuit::s1<word>, des_circuit::s2<word>, des_circuit::s3<word>, des_circuit::s4<word>, des_circuit::s5<word>,
      des_circuit::s6<word>, des_circuit::s7<word>, des_circuit::s8<word>}},
    {"three-input",
     {des_circuit_ternary::s1<word>, des_circuit_ternary::s2<word>, des_circuit_ternary::s3<word>,
      des_circuit_ternary::s4<word>, des_circuit_ternary::s5<word>, des_circuit_ternary::s6<word>,
      des_circuit_ternary::s7<word>, des_circuit_ternary::s8<word>}},
};

// The outputs are XORed into what o1..o4 hold: starting from ones, every output bit must come out inverted.
TEST(DesSboxCircuits, EveryBoxOfEverySetEqualsTheTableForAll64Inputs) {
    const word a[6] = {input(0), input(1), input(2), input(3), input(4), input(5)};
    for (const circuit_set &set : kSets) {
        for (unsigned box = 0; box < 8; ++box) {
            for (const std::uint64_t start : {std::uint64_t{0}, ~std::uint64_t{0}}) {
                word o[4] = {{start}, {start}, {start}, {start}};
                set.box[box](a[0], a[1], a[2], a[3], a[4], a[5], o[0], o[1], o[2], o[3]);
                for (unsigned x = 0; x < 64; ++x) {
                    unsigned got = 0;
                    for (unsigned i = 0; i < 4; ++i)
                        got |= static_cast<unsigned>(((o[i].v ^ start) >> x) & 1u) << (3 - i);
                    ASSERT_EQ(got, table(box, x)) << set.name << " S" << box + 1 << ", input " << x;
                }
            }
        }
    }
}

}  // namespace
}  // namespace brodix1d
