// Every lane form of the batch engine and every form of the short-run path, forced in turn, against the
// single-block path: the known answers, the command's rules, and every batch size from 0 to 512 blocks on random
// keys, IVs and data.
#include "cipher/des_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../../data/des_kat.h"
#include "cipher/des_command.h"
#include "cipher/des_engine.h"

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
        default:
            return "automatic";
    }
}

class DesLanes : public ::testing::TestWithParam<des_lanes> {
protected:
    void SetUp() override {
        if (!des_lanes_available(GetParam())) GTEST_SKIP() << name_of(GetParam()) << " not on this processor";
        des_lanes_force(GetParam());
    }
    void TearDown() override { des_lanes_force(des_lanes::automatic); }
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

INSTANTIATE_TEST_SUITE_P(Forms, DesLanes,
                         ::testing::Values(des_lanes::automatic, des_lanes::portable, des_lanes::sse2, des_lanes::avx2,
                                           des_lanes::avx512, des_lanes::avx512_128, des_lanes::avx512_256,
                                           des_lanes::avx512_short, des_lanes::avx2_short),
                         [](const auto &p) { return name_of(p.param); });

TEST(DesLanesChoice, PortableIsEverywhereAndTheBestIsAvailable) {
    EXPECT_TRUE(des_lanes_available(des_lanes::portable));
    EXPECT_TRUE(des_lanes_available(des_lanes_best()));
}

}  // namespace
}  // namespace brodix1d
