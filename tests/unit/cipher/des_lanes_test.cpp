// Every lane form of the batch engine and every form of the short-run path, forced in turn, against the
// single-block path: the known answers, the command's rules, and every batch size from 0 to 512 blocks on random
// keys, IVs and data.
#include "cipher/bitslice/des_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../../data/des_kat.h"
#include "cipher/des_command.h"
#include "cipher/des_engine.h"
#include "platform/cpu_features.h"
#include "shifted_stack.h"

namespace brodix1d {
namespace {

using bytes = std::vector<std::uint8_t>;

// The single-block path, written out from des_schedule and des_block: what every form must equal.
bytes reference(bytes text, const bytes &key, const bytes &iv, std::int32_t mode, std::int32_t direction) {
    des_request req{};
    std::memcpy(req.key, key.data(), 8);
    req.direction = direction;
    des_schedule(req);
    unsigned char chain[8];
    std::memcpy(chain, iv.data(), 8);
    for (std::size_t at = 0; at + 8 <= text.size(); at += 8) {
        unsigned char *block = text.data() + at;
        if (mode != BRODIX1D_DES_MODE_CBC) {
            des_block(req, block);
        } else if (direction == 0) {
            for (unsigned k = 0; k < 8; ++k) block[k] ^= chain[k];
            des_block(req, block);
            std::memcpy(chain, block, 8);
        } else if (direction == 1) {
            unsigned char kept[8];
            std::memcpy(kept, block, 8);
            des_block(req, block);
            for (unsigned k = 0; k < 8; ++k) block[k] ^= chain[k];
            std::memcpy(chain, kept, 8);
        }
    }
    return text;
}

bytes command(bytes text, const bytes &key, const bytes &iv, std::int32_t mode, std::int32_t direction) {
    const des_args args{text.data(), static_cast<std::int32_t>(text.size()), key.data(), iv.data(), mode, direction};
    EXPECT_EQ(des_command(&args), 0);
    return text;
}

std::string name_of(des_lanes form) {
    switch (form) {
        case des_lanes::portable:
            return "portable";
        case des_lanes::sse2:
            return "sse2";
        case des_lanes::avx2:
            return "avx2";
        case des_lanes::avx512:
            return "avx512";
        case des_lanes::avx512_128:
            return "avx512_128";
        case des_lanes::avx512_256:
            return "avx512_256";
        case des_lanes::avx512_short:
            return "avx512_short";
        case des_lanes::avx2_short:
            return "avx2_short";
        case des_lanes::scalar_short:
            return "scalar_short";
        case des_lanes::ssse3_short:
            return "ssse3_short";
        default:
            return "automatic";
    }
}

constexpr des_lanes all_forms[] = {des_lanes::automatic,    des_lanes::portable,     des_lanes::sse2,
                                   des_lanes::avx2,         des_lanes::avx512,       des_lanes::avx512_128,
                                   des_lanes::avx512_256,   des_lanes::avx512_short, des_lanes::avx2_short,
                                   des_lanes::scalar_short, des_lanes::ssse3_short};

// The forms this target's build must have: every form on x86-64; on 32-bit x86 all but the AVX-512 ones, which
// the emulator that runs its tests here cannot execute (so they are left out, not shipped untested), and the
// SSSE3 short-run form, which needs more vector registers than the target has; elsewhere the 64-bit words and the
// scalar short-run form only.
bool target_has(des_lanes form) {
#if defined(__x86_64__)
    (void)form;
    return true;
#elif defined(__i386__)
    return (des_lanes_needs(form) & platform::cpu_avx512_all) == 0 && form != des_lanes::ssse3_short;
#else
    return des_lanes_needs(form) == 0;
#endif
}

// "Not built" (only where the target leaves the form out) is told apart from "not on this processor"; a form
// the target must have and the build lacks fails.
class DesLanes : public ::testing::TestWithParam<des_lanes> {
protected:
    void SetUp() override {
        const des_lanes form = GetParam();
        if (!des_lanes_built(form)) {
            ASSERT_FALSE(target_has(form)) << name_of(form) << " is not built, but this target must have it";
            GTEST_SKIP() << name_of(form) << " not built for this target";
        }
        if (!des_lanes_available(form)) GTEST_SKIP() << name_of(form) << " not on this processor";
        des_lanes_force(form);
    }
    void TearDown() override {
        des_lanes_force(des_lanes::automatic);
        platform::cpu_features_switch_off(0);
    }
};

TEST_P(DesLanes, KnownAnswers) {
    const auto vectors = des_kat::load();
    ASSERT_FALSE(vectors.empty());
    const bytes zero_iv(8, 0);
    for (const auto &v : vectors) {
        const std::int32_t mode = v.section == "message-cbc" ? BRODIX1D_DES_MODE_CBC : BRODIX1D_DES_MODE_ECB;
        const bytes &iv = v.iv.empty() ? zero_iv : v.iv;
        SCOPED_TRACE(v.section + " key " + ::testing::PrintToString(v.key));
        EXPECT_EQ(command(v.plain, v.key, iv, mode, BRODIX1D_DES_ENCRYPT), v.cipher);
        EXPECT_EQ(command(v.cipher, v.key, iv, mode, BRODIX1D_DES_DECRYPT), v.plain);
    }
}

struct work {
    std::int32_t mode;
    std::int32_t direction;
};
constexpr work kWork[] = {{BRODIX1D_DES_MODE_ECB, 0}, {BRODIX1D_DES_MODE_ECB, 1}, {3, 2},
                          {BRODIX1D_DES_MODE_CBC, 0}, {BRODIX1D_DES_MODE_CBC, 1}, {BRODIX1D_DES_MODE_CBC, 2},
                          {BRODIX1D_DES_MODE_ECB, -1}};

// Every block count from 0 to 512 (one full batch of the widest form), so that every partial batch of every
// form is reached; the length is not always a multiple of 8, so that the bytes after the last block are there to
// be left alone.  The host's key and IV stay as they were.
TEST_P(DesLanes, EveryBatchSizeEqualsTheSingleBlockPath) {
    std::mt19937_64 random(0x15u + static_cast<unsigned>(GetParam()));
    for (std::size_t blocks = 0; blocks <= 512; ++blocks) {
        bytes text(8 * blocks + blocks % 8);
        bytes key(8), iv(8);
        for (auto &b : text) b = static_cast<std::uint8_t>(random());
        for (auto &b : key) b = static_cast<std::uint8_t>(random());
        for (auto &b : iv) b = static_cast<std::uint8_t>(random());
        const bytes key_before = key, iv_before = iv;
        for (const work &w : kWork) {
            ASSERT_EQ(command(text, key, iv, w.mode, w.direction), reference(text, key, iv, w.mode, w.direction))
                << blocks << " blocks, mode " << w.mode << ", direction " << w.direction;
        }
        ASSERT_EQ(key, key_before);
        ASSERT_EQ(iv, iv_before);
    }
}

// A single block may take a path of its own chosen by processor feature (the AVX2 form hands it to the BMI2 round
// where pdep is fast): both paths, with fast pdep on and switched off, on random keys and blocks.
TEST_P(DesLanes, SingleBlocksEqualTheSingleBlockPathWithAndWithoutFastPdep) {
    std::mt19937_64 random(0x51u + static_cast<unsigned>(GetParam()));
    for (const platform::cpu_feature_set off :
         {platform::cpu_feature_set{0}, static_cast<platform::cpu_feature_set>(platform::cpu_feature::fast_pdep)}) {
        platform::cpu_features_switch_off(off);
        if (!des_lanes_available(GetParam())) continue;
        for (int i = 0; i < 64; ++i) {
            bytes text(8), key(8), iv(8);
            for (auto &b : text) b = static_cast<std::uint8_t>(random());
            for (auto &b : key) b = static_cast<std::uint8_t>(random());
            for (auto &b : iv) b = static_cast<std::uint8_t>(random());
            for (const work &w : kWork) {
                ASSERT_EQ(command(text, key, iv, w.mode, w.direction), reference(text, key, iv, w.mode, w.direction))
                    << "fast pdep " << (off == 0 ? "on" : "off") << ", mode " << w.mode << ", direction "
                    << w.direction;
            }
        }
    }
}

// Runs longer than one batch (so whole batches and a tail meet, also in a narrower form for the tail), and a
// buffer that starts at an odd address.
TEST_P(DesLanes, LongAndUnalignedRunsEqualTheSingleBlockPath) {
    std::mt19937_64 random(42);
    for (const std::size_t blocks : {513u, 1024u, 1500u, 4097u}) {
        bytes store(8 * blocks + 1);
        for (auto &b : store) b = static_cast<std::uint8_t>(random());
        const bytes key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
        const bytes iv = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};
        for (const work &w : kWork) {
            bytes buf = store;
            const des_args args{buf.data() + 1, static_cast<std::int32_t>(8 * blocks), key.data(), iv.data(), w.mode,
                                w.direction};
            EXPECT_EQ(des_command(&args), 0);
            EXPECT_EQ(buf[0], store[0]);
            EXPECT_EQ(bytes(buf.begin() + 1, buf.end()),
                      reference(bytes(store.begin() + 1, store.end()), key, iv, w.mode, w.direction))
                << blocks << " blocks, mode " << w.mode << ", direction " << w.direction;
        }
    }
}

#if BRODIX1D_SHIFTED_STACK
struct shifted_call {
    des_args args;
    std::int32_t rc;
};

void command_on_this_stack(void *p) {
    auto *c = static_cast<shifted_call *>(p);
    c->rc = des_command(&c->args);
}

// The form's wide values on the stack stay safe whatever alignment the caller left: every shift of the stack
// that the target's calling convention allows (on 32-bit Windows, any multiple of 4 bytes), at run lengths that
// reach the short-run path, one partial batch and whole batches with a tail.
TEST_P(DesLanes, RunsOnAStackOfAnyAlignment) {
    std::mt19937_64 random(7);
    const bytes key = {0x0E, 0x32, 0x92, 0x32, 0xEA, 0x6D, 0x0D, 0x73}, iv = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const std::size_t blocks : {1u, 5u, 24u, 130u, 600u}) {
        bytes text(8 * blocks);
        for (auto &b : text) b = static_cast<std::uint8_t>(random());
        for (const work &w :
             {work{BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT}, work{BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT},
              work{BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT}}) {
            const bytes want = reference(text, key, iv, w.mode, w.direction);
            for (unsigned shift = 0; shift < 64; shift += testing::shifted_stack_step()) {
                bytes buf = text;
                shifted_call c{
                    {buf.data(), static_cast<std::int32_t>(buf.size()), key.data(), iv.data(), w.mode, w.direction},
                    -1};
                testing::call_on_shifted_stack(command_on_this_stack, &c, shift);
                EXPECT_EQ(c.rc, 0);
                ASSERT_EQ(buf, want) << blocks << " blocks, mode " << w.mode << ", direction " << w.direction
                                     << ", stack shifted by " << shift;
            }
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Forms, DesLanes, ::testing::ValuesIn(all_forms),
                         [](const auto &p) { return name_of(p.param); });

// A form is available exactly when it is built and the processor has every feature it needs.
TEST(DesLanesChoice, AvailableMeansBuiltAndOnThisProcessor) {
    for (des_lanes form : all_forms) {
        const bool has = platform::cpu_has(des_lanes_needs(form));
        EXPECT_EQ(des_lanes_available(form), des_lanes_built(form) && has) << name_of(form);
    }
    EXPECT_TRUE(des_lanes_available(des_lanes::portable));
    EXPECT_TRUE(des_lanes_available(des_lanes_best()));
}

// Leaves the features as it found them (BRODIX1D_CPU_OFF may have switched some off for the whole run).
class DesLanesSwitchOff : public ::testing::Test {
protected:
    void TearDown() override {
        des_lanes_force(des_lanes::automatic);
        platform::cpu_features_switch_off(off_before);
    }
    const platform::cpu_feature_set off_before = platform::cpu_features_detected() & ~platform::cpu_features();
};

// Switching features off takes the forms that need them away from the next choice, and putting them back
// returns them: no choice made before outlives the switch.
TEST_F(DesLanesSwitchOff, TheChoiceFollowsTheFeaturesSwitchedOff) {
    const des_lanes best = des_lanes_best();
    const struct {
        platform::cpu_feature_set off;
        const char *what;
    } steps[] = {
        {platform::cpu_avx512_all, "avx512"},
        {platform::cpu_avx512_all | platform::cpu_feature::avx2, "avx512,avx2"},
        {platform::cpu_avx512_all | platform::cpu_feature::avx2 | platform::cpu_feature::sse2, "avx512,avx2,sse2"},
    };
    for (const auto &step : steps) {
        platform::cpu_features_switch_off(step.off | off_before);
        SCOPED_TRACE(step.what);
        const des_lanes now = des_lanes_best();
        EXPECT_EQ(des_lanes_needs(now) & step.off, 0u) << name_of(now);
        for (des_lanes form : all_forms) {
            if ((des_lanes_needs(form) & step.off) != 0) {
                EXPECT_FALSE(des_lanes_available(form)) << name_of(form);
            }
        }
        const bytes key = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1}, iv(8, 0x5A);
        for (std::size_t blocks : {std::size_t{1}, std::size_t{5}, std::size_t{20}, std::size_t{700}}) {
            const bytes text(8 * blocks, 0xC3);
            EXPECT_EQ(command(text, key, iv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT),
                      reference(text, key, iv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT));
            EXPECT_EQ(command(text, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT),
                      reference(text, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT));
        }
    }
    // Every vector form needs one of those: the 64-bit words are left.
    EXPECT_EQ(des_lanes_best(), des_lanes::portable);
    platform::cpu_features_switch_off(off_before);
    EXPECT_EQ(des_lanes_best(), best);
}

// A forced form whose features are switched off gives way to the usual choice; the runs stay right.
TEST_F(DesLanesSwitchOff, AForcedFormGivesWayWhenItsFeaturesAreSwitchedOff) {
    for (des_lanes form : all_forms) {
        if (des_lanes_needs(form) == 0 || !des_lanes_available(form)) continue;
        SCOPED_TRACE(name_of(form));
        des_lanes_force(form);
        platform::cpu_features_switch_off(des_lanes_needs(form));
        EXPECT_FALSE(des_lanes_available(form));
        const bytes key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, iv(8, 0x11);
        const bytes text(8 * 40, 0x3C);
        EXPECT_EQ(command(text, key, iv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT),
                  reference(text, key, iv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT));
        EXPECT_EQ(command(text, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT),
                  reference(text, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT));
        platform::cpu_features_switch_off(0);
    }
}

}  // namespace
}  // namespace brodix1d
