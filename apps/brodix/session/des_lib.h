// DES over a buffer in place through command (0, 0x8000) of `lib`.
#pragma once

#include <cstdint>

#include "commands/des_key.h"
#include "session/session.h"

namespace brodix {

struct des_job {
    des_block key{};
    des_block iv{};  // the chaining value; CBC runs carry it on from one call to the next
    bool cbc = false;
    bool decrypt = false;
};

// Runs the whole 8-byte blocks of buf[0, length) through the module; the bytes after the last whole block stay
// as they are.  In CBC mode the job's chaining value moves on to the last block, so that a long message can be
// sent in several calls.  Throws failure when the module refuses.
void des_through_lib(session &s, des_job &job, std::uint8_t *buf, std::int32_t length);

}  // namespace brodix
