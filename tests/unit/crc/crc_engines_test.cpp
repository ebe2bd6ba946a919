// Every CRC engine the processor has, each forced on its own, against the bit-by-bit functions: all eight
// (width, type) pairs through the table-driven calculator, every length up to 1024 and a spread up to several
// MiB, at every alignment 0..63, from random initial values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "crc/calcrc_hs1.h"
#include "crc/crc_bitwise.h"
#include "crc/crc_engine.h"
#include "crc/crc_slicing.h"
#include "crc/crc_tables.h"
#include "crc_test_support.h"
#include "platform/cpu_features.h"
#include "shifted_stack.h"

namespace brodix1d {
namespace {

using crc_engine::kind;

// The engines this target's build must have: all on x86-64; on 32-bit x86 portable and pclmul, the wider ones
// being left out because the emulator that runs its tests here cannot execute them; elsewhere portable only.
bool target_has(kind k) {
#if defined(__x86_64__)
    (void)k;
    return true;
#elif defined(__i386__)
    return k == kind::portable || k == kind::pclmul;
#else
    return k == kind::portable;
#endif
}

// Restores the engine chosen by the processor and the environment after each test.  "Not built" (only where the
// target leaves the engine out) is told apart from "not on this processor"; an engine the target must have and
// the build lacks fails.
class CrcEngines : public ::testing::TestWithParam<kind> {
protected:
    void SetUp() override {
        const kind k = GetParam();
        if (!crc_engine::built(k)) {
            ASSERT_FALSE(target_has(k)) << crc_engine::name(k) << " is not built, but this target must have it";
            GTEST_SKIP() << crc_engine::name(k) << " not built for this target";
        }
        if (!crc_engine::supported(k)) GTEST_SKIP() << crc_engine::name(k) << " not on this processor";
        ASSERT_TRUE(crc_engine::force(GetParam()));
        for (std::int32_t t = 0; t < 4; t += 2) {
            ASSERT_EQ(calc_[t / 2].build_table16(t), 0);
            ASSERT_EQ(calc_[t / 2].build_table32(t), 0);
        }
    }
    void TearDown() override { crc_engine::reset(); }

    // One buffer, all eight pairs: the calculator (through the forced engine) against the bit-by-bit function.
    void expect_all_pairs(const unsigned char *p, std::size_t n, std::uint32_t init, const std::uint32_t *want16,
                          const std::uint32_t *want32, const char *where) {
        buf_desc d(static_cast<std::int32_t>(n), const_cast<unsigned char *>(p));
        for (std::int32_t t = 0; t < 4; ++t) {
            calcrc_hs1 &c = calc_[t / 2];
            EXPECT_EQ(c.buf_crc16(&d, static_cast<std::uint16_t>(init), t), want16[t])
                << where << " n=" << n << " type " << t;
            EXPECT_EQ(c.buf_crc32(&d, init, t), want32[t]) << where << " n=" << n << " type " << t;
        }
    }
    static void reference(const unsigned char *p, std::size_t n, std::uint32_t init, std::uint32_t *want16,
                          std::uint32_t *want32) {
        const auto n32 = static_cast<std::uint32_t>(n);
        const auto i16 = static_cast<std::uint16_t>(init);
        for (std::int32_t t = 0; t < 4; ++t) {
            want16[t] = crc16_by_type[t](p, n32, i16);
            want32[t] = crc32_by_type[t](p, n32, init);
        }
    }

