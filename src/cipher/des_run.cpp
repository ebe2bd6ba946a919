/*
 * Hands the request to exactly one handler by mode, so a parity run leaves the text alone.
 */
#include "cipher/des_engine.h"

namespace brodix1d {

std::int32_t des_run(des_request &req) noexcept {
    switch (req.mode) {
        case 0:
            return des_parity(req);
        case 2:
            return des_cbc(req);
        default:
            return des_ecb(req);
    }
}

}  // namespace brodix1d
