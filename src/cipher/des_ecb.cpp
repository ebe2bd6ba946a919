#include "cipher/bitslice/des_lanes.h"
#include "cipher/des_engine.h"

namespace brodix1d {

std::int32_t des_ecb(des_request &req) noexcept {
    // Every block is independent: all of them go through the bitsliced batch engine, which needs no round keys.
    des_lanes_ecb(req.key, req.direction == 0, req.text.at(0), static_cast<std::size_t>(des_block_count(req)));
    return 0;
}

}  // namespace brodix1d
