// Every DES path under memcheck with key, IV and data undefined: memcheck reports every conditional jump and every
// memory address that depends on them, and the test command fails on a report.  Each form that the processor (as
// Valgrind presents it: no AVX-512) offers is forced in turn: the bitsliced engine's lane forms (the AVX-512 ones,
// 512, 256 and 128 bits, run the three-input circuits, checked on their own on plain words), the short-run path's AVX2
// form (its AVX-512 form uses the same round constants and key-bit selection with other instructions), and the CBC
// encryption chain's scalar, BMI2 and AVX2 forms (its AVX-512 form, again, the same constants with multishifts).  The
// key schedule and the single-block path are checked on their own.
#include <gtest/gtest.h>
#include <valgrind/memcheck.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "brodix1d.h"
#include "cipher/bitslice/des_lanes.h"
#include "cipher/bitslice/des_sbox_circuits.h"
#include "cipher/bitslice/des_sbox_circuits_ternary.h"
#include "cipher/chain/des_chain.h"
#include "cipher/des_command.h"
#include "cipher/des_engine.h"
#include "circuit_word.h"

namespace brodix1d {
namespace {

using bytes = std::vector<std::uint8_t>;

struct work {
    std::int32_t mode;
    std::int32_t direction;
};
constexpr work kWork[] = {{BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT},
                          {BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT},
                          {BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT},
                          {BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT}};

// The command over blocks of text in the given modes and directions with key, IV and data undefined.
template <std::size_t N>
void run_modes(std::size_t blocks, const work (&modes)[N]) {
    for (const work &w : modes) {
        bytes text(8 * blocks);
        bytes key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
        bytes iv = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(i * 29 + 3);
        const bytes before = text;
        VALGRIND_MAKE_MEM_UNDEFINED(text.data(), text.size());
        VALGRIND_MAKE_MEM_UNDEFINED(key.data(), key.size());
        VALGRIND_MAKE_MEM_UNDEFINED(iv.data(), iv.size());

        const des_args args{text.data(), static_cast<std::int32_t>(text.size()), key.data(), iv.data(), w.mode,
                            w.direction};
        const std::int32_t result = des_command(&args);

        // The results are public again from here: only to see that the engine did its work.
        VALGRIND_MAKE_MEM_DEFINED(text.data(), text.size());
        EXPECT_EQ(result, 0);
        EXPECT_NE(text, before);
    }
}

class DesConstantTime : public ::testing::TestWithParam<des_lanes> {
protected:
    void SetUp() override {
        if (!des_lanes_available(GetParam())) GTEST_SKIP() << "form not on this processor";
        des_lanes_force(GetParam());
    }
    void TearDown() override { des_lanes_force(des_lanes::automatic); }
};

// One whole batch of the widest form and a partial one (so whole batches, tails and the zero padding all run),
// then one block alone.
TEST_P(DesConstantTime, NoBranchOrIndexDependsOnKeyIvOrData) {
    for (const std::size_t blocks : {512u + 37u, 1u}) run_modes(blocks, kWork);
}

INSTANTIATE_TEST_SUITE_P(Forms, DesConstantTime,
                         ::testing::Values(des_lanes::portable, des_lanes::sse2, des_lanes::avx2, des_lanes::avx512,
                                           des_lanes::avx512_128, des_lanes::avx512_256, des_lanes::avx512_short,
                                           des_lanes::avx2_short, des_lanes::scalar_short));

// The SSSE3 short-run form (byte shuffles over constants in registers): batches of sixteen, a partial one, one
// block alone.
INSTANTIATE_TEST_SUITE_P(ShortRun, DesConstantTime, ::testing::Values(des_lanes::ssse3_short));

class DesChainConstantTime : public ::testing::TestWithParam<des_chain_form> {
protected:
    void SetUp() override {
        if (!des_chain_available(GetParam()))
            GTEST_SKIP() << "form not on this processor as Valgrind presents it (Valgrind runs no AVX-512)";
        des_chain_force(GetParam());
    }
    void TearDown() override { des_chain_force(des_chain_form::automatic); }
};

// A long chain and a single block: the schedule, the rounds, and the chaining of one block into the next.
TEST_P(DesChainConstantTime, CbcEncryptionHasNoBranchOrIndexByKeyIvOrData) {
    const work cbc_encrypt[] = {{BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT}};
    for (const std::size_t blocks : {67u, 1u}) run_modes(blocks, cbc_encrypt);
}

INSTANTIATE_TEST_SUITE_P(Forms, DesChainConstantTime,
                         ::testing::Values(des_chain_form::scalar, des_chain_form::bmi2, des_chain_form::avx2,
                                           des_chain_form::avx512, des_chain_form::multiply),
                         [](const auto &param_info) {
                             switch (param_info.param) {
                                 case des_chain_form::scalar:
                                     return "scalar";
                                 case des_chain_form::bmi2:
                                     return "bmi2";
                                 case des_chain_form::avx2:
                                     return "avx2";
                                 case des_chain_form::multiply:
                                     return "multiply";
                                 default:
                                     return "avx512";
                             }
                         });

TEST(DesScheduleConstantTime, RoundKeysAndSingleBlockHaveNoBranchOrIndexByKeyOrData) {
    des_request req{};
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    std::memcpy(req.key, key, 8);
    VALGRIND_MAKE_MEM_UNDEFINED(req.key, sizeof req.key);
    des_schedule(req);
    unsigned char block[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const unsigned char cipher[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
    VALGRIND_MAKE_MEM_UNDEFINED(block, sizeof block);
    req.direction = 0;
    des_block(req, block);
    req.direction = 1;
    des_block(req, block);
    des_block(req, block);  // a second decryption of the plaintext: any block
    req.direction = 0;
    des_block(req, block);
    des_block(req, block);
    // Public again from here: decrypted and encrypted back, then encrypted once more, as from the plaintext.
    VALGRIND_MAKE_MEM_DEFINED(block, sizeof block);
    EXPECT_EQ(std::memcmp(block, cipher, 8), 0);
    VALGRIND_MAKE_MEM_DEFINED(req.subkeys, sizeof req.subkeys);
    EXPECT_EQ(req.subkeys[0][0], 0x060B3F01u);
}

// Both S-box circuit sets on 64-bit words with every input undefined: the three-input set runs only in the
// AVX-512 forms, which Valgrind cannot run, so its circuits are checked here on words, the three-input gate
// computed from its truth table (a constant) with plain logic.
using test::word;

template <typename Box>
std::uint64_t run_box(Box box, const word (&in)[6]) {
    word o[4] = {{0}, {0}, {0}, {0}};
    box(in[0], in[1], in[2], in[3], in[4], in[5], o[0], o[1], o[2], o[3]);
    return o[0].v ^ (o[1].v << 1) ^ (o[2].v << 2) ^ (o[3].v << 3);
}

TEST(DesCircuitConstantTime, BothCircuitSetsHaveNoBranchOrIndexByTheirInputs) {
    word in[6];
    for (unsigned i = 0; i < 6; ++i) in[i].v = 0x0123456789ABCDEFull * (i + 3);
    VALGRIND_MAKE_MEM_UNDEFINED(in, sizeof in);
    std::uint64_t mix[2] = {0, 0};
    mix[0] ^= run_box(des_circuit::s1<word>, in) ^ run_box(des_circuit::s2<word>, in) ^
              run_box(des_circuit::s3<word>, in) ^ run_box(des_circuit::s4<word>, in) ^
              run_box(des_circuit::s5<word>, in) ^ run_box(des_circuit::s6<word>, in) ^
              run_box(des_circuit::s7<word>, in) ^ run_box(des_circuit::s8<word>, in);
    mix[1] ^= run_box(des_circuit_ternary::s1<word>, in) ^ run_box(des_circuit_ternary::s2<word>, in) ^
              run_box(des_circuit_ternary::s3<word>, in) ^ run_box(des_circuit_ternary::s4<word>, in) ^
              run_box(des_circuit_ternary::s5<word>, in) ^ run_box(des_circuit_ternary::s6<word>, in) ^
              run_box(des_circuit_ternary::s7<word>, in) ^ run_box(des_circuit_ternary::s8<word>, in);
    // Public again from here: both sets compute the same functions.
    VALGRIND_MAKE_MEM_DEFINED(mix, sizeof mix);
    EXPECT_EQ(mix[0], mix[1]);
}

}  // namespace
}  // namespace brodix1d
