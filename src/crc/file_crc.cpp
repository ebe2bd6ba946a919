#include "crc/file_crc.h"

namespace brodix1d {

// Not built yet: the command answers -1 like a command outside the table.
std::int32_t file_crc(const char *, std::int8_t, std::int32_t *) noexcept { return -1; }

}  // namespace brodix1d
