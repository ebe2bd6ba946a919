// The file checksum command (4, 125).
#pragma once

#include <cstdint>

namespace brodix1d {

// CRC of the whole file `path` in checksum mode `mode` (0..7, anything else counts as 0) into *result.
// Returns 0, or -1 with the failure recorded in the current diagnostic context.
std::int32_t file_crc(const char *path, std::int8_t mode, std::int32_t *result) noexcept;

}  // namespace brodix1d
