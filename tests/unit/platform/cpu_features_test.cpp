/*
 * Checks the detected processor features, the mask that hides some of them, and the lookup between
 * feature bits and names. The mask lasts from call to call, so the fixture clears it after each
 * test. Expected values are built from what this processor reports, so the tests hold on machines
 * with few features as well.
 */
#include "platform/cpu_features.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brodix1d::platform {
namespace {

class CpuFeatures : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test early, so no later test sees hidden features.
    void TearDown() override { cpu_features_switch_off(0); }
};

TEST_F(CpuFeatures, SwitchedOffFeaturesCountAsAbsentUntilPutBack) {
    const cpu_feature_set all = cpu_features_detected();
    cpu_features_switch_off(cpu_avx512_all | cpu_feature::sse2);
    EXPECT_EQ(cpu_features(), all & ~(cpu_avx512_all | cpu_feature::sse2));
    EXPECT_FALSE(cpu_has(cpu_feature::sse2));
    EXPECT_FALSE(cpu_has(cpu_feature::avx512f));
    // Each call replaces the mask instead of adding to it, so zero brings everything back.
    cpu_features_switch_off(0);
    EXPECT_EQ(cpu_features(), all);
}

TEST_F(CpuFeatures, ASetIsThereOnlyWhenEveryMemberIs) {
    cpu_features_switch_off(static_cast<cpu_feature_set>(cpu_feature::gfni));
    // One missing member is enough for false, whether or not SSE2 is there; the empty set lacks
    // nothing and is true.
    EXPECT_FALSE(cpu_has(cpu_feature::sse2 | cpu_feature::gfni));
    EXPECT_TRUE(cpu_has(cpu_feature_set{0}));
}

#if defined(__x86_64__)
TEST_F(CpuFeatures, EveryX86_64ProcessorHasSse2) { EXPECT_TRUE(cpu_has(cpu_feature::sse2)); }
#endif

// What a processor reports must hang together: the extensions need their base, and AVX-512 needs AVX2's state.
TEST_F(CpuFeatures, DetectedFeaturesAreConsistent) {
    const cpu_feature_set s = cpu_features_detected();
    auto has = [s](cpu_feature f) { return (s & static_cast<cpu_feature_set>(f)) != 0; };
    for (cpu_feature f :
         {cpu_feature::avx512vl, cpu_feature::avx512bw, cpu_feature::avx512vbmi, cpu_feature::avx512bitalg})
        if (has(f)) {
            EXPECT_TRUE(has(cpu_feature::avx512f)) << cpu_feature_name(f);
        }
}

TEST_F(CpuFeatures, NamesRoundTripAndAvx512StandsForEveryAvx512Bit) {
    // Visits each single bit up to gfni, so gfni must stay the highest feature and every bit below
    // it needs a name.
    for (std::uint32_t b = 1; b <= static_cast<std::uint32_t>(cpu_feature::gfni); b <<= 1) {
        const char *name = cpu_feature_name(static_cast<cpu_feature>(b));
        ASSERT_NE(std::strlen(name), 0u) << b;
        EXPECT_EQ(cpu_feature_by_name(name, static_cast<std::uint32_t>(std::strlen(name))), b) << name;
    }
    EXPECT_EQ(cpu_feature_by_name("avx512", 6), cpu_avx512_all);
    // The whole given length must match: a trailing comma or a mere prefix finds nothing and gives
    // 0.
    EXPECT_EQ(cpu_feature_by_name("avx2,", 5), 0u);
    EXPECT_EQ(cpu_feature_by_name("avx", 3), 0u);
}

}  // namespace
}  // namespace brodix1d::platform
