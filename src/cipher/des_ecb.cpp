#include "cipher/des_engine.h"

namespace brodix1d {

std::int32_t des_ecb(des_request &req) noexcept {
    des_schedule(req);
    const std::int32_t blocks = des_block_count(req);
    for (std::int32_t i = 0; i < blocks; ++i) des_block(req, req.text.at(8 * i));
    return 0;
}

}  // namespace brodix1d
