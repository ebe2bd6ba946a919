#include "../../data/des_kat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cipher/des_command.h"

namespace brodix1d {
namespace {

using des_kat::bytes;

// Runs the command over a copy of text and returns the result.
bytes run(const bytes &text, const bytes &key, const bytes &iv, std::int32_t mode, std::int32_t direction) {
    bytes buf = text;
    const bytes zero_iv(8, 0);
    const des_args args{buf.data(), static_cast<std::int32_t>(buf.size()),
                        key.data(), iv.empty() ? zero_iv.data() : iv.data(),
                        mode,       direction};
    EXPECT_EQ(des_command(&args), 0);
    return buf;
}

TEST(DesKnownAnswers, EveryVectorEncryptsAndDecryptsBack) {
    const auto vectors = des_kat::load();
    ASSERT_FALSE(vectors.empty());
    std::size_t checked = 0;
    for (const auto &v : vectors) {
        const std::int32_t mode = v.section == "message-cbc" ? BRODIX1D_DES_MODE_CBC : BRODIX1D_DES_MODE_ECB;
        SCOPED_TRACE(v.section + " key " + ::testing::PrintToString(v.key));
        EXPECT_EQ(run(v.plain, v.key, v.iv, mode, BRODIX1D_DES_ENCRYPT), v.cipher);
        EXPECT_EQ(run(v.cipher, v.key, v.iv, mode, BRODIX1D_DES_DECRYPT), v.plain);
        ++checked;
    }
    // Every section of the file took part.
    for (const char *name : {"variable-plaintext", "variable-key", "sbox", "message-ecb", "message-cbc"})
        EXPECT_FALSE(des_kat::section(name).empty()) << name;
    EXPECT_EQ(checked, vectors.size());
}

TEST(DesKnownAnswers, MessageCbcChainsFromTheHostIvOnEveryCall) {
    // Each call starts its chain from the IV it is given, so the second half of a message encrypted in a call of
    // its own chains from the IV, not from the first half's last block.
    const auto v = des_kat::section("message-cbc").at(0);
    const bytes first(v.plain.begin(), v.plain.begin() + 8);
    const bytes rest(v.plain.begin() + 8, v.plain.end());
    EXPECT_EQ(run(first, v.key, v.iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT),
              bytes(v.cipher.begin(), v.cipher.begin() + 8));
    const bytes chained_from_block_1(v.cipher.begin(), v.cipher.begin() + 8);
    EXPECT_EQ(run(rest, v.key, chained_from_block_1, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT),
              bytes(v.cipher.begin() + 8, v.cipher.end()));
    EXPECT_NE(run(rest, v.key, v.iv, BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT),
              bytes(v.cipher.begin() + 8, v.cipher.end()));
}

}  // namespace
}  // namespace brodix1d
