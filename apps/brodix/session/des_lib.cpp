/*
 * Sends one buffer to the module's cipher command and, for CBC, saves the last cipher block as the
 * next call's chaining value.
 */
#include "session/des_lib.h"

#include <cstring>

namespace brodix {

void des_through_lib(session &s, des_job &job, std::uint8_t *buf, std::int32_t length) {
    des_block next_iv = job.iv;
    // A length of 20 gives 16, so the last block starts at byte 8; a length under 8 gives 0 and
    // leaves the chaining value alone.
    const std::int32_t whole = length - length % 8;
    // Decryption chains on the last cipher block, which the call overwrites: keep it first.
    if (job.cbc && job.decrypt && whole > 0) std::memcpy(next_iv.data(), buf + whole - 8, 8);
    des_args args{};
    args.buffer = buf;
    args.length = length;
    args.key = job.key.data();
    args.iv = job.iv.data();
    args.mode = job.cbc ? BRODIX1D_DES_MODE_CBC : BRODIX1D_DES_MODE_ECB;
    args.direction = job.decrypt ? BRODIX1D_DES_DECRYPT : BRODIX1D_DES_ENCRYPT;
    if (s.call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &args) != 0)
        s.fail("the module refused the cipher command (0, 0x8000)");
    if (job.cbc && !job.decrypt && whole > 0) std::memcpy(next_iv.data(), buf + whole - 8, 8);
    // Reached only on success, since fail() throws: a refused call leaves job.iv as it was.
    job.iv = next_iv;
}

}  // namespace brodix
