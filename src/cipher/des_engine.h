// The DES engine (FIPS 46 with the ECB and CBC modes of FIPS 81) working on a des_request.
#pragma once

#include <cstdint>

#include "cipher/des_request.h"

namespace brodix1d {

// Dispatches on req.mode: 0 des_parity, 2 des_cbc, every other value des_ecb.  Always returns 0.
std::int32_t des_run(des_request &req) noexcept;

// Sets the least significant bit of each key byte so that the byte holds an odd number of one bits.  Returns 0.
std::int32_t des_parity(des_request &req) noexcept;

// Schedules the key, then encrypts or decrypts every whole block of req.text in order.  Returns 0.
std::int32_t des_ecb(des_request &req) noexcept;

// Schedules the key, then chains the whole blocks of req.text through req.iv: direction 0 encrypts, 1 decrypts,
// any other value leaves the buffer as it is.  Returns 0.
std::int32_t des_cbc(des_request &req) noexcept;

// Fills req.subkeys from req.key.  Round key r is the 48-bit output of PC-2 cut into eight 6-bit groups, one per
// S-box; subkeys[r][0] holds the groups of S-boxes 1, 3, 5, 7 and subkeys[r][1] those of S-boxes 2, 4, 6, 8, in
// their bytes from the most significant down, each group in the low six bits of its byte.
// Constant-time: every key bit's contribution is read and masked by the bit.
void des_schedule(des_request &req) noexcept;
void des_schedule(const unsigned char *key, std::uint32_t (*subkeys)[2]) noexcept;

// Encrypts (req.direction 0) or decrypts (any other value) the 8 bytes at block in place with req.subkeys, in
// general registers without a table look-up (des_scalar_round.h): constant-time.
void des_block(const des_request &req, unsigned char *block) noexcept;

// Number of whole 8-byte blocks in req.text; none for a length below 8, negative lengths included.
inline std::int32_t des_block_count(const des_request &req) noexcept {
    return req.text.length > 0 ? req.text.length / 8 : 0;
}

}  // namespace brodix1d
