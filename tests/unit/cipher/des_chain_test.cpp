// Every form of the constant-time CBC encryption chain, forced in turn, against the known answers and against the
// plain path (the bitsliced batch engine's ECB, chained here block by block) on random keys, IVs and data.
#include "cipher/chain/des_chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../../data/des_kat.h"
#include "cipher/bitslice/des_lanes.h"
#include "platform/cpu_features.h"
#include "shifted_stack.h"

namespace brodix1d {
namespace {

using bytes = std::vector<std::uint8_t>;

// CBC encryption from single ECB blocks of the batch engine, which shares no code with the chain forms.
bytes plain_path(bytes text, const bytes &key, bytes &iv) {
    for (std::size_t at = 0; at + 8 <= text.size(); at += 8) {
        for (unsigned k = 0; k < 8; ++k) text[at + k] ^= iv[k];
        des_lanes_ecb(key.data(), true, text.data() + at, 1);
        std::memcpy(iv.data(), text.data() + at, 8);
    }
    return text;
}

bytes chained(bytes text, const bytes &key, bytes &iv) {
    des_chain_cbc_encrypt(key.data(), iv.data(), text.data(), text.size() / 8);
    return text;
}

std::string name_of(des_chain_form form) {
    switch (form) {
        case des_chain_form::scalar:
            return "scalar";
        case des_chain_form::bmi2:
            return "bmi2";
        case des_chain_form::avx2:
            return "avx2";
        case des_chain_form::avx512:
            return "avx512";
        case des_chain_form::multiply:
            return "multiply";
        default:
            return "automatic";
    }
}

// Whether this build carries the form: the vector and BMI2 forms only where the header says so.
bool built(des_chain_form form) {
    switch (form) {
        case des_chain_form::bmi2:
        case des_chain_form::multiply:
            return BRODIX1D_DES_CHAIN_BMI2 != 0;
        case des_chain_form::avx2:
        case des_chain_form::avx512:
            return BRODIX1D_DES_CHAIN_AVX != 0;
        default:
            return true;
    }
}

// "Not built" (only where the target leaves the form out) is told apart from "not on this processor"; every
// x86-64 build must carry every form.
class DesChain : public ::testing::TestWithParam<des_chain_form> {
protected:
    void SetUp() override {
        const des_chain_form form = GetParam();
        if (!built(form)) {
#if defined(__x86_64__) || defined(_M_X64)
            FAIL() << name_of(form) << " is not built, but every x86-64 build must have it";
#endif
            GTEST_SKIP() << name_of(form) << " not built for this target";
        }
        if (!des_chain_available(form)) GTEST_SKIP() << name_of(form) << " not on this processor";
        des_chain_force(form);
    }
    void TearDown() override { des_chain_force(des_chain_form::automatic); }
};

TEST_P(DesChain, KnownAnswers) {
    std::size_t checked = 0;
    for (const auto &v : des_kat::load()) {
        SCOPED_TRACE(v.section + " key " + ::testing::PrintToString(v.key));
        if (v.section == "message-cbc") {
            bytes iv = v.iv;
            EXPECT_EQ(chained(v.plain, v.key, iv), v.cipher);
            EXPECT_EQ(iv, bytes(v.cipher.end() - 8, v.cipher.end()));
            ++checked;
        } else if (v.plain.size() == 8) {
            // One block chained from a zero IV is its ECB encryption.
            bytes iv(8, 0);
            EXPECT_EQ(chained(v.plain, v.key, iv), v.cipher);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100u);
}

TEST_P(DesChain, EqualsThePlainPathOnRandomKeysIvsAndData) {
    std::mt19937_64 rng(0xC0FFEEu + static_cast<unsigned>(GetParam()));
    auto random_bytes = [&](std::size_t n) {
        bytes b(n);
        for (auto &x : b) x = static_cast<std::uint8_t>(rng());
        return b;
    };
    for (std::size_t blocks = 0; blocks <= 40; ++blocks) {
        for (int trial = 0; trial < 4; ++trial) {
            const bytes key = random_bytes(8);
            const bytes text = random_bytes(8 * blocks);
            bytes iv_plain = random_bytes(8);
            bytes iv_chain = iv_plain;
            SCOPED_TRACE(::testing::Message() << blocks << " blocks, trial " << trial);
            EXPECT_EQ(chained(text, key, iv_chain), plain_path(text, key, iv_plain));
            EXPECT_EQ(iv_chain, iv_plain);  // the last ciphertext block, or the IV untouched for no block
        }
    }
    // A long run: an error in one round key or one S-box bit would spread to every later block.
    const bytes key = random_bytes(8);
    const bytes text = random_bytes(8 * 4096);
    bytes iv_plain = random_bytes(8);
    bytes iv_chain = iv_plain;
    EXPECT_EQ(chained(text, key, iv_chain), plain_path(text, key, iv_plain));
}

#if BRODIX1D_SHIFTED_STACK
struct chain_call {
    bytes *text;
    const bytes *key;
    bytes *iv;
};

void chain_on_this_stack(void *p) {
    auto *c = static_cast<chain_call *>(p);
    des_chain_cbc_encrypt(c->key->data(), c->iv->data(), c->text->data(), c->text->size() / 8);
}

// The form's wide values on the stack stay safe whatever alignment the caller left: every shift of the stack that
// the target's calling convention allows (on 32-bit Windows, any multiple of 4 bytes).
TEST_P(DesChain, RunsOnAStackOfAnyAlignment) {
    std::mt19937_64 rng(11);
    const bytes key = {0x0E, 0x32, 0x92, 0x32, 0xEA, 0x6D, 0x0D, 0x73};
    for (const std::size_t blocks : {1u, 3u, 40u}) {
        bytes text(8 * blocks);
        for (auto &b : text) b = static_cast<std::uint8_t>(rng());
        bytes iv_plain = {1, 2, 3, 4, 5, 6, 7, 8};
        const bytes want = plain_path(text, key, iv_plain);
        for (unsigned shift = 0; shift < 64; shift += testing::shifted_stack_step()) {
            bytes buf = text;
            bytes iv = {1, 2, 3, 4, 5, 6, 7, 8};
            chain_call c{&buf, &key, &iv};
            testing::call_on_shifted_stack(chain_on_this_stack, &c, shift);
            ASSERT_EQ(buf, want) << blocks << " blocks, stack shifted by " << shift;
            EXPECT_EQ(iv, iv_plain);
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Forms, DesChain,
                         ::testing::Values(des_chain_form::automatic, des_chain_form::scalar, des_chain_form::bmi2,
                                           des_chain_form::avx2, des_chain_form::avx512, des_chain_form::multiply),
                         [](const auto &param_info) { return name_of(param_info.param); });

TEST(DesChainChoice, FollowsTheFeaturesSwitchedOff) {
    using platform::cpu_feature;
    // Fastest first: the AVX-512 form, the BMI2 form, the multiply form, the AVX2 form, the scalar floor.
    if (des_chain_available(des_chain_form::avx512)) {
        EXPECT_EQ(des_chain_best(), des_chain_form::avx512);
    }
    platform::cpu_features_switch_off(platform::cpu_avx512_all);
    EXPECT_NE(des_chain_best(), des_chain_form::avx512);
    EXPECT_FALSE(des_chain_available(des_chain_form::avx512));
    if (des_chain_available(des_chain_form::bmi2)) {
        EXPECT_EQ(des_chain_best(), des_chain_form::bmi2);
    }
    platform::cpu_features_switch_off(platform::cpu_avx512_all | cpu_feature::bmi2);
    EXPECT_FALSE(des_chain_available(des_chain_form::bmi2));
    // Without BMI2 the multiply form (every x86-64 build, on any x86-64 processor), else the AVX2 form.
#if defined(__x86_64__)
    EXPECT_TRUE(des_chain_available(des_chain_form::multiply));
#endif
    if (des_chain_available(des_chain_form::multiply)) {
        EXPECT_EQ(des_chain_best(), des_chain_form::multiply);
    } else if (des_chain_available(des_chain_form::avx2)) {
        EXPECT_EQ(des_chain_best(), des_chain_form::avx2);
    }
    // pdep as slow microcode counts as no BMI2 form.
    platform::cpu_features_switch_off(platform::cpu_avx512_all | cpu_feature::fast_pdep);
    EXPECT_FALSE(des_chain_available(des_chain_form::bmi2));
    platform::cpu_features_switch_off(platform::cpu_avx512_all | cpu_feature::bmi2 | cpu_feature::avx2);
    EXPECT_EQ(des_chain_best(),
              des_chain_available(des_chain_form::multiply) ? des_chain_form::multiply : des_chain_form::scalar);
    // A forced form that the processor lacks falls back to the usual choice, which still encrypts correctly.
    des_chain_force(des_chain_form::avx512);
    const bytes key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const bytes text = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    bytes iv(8, 0);
    EXPECT_EQ(chained(text, key, iv), (bytes{0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}));
    des_chain_force(des_chain_form::automatic);
    platform::cpu_features_switch_off(0);
}

}  // namespace
}  // namespace brodix1d
