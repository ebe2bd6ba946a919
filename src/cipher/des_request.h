// The working record of one cipher run: the buffer, the mode, copies of key and chaining value, the direction
// and the round keys derived from the key.
#pragma once

#include <cstdint>

#include "containers/buf_desc.h"

namespace brodix1d {

struct des_request {
    buf_desc text;                 // the bytes processed in place; only whole 8-byte blocks are touched
    std::int32_t mode;             // 0 key parity, 2 CBC, any other value ECB
    unsigned char key[8];          // the key, held by value
    unsigned char iv[8];           // the chaining value; CBC updates it block by block
    std::int32_t direction;        // 0 encrypt; ECB: other values decrypt; CBC: 1 decrypts, others do nothing
    std::uint32_t subkeys[16][2];  // round keys 1 to 16, laid out as des_schedule describes
};

}  // namespace brodix1d
