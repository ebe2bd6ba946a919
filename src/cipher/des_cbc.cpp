#include <cstring>

#include "cipher/des_engine.h"

namespace brodix1d {

std::int32_t des_cbc(des_request &req) noexcept {
    des_schedule(req);
    const std::int32_t blocks = des_block_count(req);
    if (req.direction == 0) {
        for (std::int32_t i = 0; i < blocks; ++i) {
            unsigned char *block = req.text.at(8 * i);
            for (unsigned k = 0; k < 8; ++k) block[k] ^= req.iv[k];
            des_block(req, block);
            std::memcpy(req.iv, block, 8);
        }
    } else if (req.direction == 1) {
        for (std::int32_t i = 0; i < blocks; ++i) {
            unsigned char *block = req.text.at(8 * i);
            unsigned char kept[8];
            std::memcpy(kept, block, 8);
            des_block(req, block);
            for (unsigned k = 0; k < 8; ++k) block[k] ^= req.iv[k];
            std::memcpy(req.iv, kept, 8);
        }
    }
    return 0;
}

}  // namespace brodix1d
