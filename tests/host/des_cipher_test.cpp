#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../data/des_kat.h"
#include "module_session.h"

namespace {

using brodix1d::loader::module_session;
using des_kat::bytes;

// The des_args record laid out byte by byte at the offsets of the interface (pointers as wide as this target's),
// one byte past an aligned address, the way a host that packs its records hands it over.
class packed_des_args {
public:
    packed_des_args(void *buffer, std::int32_t length, const void *key, const void *iv, std::int32_t mode,
                    std::int32_t direction)
        : storage_(1 + sizeof(des_args)) {
        constexpr std::size_t p = sizeof(void *);
        put(0, &buffer, p);
        put(p, &length, 4);
        put(p + 4, &key, p);
        put(2 * p + 4, &iv, p);
        put(3 * p + 4, &mode, 4);
        put(3 * p + 8, &direction, 4);
    }
    void *record() { return storage_.data() + 1; }
    const bytes &storage() const { return storage_; }

private:
    void put(std::size_t offset, const void *value, std::size_t size) {
        std::memcpy(storage_.data() + 1 + offset, value, size);
    }
    bytes storage_;
};

class DesThroughLib : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_.load(brodix1d::loader::default_module_path())) << m_.error();
        ASSERT_TRUE(m_.handshake());
    }

    // Runs the command through lib over text and returns the resulting bytes; checks that lib answered 0 and that
    // neither the record nor the host's key and IV were written.
    bytes run(const bytes &text, std::int32_t length, const bytes &key, const bytes &iv, std::int32_t mode,
              std::int32_t direction) {
        bytes buf = text;
        const bytes key_copy = key;
        const bytes iv_copy = iv;
        packed_des_args args(buf.data(), length, key_copy.data(), iv_copy.data(), mode, direction);
        const bytes record_before = args.storage();
        EXPECT_EQ(m_.call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, args.record()), 0);
        EXPECT_EQ(args.storage(), record_before);
        EXPECT_EQ(key_copy, key);
        EXPECT_EQ(iv_copy, iv);
        return buf;
    }

    module_session m_;
};

TEST_F(DesThroughLib, MessageExamplesEncryptAndDecryptBack) {
    for (const char *name : {"message-ecb", "message-cbc"}) {
        const auto vectors = des_kat::section(name);
        ASSERT_FALSE(vectors.empty()) << name;
        for (const auto &v : vectors) {
            const std::int32_t mode = v.iv.empty() ? BRODIX1D_DES_MODE_ECB : BRODIX1D_DES_MODE_CBC;
            const bytes iv = v.iv.empty() ? bytes(8, 0) : v.iv;
            const auto n = static_cast<std::int32_t>(v.plain.size());
            EXPECT_EQ(run(v.plain, n, v.key, iv, mode, BRODIX1D_DES_ENCRYPT), v.cipher) << name;
            EXPECT_EQ(run(v.cipher, n, v.key, iv, mode, BRODIX1D_DES_DECRYPT), v.plain) << name;
        }
    }
}

TEST_F(DesThroughLib, EveryKnownAnswerBlockInEcb) {
    for (const auto &v : des_kat::load()) {
        if (v.plain.size() != 8) continue;
        EXPECT_EQ(run(v.plain, 8, v.key, bytes(8, 0), BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT), v.cipher)
            << v.section;
    }
}

TEST_F(DesThroughLib, PartialBlocksParityModeAndNegativeLengthLeaveBytesAlone) {
    const auto v = des_kat::section("message-ecb").at(0);
    // 13 bytes: the first block only.
    bytes out = run(v.plain, 13, v.key, bytes(8, 0), BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT);
    EXPECT_EQ(bytes(out.begin(), out.begin() + 8), bytes(v.cipher.begin(), v.cipher.begin() + 8));
    EXPECT_EQ(bytes(out.begin() + 8, out.end()), bytes(v.plain.begin() + 8, v.plain.end()));
    EXPECT_EQ(run(v.plain, 7, v.key, bytes(8, 0), BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT), v.plain);
    EXPECT_EQ(run(v.plain, -16, v.key, bytes(8, 0), BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT), v.plain);
    EXPECT_EQ(run(v.plain, 24, v.key, bytes(8, 0), BRODIX1D_DES_MODE_PARITY, BRODIX1D_DES_ENCRYPT), v.plain);
}

// The module's batch engine (ECB both ways, CBC decryption) against its single-block path (CBC encryption), on
// every block count from 0 to 512 and on lengths that leave a partial block: whatever lane form this target and
// processor give the module.  With C = CBC encryption of P under iv (C[-1] = iv): ECB encryption of P[i] ^ C[i-1]
// gives C[i], ECB decryption of C[i] XORed with C[i-1] gives P[i], and CBC decryption of C gives P.
TEST_F(DesThroughLib, BatchEngineAgreesWithTheSingleBlockPathOnEveryBatchSize) {
    std::uint32_t seed = 15;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (std::size_t blocks = 0; blocks <= 512; ++blocks) {
        const std::size_t length = 8 * blocks + blocks % 8;
        bytes plain(length), key(8), iv(8);
        for (auto &b : plain) b = next();
        for (auto &b : key) b = next();
        for (auto &b : iv) b = next();
        const auto n = static_cast<std::int32_t>(length);
        const bytes cipher = run(plain, n, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT);

        bytes chained = plain;    // P[i] ^ C[i-1]
        bytes unchained(length);  // the same XOR, to undo after ECB decryption
        for (std::size_t i = 0; i < 8 * blocks; ++i) {
            const std::uint8_t before = i < 8 ? iv[i] : cipher[i - 8];
            chained[i] = static_cast<std::uint8_t>(plain[i] ^ before);
            unchained[i] = before;
        }
        ASSERT_EQ(run(chained, n, key, iv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT),
                  [&] {
                      bytes expected = cipher;
                      for (std::size_t i = 8 * blocks; i < length; ++i) expected[i] = chained[i];
                      return expected;
                  }())
            << blocks << " blocks";
        bytes decrypted = run(cipher, n, key, iv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT);
        for (std::size_t i = 0; i < 8 * blocks; ++i) decrypted[i] ^= unchained[i];
        ASSERT_EQ(decrypted, plain) << blocks << " blocks";
        ASSERT_EQ(run(cipher, n, key, iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT), plain) << blocks << " blocks";
    }
}

TEST(DesBeforeHandshake, IsRefusedWithoutTouchingTheBuffer) {
    module_session m;
    ASSERT_TRUE(m.load(brodix1d::loader::default_module_path())) << m.error();
    const auto v = des_kat::section("message-ecb").at(0);
    bytes buf = v.plain;
    const bytes iv(8, 0);
    packed_des_args args(buf.data(), 24, v.key.data(), iv.data(), BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT);
    EXPECT_EQ(m.call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, args.record()), -1);
    EXPECT_EQ(buf, v.plain);
}

}  // namespace
