/*
 * Checks the engine beneath the command on a des_request, which carries the key, the chaining
 * value and the direction along with the text. des_block needs des_schedule to have run on the
 * request first, while des_run is called straight after filling it in. The request's own state
 * after a run is checked too.
 */
#include "cipher/des_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace brodix1d {
namespace {

using bytes = std::vector<unsigned char>;

const unsigned char kKey[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
const bytes kPlain = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const bytes kCipher = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};

// The request refers to buf's storage and works in place, so buf must outlive it and not be
// resized. Zero initialisation gives a zero IV.
des_request request(bytes &buf, std::int32_t mode, std::int32_t direction) {
    des_request req{};
    req.text = buf_desc(static_cast<std::int32_t>(buf.size()), buf.data());
    req.mode = mode;
    std::memcpy(req.key, kKey, 8);
    req.direction = direction;
    return req;
}

TEST(DesBlock, EncryptsWithDirectionZeroAndDecryptsWithAnyOther) {
    bytes block = kPlain;
    des_request req = request(block, 1, 0);
    des_schedule(req);
    des_block(req, block.data());
    EXPECT_EQ(block, kCipher);
    for (const std::int32_t direction : {1, 2, -7}) {
        bytes back = kCipher;
        // Only the direction changes here; the schedule made once above must serve both encryption
        // and decryption.
        req.direction = direction;
        des_block(req, back.data());
        EXPECT_EQ(back, kPlain) << direction;
    }
}

TEST(DesCbc, LeavesTheLastCiphertextBlockAsChainingValue) {
    bytes text = kPlain;
    text.insert(text.end(), kPlain.begin(), kPlain.end());
    bytes buf = text;
    des_request enc = request(buf, 2, 0);
    EXPECT_EQ(des_run(enc), 0);
    EXPECT_EQ(bytes(buf.begin(), buf.begin() + 8), kCipher);  // a zero IV leaves block 1 as in ECB
    EXPECT_EQ(bytes(enc.iv, enc.iv + 8), bytes(buf.begin() + 8, buf.end()));
    const bytes cipher = buf;
    // A fresh request starts again from the zero IV; enc.iv now holds the last ciphertext block
    // and would garble the first block.
    des_request dec = request(buf, 2, 1);
    EXPECT_EQ(des_run(dec), 0);
    EXPECT_EQ(buf, text);
    EXPECT_EQ(bytes(dec.iv, dec.iv + 8), bytes(cipher.begin() + 8, cipher.end()));
}

// Only bytes of even parity change: 0x12 has two bits set and becomes 0x13, while 0x34 has three
// and stays.
TEST(DesRun, ParityModeAdjustsTheHeldKeyOnly) {
    bytes buf = kPlain;
    des_request req = request(buf, 0, 0);
    const unsigned char before[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    std::memcpy(req.key, before, 8);
    EXPECT_EQ(des_run(req), 0);
    const unsigned char odd[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    EXPECT_EQ(std::memcmp(req.key, odd, 8), 0);
    EXPECT_EQ(buf, kPlain);
}

}  // namespace
}  // namespace brodix1d
