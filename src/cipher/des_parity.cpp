/*
 * Recomputes each key byte's low bit in place from its upper seven bits alone.
 */
#include "cipher/des_engine.h"

namespace brodix1d {

std::int32_t des_parity(des_request &req) noexcept {
    for (unsigned char &k : req.key) {
        unsigned ones = 0;
        for (unsigned bit = 1; bit < 8; ++bit) ones += (k >> bit) & 1u;
        // 0x03 becomes 0x02, and 0x00 becomes 0x01.
        k = static_cast<unsigned char>((k & 0xFEu) | ((ones & 1u) ^ 1u));
    }
    return 0;
}

}  // namespace brodix1d
