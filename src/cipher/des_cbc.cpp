#include "cipher/bitslice/des_lanes.h"
#include "cipher/chain/des_chain.h"
#include "cipher/des_engine.h"

namespace brodix1d {

std::int32_t des_cbc(des_request &req) noexcept {
    const auto blocks = static_cast<std::size_t>(des_block_count(req));
    if (req.direction == 0) {
        // Each block needs the ciphertext of the one before: one block at a time, on the constant-time chain.
        des_chain_cbc_encrypt(req.key, req.iv, req.text.at(0), blocks);
    } else if (req.direction == 1) {
        // Decryption of every block is independent of the others: the bitsliced batch engine.
        des_lanes_cbc_decrypt(req.key, req.iv, req.text.at(0), blocks);
    }
    return 0;
}

}  // namespace brodix1d