    calcrc_hs1 calc_[2];  // the most-significant-first tables, the least-significant-first tables
};

TEST_P(CrcEngines, EveryLengthUpTo1024AtEveryAlignment) {
    crc_test::random_source rng(71);
    std::vector<unsigned char> buffer(1024 + 64);
    for (std::size_t n = 0; n <= 1024; ++n) {
        const auto d = rng.data(n);
        const std::uint32_t init = rng.next();
        std::uint32_t want16[4], want32[4];
        reference(d.data(), n, init, want16, want32);
        for (std::size_t a = 0; a < 64; ++a) {
            std::copy(d.begin(), d.end(), buffer.begin() + static_cast<std::ptrdiff_t>(a));
            expect_all_pairs(buffer.data() + a, n, init, want16, want32, "short");
            if (HasFailure()) return;
        }
    }
}

TEST_P(CrcEngines, ASpreadOfLongLengthsAtEveryAlignment) {
    crc_test::random_source rng(72);
    const std::size_t lengths[] = {1025,        1279,   2048 + 17,        4096,           8191,
                                   65536 + 255, 300007, (1u << 20) + 129, (5u << 20) + 63};
    std::vector<unsigned char> buffer;
    for (std::size_t n : lengths) {
        const auto d = rng.data(n);
        const std::uint32_t init = rng.next();
        std::uint32_t want16[4], want32[4];
        reference(d.data(), n, init, want16, want32);
        buffer.assign(n + 64, 0);
        for (std::size_t a = 0; a < 64; ++a) {
            std::copy(d.begin(), d.end(), buffer.begin() + static_cast<std::ptrdiff_t>(a));
            expect_all_pairs(buffer.data() + a, n, init, want16, want32, "long");
            if (HasFailure()) return;
        }
    }
}

// Engines that fold and the tables must agree on runs of one byte value too (all zeros, all ones), where a
// wrong constant cancels less often by chance.
TEST_P(CrcEngines, UniformRuns) {
    for (int v : {0x00, 0xFF}) {
        const std::vector<unsigned char> d(70000, static_cast<unsigned char>(v));
        for (std::size_t n : {std::size_t{255}, std::size_t{256}, std::size_t{4096}, d.size()}) {
            std::uint32_t want16[4], want32[4];
            reference(d.data(), n, 0xFFFFFFFFu, want16, want32);
            expect_all_pairs(d.data(), n, 0xFFFFFFFFu, want16, want32, "uniform");
        }
    }
}

#if BRODIX1D_SHIFTED_STACK
struct shifted_sums {
    const unsigned char *p;
    std::size_t n;
    std::uint32_t got[4];
};

void sums_on_this_stack(void *arg) {
    auto *s = static_cast<shifted_sums *>(arg);
    s->got[0] = crc_engine::update16(s->p, s->n, 0x1D0F, true);
    s->got[1] = crc_engine::update16(s->p, s->n, 0x1D0F, false);
    s->got[2] = crc_engine::update32(s->p, s->n, 0x9ABCDEF0u, true);
    s->got[3] = crc_engine::update32(s->p, s->n, 0x9ABCDEF0u, false);
}

// The engine's vectors on the stack stay safe whatever alignment the caller left: every shift of the stack that
// the target's calling convention allows (on 32-bit Windows, any multiple of 4 bytes), at lengths that reach
// each width of fold.
TEST_P(CrcEngines, RunsOnAStackOfAnyAlignment) {
    crc_test::random_source rng(73);
    for (const std::size_t n : {std::size_t{40}, std::size_t{300}, std::size_t{5000}}) {
        const auto d = rng.data(n);
        const auto n32 = static_cast<std::uint32_t>(n);
        const std::uint32_t want[4] = {crc16_msb(d.data(), n32, 0x1D0F), crc16_lsb(d.data(), n32, 0x1D0F),
                                       crc32_msb(d.data(), n32, 0x9ABCDEF0u), crc32_lsb(d.data(), n32, 0x9ABCDEF0u)};
        for (unsigned shift = 0; shift < 64; shift += testing::shifted_stack_step()) {
            shifted_sums s{d.data(), n, {}};
            testing::call_on_shifted_stack(sums_on_this_stack, &s, shift);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(s.got[i], want[i]) << "n=" << n << " shift " << shift << " sum " << i;
        }
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Each, CrcEngines, ::testing::ValuesIn(crc_engine::all_kinds),
                         [](const ::testing::TestParamInfo<kind> &i) { return crc_engine::name(i.param); });

// An engine is supported exactly when it is built and the processor has every feature it needs.
TEST(CrcEngineChoice, SupportedMeansBuiltAndOnThisProcessor) {
    for (kind k : crc_engine::all_kinds)
        EXPECT_EQ(crc_engine::supported(k), crc_engine::built(k) && platform::cpu_has(crc_engine::needs(k)))
            << crc_engine::name(k);
}

class CrcEngineSwitchOff : public ::testing::Test {
protected:
    void TearDown() override {
        platform::cpu_features_switch_off(0);
        crc_engine::reset();
    }
};

// The choice follows the features switched off, both ways, with no reset in between; the sums stay right.
TEST_F(CrcEngineSwitchOff, TheChoiceFollowsTheFeaturesSwitchedOff) {
    crc_engine::reset();
    const kind best = crc_engine::active();
    const std::vector<unsigned char> d(4096 + 7, 0xA5);
    const std::uint32_t want = crc32_lsb(d.data(), static_cast<std::uint32_t>(d.size()), 0x12345678u);
    platform::cpu_feature_set off = 0;
    for (platform::cpu_feature f :
         {platform::cpu_feature::avx512f, platform::cpu_feature::vpclmulqdq, platform::cpu_feature::pclmulqdq}) {
        off |= static_cast<platform::cpu_feature_set>(f);
        platform::cpu_features_switch_off(off);
        const kind now = crc_engine::active();
        EXPECT_EQ(crc_engine::needs(now) & off, 0u) << platform::cpu_feature_name(f) << ": " << crc_engine::name(now);
        EXPECT_LE(static_cast<int>(now), static_cast<int>(best));
        EXPECT_EQ(crc_engine::update32(d.data(), d.size(), 0x12345678u, false), want) << crc_engine::name(now);
    }
    EXPECT_EQ(crc_engine::active(), kind::portable);
    platform::cpu_features_switch_off(0);
    EXPECT_EQ(crc_engine::active(), best);
}

// A forced engine holds while its features are on, and gives way while they are off.
TEST_F(CrcEngineSwitchOff, AForcedEngineGivesWayWhileItsFeaturesAreOff) {
    for (kind k : crc_engine::all_kinds) {
        if (k == kind::portable || !crc_engine::supported(k)) continue;
        ASSERT_TRUE(crc_engine::force(k));
        platform::cpu_features_switch_off(crc_engine::needs(k));
        EXPECT_NE(crc_engine::active(), k);
        EXPECT_FALSE(crc_engine::force(k));
        platform::cpu_features_switch_off(0);
        EXPECT_EQ(crc_engine::active(), k);
        crc_engine::reset();
    }
}

TEST(CrcEngineChoice, PortableIsAlwaysThereAndForcingAMissingEngineChangesNothing) {
    EXPECT_TRUE(crc_engine::supported(kind::portable));
    const kind before = crc_engine::active();
    for (kind k : crc_engine::all_kinds) {
        if (crc_engine::supported(k)) continue;
        EXPECT_FALSE(crc_engine::force(k));
        EXPECT_EQ(crc_engine::active(), before);
    }
}

void set_engine_variable(const char *value) {
#if defined(_WIN32)
    _putenv_s("BRODIX1D_CRC_ENGINE", value);
#else
    setenv("BRODIX1D_CRC_ENGINE", value, 1);
#endif
}

// The environment variable picks the engine; one the processor lacks gives way to the best one below it, and an
// unknown name to the best one there is.
TEST(CrcEngineChoice, TheEnvironmentVariableAsksForAnEngine) {
    kind best = kind::portable;
    for (kind k : crc_engine::all_kinds)
        if (crc_engine::supported(k)) best = k;
    for (kind k : crc_engine::all_kinds) {
        set_engine_variable(crc_engine::name(k));
        crc_engine::reset();
        EXPECT_EQ(crc_engine::active(), crc_engine::supported(k) ? k : best) << crc_engine::name(k);
        EXPECT_LE(static_cast<int>(crc_engine::active()), static_cast<int>(k));
    }
    set_engine_variable("no-such-engine");
    crc_engine::reset();
    EXPECT_EQ(crc_engine::active(), best);
    set_engine_variable("");
    crc_engine::reset();
}

// The compile-time table sets: table 0 is the register after one byte from zero, table k after that byte and k
// zero bytes.
TEST(CrcTables, EachTableOfTheSetsIsTheRegisterAfterTheByteAndZeros) {
    const unsigned char zeros[8] = {};
    for (int k = 0; k < crc_slicing::tables; ++k)
        for (unsigned i = 0; i < 256; ++i) {
            unsigned char msg[9] = {static_cast<unsigned char>(i)};
            const auto len = static_cast<std::uint32_t>(k + 1);
            std::copy(zeros, zeros + k, msg + 1);
            const std::size_t at = static_cast<std::size_t>(k) * 256 + i;
            ASSERT_EQ(crc_tables::msb16.entry[at], crc16_msb(msg, len, 0)) << k << " " << i;
            ASSERT_EQ(crc_tables::lsb16.entry[at], crc16_lsb(msg, len, 0)) << k << " " << i;
            ASSERT_EQ(crc_tables::msb32.entry[at], crc32_msb(msg, len, 0)) << k << " " << i;
            ASSERT_EQ(crc_tables::lsb32.entry[at], crc32_lsb(msg, len, 0)) << k << " " << i;
        }
}

}  // namespace
}  // namespace brodix1d
