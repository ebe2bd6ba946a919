// The file checksum command (4, 125).
#pragma once

#include <cstdint>

namespace brodix1d {

// CRC of the whole file `path` in checksum mode `mode` (0..7, anything else counts as 0) into *result.
// Returns 0, or -1 with the failure recorded in the current diagnostic context.
std::int32_t file_crc(const char *path, std::int8_t mode, std::int32_t *result) noexcept;

// A regular file of 16 MiB or more is read in two halves at once when the process may run on two processors or
// more.  Test hook: from now on every regular file of at least `bytes` bytes (and 2) is split, whatever the
// processors; 0 returns to the usual rule.
void file_crc_split_from(std::uint64_t bytes) noexcept;

}  // namespace brodix1d
