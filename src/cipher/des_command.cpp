#include "cipher/des_command.h"

#include <cstring>

#include "cipher/des_engine.h"
#include "cipher/secure_wipe.h"

namespace brodix1d {

std::int32_t des_command(const des_args *args) noexcept {
    // The host's record is packed: copy it out whole, then read the fields of the copy.
    des_args a;
    std::memcpy(&a, args, sizeof a);

    des_request req;
    req.text = buf_desc(a.length, a.buffer);
    req.mode = a.mode;
    std::memcpy(req.key, a.key, sizeof req.key);
    std::memcpy(req.iv, a.iv, sizeof req.iv);
    req.direction = a.direction;

    // Whole blocks only, rounded toward zero: the bytes after the last whole block are never touched.  A negative
    // length stays negative here and the engine processes no block for it.
    req.text.length = a.length - a.length % 8;

    const std::int32_t result = des_run(req);

    // Key, round keys and chaining value end with this call.
    secure_wipe(&req, sizeof req);
    return result;
}

}  // namespace brodix1d
